#pragma once

#include <clap/host.h>
#include <clap/id.h>
#include <clap/plugin.h>
#include <clap/string-sizes.h>

#include <cstdint>

// The stable CLAP 1.1 extension "clap.audio-ports-config", which the header set we build
// against does not carry: declared here with the same layout under our own names. Through it a
// host lists the plug-in's port configurations (stereo, mono, ...) and selects one while the
// plug-in is inactive.
namespace tarvesh::dunmeresaucebuscomp::clap
{
inline constexpr char kAudioPortsConfigExtensionId[] = "clap.audio-ports-config";

/// One port configuration as the host sees it.
struct ClapAudioPortsConfigInfo
{
    clap_id id;
    char name[CLAP_NAME_SIZE];
    std::uint32_t inputPortCount;
    std::uint32_t outputPortCount;
    bool hasMainInput;
    std::uint32_t mainInputChannelCount;
    const char* mainInputPortType;
    bool hasMainOutput;
    std::uint32_t mainOutputChannelCount;
    const char* mainOutputPortType;
};

/// The plug-in's side. count and get: [main-thread]; select: [main-thread & !active].
struct ClapPluginAudioPortsConfig
{
    std::uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin);
    bool(CLAP_ABI* get)(const clap_plugin_t* plugin, std::uint32_t index, ClapAudioPortsConfigInfo* config);
    bool(CLAP_ABI* select)(const clap_plugin_t* plugin, clap_id configId);
};
} // namespace tarvesh::dunmeresaucebuscomp::clap

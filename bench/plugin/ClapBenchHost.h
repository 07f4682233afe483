#pragma once

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/host.h>
#include <clap/plugin.h>

#include <array>
#include <cstdint>
#include <string>

namespace tarvesh::dunmeresaucebuscomp::bench
{
/// The smallest host that runs a built CLAP module in this process the way a host's audio
/// thread does: one instance, activated for one block length, its parameters set through a
/// state chunk before processing, then one process call per block with separate input and
/// output buffers, no events in and every event out accepted. It offers no loop services, so the
/// wrapper runs JUCE's message loop on a thread of its own. Main thread, apart from process.
class ClapBenchHost
{
public:
    /// Loads the module (once per process) and creates and initialises its first plug-in;
    /// throws when that fails.
    explicit ClapBenchHost(const std::string& modulePath);
    /// Stops, deactivates and destroys the plug-in.
    ~ClapBenchHost();

    ClapBenchHost(const ClapBenchHost&) = delete;
    ClapBenchHost& operator=(const ClapBenchHost&) = delete;

    /// Loads a state chunk (the product's state text) through the plug-in's state extension;
    /// throws when the plug-in refuses it. Before activate.
    void loadState(const std::string& chunk);

    /// Activates for `frames` frames at `sampleRate` and starts processing; throws on failure.
    void activate(double sampleRate, std::uint32_t frames);

    /// One stereo block from `input` into `output` (no sidechain buffer, as from a host whose
    /// sidechain port is unconnected). Audio thread; allocates nothing.
    clap_process_status process(const float* const* input, float* const* output, std::uint32_t frames) noexcept;

private:
    clap_host_t host{};
    const clap_plugin_t* plugin = nullptr;
    bool active = false;

    std::array<float*, 2> inputChannels{};
    std::array<float*, 2> outputChannels{};
    clap_audio_buffer_t inputBuffer{};
    clap_audio_buffer_t outputBuffer{};
    clap_input_events_t noEvents{};
    clap_output_events_t anyEvents{};
    std::int64_t steadyTime = 0;
};
} // namespace tarvesh::dunmeresaucebuscomp::bench

/*
 * Builds one constant C table for each CLAP extension the plug-in offers, and finds a table by its
 * id string. Each table entry is a captureless lambda that turns the host's plugin handle back
 * into its ClapPluginInstance and passes the call on unchanged. A few GUI entries answer without
 * touching any instance. The tables are namespace-scope constants, so the addresses handed to the
 * host stay valid for the program's whole run and are shared by every instance.
 */
#include "plugin/clap/ClapPluginExtensions.h"

#include "plugin/clap/ClapAudioPortsConfig.h"
#include "plugin/clap/ClapPluginInstance.h"
#include "plugin/clap/ClapPosixFdSupport.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>

#include <cstring>

namespace tarvesh::dunmeresaucebuscomp::clap
{
namespace
{
// Every forwarding entry goes through here, so the handle must be one built by ClapPluginInstance,
// whose plugin_data points back at the instance.
ClapPluginInstance& instance(const clap_plugin_t* plugin) noexcept
{
    return ClapPluginInstance::from(plugin);
}

// The entries follow the field order of clap_plugin_params_t: count, get_info, get_value,
// value_to_text, text_to_value, flush. The instance's methods answer false or zero while its
// parameters do not exist.
const clap_plugin_params_t kParams{
    [](const clap_plugin_t* p) { return instance(p).parameterCount(); },
    [](const clap_plugin_t* p, std::uint32_t index, clap_param_info_t* info) { return instance(p).parameterInfo(index, info); },
    [](const clap_plugin_t* p, clap_id id, double* value) { return instance(p).parameterValue(id, value); },
    [](const clap_plugin_t* p, clap_id id, double value, char* display, std::uint32_t size) {
        return instance(p).parameterValueToText(id, value, display, size);
    },
    [](const clap_plugin_t* p, clap_id id, const char* display, double* value) {
        return instance(p).parameterTextToValue(id, display, value);
    },
    [](const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out) {
        instance(p).flushParameters(in, out);
    },
};

const clap_plugin_audio_ports_t kAudioPorts{
    [](const clap_plugin_t* p, bool isInput) { return instance(p).audioPortCount(isInput); },
    [](const clap_plugin_t* p, std::uint32_t index, bool isInput, clap_audio_port_info_t* info) {
        return instance(p).audioPortInfo(index, isInput, info);
    },
};

// This table uses the plug-in's own ClapPluginAudioPortsConfig layout and is registered under
// kAudioPortsConfigExtensionId. Selecting a configuration fails while the instance is active.
const ClapPluginAudioPortsConfig kAudioPortsConfig{
    [](const clap_plugin_t* p) { return instance(p).audioPortsConfigCount(); },
    [](const clap_plugin_t* p, std::uint32_t index, ClapAudioPortsConfigInfo* info) {
        return instance(p).audioPortsConfigInfo(index, info);
    },
    [](const clap_plugin_t* p, clap_id configId) { return instance(p).selectAudioPortsConfig(configId); },
};

const clap_plugin_state_t kState{
    [](const clap_plugin_t* p, const clap_ostream_t* stream) { return instance(p).saveState(stream); },
    [](const clap_plugin_t* p, const clap_istream_t* stream) { return instance(p).loadState(stream); },
};

const clap_plugin_latency_t kLatency{
    [](const clap_plugin_t* p) { return instance(p).latency(); },
};

// is_api_supported and get_preferred_api need no instance. The preferred window is an embedded X11
// window.
const clap_plugin_gui_t kGui{
    [](const clap_plugin_t*, const char* api, bool isFloating) { return ClapEditorHost::isApiSupported(api, isFloating); },
    [](const clap_plugin_t*, const char** api, bool* isFloating) {
        // Both out-pointers are required. When either is null the host gets false and nothing is
        // written.
        if (api == nullptr || isFloating == nullptr)
            return false;
        *api = CLAP_WINDOW_API_X11;
        *isFloating = false;
        return true;
    },
    [](const clap_plugin_t* p, const char* api, bool isFloating) { return instance(p).guiCreate(api, isFloating); },
    [](const clap_plugin_t* p) { instance(p).guiDestroy(); },
    // JUCE reads the display's scale itself.
    [](const clap_plugin_t*, double) { return false; },
    [](const clap_plugin_t* p, std::uint32_t* width, std::uint32_t* height) { return instance(p).guiGetSize(width, height); },
    [](const clap_plugin_t* p) { return instance(p).guiCanResize(); },
    [](const clap_plugin_t* p, clap_gui_resize_hints_t* hints) { return instance(p).guiGetResizeHints(hints); },
    [](const clap_plugin_t* p, std::uint32_t* width, std::uint32_t* height) { return instance(p).guiAdjustSize(width, height); },
    [](const clap_plugin_t* p, std::uint32_t width, std::uint32_t height) { return instance(p).guiSetSize(width, height); },
    [](const clap_plugin_t* p, const clap_window_t* window) { return instance(p).guiSetParent(window); },
    // Floating windows are not offered.
    [](const clap_plugin_t*, const clap_window_t*) { return false; },
    [](const clap_plugin_t*, const char*) {},
    [](const clap_plugin_t* p) { return instance(p).guiShow(); },
    [](const clap_plugin_t* p) { return instance(p).guiHide(); },
};

// The flags argument is dropped; only the fd number reaches the shared message loop.
const ClapPluginPosixFdSupport kPosixFdSupport{
    [](const clap_plugin_t* p, int fd, std::uint32_t) { instance(p).onFd(fd); },
};

const clap_plugin_timer_support_t kTimerSupport{
    [](const clap_plugin_t* p, clap_id timerId) { instance(p).onTimer(timerId); },
};

// Pairs an extension id string with the address of its table.
struct Extension
{
    const char* id;
    const void* table;
};

// Searched front to back by clapPluginExtension; the first entry whose id matches wins.
const Extension kExtensions[]{
    { CLAP_EXT_PARAMS, &kParams },
    { CLAP_EXT_AUDIO_PORTS, &kAudioPorts },
    { kAudioPortsConfigExtensionId, &kAudioPortsConfig },
    { CLAP_EXT_STATE, &kState },
    { CLAP_EXT_LATENCY, &kLatency },
    { CLAP_EXT_GUI, &kGui },
    { kPosixFdSupportExtensionId, &kPosixFdSupport },
    { CLAP_EXT_TIMER_SUPPORT, &kTimerSupport },
};
} // namespace

// Compares `id` by content with strcmp, so any copy of the id string matches. A null or unknown id
// gives null.
const void* clapPluginExtension(const char* id) noexcept
{
    // strcmp must not be given a null pointer, so a null id is turned away first.
    if (id == nullptr)
        return nullptr;
    for (const auto& extension : kExtensions)
        if (std::strcmp(extension.id, id) == 0)
            return extension.table;
    return nullptr;
}
} // namespace tarvesh::dunmeresaucebuscomp::clap

#pragma once

#include "plugin/clap/ClapAudioPortsConfig.h"
#include "plugin/clap/ClapPosixFdSupport.h"

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A small CLAP host for the tests: loads a built .clap, creates plug-ins, offers the loop
// services a real host offers (descriptor watching, timers, callbacks) and records what the
// plug-in asks of it. Everything runs on the test's thread, which plays the host's main thread;
// process calls made from it play the audio thread.
namespace tarvesh::dunmeresaucebuscomp::clap::testing
{
/// A loaded module: dlopen once per process, clap_entry initialised once, never unloaded.
class ClapModule
{
public:
    /// The module at `path`, loaded on first use; fails the test (and returns null) when it
    /// cannot be loaded.
    static ClapModule* load(const std::string& path);
    /// The same, for a module a test cannot do without: throws when it cannot be loaded.
    static ClapModule& require(const std::string& path);

    const clap_plugin_entry_t& entry() const { return *entryPoint; }
    const clap_plugin_factory_t& factory() const { return *pluginFactory; }
    const clap_plugin_descriptor_t& descriptor() const { return *pluginFactory->get_plugin_descriptor(pluginFactory, 0); }

private:
    const clap_plugin_entry_t* entryPoint = nullptr;
    const clap_plugin_factory_t* pluginFactory = nullptr;
};

/// Which loop services the host offers.
struct HostServices
{
    bool fdSupport = true;
    bool timerSupport = true;
};

/// One recorded output event.
struct RecordedEvent
{
    std::uint16_t type = 0;
    clap_id paramId = CLAP_INVALID_ID;
    double value = 0.0;
};

/// Parameter value events for one call, sorted by time as given.
class InputEvents
{
public:
    void addValue(clap_id id, double value, std::uint32_t time = 0);
    const clap_input_events_t* list() const { return &events; }

private:
    std::vector<clap_event_param_value_t> values;
    clap_input_events_t events{ this, &InputEvents::size, &InputEvents::get };
    static std::uint32_t size(const clap_input_events_t* list);
    static const clap_event_header_t* get(const clap_input_events_t* list, std::uint32_t index);
};

/// Records the events a plug-in pushes; refuses pushes beyond `capacity`.
class OutputEvents
{
public:
    explicit OutputEvents(std::size_t maxEvents = 1u << 16) : capacity(maxEvents) {}
    const clap_output_events_t* list() const { return &events; }
    const std::vector<RecordedEvent>& recorded() const { return received; }
    void clear() { received.clear(); }

private:
    std::size_t capacity;
    std::vector<RecordedEvent> received;
    clap_output_events_t events{ this, &OutputEvents::tryPush };
    static bool tryPush(const clap_output_events_t* list, const clap_event_header_t* event);
};

/// Stereo (or mono) blocks of audio for one process call.
struct AudioBlock
{
    std::vector<std::vector<float>> input;     ///< main input channels
    std::vector<std::vector<float>> sidechain; ///< empty: no sidechain buffer
    std::vector<std::vector<float>> output;    ///< sized like the input by process
};

/// `channels` channels of `frames` samples, all `value`.
std::vector<std::vector<float>> constantChannels(std::size_t channels, std::size_t frames, float value);

/// `channels` channels of a sine of `hz` at `rate` and `amplitude`, starting at sample `start`
/// (never at a zero crossing for start 0).
std::vector<std::vector<float>> sineChannels(std::size_t channels, std::size_t frames, double hz, double rate,
                                             double amplitude, long start = 0);

/// RMS of one channel.
double rms(const std::vector<float>& channel);

/// The host of one plug-in instance.
class ClapTestHost
{
public:
    explicit ClapTestHost(HostServices services = {});
    ~ClapTestHost();

    ClapTestHost(const ClapTestHost&) = delete;
    ClapTestHost& operator=(const ClapTestHost&) = delete;

    /// Creates and initialises the module's plug-in; false on failure.
    bool create(const ClapModule& module);
    /// Deactivates (if active) and destroys the plug-in.
    void destroy();

    const clap_plugin_t* plugin() const { return instance; }
    const clap_host_t* host() const { return &clapHost; }

    template <typename Extension>
    const Extension* extension(const char* id) const
    {
        return static_cast<const Extension*>(instance->get_extension(instance, id));
    }
    const clap_plugin_params_t& params() const { return *extension<clap_plugin_params_t>(CLAP_EXT_PARAMS); }
    const clap_plugin_state_t& state() const { return *extension<clap_plugin_state_t>(CLAP_EXT_STATE); }
    const clap_plugin_gui_t& gui() const { return *extension<clap_plugin_gui_t>(CLAP_EXT_GUI); }
    const clap_plugin_audio_ports_t& ports() const { return *extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS); }
    const ClapPluginAudioPortsConfig& portsConfig() const
    {
        return *extension<ClapPluginAudioPortsConfig>(kAudioPortsConfigExtensionId);
    }
    const clap_plugin_latency_t& latency() const { return *extension<clap_plugin_latency_t>(CLAP_EXT_LATENCY); }

    /// activate + start_processing.
    bool activate(double sampleRate, std::uint32_t maxFrames);
    /// stop_processing + deactivate.
    void deactivate();

    /// One process call; 32-bit buffers, in place when `inPlace` (output written over the
    /// input). Returns the status.
    clap_process_status process(AudioBlock& block, const InputEvents& in, OutputEvents& out, bool inPlace = false);
    /// The same with 64-bit buffers.
    clap_process_status process64(std::vector<std::vector<double>>& inOut, const InputEvents& in, OutputEvents& out);

    /// The id of the parameter named `name`, or CLAP_INVALID_ID.
    clap_id parameterId(const std::string& name) const;
    double parameterValue(clap_id id) const;

    /// Saves the state through a stream that takes at most `bytesPerCall` per write.
    std::vector<std::byte> saveState(std::size_t bytesPerCall = 7) const;
    /// Loads a state through a stream that gives at most `bytesPerCall` per read.
    bool loadState(const std::vector<std::byte>& chunk, std::size_t bytesPerCall = 5) const;

    /// Plays the host's main loop for `duration`: serves ready descriptors, fires due timers
    /// and requested callbacks. Stops early when `until` returns true.
    template <typename Predicate>
    bool runLoopUntil(Predicate until, std::chrono::milliseconds duration = std::chrono::milliseconds(2000))
    {
        const auto end = std::chrono::steady_clock::now() + duration;
        while (! until())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            runLoopOnce();
        }
        return true;
    }
    void runLoopFor(std::chrono::milliseconds duration);
    /// Plays the host's main loop until none of the plug-in's descriptors is ready (what it has
    /// been sent has run); false when that takes longer than `guard` (only a guard against a hang).
    bool runLoopUntilQuiet(std::chrono::milliseconds guard = std::chrono::milliseconds(2000));

    // What the plug-in asked of the host.
    // Requests may come from a message thread of the plug-in's own, hence atomics.
    std::atomic<int> flushRequests{ 0 };
    std::atomic<int> callbackRequests{ 0 };
    std::atomic<int> restartRequests{ 0 };
    std::atomic<int> processRequests{ 0 };
    std::atomic<int> valueRescans{ 0 };
    std::atomic<int> rescansInsideLoad{ 0 }; ///< asked for from inside the host's state load
    std::atomic<int> dirtyMarks{ 0 };        ///< clap_host_state.mark_dirty
    std::atomic<int> latencyChanges{ 0 };
    std::atomic<int> resizeRequestCount{ 0 };
    std::atomic<std::uint64_t> lastResizeRequest{ 0 }; ///< width << 32 | height
    std::map<int, std::uint32_t> watchedFds;
    std::map<clap_id, std::uint32_t> timers;
    int fdRegistrationsEver = 0;
    int timerRegistrationsEver = 0;

private:
    void runLoopOnce();
    static ClapTestHost& from(const clap_host_t* host);
    static const void* getExtension(const clap_host_t* host, const char* id);

    HostServices services;
    clap_host_t clapHost{};
    const clap_plugin_t* instance = nullptr;
    bool active = false;
    std::atomic<bool> callbackPending{ false };
    mutable std::atomic<bool> insideLoad{ false };
    clap_id nextTimerId = 1;
    std::chrono::steady_clock::time_point lastTimerTick;
};
} // namespace tarvesh::dunmeresaucebuscomp::clap::testing

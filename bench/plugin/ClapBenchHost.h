#pragma once

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/host.h>
#include <clap/id.h>
#include <clap/plugin.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>

namespace tarvesh::dunmeresaucebuscomp::bench
{
/// The smallest host that runs a built CLAP module in this process the way a host's audio
/// thread does: one instance, activated for one block length, its parameters set through a
/// state chunk before processing, then one process call per block with separate input and
/// output buffers, the host's value events in (none unless given) and every event out accepted.
/// Without loop services the wrapper runs JUCE's message loop on a thread of its own; with them
/// the host watches JUCE's descriptors and runs its timers, and runMainLoopOnce serves them as a
/// host's main loop does. Main thread, apart from process.
class ClapBenchHost
{
public:
    /// What the host offers the plug-in for its message loop.
    enum class LoopServices
    {
        None,          ///< nothing: the wrapper's own message thread runs JUCE's loop
        FdsAndTimers,  ///< posix-fd-support and timer-support, served by runMainLoopOnce
    };

    /// Loads the module (once per process) and creates and initialises its first plug-in;
    /// throws when that fails.
    explicit ClapBenchHost(const std::string& modulePath, LoopServices services = LoopServices::None);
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
    /// The same with the host's events for the block. Audio thread; allocates nothing.
    clap_process_status process(const float* const* input, float* const* output, std::uint32_t frames,
                                const clap_input_events_t* events) noexcept;

    /// The plug-in, for its extensions. Main thread.
    const clap_plugin_t* instance() const noexcept { return plugin; }

    /// One pass of the host's main loop: a requested callback, the descriptors that became
    /// ready within `wait`, and the timers that are due. Main thread, with FdsAndTimers.
    void runMainLoopOnce(std::chrono::milliseconds wait);

private:
    static ClapBenchHost& from(const clap_host_t* host) noexcept;
    static const void* extensionFor(const clap_host_t* host, const char* id) noexcept;

    struct Timer
    {
        std::uint32_t periodMs = 0;
        std::chrono::steady_clock::time_point due{};
    };

    LoopServices loopServices = LoopServices::None;
    std::map<int, std::uint32_t> watchedFds;
    std::map<clap_id, Timer> timers;
    clap_id nextTimerId = 1;
    std::atomic<bool> callbackRequested{ false };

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

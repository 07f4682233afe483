#pragma once

#include "plugin/clap/ClapAudioBridge.h"
#include "plugin/clap/ClapAudioPorts.h"
#include "plugin/clap/ClapEditorHost.h"
#include "plugin/clap/ClapMessageLoop.h"
#include "plugin/clap/ClapParameters.h"
#include "plugin/ThreadMark.h"
#include "plugin/WholeParameterSetSink.h"

#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/plugin.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace tarvesh::dunmeresaucebuscomp::clap
{
/// One CLAP plug-in instance around one processor made by createPluginFilter. It answers the
/// host's calls in the threads the CLAP rules give them: lifecycle, state, GUI, parameter info
/// and ports on the host's main thread (passed on to JUCE's message thread, which is the same
/// thread whenever the host drives JUCE's loop); process, reset, start/stop and an active
/// instance's parameter flush on the audio thread. The C tables of its extensions live in
/// ClapPluginExtensions.cpp and forward here. A processor that writes whole parameter sets (a
/// program, a state) finds it among its listeners as a WholeParameterSetSink: such a set
/// reaches the host as one rescan of all values, never as one change event per parameter. A
/// change the user makes in the plug-in's own editor (a preset, a reset, a paste, ...) reaches it
/// as a rescan too, and the host is asked to mark its session changed; a state the host loads
/// marks nothing.
class ClapPluginInstance final : public juce::AudioProcessorListener, public WholeParameterSetSink
{
public:
    /// A new instance for `host`; nothing of JUCE or the host is touched before init.
    explicit ClapPluginInstance(const clap_host_t* host);
    ~ClapPluginInstance() override;

    ClapPluginInstance(const ClapPluginInstance&) = delete;
    ClapPluginInstance& operator=(const ClapPluginInstance&) = delete;

    /// The host's handle of this instance.
    const clap_plugin_t* clapPlugin() const noexcept { return &plugin; }

    /// The instance behind a host handle made by this wrapper.
    static ClapPluginInstance& from(const clap_plugin_t* plugin) noexcept;

    // The plug-in's calls (clap_plugin_t), each as CLAP defines it.
    /// Joins JUCE's shared loop and creates the processor, its parameters, ports and editor
    /// host. Main thread.
    bool init();
    /// Sets the bus layout of the selected port configuration and prepares the processor for
    /// the rate and the longest block (at most 8192 frames a slice). Main thread.
    bool activate(double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    /// Releases the processor's resources. Main thread.
    void deactivate();
    /// Start and stop mark the audio thread's processing span; reset calls the processor's
    /// reset. Audio thread.
    bool startProcessing();
    void stopProcessing();
    void reset();
    /// Applies the block's parameter events at its start, processes it and hands the plug-in's
    /// own parameter changes to the host. Audio thread; no allocation.
    clap_process_status process(const clap_process_t* block);
    /// Does what needed the main thread: tells the host to re-read values (after lost changes,
    /// a whole set or a loaded state), that the user changed something, and of a new latency (or
    /// asks for a restart while active). Main thread.
    void onMainThread();

    // Parameters: ClapParameters' operations, null-safe. Main thread.
    std::uint32_t parameterCount() const;
    bool parameterInfo(std::uint32_t index, clap_param_info_t* info) const;
    bool parameterValue(clap_id id, double* value) const;
    bool parameterValueToText(clap_id id, double value, char* display, std::uint32_t size) const;
    bool parameterTextToValue(clap_id id, const char* display, double* value) const;
    /// Applies the host's events and hands over the plug-in's own changes, while not processing.
    /// Audio thread while active, else main thread.
    void flushParameters(const clap_input_events_t* in, const clap_output_events_t* out);

    // Audio ports and their configurations: ClapAudioPorts' operations; a configuration is
    // selected only while inactive. Main thread.
    std::uint32_t audioPortCount(bool isInput) const;
    bool audioPortInfo(std::uint32_t index, bool isInput, clap_audio_port_info_t* info) const;
    std::uint32_t audioPortsConfigCount() const;
    bool audioPortsConfigInfo(std::uint32_t index, ClapAudioPortsConfigInfo* info) const;
    bool selectAudioPortsConfig(clap_id configId);

    // State, latency.
    /// Writes the processor's state chunk to the stream. Main thread.
    bool saveState(const clap_ostream_t* stream);
    /// Reads a whole chunk and hands it to the processor only when it would load; false, and
    /// nothing changed, otherwise. The host is asked to re-read every value from its next
    /// main-thread callback, not from inside this call: a host that re-reads them there with
    /// its own values from before the load would count the difference as a change of its user's.
    /// Main thread.
    bool loadState(const clap_istream_t* stream);
    /// The processor's latency in samples. Main thread.
    std::uint32_t latency() const;

    // GUI: ClapEditorHost's operations, run on JUCE's message thread.
    bool guiCreate(const char* api, bool isFloating);
    void guiDestroy();
    bool guiGetSize(std::uint32_t* width, std::uint32_t* height);
    bool guiCanResize();
    bool guiGetResizeHints(clap_gui_resize_hints_t* hints);
    bool guiAdjustSize(std::uint32_t* width, std::uint32_t* height);
    bool guiSetSize(std::uint32_t width, std::uint32_t height);
    bool guiSetParent(const clap_window_t* window);
    bool guiShow();
    bool guiHide();

    // JUCE's message loop, driven by the host (ClapMessageLoop). Main thread.
    void onFd(int fd);
    void onTimer(clap_id timerId);

private:
    template <typename Extension>
    const Extension* hostExtension(const char* id) const;
    template <typename Work>
    auto onMessageThread(Work&& work);

    void changeQueued();
    void clearFlushRequest();
    void requestMainThreadCallback();

    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor* changed, const ChangeDetails& details) override;
    /// Writes the set without reporting its changes and asks the main thread to have the host
    /// rescan every value (inside the user's change: only writes it). Any non-audio thread.
    void writeWholeParameterSet(std::span<const ParameterWrite> writes) override;
    /// The user's change in the editor: nothing is reported while it runs; at its end the host
    /// rescans every value and marks its session changed, at once on the host's main thread,
    /// else from the next main-thread callback. Nothing when no value changed.
    void beginUsersEdit() override;
    void endUsersEdit(juce::AudioProcessor& processor, std::span<const ParameterWrite> changed) override;
    /// The rescan, and the mark of the session when `markDirty`. Main thread.
    void rescanValues(bool markDirty);

    clap_plugin_t plugin{};
    const clap_host_t* host = nullptr;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_latency_t* hostLatency = nullptr;
    const clap_host_gui_t* hostGui = nullptr;
    const clap_host_state_t* hostState = nullptr;
    ClapMessageLoop::Member loopMember;
    bool joinedLoop = false;

    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<ClapParameters> parameters;
    std::unique_ptr<ClapAudioPorts> ports;
    std::unique_ptr<ClapEditorHost> editorHost;
    ClapAudioBridge audio;

    std::atomic<bool> active{ false };
    std::atomic<bool> processing{ false };
    std::atomic<bool> flushRequested{ false };
    std::atomic<bool> rescanValuesPending{ false };
    std::atomic<bool> markDirtyPending{ false };
    ThreadMark usersEditing;
    std::optional<ThreadMark::Scope> usersEditScope;           ///< the editor's thread only
    std::optional<ClapParameters::Unreported> usersEditUnreported; ///< the editor's thread only
    std::atomic<bool> latencyChangePending{ false };
    std::atomic<int> reportedLatency{ 0 };
};
} // namespace tarvesh::dunmeresaucebuscomp::clap

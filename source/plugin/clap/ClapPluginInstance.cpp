/*
 * Wraps one JUCE AudioProcessor as a CLAP plug-in instance. The constructor fills the
 * clap_plugin_t table with lambdas that get the instance back from plugin_data. init joins the
 * shared message loop and builds the processor, parameters, ports and editor host, and main-thread
 * calls then run their work through onMessageThread. process and flushParameters apply the host's
 * events, then drain the plug-in's own queued changes while the thread is marked as inside the
 * callback. Work that must run on the host's main thread (value rescans, dirty marks, latency
 * reports) waits in atomic flags until onMainThread runs after requestMainThreadCallback.
 */
#include "plugin/clap/ClapPluginInstance.h"

#include "plugin/clap/ClapModuleHooks.h"
#include "plugin/clap/ClapPluginExtensions.h"
#include "plugin/clap/ClapStateStreams.h"

#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace tarvesh::dunmeresaucebuscomp::clap
{
namespace
{
// The instance whose process or flush call runs on this thread: changes its processor makes
// meanwhile reach the host at the end of that call without asking for another.
thread_local const ClapPluginInstance* audioCallbackOwner = nullptr;

// Sets audioCallbackOwner for its lifetime and puts the previous value back, so nested callbacks
// on one thread unwind to the right owner.
class ScopedAudioCallback
{
public:
    explicit ScopedAudioCallback(const ClapPluginInstance* owner) noexcept
        : previous(audioCallbackOwner)
    {
        audioCallbackOwner = owner;
    }
    ~ScopedAudioCallback() { audioCallbackOwner = previous; }

    ScopedAudioCallback(const ScopedAudioCallback&) = delete;
    ScopedAudioCallback& operator=(const ScopedAudioCallback&) = delete;

private:
    const ClapPluginInstance* previous;
};

// The longest slice the processor is prepared for; a longer host block is processed in slices.
constexpr std::uint32_t kMaxSliceFrames = 8192;
} // namespace

// Gives null when there is no host or the host has no get_extension. Otherwise the host's pointer
// is cast to the struct type that `id` names.
template <typename Extension>
const Extension* ClapPluginInstance::hostExtension(const char* id) const
{
    if (host == nullptr || host->get_extension == nullptr)
        return nullptr;
    return static_cast<const Extension*>(host->get_extension(host, id));
}

// Runs `work` through ClapMessageLoop::callOnMessageThread. For a non-void result, the value is
// default-built first and assigned inside the lambda, so the result type must be
// default-constructible and assignable. Because the lambda captures result by reference and result
// is read right after the call, callOnMessageThread must have run work before it returns.
template <typename Work>
auto ClapPluginInstance::onMessageThread(Work&& work)
{
    if constexpr (std::is_void_v<std::invoke_result_t<Work>>)
    {
        ClapMessageLoop::callOnMessageThread(std::forward<Work>(work));
    }
    else
    {
        std::invoke_result_t<Work> result{};
        ClapMessageLoop::callOnMessageThread([&] { result = work(); });
        return result;
    }
}

// Only fills the handle and touches neither JUCE nor the host. The destroy entry deletes through
// from(), so the instance must have been made with new.
ClapPluginInstance::ClapPluginInstance(const clap_host_t* hostToUse)
    : host(hostToUse)
{
    plugin.desc = &moduleDescriptor();
    plugin.plugin_data = this;
    plugin.init = [](const clap_plugin_t* p) { return from(p).init(); };
    plugin.destroy = [](const clap_plugin_t* p) { delete &from(p); };
    plugin.activate = [](const clap_plugin_t* p, double rate, std::uint32_t minFrames, std::uint32_t maxFrames) {
        return from(p).activate(rate, minFrames, maxFrames);
    };
    plugin.deactivate = [](const clap_plugin_t* p) { from(p).deactivate(); };
    plugin.start_processing = [](const clap_plugin_t* p) { return from(p).startProcessing(); };
    plugin.stop_processing = [](const clap_plugin_t* p) { from(p).stopProcessing(); };
    plugin.reset = [](const clap_plugin_t* p) { from(p).reset(); };
    plugin.process = [](const clap_plugin_t* p, const clap_process_t* block) { return from(p).process(block); };
    // Needs no instance, because the extension tables are shared constants.
    plugin.get_extension = [](const clap_plugin_t*, const char* id) { return clapPluginExtension(id); };
    plugin.on_main_thread = [](const clap_plugin_t* p) { from(p).onMainThread(); };
}

// Deactivates first if the host did not. Teardown then runs on the message thread in order: the
// editor host before the processor it uses, the listener removed and the parameters destroyed
// while the processor's parameters still exist, and the processor last.
ClapPluginInstance::~ClapPluginInstance()
{
    if (active.load())
        deactivate();
    onMessageThread([this] {
        editorHost.reset();
        if (processor != nullptr)
            processor->removeListener(this);
        parameters.reset();
        ports.reset();
        processor.reset();
    });
    // The loop is left only after the teardown above, which still ran through it.
    if (joinedLoop)
        ClapMessageLoop::leave(loopMember);
}

// There is no check: `p` must be a handle made by this class.
ClapPluginInstance& ClapPluginInstance::from(const clap_plugin_t* p) noexcept
{
    return *static_cast<ClapPluginInstance*>(p->plugin_data);
}

// Refuses a missing host or a second init. The host extensions are looked up once and cached; any
// of them may be null, and each use checks it.
bool ClapPluginInstance::init()
{
    if (host == nullptr || joinedLoop)
        return false;
    hostParams = hostExtension<clap_host_params_t>(CLAP_EXT_PARAMS);
    hostLatency = hostExtension<clap_host_latency_t>(CLAP_EXT_LATENCY);
    hostGui = hostExtension<clap_host_gui_t>(CLAP_EXT_GUI);
    hostState = hostExtension<clap_host_state_t>(CLAP_EXT_STATE);
    loopMember.host = host;
    loopMember.fdSupport = hostExtension<ClapHostPosixFdSupport>(kPosixFdSupportExtensionId);
    loopMember.timerSupport = hostExtension<clap_host_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
    ClapMessageLoop::join(loopMember);
    // Set before the processor is made, so the destructor leaves the loop even if creation fails.
    joinedLoop = true;

    // Gives false when createPluginFilter returns null. ports, parameters and editorHost then stay
    // null, and the wrappers answer zero or false.
    return onMessageThread([this] {
        processor.reset(createPluginFilter());
        if (processor == nullptr)
            return false;
        ports = std::make_unique<ClapAudioPorts>(*processor);
        // The callback runs on whatever thread queued a change.
        parameters = std::make_unique<ClapParameters>(*processor, [this] { changeQueued(); });
        editorHost = std::make_unique<ClapEditorHost>(*processor, host, hostGui);
        processor->addListener(this);
        // Seeds the baseline that audioProcessorChanged compares the processor's latency against.
        reportedLatency.store(processor->getLatencySamples());
        return true;
    });
}

// Fails when there is no processor or when the instance is already active. minFrames is ignored.
bool ClapPluginInstance::activate(double sampleRate, std::uint32_t, std::uint32_t maxFrames)
{
    if (processor == nullptr || active.load())
        return false;
    // Example: a maxFrames of 0 gives slices of 1 frame, and 20000 gives slices of 8192 frames.
    const std::uint32_t sliceFrames = std::clamp<std::uint32_t>(maxFrames, 1, kMaxSliceFrames);
    const bool prepared = onMessageThread([&] {
        // If the processor rejects the selected layout, activation fails and the instance stays
        // inactive.
        if (! processor->setBusesLayout(ports->selectedLayout()))
            return false;
        processor->setRateAndBufferSizeDetails(sampleRate, static_cast<int>(sliceFrames));
        processor->prepareToPlay(sampleRate, static_cast<int>(sliceFrames));
        audio.prepare(*processor, ports->mainChannelCount(), ports->sidechainChannelCount(), sliceFrames);
        // The host reads the latency once activated; a change made while preparing is no news.
        reportedLatency.store(processor->getLatencySamples());
        latencyChangePending.store(false);
        return true;
    });
    // Stored only after preparation has returned, so process cannot see the instance active before
    // the processor is prepared.
    active.store(prepared);
    return prepared;
}

void ClapPluginInstance::deactivate()
{
    // The exchange turns a second call into a no-op and clears active before resources are
    // released, so process then answers with an error.
    if (! active.exchange(false))
        return;
    onMessageThread([this] {
        processor->releaseResources();
        audio.release();
    });
}

bool ClapPluginInstance::startProcessing()
{
    processing.store(true);
    return true;
}

void ClapPluginInstance::stopProcessing()
{
    processing.store(false);
}

void ClapPluginInstance::reset()
{
    if (processor != nullptr)
        processor->reset();
}

// Fails when the block is null, there is no processor, or the instance is inactive. A block of
// zero frames still applies its events and drains changes, then reports continue.
clap_process_status ClapPluginInstance::process(const clap_process_t* block)
{
    if (block == nullptr || processor == nullptr || ! active.load(std::memory_order_relaxed))
        return CLAP_PROCESS_ERROR;
    // Marks this thread as inside the callback, so changes queued while processing leave with the
    // drain below instead of asking for a flush.
    const ScopedAudioCallback inCallback(this);
    // Every event of the block takes effect at its start.
    parameters->applyEvents(block->in_events);
    const bool processed = block->frames_count == 0 || audio.process(*processor, *block);
    // A flush requested before this point is answered by the drain that follows.
    clearFlushRequest();
    parameters->drainChanges(block->out_events);
    // A lost change cannot be sent again. Instead, the host is asked from the main thread to
    // re-read every value.
    if (parameters->takeLostChangeFlag())
    {
        rescanValuesPending.store(true);
        requestMainThreadCallback();
    }
    return processed ? CLAP_PROCESS_CONTINUE : CLAP_PROCESS_ERROR;
}

void ClapPluginInstance::onMainThread()
{
    // The dirty flag is taken first so that one rescan serves both a pending value rescan and a
    // user's edit. A dirty mark always brings a rescan with it.
    const bool markDirty = markDirtyPending.exchange(false);
    if (rescanValuesPending.exchange(false) || markDirty)
        rescanValues(markDirty);
    if (latencyChangePending.exchange(false))
    {
        // The latency may only change while inactive: an active instance asks to be restarted.
        if (active.load())
        {
            // Set again so that a later main-thread callback, made while the instance is inactive,
            // reports the change.
            latencyChangePending.store(true);
            if (host->request_restart != nullptr)
                host->request_restart(host);
        }
        else if (hostLatency != nullptr && hostLatency->changed != nullptr)
        {
            // The baseline is updated before the host is told, so audioProcessorChanged ignores
            // the value the host is about to read.
            reportedLatency.store(static_cast<int>(latency()));
            hostLatency->changed(host);
        }
    }
}

// parameters is null before init or after a failed init; each wrapper then answers zero or false.
std::uint32_t ClapPluginInstance::parameterCount() const
{
    return parameters != nullptr ? parameters->count() : 0;
}

bool ClapPluginInstance::parameterInfo(std::uint32_t index, clap_param_info_t* info) const
{
    return parameters != nullptr && info != nullptr && parameters->getInfo(index, *info);
}

bool ClapPluginInstance::parameterValue(clap_id id, double* value) const
{
    return parameters != nullptr && value != nullptr && parameters->getValue(id, *value);
}

bool ClapPluginInstance::parameterValueToText(clap_id id, double value, char* display, std::uint32_t size) const
{
    return parameters != nullptr && parameters->valueToText(id, value, display, size);
}

bool ClapPluginInstance::parameterTextToValue(clap_id id, const char* display, double* value) const
{
    return parameters != nullptr && value != nullptr && parameters->textToValue(id, display, *value);
}

// The same event handling as process, without audio, for a flush the host makes outside process.
void ClapPluginInstance::flushParameters(const clap_input_events_t* in, const clap_output_events_t* out)
{
    if (parameters == nullptr)
        return;
    const ScopedAudioCallback inCallback(this);
    parameters->applyEvents(in);
    clearFlushRequest();
    parameters->drainChanges(out);
    if (parameters->takeLostChangeFlag())
    {
        rescanValuesPending.store(true);
        requestMainThreadCallback();
    }
}

std::uint32_t ClapPluginInstance::audioPortCount(bool isInput) const
{
    return ports != nullptr ? ports->count(isInput) : 0;
}

bool ClapPluginInstance::audioPortInfo(std::uint32_t index, bool isInput, clap_audio_port_info_t* info) const
{
    return ports != nullptr && info != nullptr && ports->get(index, isInput, *info);
}

std::uint32_t ClapPluginInstance::audioPortsConfigCount() const
{
    return ports != nullptr ? ports->configCount() : 0;
}

bool ClapPluginInstance::audioPortsConfigInfo(std::uint32_t index, ClapAudioPortsConfigInfo* info) const
{
    return ports != nullptr && info != nullptr && ports->getConfig(index, *info);
}

bool ClapPluginInstance::selectAudioPortsConfig(clap_id configId)
{
    // Refused while active, since the layout of the selected configuration is applied only in
    // activate.
    return ports != nullptr && ! active.load() && ports->select(configId);
}

bool ClapPluginInstance::saveState(const clap_ostream_t* stream)
{
    if (stream == nullptr || processor == nullptr)
        return false;
    // The chunk is filled on the message thread, and success depends on writeWholeChunk writing
    // all of it.
    juce::MemoryBlock chunk;
    onMessageThread([&] { processor->getStateInformation(chunk); });
    return writeWholeChunk(*stream, { static_cast<const std::byte*>(chunk.getData()), chunk.getSize() });
}

bool ClapPluginInstance::loadState(const clap_istream_t* stream)
{
    if (stream == nullptr || processor == nullptr)
        return false;
    const auto chunk = readWholeChunk(*stream);
    // A chunk that is unreadable, empty or would not load is turned away before the processor sees
    // it, so a failed load changes nothing.
    if (! chunk.has_value() || chunk->empty() || ! isLoadableStateChunk(*chunk))
        return false;
    onMessageThread([&] {
        // The host re-reads every value afterwards; the load's own changes are not reported.
        parameters->withoutReporting(
            [&] { processor->setStateInformation(chunk->data(), static_cast<int>(chunk->size())); });
    });
    // One rescan, from the next main-thread callback, also serves a whole set the processor
    // wrote while loading.
    rescanValuesPending.store(true);
    requestMainThreadCallback();
    return true;
}

std::uint32_t ClapPluginInstance::latency() const
{
    // A negative processor latency is reported as 0.
    return processor != nullptr ? static_cast<std::uint32_t>(std::max(0, processor->getLatencySamples())) : 0;
}

bool ClapPluginInstance::guiCreate(const char* api, bool isFloating)
{
    // Each GUI call runs on the message thread and answers false while there is no editor host.
    return editorHost != nullptr && onMessageThread([&] { return editorHost->create(api, isFloating); });
}

void ClapPluginInstance::guiDestroy()
{
    if (editorHost != nullptr)
        onMessageThread([&] { editorHost->destroy(); });
}

bool ClapPluginInstance::guiGetSize(std::uint32_t* width, std::uint32_t* height)
{
    return editorHost != nullptr && width != nullptr && height != nullptr
        && onMessageThread([&] { return editorHost->getSize(*width, *height); });
}

bool ClapPluginInstance::guiCanResize()
{
    return editorHost != nullptr && onMessageThread([&] { return editorHost->canResize(); });
}

bool ClapPluginInstance::guiGetResizeHints(clap_gui_resize_hints_t* hints)
{
    return editorHost != nullptr && hints != nullptr
        && onMessageThread([&] { return editorHost->getResizeHints(*hints); });
}

bool ClapPluginInstance::guiAdjustSize(std::uint32_t* width, std::uint32_t* height)
{
    return editorHost != nullptr && width != nullptr && height != nullptr
        && onMessageThread([&] { return editorHost->adjustSize(*width, *height); });
}

bool ClapPluginInstance::guiSetSize(std::uint32_t width, std::uint32_t height)
{
    return editorHost != nullptr && onMessageThread([&] { return editorHost->setSize(width, height); });
}

bool ClapPluginInstance::guiSetParent(const clap_window_t* window)
{
    return editorHost != nullptr && onMessageThread([&] { return editorHost->setParent(window); });
}

bool ClapPluginInstance::guiShow()
{
    return editorHost != nullptr && onMessageThread([&] { return editorHost->show(); });
}

bool ClapPluginInstance::guiHide()
{
    return editorHost != nullptr && onMessageThread([&] { return editorHost->hide(); });
}

void ClapPluginInstance::onFd(int fd)
{
    ClapMessageLoop::onFd(fd);
}

void ClapPluginInstance::onTimer(clap_id timerId)
{
    ClapMessageLoop::onTimer(loopMember, timerId);
}

// The flushRequested exchange gathers a burst of changes together: only the first change after a
// drain asks the host, and later ones wait for that same flush. request_process is the fallback
// when the host's params extension has no request_flush.
void ClapPluginInstance::changeQueued()
{
    // Inside this instance's process or flush call the change leaves with that call.
    if (audioCallbackOwner == this || flushRequested.exchange(true))
        return;
    if (hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush(host);
    else if (host->request_process != nullptr)
        host->request_process(host);
}

void ClapPluginInstance::clearFlushRequest()
{
    // Cleared before draining: a change queued during the drain asks for the next flush.
    flushRequested.store(false);
}

// Can be called from any thread. The host answers through on_main_thread, which runs onMainThread.
void ClapPluginInstance::requestMainThreadCallback()
{
    if (host != nullptr && host->request_callback != nullptr)
        host->request_callback(host);
}

// Writes without a report for each parameter. Inside a user's edit, the edit's end does the
// rescan, so nothing more is scheduled here.
void ClapPluginInstance::writeWholeParameterSet(std::span<const ParameterWrite> writes)
{
    if (parameters == nullptr)
        return;
    parameters->withoutReporting([&] { writeNotifyingListeners(writes); });
    if (usersEditing.onThisThread())
        return; // the user's change reports it
    // Values may only be rescanned on the host's main thread, which JUCE's thread need not be.
    rescanValuesPending.store(true);
    requestMainThreadCallback();
}

void ClapPluginInstance::beginUsersEdit()
{
    // The thread mark is set before the unreported scope, and endUsersEdit drops them in the
    // reverse order.
    usersEditScope.emplace(usersEditing);
    if (parameters != nullptr)
        usersEditUnreported.emplace(*parameters);
}

void ClapPluginInstance::endUsersEdit(juce::AudioProcessor&, std::span<const ParameterWrite> changed)
{
    usersEditUnreported.reset();
    usersEditScope.reset();
    if (changed.empty())
        return;
    // On the host's main thread the rescan runs now. Elsewhere the rescan and dirty flags wait for
    // the next callback.
    if (ClapMessageLoop::onHostMainThread())
    {
        rescanValuesPending.store(false); // this rescan serves a pending one too
        rescanValues(true);
        return;
    }
    rescanValuesPending.store(true);
    markDirtyPending.store(true);
    requestMainThreadCallback();
}

// Each host call is optional and is skipped when the host lacks it.
void ClapPluginInstance::rescanValues(bool markDirty)
{
    if (hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan(host, CLAP_PARAM_RESCAN_VALUES);
    if (markDirty && hostState != nullptr && hostState->mark_dirty != nullptr)
        hostState->mark_dirty(host);
}

// Reacts only to a latency change whose value differs from the last reported one. The report
// itself waits for onMainThread.
void ClapPluginInstance::audioProcessorChanged(juce::AudioProcessor* changed, const ChangeDetails& details)
{
    if (! details.latencyChanged || changed == nullptr)
        return;
    if (changed->getLatencySamples() == reportedLatency.load())
        return;
    latencyChangePending.store(true);
    requestMainThreadCallback();
}
} // namespace tarvesh::dunmeresaucebuscomp::clap

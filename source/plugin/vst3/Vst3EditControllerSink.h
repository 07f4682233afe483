#pragma once

#include "plugin/ThreadMark.h"
#include "plugin/WholeParameterSetSink.h"
#include "plugin/vst3/Vst3ControllerListenerGate.h"
#include "plugin/vst3/Vst3HostThreads.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <memory>
#include <optional>

namespace Steinberg
{
class FUnknown;
namespace Vst
{
class IEditController;
}
} // namespace Steinberg

namespace tarvesh::dunmeresaucebuscomp
{
class Vst3ComponentHandlerStandIn;
class Vst3OutputParameterReports;

/// Whole parameter sets for JUCE's VST3 wrapper, whose edit controller listens to the processor.
/// The processor's values are written where the set arrives (every parameter listener of the
/// processor runs) without the controller hearing of them one by one (it stands behind a
/// Vst3ControllerListenerGate among the processor's listeners and would report each as an edit,
/// which hosts replay later over newer values). Then, still inside the host's call and on its
/// thread, the controller reads every value back from the processor, so the host reads the new
/// values as soon as its call returns, and the host hears once that all values changed
/// (restartComponent with kParamValuesChanged, through the Vst3ComponentHandlerStandIn the
/// controller holds in place of the host's handler). A host that takes no restart inside its
/// calls (Ardour 7 holds a lock across them that its restartComponent takes) hears of the values
/// as output parameter changes of its next process call instead.
///
/// A set written on a thread the plug-in owns leaves the controller alone: the host hears of it
/// through output parameter changes, which it hands on to the controller itself.
///
/// Threads: created and destroyed on the host's UI thread, as the controller connects and
/// terminates; sets are written on any non-audio thread, one at a time (the processor serialises
/// them).
class Vst3EditControllerSink final : public WholeParameterSetSink
{
public:
    /// A sink for `listener` when it is JUCE's VST3 edit controller, else null. `hostApplication`
    /// is the host's context that the wrapper offered the processor when connecting (may be null);
    /// `outputs` are the processor's output reports (attached to the controller while the sink
    /// lives); `processing` marks the thread inside the processor's block. The host's UI thread, as
    /// the controller connects.
    static std::unique_ptr<Vst3EditControllerSink> forListener(juce::AudioProcessorListener* listener,
                                                               Steinberg::FUnknown* hostApplication,
                                                               Vst3OutputParameterReports& outputs,
                                                               const ThreadMark& processing);
    ~Vst3EditControllerSink() override;

    Vst3EditControllerSink(const Vst3EditControllerSink&) = delete;
    Vst3EditControllerSink& operator=(const Vst3EditControllerSink&) = delete;

    /// What the processor registers among its listeners in place of the controller.
    juce::AudioProcessorListener& listenerToRegister() noexcept { return gate; }

    void writeWholeParameterSet(std::span<const ParameterWrite> writes) override;

    /// The user's change in the editor: its values are written past the controller, then each
    /// changed one reaches the host as the user's edit through the controller, as a turned knob
    /// does (beginEdit, performEdit, endEdit; the controller holds the new value), and the host's
    /// handler is asked to mark its session changed (IComponentHandler2::setDirty, where the host
    /// offers it). That needs the host's UI thread as the framework's message thread (an open
    /// editor on the host's run loop); elsewhere the values go out as output parameter changes.
    void beginUsersEdit() override;
    void endUsersEdit(juce::AudioProcessor& processor, std::span<const ParameterWrite> changed) override;

    /// Asks the host for the restarts kept until it could take one (a latency change on the audio
    /// thread, say), when called from the host's run loop on its UI thread; elsewhere nothing.
    void deliverKeptReports();
    /// Puts the stand-in in front of a handler the host handed the controller since the last time,
    /// when called on the host's UI thread; elsewhere nothing.
    void standInForHostHandler();

private:
    Vst3EditControllerSink(juce::AudioProcessorListener& controllerListener, Steinberg::Vst::IEditController& controller,
                           bool hostTakesRestartsInsideItsCalls, Vst3OutputParameterReports& outputs,
                           const ThreadMark& processing);

    /// Puts the stand-in in front of whatever handler the host gave the controller last (a host
    /// may hand over a handler, or withdraw it, at any time). The host's UI thread.
    void standInForCurrentHandler();
    /// Puts the controller's program parameter on the processor's program (a preset chosen in the
    /// editor moves it), as reading a state back does; no edit of the host's program. The host's
    /// UI thread.
    void followProcessorsProgram(juce::AudioProcessor& processor);

    juce::AudioProcessorListener& controllerAsListener;
    Steinberg::Vst::IEditController& editController;
    const bool restartsInsideHostCalls;
    const Vst3HostThreads threads;
    ThreadMark writingSet;
    ThreadMark usersEditing;
    std::optional<ThreadMark::Scope> usersEditScope;   ///< the editor's thread only
    std::optional<ThreadMark::Scope> usersWritingScope; ///< the controller hears nothing meanwhile
    std::optional<Steinberg::Vst::ParameterInfo> programParameter; ///< the controller's, once looked up
    Vst3OutputParameterReports& outputReports;
    Vst3ComponentHandlerStandIn& standIn; ///< one reference held
    Vst3ControllerListenerGate gate;
};
} // namespace tarvesh::dunmeresaucebuscomp

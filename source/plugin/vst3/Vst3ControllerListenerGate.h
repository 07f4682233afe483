#pragma once

#include "plugin/ThreadMark.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarvesh::dunmeresaucebuscomp
{
class Vst3ComponentHandlerStandIn;
class Vst3HostThreads;
class Vst3OutputParameterReports;

/// Stands in for JUCE's VST3 edit controller among the processor's listeners, so that the
/// controller runs only on host threads and hears nothing it would misreport:
/// - value changes of a whole parameter set being written (`writingSet` marks that thread) do not
///   reach it: it would report each as an edit, and hosts replay edits later over newer values.
///   The set is reported whole instead;
/// - value changes made on a thread the plug-in owns (the framework's own message thread, while no
///   editor puts it on the host's run loop) do not reach it either: they go to the host as output
///   parameter changes of its next process call;
/// - a latency change becomes a restart request through the stand-in handler (now on the host's
///   UI thread, else kept for later), never one from the framework's own restart mechanism,
///   which would ask the host from a thread of the plug-in's own.
/// Everything else goes on to the controller.
///
/// Threads: the callbacks arrive on whichever thread changed something.
class Vst3ControllerListenerGate final : public juce::AudioProcessorListener
{
public:
    Vst3ControllerListenerGate(juce::AudioProcessorListener& controllerToServe, const ThreadMark& writingSet,
                               const Vst3HostThreads& hostThreads, Vst3OutputParameterReports& outputReports,
                               Vst3ComponentHandlerStandIn& handlerStandIn) noexcept;

    void audioProcessorParameterChanged(juce::AudioProcessor* processor, int index, float newValue) override;
    void audioProcessorChanged(juce::AudioProcessor* processor, const ChangeDetails& details) override;
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor* processor, int index) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor* processor, int index) override;

private:
    /// Whether the controller may hear of a change on the calling thread.
    bool controllerMayHear() const;

    juce::AudioProcessorListener& controller;
    const ThreadMark& writing;
    const Vst3HostThreads& threads;
    Vst3OutputParameterReports& outputs;
    Vst3ComponentHandlerStandIn& standIn;
};
} // namespace tarvesh::dunmeresaucebuscomp

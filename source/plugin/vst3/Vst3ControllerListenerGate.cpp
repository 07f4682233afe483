/*
 * Passes the processor's listener callbacks on to the edit controller, or diverts them, by which
 * thread calls. Parameter changes are dropped on the set-writing thread, queued as output reports
 * on plug-in-owned threads, and forwarded otherwise. Gesture callbacks share the same test but
 * have no queued path, so they are simply dropped.
 */
#include "plugin/vst3/Vst3ControllerListenerGate.h"

#include "plugin/vst3/Vst3ComponentHandlerStandIn.h"
#include "plugin/vst3/Vst3HostThreads.h"
#include "plugin/vst3/Vst3OutputParameterReports.h"

namespace tarvesh::dunmeresaucebuscomp
{
// Holds only references, so every object passed in must outlive the gate.
Vst3ControllerListenerGate::Vst3ControllerListenerGate(juce::AudioProcessorListener& controllerToServe,
                                                       const ThreadMark& writingSet, const Vst3HostThreads& hostThreads,
                                                       Vst3OutputParameterReports& outputReports,
                                                       Vst3ComponentHandlerStandIn& handlerStandIn) noexcept
    : controller(controllerToServe), writing(writingSet), threads(hostThreads), outputs(outputReports),
      standIn(handlerStandIn)
{
}

bool Vst3ControllerListenerGate::controllerMayHear() const
{
    return !writing.onThisThread() && !Vst3HostThreads::onPluginOwnedThread();
}

void Vst3ControllerListenerGate::audioProcessorParameterChanged(juce::AudioProcessor* processor, int index,
                                                                float newValue)
{
    // Checked before the plug-in-thread test, so a set written on a plug-in thread is not also
    // queued per parameter; it is reported whole.
    if (writing.onThisThread())
        return;
    if (Vst3HostThreads::onPluginOwnedThread())
    {
        outputs.request(index);
        return;
    }
    controller.audioProcessorParameterChanged(processor, index, newValue);
}

void Vst3ControllerListenerGate::audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details)
{
    // The processor changes neither parameter titles nor programs through this road (whole sets
    // are reported on their own); a latency change is all it reports here.
    if (!details.latencyChanged)
        return;
    // A latency change from the audio block or a plug-in thread fails this test and is kept.
    if (threads.onUiThread())
        standIn.restartComponent(Steinberg::Vst::kLatencyChanged);
    else
        standIn.keepForLater(Steinberg::Vst::kLatencyChanged);
}

void Vst3ControllerListenerGate::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor* processor, int index)
{
    if (controllerMayHear())
        controller.audioProcessorParameterChangeGestureBegin(processor, index);
}

void Vst3ControllerListenerGate::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor* processor, int index)
{
    if (controllerMayHear())
        controller.audioProcessorParameterChangeGestureEnd(processor, index);
}
} // namespace tarvesh::dunmeresaucebuscomp

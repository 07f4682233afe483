#include "plugin/vst3/Vst3ControllerListenerGate.h"

namespace tarvesh::dunmeresaucebuscomp
{
void Vst3ControllerListenerGate::audioProcessorParameterChanged(juce::AudioProcessor* processor, int index,
                                                                float newValue)
{
    if (!ClosedOnThisThread::onThisThread())
        controller.audioProcessorParameterChanged(processor, index, newValue);
}

void Vst3ControllerListenerGate::audioProcessorChanged(juce::AudioProcessor* processor, const ChangeDetails& details)
{
    controller.audioProcessorChanged(processor, details);
}

void Vst3ControllerListenerGate::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor* processor, int index)
{
    controller.audioProcessorParameterChangeGestureBegin(processor, index);
}

void Vst3ControllerListenerGate::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor* processor, int index)
{
    controller.audioProcessorParameterChangeGestureEnd(processor, index);
}
} // namespace tarvesh::dunmeresaucebuscomp

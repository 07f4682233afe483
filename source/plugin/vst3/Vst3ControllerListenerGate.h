#pragma once

#include "plugin/ScopedThreadMark.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarvesh::dunmeresaucebuscomp
{
/// Stands in for JUCE's VST3 edit controller among the processor's listeners and passes every
/// call on to it, except the value changes that the calling thread makes while it writes a whole
/// parameter set. The controller would report each of those to the host as an edit (performEdit
/// on the framework's message thread, else an output parameter change of the next block): from
/// inside the host's own call, and value by value, which hosts replay later over newer values.
/// The set reaches the host as one change of all values instead.
///
/// Threads: the callbacks arrive on whichever thread changed something and go on from there.
class Vst3ControllerListenerGate final : public juce::AudioProcessorListener
{
public:
    struct ClosedTag;
    /// Closed for the calling thread while it lives: that thread's value changes stay with the
    /// processor. Scopes nest.
    using ClosedOnThisThread = ScopedThreadMark<ClosedTag>;

    explicit Vst3ControllerListenerGate(juce::AudioProcessorListener& controllerToServe) : controller(controllerToServe) {}

    void audioProcessorParameterChanged(juce::AudioProcessor* processor, int index, float newValue) override;
    void audioProcessorChanged(juce::AudioProcessor* processor, const ChangeDetails& details) override;
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor* processor, int index) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor* processor, int index) override;

private:
    juce::AudioProcessorListener& controller;
};
} // namespace tarvesh::dunmeresaucebuscomp

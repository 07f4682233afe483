#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <span>

namespace tarvesh::dunmeresaucebuscomp
{
/// One value of a whole parameter set: a parameter of the processor and its new normalised value.
struct ParameterWrite
{
    juce::AudioProcessorParameter* parameter = nullptr;
    float normalisedValue = 0.0f;
};

/// Writes every value, in order, so that every listener of the processor hears of it.
inline void writeNotifyingListeners(std::span<const ParameterWrite> writes)
{
    for (const auto& write : writes)
        if (write.parameter != nullptr)
            write.parameter->setValueNotifyingHost(write.normalisedValue);
}

/// A format wrapper's way of taking a whole new set of parameter values from its processor (a
/// program, a loaded state): every value is written so that the processor's own listeners see
/// it, none is reported to the host as an edit, and the host is told once that all values
/// changed. Hosts queue edit reports and replay them later, over values that came after them;
/// a program or a state reported value by value therefore comes back over a newer state or
/// newer edits.
///
/// A change the user makes in the plug-in's own editor is another matter: it is the user's edit,
/// and the host hears of it as of a knob turned (see beginUsersEdit).
///
/// A wrapper offers it by being a juce::AudioProcessorListener of the processor that also
/// implements this interface. Threads: any non-audio thread, one whole set at a time.
class WholeParameterSetSink
{
public:
    virtual ~WholeParameterSetSink() = default;

    /// Writes every value, in order, then tells the host that all values changed. Inside the
    /// user's edit (below) on the calling thread it only writes them: the edit reports them.
    virtual void writeWholeParameterSet(std::span<const ParameterWrite> writes) = 0;

    /// A change the user makes in the plug-in's own editor that sets many values at once (a
    /// preset, a reset, a paste, an A/B switch, their undo and redo) begins on the calling
    /// thread: until it ends, no value changed on this thread reaches the host by itself.
    virtual void beginUsersEdit() = 0;
    /// The user's change to `processor` ends: `changed` holds each value it changed, once, with
    /// its new value. They reach the host as the user's own edit, as a turned knob does, and the
    /// host marks its session changed. The thread that began it.
    virtual void endUsersEdit(juce::AudioProcessor& processor, std::span<const ParameterWrite> changed) = 0;
};
} // namespace tarvesh::dunmeresaucebuscomp

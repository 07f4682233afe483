#pragma once

#include "ui_pro/controls/inputs/KnobControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace tarvesh::dunmeresaucebuscomp
{
/// Ties one knob to one host parameter, with an optional display offset in the
/// parameter's plain units (added for display, subtracted again when the knob
/// writes). A drag is one host gesture and one undo step; a double click resets
/// to the default and a typed value is written, each as one complete gesture;
/// every change of the parameter, from any source, moves the knob. While it
/// lives the knob's callbacks and its host parameter index mark belong to it;
/// destroying it (before the knob) ends a drag it began and leaves the knob
/// with neither. Message thread.
class KnobParameterBinding
{
public:
    /// Binds the knob and shows the parameter's value at once. The tree is the
    /// one that holds the parameter; its undo manager records the knob's edits.
    KnobParameterBinding(juce::RangedAudioParameter& parameterToBind, ui_pro::controls::KnobControl& knobToBind,
                         juce::AudioProcessorValueTreeState& tree, std::function<float()> offset = {});
    ~KnobParameterBinding();

    KnobParameterBinding(const KnobParameterBinding&) = delete;
    KnobParameterBinding& operator=(const KnobParameterBinding&) = delete;

    /// The display offset now: 0 without one or when it gives a non-finite
    /// number.
    float currentOffset() const;
    /// Shows a plain parameter value plus the offset (clamped to the range) on
    /// the knob, with `updatingKnob` raised; writes nothing.
    void showValue(float plainValue);

    // The knob's actions.
    void dragStarted();
    void valueChanged(float normalisedValue);
    void dragEnded();
    void resetToDefault();
    void valueTextCommitted(const juce::String& text);

    juce::RangedAudioParameter& parameter;
    ui_pro::controls::KnobControl& knob;

private:
    juce::AudioProcessorValueTreeState& parameterTree;

public:
    juce::ParameterAttachment attachment;
    std::function<float()> displayOffset;
    bool updatingKnob = false; ///< raised while the binding itself pushes a value into the knob
    bool dragActive = false;   ///< raised between a drag start it answered and the drag's end

private:
    /// The attachment's callback: follows the parameter unless a drag shows an
    /// offset value.
    void parameterChanged(float plainValue);
    /// A plain value clamped to the parameter's range (a non-finite one gives the
    /// range's start).
    float clampToRange(float plainValue) const;
};
} // namespace tarvesh::dunmeresaucebuscomp

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// How a button, choice or listen control is tied to a host parameter: an
// attachment pushes each parameter value into the control without notification
// while the owner's `updatingControls` flag is raised, and the control's own
// notification writes the value the user picked as one complete gesture (one
// undo step), unless the owner is updating the controls. Message thread.
namespace tarvesh::dunmeresaucebuscomp
{
/// An attachment on the parameter, with the tree's undo manager, whose callback
/// runs `showValue(plainValue)` with `updatingControls` raised (its earlier
/// state restored after). The caller sends the initial update once the control
/// is set up.
std::unique_ptr<juce::ParameterAttachment> makeControlAttachment(juce::RangedAudioParameter& parameter,
                                                                 juce::AudioProcessorValueTreeState& tree,
                                                                 bool& updatingControls,
                                                                 std::function<void(float)> showValue);

/// What a control's notification writes: the plain value as one complete
/// gesture, or nothing while the controls are being updated or without an
/// attachment.
void writeControlValue(juce::AudioProcessorValueTreeState& tree, juce::ParameterAttachment* attachment,
                       bool updatingControls, float plainValue);

/// A choice code from a plain value: rounded to the nearest whole number
/// (halves to even) and clamped to lowest..highest; a non-finite value gives
/// lowest.
int choiceCodeForValue(float plainValue, int lowest, int highest);
} // namespace tarvesh::dunmeresaucebuscomp

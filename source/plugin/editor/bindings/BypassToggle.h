#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarvesh::dunmeresaucebuscomp
{
/// The name of the undo step of the power toggle.
inline constexpr const char* kToggleBypassStepName = "Toggle Plugin Active";

/// Flips "vrel.bypass" (from its live value: 0.5 or more counts as bypassed) in
/// one named undo step of its own, through a ParameterValueUndoAction that the
/// undo manager then owns; nothing when the tree has no bypass parameter.
/// Message thread.
void toggleBypassAsUndoStep(juce::AudioProcessorValueTreeState& tree);
} // namespace tarvesh::dunmeresaucebuscomp

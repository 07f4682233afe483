#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// Undo steps over the processor's parameter tree. The tree writes parameter
// changes into its state (where the undo manager records them) from a timer, up
// to half a second late; a change not yet written when the next step opens
// would land in that step. So every step records the pending changes into the
// step still open before it opens its own. Message thread.
namespace tarvesh::dunmeresaucebuscomp
{
/// Records the changes the tree has not yet written into the undo step open
/// now.
void recordPendingParameterChanges(juce::AudioProcessorValueTreeState& tree);

/// One undo step named `name` around `writes` (parameter writes, or the undo
/// manager's perform(action); perform(action, name) would only rename this
/// step): pending changes are recorded first, then the step opens, the writes
/// run and their changes are recorded; a step in which nothing was recorded
/// gives its name up, so it never names the next change. Without an undo
/// manager the writes simply run.
void performNamedUndoStep(juce::AudioProcessorValueTreeState& tree, const juce::String& name,
                          const std::function<void()>& writes);

/// Opens one gesture, and with it one undo step, on the attachment's parameter.
void beginGestureStep(juce::AudioProcessorValueTreeState& tree, juce::ParameterAttachment& attachment);

/// Writes a plain value as one complete gesture and one undo step (nothing when
/// the parameter already holds it).
void writeAsCompleteGesture(juce::AudioProcessorValueTreeState& tree, juce::ParameterAttachment& attachment,
                            float plainValue);
} // namespace tarvesh::dunmeresaucebuscomp

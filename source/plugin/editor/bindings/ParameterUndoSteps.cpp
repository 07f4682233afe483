/*
 * Wraps the editor's parameter writes in undo steps. Before each new step or gesture begins, it
 * flushes the tree's delayed state writes into the step that is still open, so that no earlier
 * change lands in the new step.
 */
#include "plugin/editor/bindings/ParameterUndoSteps.h"

namespace tarvesh::dunmeresaucebuscomp
{
void recordPendingParameterChanges(juce::AudioProcessorValueTreeState& tree)
{
    // Copying the state makes the tree write every pending value first; the copy
    // itself is not needed.
    [[maybe_unused]] const auto flushed = tree.copyState();
}

void performNamedUndoStep(juce::AudioProcessorValueTreeState& tree, const juce::String& name,
                          const std::function<void()>& writes)
{
    auto* undoManager = tree.undoManager;
    // Without an undo manager there is no step to keep separate, so both flushes are skipped too.
    if (undoManager == nullptr)
    {
        if (writes)
            writes();
        return;
    }
    recordPendingParameterChanges(tree);
    undoManager->beginNewTransaction(name);
    if (writes)
        writes();
    recordPendingParameterChanges(tree);
    // Here the flush above has recorded everything the writes changed, so a count of zero means
    // the step really is empty.
    if (undoManager->getNumActionsInCurrentTransaction() == 0)
        undoManager->beginNewTransaction();
}

void beginGestureStep(juce::AudioProcessorValueTreeState& tree, juce::ParameterAttachment& attachment)
{
    // The flush must come before beginGesture, because the gesture's start opens the new step.
    recordPendingParameterChanges(tree);
    attachment.beginGesture();
}

void writeAsCompleteGesture(juce::AudioProcessorValueTreeState& tree, juce::ParameterAttachment& attachment,
                            float plainValue)
{
    recordPendingParameterChanges(tree);
    attachment.setValueAsCompleteGesture(plainValue);
}
} // namespace tarvesh::dunmeresaucebuscomp

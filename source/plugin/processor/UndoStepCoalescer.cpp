#include "plugin/processor/UndoStepCoalescer.h"

#include "plugin/processor/CoalescedParameterChanges.h"

namespace tarvesh::dunmeresaucebuscomp
{
UndoStepCoalescer::UndoStepCoalescer(juce::UndoManager& manager, const juce::ValueTree& treeState,
                                     const juce::Identifier& property)
    : undoManager(manager)
    , state(treeState)
    , valueProperty(property)
{
    undoManager.addChangeListener(this);
}

UndoStepCoalescer::~UndoStepCoalescer()
{
    undoManager.removeChangeListener(this);
}

void UndoStepCoalescer::coalesceOpenStep()
{
    // A step of up to one change per parameter (a program, a paste, a reset) stays as it is.
    if (undoManager.isPerformingUndoRedo()
        || undoManager.getNumActionsInCurrentTransaction() <= state.getNumChildren())
        return;
    juce::Array<const juce::UndoableAction*> actions;
    undoManager.getActionsInCurrentTransaction(actions);
    if (dynamic_cast<const CoalescedParameterChanges*>(actions.getLast()) != nullptr)
        return;
    // Joins the open step: it holds actions, so no new step begins and no redo is dropped.
    undoManager.perform(new CoalescedParameterChanges(state, valueProperty));
}

void UndoStepCoalescer::changeListenerCallback(juce::ChangeBroadcaster*)
{
    coalesceOpenStep();
}
} // namespace tarvesh::dunmeresaucebuscomp

#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace tarvesh::dunmeresaucebuscomp
{
/// Keeps every undo step of a parameter tree within a bound. The tree records each value change
/// into the undo step open at the time, and host automation never begins a step of its own, so
/// while nobody edits, one step takes in every automated change for as long as the host plays;
/// the undo manager only ever drops whole old steps, so its limit could not hold. Once the open
/// step holds more recorded actions than the tree has parameters, this adds a
/// CoalescedParameterChanges to it, which takes in every later change of the step once per
/// parameter. Steps begin and end where they did, and undo and redo restore what they did.
/// Listens to the undo manager; message thread.
class UndoStepCoalescer final : private juce::ChangeListener
{
public:
    /// Starts listening to `undoManager`, into which the tree whose state is `state` records the
    /// changes of the children's `valueProperty`. Both must outlive this object; `state` is read
    /// where it lives, so a tree given a new state is followed.
    UndoStepCoalescer(juce::UndoManager& undoManager, const juce::ValueTree& state,
                      const juce::Identifier& valueProperty);
    ~UndoStepCoalescer() override;

    UndoStepCoalescer(const UndoStepCoalescer&) = delete;
    UndoStepCoalescer& operator=(const UndoStepCoalescer&) = delete;

    /// Adds a CoalescedParameterChanges to the open undo step when the step holds more actions
    /// than the tree has parameters and its last action is not one already. Runs after every
    /// change of the undo manager; message thread.
    void coalesceOpenStep();

private:
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    juce::UndoManager& undoManager;
    const juce::ValueTree& state;
    juce::Identifier valueProperty;
};
} // namespace tarvesh::dunmeresaucebuscomp

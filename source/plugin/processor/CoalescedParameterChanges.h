#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <memory>

namespace tarvesh::dunmeresaucebuscomp
{
/// The value changes of a parameter tree's parameters within one undo step, one entry per
/// parameter: its value before the first change and after the last. Placed at the end of an
/// undo step, it takes in every later change the undo manager records into that step (through
/// the manager's coalescing with the step's last action), so the step holds each parameter once
/// however long it stays open. Undo sets the values from before, redo the values after: what
/// undoing and redoing the single changes would leave. Message thread.
class CoalescedParameterChanges final : public juce::UndoableAction
{
public:
    /// Watches the property `valueProperty` of every child of `state` (one child per parameter)
    /// from now on; holds no change yet.
    CoalescedParameterChanges(const juce::ValueTree& state, const juce::Identifier& valueProperty);
    ~CoalescedParameterChanges() override;

    CoalescedParameterChanges(const CoalescedParameterChanges&) = delete;
    CoalescedParameterChanges& operator=(const CoalescedParameterChanges&) = delete;

    /// Sets every changed parameter's value from after its last change; true.
    bool perform() override;
    /// Sets every changed parameter's value from before its first change; true.
    bool undo() override;
    /// Bytes held, as the tree's own actions count them; fixed for the life of this object.
    int getSizeInUnits() override;
    /// The changes so far together with the value changes that `next` (just performed by the undo
    /// manager) made; null when it changed no watched value, so it stays an action of its own.
    juce::UndoableAction* createCoalescedAction(juce::UndoableAction* next) override;

    /// The number of parameters whose value this holds a change of.
    std::size_t changedParameterCount() const noexcept;

private:
    struct Changes;

    explicit CoalescedParameterChanges(std::unique_ptr<Changes> changesToHold);

    std::unique_ptr<Changes> changes;
    int units = 0;
};
} // namespace tarvesh::dunmeresaucebuscomp

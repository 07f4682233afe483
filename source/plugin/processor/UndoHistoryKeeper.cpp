#include "plugin/processor/UndoHistoryKeeper.h"

#include <utility>

namespace tarvesh::dunmeresaucebuscomp
{
/// A change of the preset display name inside an undo step.
class UndoHistoryKeeper::PresetNameChange final : public juce::UndoableAction
{
public:
    PresetNameChange(UndoHistoryKeeper& keeperToUse, std::string nameBefore, std::string nameAfter)
        : keeper(keeperToUse), before(std::move(nameBefore)), after(std::move(nameAfter))
    {
    }

    bool perform() override
    {
        // The undo manager performs an action as it records it: the name is already in place
        // then, and another thread may have moved it on since it was read.
        if (std::exchange(recorded, true))
            keeper.restoreName(after);
        return true;
    }

    bool undo() override
    {
        keeper.restoreName(before);
        return true;
    }

    int getSizeInUnits() override { return static_cast<int>(before.size() + after.size()) + 1; }

private:
    UndoHistoryKeeper& keeper;
    std::string before;
    std::string after;
    bool recorded = false;
};

UndoHistoryKeeper::UndoHistoryKeeper(juce::UndoManager& manager, juce::AudioProcessorValueTreeState& parameterTree,
                                     PresetName name)
    : undoManager(manager), tree(parameterTree), presetName(std::move(name))
{
    historyName = presetName.current();
}

void UndoHistoryKeeper::hostLoadBegins() noexcept
{
    loadsBegun.fetch_add(1, std::memory_order_acq_rel);
}

void UndoHistoryKeeper::hostLoadEnds() noexcept
{
    loadsEnded.fetch_add(1, std::memory_order_release);
}

void UndoHistoryKeeper::startAfterHostLoads()
{
    // Ended first: a load that begins after this read keeps the counts apart, and its end brings
    // the message thread here again.
    const auto ended = loadsEnded.load(std::memory_order_acquire);
    if (ended == loadsTakenIn || loadsBegun.load(std::memory_order_acquire) != ended
        || undoManager.isPerformingUndoRedo())
        return;
    // The loaded values too, before the history that holds them goes.
    recordWhatTheTreeHoldsBack();
    undoManager.clearUndoHistory();
    undoManager.beginNewTransaction();
    historyName = presetName.current();
    loadsTakenIn = ended;
}

void UndoHistoryKeeper::recordPresetName()
{
    if (undoManager.isPerformingUndoRedo())
        return;
    auto name = presetName.current();
    if (name == historyName)
        return;
    auto before = std::exchange(historyName, name);
    undoManager.perform(new PresetNameChange(*this, std::move(before), std::move(name)));
}

void UndoHistoryKeeper::recordPending()
{
    recordWhatTheTreeHoldsBack();
    recordPresetName();
}

void UndoHistoryKeeper::recordWhatTheTreeHoldsBack()
{
    // Copying the state makes the tree write every pending value first; the copy is not needed.
    [[maybe_unused]] const auto flushed = tree.copyState();
}

void UndoHistoryKeeper::restoreName(const std::string& name)
{
    historyName = name;
    presetName.restore(name);
}
} // namespace tarvesh::dunmeresaucebuscomp

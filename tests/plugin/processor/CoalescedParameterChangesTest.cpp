// A step's parameter changes held once per parameter: the step stops growing, and undo and redo
// leave what undoing and redoing every single change would.
#include "plugin/processor/CoalescedParameterChanges.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/editor/bindings/ParameterUndoSteps.h"
#include "plugin/editor/bindings/ParameterValueUndoAction.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/ProcessorFixture.h"
#include "support/UndoHistory.h"

#include <gtest/gtest.h>

#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using test_support::rawValue;

using Write = std::pair<std::string_view, float>;

/// A write as automation makes it, recorded into the step open now.
void record(PluginProcessor& processor, const Write& write)
{
    // The write is made and notified first; only then are the pending changes recorded, into
    // whichever transaction the undo manager has open at that moment.
    test_support::setPlainNotifying(processor, write.first, write.second);
    recordPendingParameterChanges(processor.apvts);
}

/// Opens a step that begins with a plain recorded change and then holds its changes coalesced.
void openCoalescingStep(PluginProcessor& processor)
{
    // An empty history lets the undo check below show that the step opened here is the only one
    // there is.
    test_support::startWithEmptyUndoHistory(processor);
    processor.undoManager.beginNewTransaction("Step");
    // Recorded before the coalescing action is performed, so this change stays a plain action
    // ahead of it in the step.
    record(processor, { ids::inputTrimDb, 1.0f });
    // Performed inside the transaction named "Step"; the writes recorded after it are the ones
    // expected to be held in it once per parameter, keyed on the property named "value".
    processor.undoManager.perform(new CoalescedParameterChanges(processor.apvts.state, "value"));
}

TEST(CoalescedParameterChangesTest, UndoAndRedoLeaveWhatTheSingleChangesWould)
{
    struct Case
    {
        const char* name;
        std::vector<Write> writes;
    };
    // One parameter rewritten, several parameters interleaved, and one value that returns to an
    // earlier one; each case's write list is recorded twice below.
    const Case cases[] = {
        { "one parameter again and again",
          { { ids::bandMidAMakeupDb, 1.0f },
            { ids::bandMidAMakeupDb, 2.0f },
            { ids::bandMidAMakeupDb, 5.0f } } },
        { "parameters in turn",
          { { ids::bandMidAMakeupDb, 1.0f },
            { ids::dryWetPct, 50.0f },
            { ids::bandMidAMakeupDb, 2.0f },
            { ids::bandLowAThresholdDb, -30.0f },
            { ids::dryWetPct, 60.0f },
            { ids::inputTrimDb, 4.0f } } },
        { "a value back where it began",
          { { ids::bandMidAMakeupDb, 2.0f }, { ids::bandMidAMakeupDb, 0.0f } } },
    };
    // Every parameter any case writes, inputTrimDb included because opening the step writes it.
    const std::string_view watched[] = { ids::inputTrimDb, ids::bandMidAMakeupDb, ids::dryWetPct,
                                         ids::bandLowAThresholdDb };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PluginProcessor processor;
        juce::UndoManager& undoManager = processor.undoManager;
        // Read before the step opens, so undo must also take back the plain change that opens it.
        std::map<std::string_view, float> before;
        for (auto id : watched)
            before[id] = rawValue(processor, id);

        openCoalescingStep(processor);
        // Counted after opening but before any case write: the coalesced writes must add no action
        // to it.
        const int actions = undoManager.getNumActionsInCurrentTransaction();
        for (const Write& write : c.writes)
            record(processor, write);
        // Taken after one pass; the second, identical pass must leave both this size and the
        // action count where they are.
        const int units = undoManager.getNumberOfUnitsTakenUpByStoredCommands();
        for (const Write& write : c.writes) // the same changes once more
            record(processor, write);
        EXPECT_EQ(undoManager.getNumActionsInCurrentTransaction(), actions) << "a change stayed apart";
        EXPECT_EQ(undoManager.getNumberOfUnitsTakenUpByStoredCommands(), units) << "the step grew";
        std::map<std::string_view, float> after;
        for (auto id : watched)
            after[id] = rawValue(processor, id);

        // One undo takes back the whole step: the opening change and every coalesced write.
        ASSERT_TRUE(undoManager.undo());
        for (auto id : watched)
            EXPECT_FLOAT_EQ(rawValue(processor, id), before[id]) << id;
        // The history was emptied when the step opened, so nothing is left to undo.
        EXPECT_FALSE(undoManager.canUndo()) << "one step";
        // Redo must land on the values read after both passes, not on some intermediate write.
        ASSERT_TRUE(undoManager.redo());
        for (auto id : watched)
            EXPECT_FLOAT_EQ(rawValue(processor, id), after[id]) << id;
    }
}

// An action that sets a host parameter moves no tree value when performed, so it must not be
// folded into the coalesced changes.
TEST(CoalescedParameterChangesTest, AnActionThatMovesNoValueStaysAnActionOfItsOwn)
{
    PluginProcessor processor;
    juce::UndoManager& undoManager = processor.undoManager;
    const float dryWet = rawValue(processor, ids::dryWetPct);
    const float trim = rawValue(processor, ids::inputTrimDb);
    // Read as a raw value; 1 minus it below turns the switch the other way when it holds 0 or 1.
    const float bypassed = rawValue(processor, ids::bypass);
    openCoalescingStep(processor);
    record(processor, { ids::dryWetPct, dryWet / 2.0f });
    const int actions = undoManager.getNumActionsInCurrentTransaction();

    auto& bypass = test_support::hostParameter(processor, ids::bypass);
    // Sets the parameter, not the tree: the tree records that later, in an action of its own.
    undoManager.perform(new ParameterValueUndoAction(&bypass, bypassed, 1.0f - bypassed));
    // Exactly one more action: the new one stayed apart from the coalesced changes.
    EXPECT_EQ(undoManager.getNumActionsInCurrentTransaction(), actions + 1);
    // Still the step opened as "Step": performing the action started no new transaction.
    EXPECT_EQ(undoManager.getUndoDescription(), "Step");

    // A single undo restores all three values, whatever road each change took into the step.
    ASSERT_TRUE(undoManager.undo());
    EXPECT_FLOAT_EQ(rawValue(processor, ids::bypass), bypassed);
    EXPECT_FLOAT_EQ(rawValue(processor, ids::dryWetPct), dryWet);
    EXPECT_FLOAT_EQ(rawValue(processor, ids::inputTrimDb), trim);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

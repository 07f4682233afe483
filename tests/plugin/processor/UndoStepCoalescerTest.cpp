// The undo history under host automation: the tree records every automated change into the
// undo step open at the time, which no host ever closes; the step must stay bounded, and so must
// the memory behind it, while undo still restores what it did.
#include "plugin/processor/UndoStepCoalescer.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/editor/bindings/ParameterUndoSteps.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/AllocationAndLockCounter.h"
#include "support/HostAutomation.h"
#include "support/ProcessorFixture.h"
#include "support/UndoHistory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using test_support::HostRoad;
using test_support::kBlocksBetweenRecordings;
using test_support::kEventsPerBlock;
using test_support::kUndoUnitLimit;

/// One batch: 20 s of a host's blocks at 48 kHz in blocks of 256 samples, 10 value events each.
constexpr int kBlocksPerBatch = 3750;

/// A batch of host automation as a host delivers it; batches of one seed are equal.
void automateOneBatch(PluginProcessor& processor, HostRoad road)
{
    test_support::RandomHostAutomation automation(processor, road, test_support::kAutomationSeed);
    test_support::automateBlocks(processor, automation, kBlocksPerBatch, kEventsPerBlock,
                                 kBlocksBetweenRecordings);
}

TEST(UndoStepCoalescerTest, HostAutomationKeepsTheUndoHistoryWithinItsLimitAndTheHeapFlat)
{
    for (const HostRoad road : { HostRoad::Vst3, HostRoad::Clap })
    {
        SCOPED_TRACE(test_support::hostRoadName(road));
        PluginProcessor processor;
        test_support::startWithEmptyUndoHistory(processor);
        auto& undoManager = processor.undoManager;

        automateOneBatch(processor, road);
        const int unitsAfterFirst = undoManager.getNumberOfUnitsTakenUpByStoredCommands();
        const std::int64_t heapAfterFirst = test_support::liveHeapBytes();
        automateOneBatch(processor, road);
        const int unitsAfterSecond = undoManager.getNumberOfUnitsTakenUpByStoredCommands();
        const std::int64_t heapAfterSecond = test_support::liveHeapBytes();

        // All of it is one step: within the limit by itself.
        EXPECT_LE(unitsAfterSecond, kUndoUnitLimit);
        EXPECT_EQ(unitsAfterSecond, unitsAfterFirst);
        EXPECT_EQ(heapAfterSecond, heapAfterFirst) << "bytes";
    }
}

TEST(UndoStepCoalescerTest, UndoAfterAStretchOfAutomationRestoresTheValuesFromBeforeTheStep)
{
    PluginProcessor processor;
    test_support::startWithEmptyUndoHistory(processor);
    auto& undoManager = processor.undoManager;
    const auto automated = test_support::RandomHostAutomation(processor, HostRoad::Clap, test_support::kAutomationSeed).parameters();
    const std::vector<float> before = test_support::liveRawValues(processor, automated);
    const float makeupBefore = test_support::rawValue(processor, ids::bandMidAMakeupDb);

    // A user's edit, then the host automates for a while: its changes join the edit's step.
    performNamedUndoStep(processor.apvts, "Edit",
                         [&] { test_support::setPlainNotifying(processor, ids::bandMidAMakeupDb, 3.0f); });
    automateOneBatch(processor, HostRoad::Clap);
    const std::vector<float> after = test_support::liveRawValues(processor, automated);
    EXPECT_LE(undoManager.getNumberOfUnitsTakenUpByStoredCommands(), kUndoUnitLimit);
    EXPECT_EQ(undoManager.getUndoDescription(), "Edit");

    ASSERT_TRUE(undoManager.undo());
    EXPECT_EQ(test_support::liveRawValues(processor, automated), before);
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::bandMidAMakeupDb), makeupBefore);
    EXPECT_FALSE(undoManager.canUndo()) << "one step";

    ASSERT_TRUE(undoManager.redo());
    EXPECT_EQ(test_support::liveRawValues(processor, automated), after);
}

TEST(UndoStepCoalescerTest, StepsWithUpToOneChangePerParameterStayAsTheyAre)
{
    PluginProcessor processor;
    test_support::startWithEmptyUndoHistory(processor);
    auto& undoManager = processor.undoManager;

    // A program writes every parameter once: one action each, nothing to coalesce.
    performNamedUndoStep(processor.apvts, "Program", [&] { processor.setCurrentProgram(5); });
    const int actions = undoManager.getNumActionsInCurrentTransaction();
    ASSERT_GT(actions, 0);
    test_support::recordAndRunMessages(processor);
    EXPECT_EQ(undoManager.getNumActionsInCurrentTransaction(), actions);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

/*
 * Checks the helpers that shape parameter writes into undo steps. performNamedUndoStep runs a
 * function inside one step carrying the given name, and recordPendingParameterChanges files
 * changes the tree has not yet written into its state. writeAsCompleteGesture and beginGestureStep
 * open a fresh step for an attachment's gesture. Each helper must first file changes left pending
 * into the step open before it, so undo splits edits where they were made. A step that changes
 * nothing must leave no step and no name behind.
 */
#include "plugin/editor/bindings/ParameterUndoSteps.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/ParameterGestureCounter.h"
#include "support/ProcessorFixture.h"
#include "support/UndoHistory.h"

#include <gtest/gtest.h>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;

class ParameterUndoStepsTest : public ::testing::Test
{
protected:
    void SetUp() override { test_support::startWithEmptyUndoHistory(processor); }

    /// A write as a host's automation or the editor's own code makes it: no step
    /// of its own.
    void write(std::string_view id, float plainValue) { test_support::setPlainNotifying(processor, id, plainValue); }

    PluginProcessor processor;
    // Refers into the processor, so undo acts on the history the helpers write into.
    juce::UndoManager& undoManager = processor.undoManager;
};

TEST_F(ParameterUndoStepsTest, ANamedStepHoldsItsWritesUnderItsName)
{
    // Both writes happen inside the function the step runs, so one undo reverts both.
    performNamedUndoStep(processor.apvts, "Two writes", [&] {
        write(ids::bandMidAMakeupDb, 3.0f);
        write(ids::dryWetPct, 40.0f);
    });
    EXPECT_EQ(undoManager.getUndoDescription(), "Two writes");
    EXPECT_EQ(test_support::undoStepCount(processor), 1);
    undoManager.undo();
    // Makeup's default 0 and dry/wet's default 100 are back after one undo.
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::bandMidAMakeupDb), 0.0f);
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::dryWetPct), 100.0f);
}

TEST_F(ParameterUndoStepsTest, ChangesPendingBeforeANamedStepStayInTheStepBefore)
{
    // An edit in its own step, whose change the tree has not yet written into its
    // state.
    undoManager.beginNewTransaction("Earlier edit");
    // Written inside the step just opened on the undo manager, and still pending in the tree.
    write(ids::bandMidAMakeupDb, 3.0f);
    // performNamedUndoStep must first record the pending makeup write into "Earlier edit" before
    // opening "Later", so that undoing "Later" leaves makeup at 3.
    performNamedUndoStep(processor.apvts, "Later", [&] { write(ids::dryWetPct, 40.0f); });

    undoManager.undo();
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::dryWetPct), 100.0f);
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::bandMidAMakeupDb), 3.0f) << "undoing the later step "
                                                                                       "kept the earlier edit";
    undoManager.undo();
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::bandMidAMakeupDb), 0.0f);
}

TEST_F(ParameterUndoStepsTest, AStepThatChangesNothingLeavesNoNameBehind)
{
    // A step that writes nothing and a step that writes the value already held both count as
    // changing nothing.
    for (const bool writesTheHeldValue : { false, true })
    {
        SCOPED_TRACE(writesTheHeldValue ? "writes the value held" : "writes nothing");
        test_support::startWithEmptyUndoHistory(processor);
        performNamedUndoStep(processor.apvts, "Nothing", [&] {
            if (writesTheHeldValue)
                write(ids::dryWetPct, test_support::rawValue(processor, ids::dryWetPct));
        });
        // No step is left to undo.
        EXPECT_FALSE(undoManager.canUndo());

        // The next change is not named after the empty step.
        write(ids::bandMidAMakeupDb, writesTheHeldValue ? 1.0f : 2.0f);
        // The write is 2 in the first pass and 1 in the second, so it always changes the value
        // held; recording it must not reuse the empty step's name.
        recordPendingParameterChanges(processor.apvts);
        EXPECT_NE(undoManager.getUndoDescription(), "Nothing");
    }
}

TEST_F(ParameterUndoStepsTest, CompleteGestureAndGestureStepsOpenTheirOwnStep)
{
    auto& parameter = test_support::hostParameter(processor, ids::bandMidAMakeupDb);
    // An attachment with no callback, recording into the tree's undo manager.
    juce::ParameterAttachment attachment(parameter, nullptr, processor.apvts.undoManager);
    test_support::ParameterGestureCounter counter(parameter);

    // Opens a step for the dry/wet write, which stays pending when the next step opens.
    undoManager.beginNewTransaction();
    write(ids::dryWetPct, 50.0f); // pending when the next step opens
    // One gesture and a new step, after the pending dry/wet write is recorded into the step
    // before.
    writeAsCompleteGesture(processor.apvts, attachment, 6.0f);
    writeAsCompleteGesture(processor.apvts, attachment,
                           6.0f); // the value held: no gesture, no step
    // Opens the third step and begins a gesture; the two values and the end below fall inside it.
    beginGestureStep(processor.apvts, attachment);
    attachment.setValueAsPartOfGesture(7.0f);
    attachment.setValueAsPartOfGesture(8.0f);
    attachment.endGesture();

    // Two gestures: the 6 and the 7-to-8 gesture; the repeated 6 opened none.
    EXPECT_EQ(counter.begins, 2);
    EXPECT_EQ(counter.ends, 2);
    // Three steps: the dry/wet write, the 6, and the gesture ending at 8.
    EXPECT_EQ(test_support::undoStepCount(processor), 3);
    // The first undo takes back the gesture, returning to 6.
    undoManager.undo();
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::bandMidAMakeupDb), 6.0f);
    undoManager.undo();
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::bandMidAMakeupDb), 0.0f);
    // The dry/wet 50 stays, since it sits in an earlier step of its own.
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::dryWetPct), 50.0f);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

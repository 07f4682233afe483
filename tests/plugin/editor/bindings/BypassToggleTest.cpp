/*
 * Checks that toggleBypassAsUndoStep flips the bypass parameter inside one host gesture and one
 * undo step named "Toggle Plugin Active", and that undo and redo follow that step. It also checks
 * that undoing the toggle leaves a knob edit committed just before it in place. Finally it checks
 * that ParameterValueUndoAction sets its new value on perform and its old value on undo, each in a
 * gesture of its own. The fixture empties the processor's undo history before each test, so step
 * counts and the undo description refer only to what the test itself did.
 */
#include "plugin/editor/bindings/BypassToggle.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/editor/bindings/KnobParameterBinding.h"
#include "plugin/editor/bindings/ParameterValueUndoAction.h"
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

class BypassToggleTest : public ::testing::Test
{
protected:
    void SetUp() override { test_support::startWithEmptyUndoHistory(processor); }

    float bypass() { return test_support::rawValue(processor, ids::bypass); }

    PluginProcessor processor;
    // Refers into the processor, so undo and redo act on the history the toggle records into; it
    // depends on processor being declared first, as members are initialised in declaration order.
    juce::UndoManager& undoManager = processor.undoManager;
};

TEST_F(BypassToggleTest, FlipsTheBypassInOneNamedStepThatUndoAndRedoFollow)
{
    struct Case
    {
        const char* name;
        float start;
        float toggled;
    };
    // Both directions run, since the toggle writes 1 when the parameter holds 0 and writes 0 when
    // it holds 1.
    for (const Case c : { Case{ "active to bypassed", 0.0f, 1.0f }, Case{ "bypassed to active", 1.0f, 0.0f } })
    {
        SCOPED_TRACE(c.name);
        test_support::setPlainNotifying(processor, ids::bypass, c.start);
        // Emptied after the start value is set, so that write is not a step and the toggle's step
        // is the only one counted.
        test_support::startWithEmptyUndoHistory(processor);
        // Made after the start value is written, so begins and ends count only the toggle's
        // gesture.
        test_support::ParameterGestureCounter counter(test_support::hostParameter(processor, ids::bypass));

        toggleBypassAsUndoStep(processor.apvts);
        EXPECT_FLOAT_EQ(bypass(), c.toggled);
        EXPECT_EQ(counter.begins, 1);
        EXPECT_EQ(counter.ends, 1);
        EXPECT_EQ(undoManager.getUndoDescription(), "Toggle Plugin Active");
        EXPECT_EQ(test_support::undoStepCount(processor), 1);

        undoManager.undo();
        EXPECT_FLOAT_EQ(bypass(), c.start);
        // After undo and redo only the balance of begins and ends is checked, not their numbers.
        EXPECT_TRUE(counter.balanced());
        undoManager.redo();
        EXPECT_FLOAT_EQ(bypass(), c.toggled);
        EXPECT_TRUE(counter.balanced());
    }
}

TEST_F(BypassToggleTest, UndoingTheToggleKeepsAKnobEditMadeJustBefore)
{
    ui_pro::controls::KnobControl knob;
    KnobParameterBinding binding(test_support::hostParameter(processor, ids::bandMidAThresholdDb), knob,
                                 processor.apvts);
    // Commits -18 to the threshold through the binding, as a step of its own before the toggle's.
    knob.onValueTextCommitted("-18");
    toggleBypassAsUndoStep(processor.apvts);

    // The first undo takes back only the toggle: the bypass returns to 0 and the typed -18 stays,
    // so the toggle's step held no part of the knob edit.
    undoManager.undo();
    EXPECT_FLOAT_EQ(bypass(), 0.0f);
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::bandMidAThresholdDb), -18.0f);
    // The second undo takes back the typed value, returning the threshold to its starting 0.
    undoManager.undo();
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::bandMidAThresholdDb), 0.0f);
}

TEST(ParameterValueUndoActionTest, SetsItsValuesEachInAGestureOfItsOwn)
{
    PluginProcessor processor;
    auto& parameter = test_support::hostParameter(processor, ids::dryWetPct);
    test_support::ParameterGestureCounter counter(parameter);
    // The value restored on undo comes first (100), the value set on perform second (25).
    ParameterValueUndoAction action(&parameter, 100.0f, 25.0f);
    EXPECT_EQ(action.getSizeInUnits(), 1);
    EXPECT_TRUE(action.perform());
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::dryWetPct), 25.0f);
    EXPECT_TRUE(action.undo());
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::dryWetPct), 100.0f);
    // One gesture for perform and one for undo.
    EXPECT_EQ(counter.begins, 2);
    EXPECT_EQ(counter.ends, 2);

    // With no parameter, both calls still return true.
    ParameterValueUndoAction withoutParameter(nullptr, 0.0f, 1.0f);
    EXPECT_TRUE(withoutParameter.perform());
    EXPECT_TRUE(withoutParameter.undo());
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

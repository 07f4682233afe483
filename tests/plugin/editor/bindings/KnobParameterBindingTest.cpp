/*
 * Checks KnobParameterBinding, which ties a KnobControl to a host parameter. It shows the
 * parameter's value and text on the knob, marks the knob with the parameter's host index, and
 * installs the knob's callbacks. Through them a drag, a double-click reset and typed text each
 * write the parameter as one gesture and one undo step. An optional offset function is added to
 * the value for display and taken off again when writing, with results clamped to the parameter's
 * range. Destroying a binding ends any open gesture and clears the knob's callbacks and mark. A
 * later binding of the same knob writes none of a drag it did not begin.
 */
#include "plugin/editor/bindings/KnobParameterBinding.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/ParameterGestureCounter.h"
#include "support/ProcessorFixture.h"
#include "support/UndoHistory.h"
#include "ui_pro/plugin/HostParameterIndexProperty.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using test_support::ParameterGestureCounter;
using ui_pro::controls::KnobControl;

class KnobParameterBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Gives the knob a size, so getKnobBounds has a centre for the simulated mouse to press.
        knob.setBounds(0, 0, 96, 150);
        test_support::startWithEmptyUndoHistory(processor);
    }

    // Binds the fixture's knob to the parameter with the given id; the caller owns the binding and
    // resets it to unbind.
    std::unique_ptr<KnobParameterBinding> bind(std::string_view id, std::function<float()> offset = {})
    {
        return std::make_unique<KnobParameterBinding>(test_support::hostParameter(processor, id), knob, processor.apvts,
                                                      std::move(offset));
    }

    float normalisedFor(std::string_view id, float plainValue)
    {
        // The parameter's own range turns a plain value into the 0..1 value the knob works in.
        return test_support::hostParameter(processor, id).convertTo0to1(plainValue);
    }

    /// A whole drag, as the knob reports it, to the value shown for `plainValue`.
    void dragTo(std::string_view id, float plainValue)
    {
        // Calls the knob's callbacks directly, in the order a drag reports them: start, one value,
        // end.
        knob.onDragStarted();
        knob.triggerSetNormalisedValue(normalisedFor(id, plainValue));
        knob.onDragEnded();
    }

    float shownPlainValue(std::string_view id)
    {
        // Converts what the knob shows back to plain units; with an offset this is the parameter
        // plus the offset.
        return test_support::hostParameter(processor, id).convertFrom0to1(knob.getNormalisedValue());
    }

    PluginProcessor processor;
    KnobControl knob;
};

TEST_F(KnobParameterBindingTest, ShowsTheParameterAtOnceAndMarksTheKnob)
{
    // Set before binding, so the value checked below must come from the binding's first show.
    test_support::setPlainNotifying(processor, ids::bandMidAMakeupDb, 4.5f);
    const auto binding = bind(ids::bandMidAMakeupDb);
    EXPECT_FLOAT_EQ(shownPlainValue(ids::bandMidAMakeupDb), 4.5f);
    EXPECT_EQ(knob.getValueText(), "4.5 dB");
    const auto& parameter = test_support::hostParameter(processor, ids::bandMidAMakeupDb);
    EXPECT_EQ(static_cast<int>(knob.getProperties()[ui_pro::plugin::hostParameterIndexProperty()]),
              parameter.getParameterIndex());
    // All five callbacks the binding installs are set, while onValueTextCancelled is left empty.
    EXPECT_TRUE(knob.onDragStarted && knob.onValueChanged && knob.onDragEnded && knob.onDoubleClicked
                && knob.onValueTextCommitted);
    EXPECT_FALSE(knob.onValueTextCancelled);

    // Every later change, from any source, moves the knob.
    test_support::setPlainNotifying(processor, ids::bandMidAMakeupDb, -6.0f);
    EXPECT_FLOAT_EQ(shownPlainValue(ids::bandMidAMakeupDb), -6.0f);
    EXPECT_EQ(knob.getValueText(), "-6.0 dB");
}

TEST_F(KnobParameterBindingTest, AMouseDragIsOneGestureAndOneUndoStep)
{
    const auto binding = bind(ids::bandMidAThresholdDb);
    ParameterGestureCounter counter(test_support::hostParameter(processor, ids::bandMidAThresholdDb));
    const float before = test_support::rawValue(processor, ids::bandMidAThresholdDb);

    ui_pro::uitest::SimulatedMouse mouse(knob);
    // Each drag step moves further up from the centre, which raises the value, as the after >
    // before check shows.
    const auto centre = knob.getKnobBounds().getCentre().toFloat();
    mouse.press(centre);
    for (const float up : { 10.0f, 25.0f, 40.0f, 60.0f })
        mouse.dragTo(centre.translated(0.0f, -up));
    mouse.release();

    EXPECT_EQ(counter.begins, 1);
    EXPECT_EQ(counter.ends, 1);
    // All of these changes fall between the one begin and the one end.
    EXPECT_GE(counter.changes, 2) << "the drag writes while it moves";
    const float after = test_support::rawValue(processor, ids::bandMidAThresholdDb);
    EXPECT_GT(after, before);
    EXPECT_EQ(test_support::undoStepCount(processor), 1);
    processor.undoManager.undo();
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::bandMidAThresholdDb), before);
    // The knob shows the undone value because the binding follows every parameter change.
    EXPECT_FLOAT_EQ(shownPlainValue(ids::bandMidAThresholdDb), before) << "the knob follows the undo";
}

TEST_F(KnobParameterBindingTest, DestroyedMidDragEndsItsGestureAndTheLaterReleaseEndsNothing)
{
    auto binding = bind(ids::bandMidAThresholdDb);
    ParameterGestureCounter counter(test_support::hostParameter(processor, ids::bandMidAThresholdDb));
    ui_pro::uitest::SimulatedMouse mouse(knob);
    const auto centre = knob.getKnobBounds().getCentre().toFloat();
    mouse.press(centre);
    mouse.dragTo(centre.translated(0.0f, -30.0f));
    // ASSERT, so the checks below start from exactly one open gesture.
    ASSERT_EQ(counter.begins, 1);

    // Destroying the binding while the mouse is down ends its open gesture at once, without
    // waiting for a release, and removes the knob's callbacks and mark.
    binding.reset();
    EXPECT_EQ(counter.ends, 1);
    EXPECT_TRUE(knob.getProperties()[ui_pro::plugin::hostParameterIndexProperty()].isVoid());
    EXPECT_FALSE(knob.onDragStarted || knob.onValueChanged || knob.onDragEnded || knob.onDoubleClicked
                 || knob.onValueTextCommitted || knob.onValueTextCancelled);

    // A new binding of the same knob, made while the mouse is still down, neither
    // writes the rest of that drag nor ends a gesture it never began.
    binding = bind(ids::bandMidAThresholdDb);
    // The value the first drag left; the new binding must hold it through the rest of the drag.
    const float held = test_support::rawValue(processor, ids::bandMidAThresholdDb);
    mouse.dragTo(centre.translated(0.0f, -60.0f));
    mouse.release();
    EXPECT_EQ(counter.begins, 1);
    EXPECT_EQ(counter.ends, 1);
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::bandMidAThresholdDb), held);
    EXPECT_FLOAT_EQ(shownPlainValue(ids::bandMidAThresholdDb), held) << "the knob shows the parameter again";
}

TEST_F(KnobParameterBindingTest, WritesNothingOutsideAGestureItBegan)
{
    const auto binding = bind(ids::bandMidAMakeupDb);
    ParameterGestureCounter counter(test_support::hostParameter(processor, ids::bandMidAMakeupDb));
    // A value with no drag start is not written, and the knob returns to showing the parameter's
    // 0.
    knob.triggerSetNormalisedValue(0.9f);
    // An end with no begin ends nothing.
    knob.onDragEnded();
    EXPECT_EQ(counter.changes, 0);
    EXPECT_EQ(counter.ends, 0);
    EXPECT_FLOAT_EQ(shownPlainValue(ids::bandMidAMakeupDb), 0.0f);

    // A second drag start inside a drag opens no second gesture.
    knob.onDragStarted();
    knob.onDragStarted();
    knob.onDragEnded();
    // The second end closes nothing more, so begins and ends stay at 1 each.
    knob.onDragEnded();
    EXPECT_EQ(counter.begins, 1);
    EXPECT_EQ(counter.ends, 1);
}

TEST_F(KnobParameterBindingTest, DisplayOffsetIsAddedForDisplayAndTakenOffWhenWriting)
{
    // Makeup: -12..24 dB, default 0.
    struct Case
    {
        const char* name;
        float offset;
        float parameter;
        // Shown on binding: the parameter plus the offset, clamped to -12..24.
        float shownBefore;
        // The plain value the drag moves the display to; the parameter is written with it less the
        // offset.
        float dragShownTo;
        float writtenByDrag;
        // Written by a double-click: the default 0 less the offset, clamped to the range.
        float writtenByReset;
    };
    // For +3 dB, the parameter 0 shows as 3, a drag to a shown 5 writes 5 - 3 = 2, and a reset
    // writes 0 - 3 = -3. With offset 10 the parameter 20 would show 30, clamped to 24. With offset
    // 20 a drag to -5 would write -25 and a reset -20, both clamped to -12.
    const Case cases[] = {
        { "no offset", 0.0f, 0.0f, 0.0f, 5.0f, 5.0f, 0.0f },
        { "+3 dB", 3.0f, 0.0f, 3.0f, 5.0f, 2.0f, -3.0f },
        { "-2 dB", -2.0f, 1.0f, -1.0f, -4.0f, -2.0f, 2.0f },
        { "shown clamped to the range", 10.0f, 20.0f, 24.0f, 23.0f, 13.0f, -10.0f },
        { "written clamped to the range", 20.0f, 0.0f, 20.0f, -5.0f, -12.0f, -12.0f },
        { "NaN counts as 0", std::numeric_limits<float>::quiet_NaN(), 2.0f, 2.0f, 5.0f, 5.0f, 0.0f },
        { "infinity counts as 0", std::numeric_limits<float>::infinity(), 2.0f, 2.0f, 5.0f, 5.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        test_support::setPlainNotifying(processor, ids::bandMidAMakeupDb, c.parameter);
        const float offset = c.offset;
        // The lambda captures the offset by value; each case makes a fresh binding and resets it
        // at the end of the loop body.
        auto binding = bind(ids::bandMidAMakeupDb, [offset] { return offset; });
        EXPECT_NEAR(shownPlainValue(ids::bandMidAMakeupDb), c.shownBefore, 1e-4f);

        dragTo(ids::bandMidAMakeupDb, c.dragShownTo);
        EXPECT_NEAR(test_support::rawValue(processor, ids::bandMidAMakeupDb), c.writtenByDrag, 1e-4f);

        // A double-click resets the parameter to its default through the binding.
        knob.onDoubleClicked();
        EXPECT_NEAR(test_support::rawValue(processor, ids::bandMidAMakeupDb), c.writtenByReset, 1e-4f);
        binding.reset();
    }
}

TEST_F(KnobParameterBindingTest, TypedTextIsShownAndWrittenLessTheOffsetAndLimitedToTheRange)
{
    struct Case
    {
        const char* name;
        float offset;
        const char* text;
        float shown;
        const char* shownText;
        float written;
    };
    // Typed text is read in shown units: with offset 3 the typed 4 is shown as 4 and written as 4
    // - 3 = 1. A unit in the text is accepted, and values past -12..24 show and write the nearer
    // end.
    const Case cases[] = {
        { "in range", 0.0f, "4", 4.0f, "4.0 dB", 4.0f },
        { "with its unit", 0.0f, "-7.5 dB", -7.5f, "-7.5 dB", -7.5f },
        { "with an offset", 3.0f, "4", 4.0f, "4.0 dB", 1.0f },
        { "above the range", 0.0f, "100", 24.0f, "24.0 dB", 24.0f },
        { "below the range", 0.0f, "-100", -12.0f, "-12.0 dB", -12.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        test_support::setPlainNotifying(processor, ids::bandMidAMakeupDb, 0.0f);
        const float offset = c.offset;
        auto binding = bind(ids::bandMidAMakeupDb, [offset] { return offset; });
        knob.onValueTextCommitted(c.text);
        EXPECT_NEAR(shownPlainValue(ids::bandMidAMakeupDb), c.shown, 1e-4f);
        // The shown text has one decimal and the unit, as in 4.0 dB.
        EXPECT_EQ(knob.getValueText(), c.shownText);
        EXPECT_NEAR(test_support::rawValue(processor, ids::bandMidAMakeupDb), c.written, 1e-4f);
        binding.reset();
    }
}

TEST_F(KnobParameterBindingTest, AChangeDuringADragShowsAtOnceUnlessAnOffsetIsShown)
{
    for (const bool withOffset : { false, true })
    {
        SCOPED_TRACE(withOffset ? "with offset" : "without offset");
        test_support::setPlainNotifying(processor, ids::bandMidAMakeupDb, 0.0f);
        // Each pass binds afresh, with an offset of 1 or none.
        auto binding = withOffset ? bind(ids::bandMidAMakeupDb, [] { return 1.0f; }) : bind(ids::bandMidAMakeupDb);
        const float offset = withOffset ? 1.0f : 0.0f;
        knob.onDragStarted();
        knob.triggerSetNormalisedValue(normalisedFor(ids::bandMidAMakeupDb, 6.0f));
        test_support::setPlainNotifying(processor, ids::bandMidAMakeupDb,
                                        -3.0f); // automation
        // Without an offset, the automated -3 replaces the dragged 6 at once; with one, the knob
        // keeps showing the drag's 6 until the drag ends.
        EXPECT_NEAR(shownPlainValue(ids::bandMidAMakeupDb), withOffset ? 6.0f : -3.0f, 1e-4f);
        knob.onDragEnded();
        // After the drag the knob shows the parameter plus the offset: -3 + 1 = -2 with it, -3
        // without.
        EXPECT_NEAR(shownPlainValue(ids::bandMidAMakeupDb), -3.0f + offset, 1e-4f);
        binding.reset();
    }
}

TEST_F(KnobParameterBindingTest, ResetAndTypedValueAreEachOneCompleteGestureAndStep)
{
    const auto binding = bind(ids::bandMidAMakeupDb);
    ParameterGestureCounter counter(test_support::hostParameter(processor, ids::bandMidAMakeupDb));
    // Typed 6 is one gesture and one step; the double-click then resets to the default 0 as a
    // second.
    knob.onValueTextCommitted("6");
    knob.onDoubleClicked();
    EXPECT_EQ(counter.begins, 2);
    EXPECT_EQ(counter.ends, 2);
    EXPECT_EQ(test_support::undoStepCount(processor), 2);
    // Undo takes back the reset, leaving the typed 6.
    processor.undoManager.undo();
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::bandMidAMakeupDb), 6.0f);

    // A reset of a parameter at its default changes nothing and records nothing.
    processor.undoManager.redo();
    // Redo has put the default 0 back, so this reset finds the value already at its default.
    knob.onDoubleClicked();
    EXPECT_EQ(counter.begins, 2);
    EXPECT_EQ(test_support::undoStepCount(processor), 2);
}

TEST_F(KnobParameterBindingTest, TwoEditsBeforeTheTreeWritesItsStateStayTwoUndoSteps)
{
    // The tree writes parameter values into its state from a timer that never
    // runs here: each new step must take what the previous edit left pending into
    // that edit's step.
    KnobControl otherKnob;
    const auto makeup = bind(ids::bandMidAMakeupDb);
    KnobParameterBinding threshold(test_support::hostParameter(processor, ids::bandMidAThresholdDb), otherKnob,
                                   processor.apvts);
    // Makeup's typed 5 is still pending in the tree when the threshold's step opens; that step
    // must first record it into the makeup step.
    knob.onValueTextCommitted("5");
    otherKnob.onValueTextCommitted("-20");
    EXPECT_EQ(test_support::undoStepCount(processor), 2);

    processor.undoManager.undo();
    // The first undo takes back only the threshold, leaving makeup at 5.
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::bandMidAThresholdDb), 0.0f);
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::bandMidAMakeupDb), 5.0f);
    processor.undoManager.undo();
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::bandMidAMakeupDb), 0.0f);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

/*
 * Checks the helpers that tie a plain control to a parameter. makeControlAttachment builds an
 * attachment whose callback shows the parameter's value while the shared updatingControls flag is
 * held true. writeControlValue writes a control's value back as one gesture and one undo step, and
 * writes nothing while that flag is set or when it has no attachment. choiceCodeForValue turns a
 * parameter value into a choice id, rounding and clamping it. The fixture owns the flag and passes
 * it by reference to both helpers, so a control change caused by showing a value is not written
 * back.
 */
#include "plugin/editor/bindings/ControlParameterAttachment.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/ParameterGestureCounter.h"
#include "support/ProcessorFixture.h"
#include "support/UndoHistory.h"
#include "ui_pro/controls/inputs/CompactChoiceControl.h"
#include "ui_pro/controls/inputs/OnOffButton.h"
#include "ui_pro/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;

class ControlParameterAttachmentTest : public ::testing::Test
{
protected:
    void SetUp() override { test_support::startWithEmptyUndoHistory(processor); }

    PluginProcessor processor;
    // Shared with both helpers by reference: it is true only while an attachment is showing a
    // value, so a control change caused by that show is not written back as an edit.
    bool updatingControls = false;
};

TEST_F(ControlParameterAttachmentTest, AToggleFollowsItsParameterAndAClickIsOneGestureAndStep)
{
    auto& parameter = test_support::hostParameter(processor, ids::sidechainListen);
    ui_pro::controls::OnOffButton button(juce::Colours::orange);
    int clicksSeenWhileUpdating = 0;
    // Declared before the click handler so its lambda can capture it and read it once
    // makeControlAttachment below has filled it in.
    std::unique_ptr<juce::ParameterAttachment> attachment;
    button.onClick = [&] {
        clicksSeenWhileUpdating += updatingControls ? 1 : 0;
        writeControlValue(processor.apvts, attachment.get(), updatingControls, button.getToggleState() ? 1.0f : 0.0f);
    };
    bool updatingSeenByShow = false;
    attachment = makeControlAttachment(parameter, processor.apvts, updatingControls, [&](float value) {
        updatingSeenByShow = updatingControls;
        // Shown without notification, so showing a value never runs onClick; values from 0.5 up
        // show as on.
        button.setToggleState(value >= 0.5f, juce::dontSendNotification);
    });
    // Writing 1 reaches the show callback at once, with the flag held true during it and false
    // again afterwards.
    test_support::setPlainNotifying(processor, ids::sidechainListen, 1.0f);
    EXPECT_TRUE(button.getToggleState());
    EXPECT_TRUE(updatingSeenByShow);
    EXPECT_FALSE(updatingControls) << "the flag is restored after the push";

    // Emptied after the pushed value, so only the click's write counts as a step.
    test_support::startWithEmptyUndoHistory(processor);
    test_support::ParameterGestureCounter counter(parameter);
    // The click flips the button from on to off, so the write expected is 0.
    button.triggerClick();
    // A triggered click arrives through the message loop.
    EXPECT_TRUE(ui_pro::uitest::pumpUntil([&] { return counter.ends > 0; }));
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::sidechainListen), 0.0f);
    EXPECT_EQ(counter.begins, 1);
    EXPECT_EQ(counter.ends, 1);
    // The click's handler runs with the flag false, so its write goes through.
    EXPECT_EQ(clicksSeenWhileUpdating, 0);
    EXPECT_EQ(test_support::undoStepCount(processor), 1);

    // While the controls are being updated a notification writes nothing.
    updatingControls = true;
    writeControlValue(processor.apvts, attachment.get(), updatingControls, 1.0f);
    updatingControls = false;
    // With the flag cleared but no attachment, the call also writes nothing, so the value stays 0
    // and no second gesture begins.
    writeControlValue(processor.apvts, nullptr, updatingControls, 1.0f);
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::sidechainListen), 0.0f);
    EXPECT_EQ(counter.begins, 1);
}

TEST_F(ControlParameterAttachmentTest, AChoiceShowsTheCodeOfItsParameter)
{
    auto& parameter = test_support::hostParameter(processor, ids::colorMode);
    ui_pro::controls::CompactChoiceControl choice("MODE");
    choice.setItems({ { 0, "Clean" }, { 1, "VCA" }, { 2, "Console" }, { 3, "Drive" } });
    int notifications = 0;
    choice.onChange = [&](int) { ++notifications; };
    const auto attachment = makeControlAttachment(parameter, processor.apvts, updatingControls, [&](float value) {
        // Limits 0 and 3 match the item ids, so any value maps to an existing item.
        choice.setSelectedId(choiceCodeForValue(value, 0, 3), juce::dontSendNotification);
    });
    // The first show is asked for explicitly; the selection is set without notification, which the
    // zero onChange count checks.
    attachment->sendInitialUpdate();
    EXPECT_EQ(choice.getSelectedId(), 0);
    test_support::setPlainNotifying(processor, ids::colorMode, 2.0f);
    EXPECT_EQ(choice.getSelectedId(), 2);
    EXPECT_EQ(notifications, 0);
}

TEST(ChoiceCodeForValueTest, RoundsHalvesToEvenAndClamps)
{
    struct Case
    {
        float value;
        int expected;
    };
    // Halves round to even: 1.5 and 2.5 both give 2, and 3.5 would give 4 but is clamped to 3.
    // Values outside 0..3 clamp to the nearer end, but NaN and infinity both give the lower limit
    // 0.
    const Case cases[] = {
        { 0.0f, 0 },
        { 1.4f, 1 },
        { 1.5f, 2 },
        { 2.5f, 2 },
        { 3.5f, 3 },
        { -0.5f, 0 },
        { -3.0f, 0 },
        { 9.0f, 3 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
        { std::numeric_limits<float>::infinity(), 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(choiceCodeForValue(c.value, 0, 3), c.expected);
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

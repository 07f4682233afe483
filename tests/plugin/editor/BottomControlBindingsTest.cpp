// The bottom panel's and the shell controls' bindings: the lane they edit per channel mode, the
// link and M/S toggles, the selector's view actions, the GAIN knob's Auto GR offset, gestures
// across rebinding, the power toggle's undo step and the side panels' second knobs.
#include "plugin/editor/BottomControlBindings.h"
#include "plugin/editor/PluginEditor.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/ParameterGestureCounter.h"
#include "support/ProcessorFixture.h"
#include "support/UndoHistory.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using test_support::hostParameter;
using test_support::rawValue;
using test_support::setPlainNotifying;
using ui_pro::controls::LaneBandSelectorControl;
using ViewMode = LaneBandSelectorControl::ViewMode;

// Each test gets a fresh processor and an editor built on it. The editor sits in a unique_ptr, so
// it exists before any binding is read.
class BottomControlBindingsTest : public ::testing::Test
{
protected:
    PluginProcessor processor;
    std::unique_ptr<PluginEditor> editor = std::make_unique<PluginEditor>(processor);
    PluginEditor::BottomControlBindings& bindings() { return *editor->bottomBindings; }
    VrelBottomControls& controls() { return *editor->bottomControls; }
    // Writes the channel mode as a plain index through the notifying setter, so the editor's
    // bindings react as they would to a host write. The tests use 0 (Stereo Linked), 1 (L/R) and 2
    // (M/S).
    void setMode(int mode) { setPlainNotifying(processor, ids::channelMode, static_cast<float>(mode)); }
    // One complete gesture: begin, one change, end. This is why the gesture counters below can
    // expect balanced begins and ends.
    void clickDrag(ui_pro::controls::KnobControl& knob, float normalised)
    {
        knob.onDragStarted();
        knob.onValueChanged(normalised);
        knob.onDragEnded();
    }
};

TEST_F(BottomControlBindingsTest, StereoLinkedEditsLaneAAndSplitModesTheActiveLane)
{
    struct Case
    {
        int mode;
        int lane;
        const char* edited;
        float normalised;
    };
    // Stereo Linked edits lane A even with lane 1 active, while the split modes follow the active
    // lane. The first and last cases both edit lane A's threshold, so each case drags to a
    // different value to make sure the parameter moves.
    for (const auto& c : { Case{ 0, 1, "vrel.band_mid_a.threshold_db", 0.25f },
                           Case{ 1, 1, "vrel.band_mid_b.threshold_db", 0.3f },
                           Case{ 2, 0, "vrel.band_mid_a.threshold_db", 0.35f } })
    {
        SCOPED_TRACE(c.edited);
        setMode(c.mode);
        editor->setActiveLaneForUi(c.lane);
        // The counter is attached after the mode and lane are set, so it counts only the drag's
        // gesture.
        test_support::ParameterGestureCounter edited(hostParameter(processor, c.edited));
        clickDrag(controls().thresholdKnob, c.normalised);
        EXPECT_GT(edited.changes, 0);
        EXPECT_TRUE(edited.balanced());
    }
}

TEST_F(BottomControlBindingsTest, GoingBackToStereoLinkedResetsTheLaneToA)
{
    setMode(1);
    editor->setActiveLaneForUi(1);
    EXPECT_EQ(bindings().activeLane, 1);
    setMode(0);
    EXPECT_EQ(editor->getActiveLaneForUi(), 0);
    EXPECT_EQ(bindings().activeLane, 0);
    // Mid is the band bound by default, so the makeup binding must now point at lane A's mid
    // makeup.
    EXPECT_EQ(&bindings().makeupBinding->parameter, &hostParameter(processor, ids::bandMidAMakeupDb));
}

TEST_F(BottomControlBindingsTest, TheLinkAndMidSideTogglesSwitchTheChannelMode)
{
    // The link button toggles between Stereo Linked and the last split mode, and the M/S button
    // toggles between L/R and M/S. Each dispatch loop lets the click's posted work land before the
    // mode is read. The expected sequence is 1, 2, 0, back to 2 (remembered), then 1.
    auto& bar = editor->master.chartActiveBar;
    bar.linkButton.triggerClick(); // from Stereo Linked to the last split mode: L/R when fresh
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(rawValue(processor, ids::channelMode), 1.0f);
    bar.midSideButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(rawValue(processor, ids::channelMode), 2.0f);
    EXPECT_EQ(editor->getActiveLaneForUi(), 0);
    bar.linkButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(rawValue(processor, ids::channelMode), 0.0f);
    bar.linkButton.triggerClick(); // back to M/S, the last split mode seen
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(rawValue(processor, ids::channelMode), 2.0f);
    bar.midSideButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(rawValue(processor, ids::channelMode), 1.0f);
}

TEST_F(BottomControlBindingsTest, TheSelectorsViewActionWritesTheModeAndTheLane)
{
    auto& selector = editor->master.chartActiveBar.laneBandSelector;
    bool self = true;
    bool children = true;
    selector.getInterceptsMouseClicks(self, children);
    // The selector takes no clicks itself or on its children, so views change only through its
    // actions.
    EXPECT_FALSE(self || children);
    struct Case
    {
        ViewMode view;
        float mode;
        int lane;
    };
    // Right and Side select lane 1 in their split mode, and Left and MidSide select lane 0. Stereo
    // and the out-of-range view 9 both end in Stereo Linked on lane 0.
    for (const auto& c : { Case{ ViewMode::Right, 1.0f, 1 }, Case{ ViewMode::MidSide, 2.0f, 0 },
                           Case{ ViewMode::Side, 2.0f, 1 }, Case{ ViewMode::Left, 1.0f, 0 },
                           Case{ ViewMode::Stereo, 0.0f, 0 }, Case{ static_cast<ViewMode>(9), 0.0f, 0 } })
    {
        SCOPED_TRACE(static_cast<int>(c.view));
        selector.actions.selectView(c.view);
        EXPECT_EQ(rawValue(processor, ids::channelMode), c.mode);
        EXPECT_EQ(editor->getActiveLaneForUi(), c.lane);
    }
}

// Bands run 0 to 2 (Low, Mid, High): 5 clamps to 2 and binds High, and -1 clamps to 0 and binds
// Low.
TEST_F(BottomControlBindingsTest, BandBindingClampsTheBand)
{
    bindings().bindActiveBandParameters(5);
    EXPECT_EQ(bindings().activeBand, 2);
    EXPECT_EQ(&bindings().makeupBinding->parameter, &hostParameter(processor, ids::bandHighAMakeupDb));
    bindings().bindActiveBandParameters(-1);
    EXPECT_EQ(&bindings().makeupBinding->parameter, &hostParameter(processor, ids::bandLowAMakeupDb));
}

// With Auto GR on, the knob shows makeup plus the runtime offset: 1 + 2 = 3.0 dB. Committing "4"
// subtracts the 2 dB offset, leaving makeup at 2.0. The timer callback is what refreshes the shown
// text.
TEST_F(BottomControlBindingsTest, TheGainKnobShowsMakeupPlusTheAutoGrOffset)
{
    setPlainNotifying(processor, ids::bandMidAAutoGr, 1.0f);
    setPlainNotifying(processor, ids::bandMidAMakeupDb, 1.0f);
    processor.runtimeMakeupOffsetDb[0][1].store(2.0f);
    editor->timerCallback();
    auto& gain = controls().gainKnob;
    EXPECT_EQ(gain.getValueText(), "3.0 dB");
    gain.onValueTextCommitted("4");
    EXPECT_NEAR(rawValue(processor, ids::bandMidAMakeupDb), 2.0f, 1.0e-4f);

    processor.runtimeMakeupOffsetDb[0][1].store(0.0f);
    setPlainNotifying(processor, ids::bandMidAAutoGr, 0.0f);
    // The offset is stored again only after Auto GR is off, so the knob must ignore a nonzero
    // offset and show the 2.0 dB makeup alone.
    processor.runtimeMakeupOffsetDb[0][1].store(2.0f); // stale: Auto GR off shows none of it
    setPlainNotifying(processor, ids::bandMidAMakeupDb, 2.0f);
    editor->timerCallback();
    EXPECT_EQ(gain.getValueText(), "2.0 dB");
}

TEST_F(BottomControlBindingsTest, AModeChangeMidDragEndsTheKnobAndTargetGesturesOnce)
{
    setMode(1);
    editor->setActiveLaneForUi(1);
    test_support::ParameterGestureCounter threshold(hostParameter(processor, ids::bandMidBThresholdDb));
    test_support::ParameterGestureCounter target(hostParameter(processor, ids::bandMidBTargetGrDb));
    auto& knob = controls().thresholdKnob;
    auto& panel = controls().grIntelligence;
    knob.onDragStarted();
    knob.onValueChanged(0.2f);
    panel.onTargetGestureBegin();
    panel.onTargetGainReductionChanged(6.0f);
    // The mode change must end the threshold and target gestures on lane B exactly once.
    setMode(0); // automation leaves L/R mid-drag: lane A is bound now
    EXPECT_EQ(threshold.begins, 1);
    EXPECT_EQ(threshold.ends, 1);
    EXPECT_EQ(target.begins, 1);
    EXPECT_EQ(target.ends, 1);
    // Attached only after the rebind, so it sees only what the leftover drag calls do to lane A's
    // target.
    test_support::ParameterGestureCounter targetA(hostParameter(processor, ids::bandMidATargetGrDb));
    knob.onValueChanged(0.4f);
    knob.onDragEnded();
    panel.onTargetGainReductionChanged(8.0f);
    panel.onTargetGestureEnd();
    EXPECT_TRUE(threshold.balanced());
    EXPECT_TRUE(target.balanced());
    EXPECT_TRUE(targetA.balanced());
    // The target moves that follow the rebind neither write lane A's target nor end lane B's
    // gestures a second time.
    EXPECT_EQ(targetA.changes, 0);
}

// The threshold drag comes first so the test can show that undoing the power toggle does not also
// revert the drag.
TEST_F(BottomControlBindingsTest, UndoingThePowerToggleTouchesOnlyTheBypass)
{
    clickDrag(controls().thresholdKnob, 0.3f);
    const float threshold = rawValue(processor, ids::bandMidAThresholdDb);
    auto& power = editor->master.powerButton;
    EXPECT_TRUE(power.getToggleState());
    power.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(rawValue(processor, ids::bypass), 1.0f);
    EXPECT_FALSE(power.getToggleState());
    EXPECT_EQ(processor.undoManager.getUndoDescription(), "Toggle Plugin Active");
    processor.undoManager.undo();
    EXPECT_EQ(rawValue(processor, ids::bypass), 0.0f);
    EXPECT_TRUE(power.getToggleState());
    EXPECT_FLOAT_EQ(rawValue(processor, ids::bandMidAThresholdDb), threshold);
}

TEST_F(BottomControlBindingsTest, TheSecondGainKnobsEditTheSameTrims)
{
    setMode(1);
    editor->setActiveLaneForUi(1);
    for (auto [panel, id] : { std::pair{ &editor->master.inputPanel, ids::inputTrimDb },
                              std::pair{ &editor->master.outputPanel, ids::outputTrimDb } })
    {
        SCOPED_TRACE(panel->getTitle());
        clickDrag(panel->secondGainKnob, 0.75f);
        // In L/R on lane 1 the second knobs still edit the shared input and output trims: 0.75 of
        // the knob lands at 12 dB. The editor also maps each knob to its trim's host parameter
        // index.
        EXPECT_NEAR(rawValue(processor, id), 12.0f, 0.01f);
        EXPECT_EQ(editor->getControlParameterIndex(panel->secondGainKnob),
                  hostParameter(processor, id).getParameterIndex());
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

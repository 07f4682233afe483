// The overlay callbacks of both charts: writes of the chart's own lane, crossover parking and
// gestures, active lane and band, undo steps.
#include "plugin/editor/BottomControlBindings.h"
#include "plugin/editor/PluginEditor.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/ParameterGestureCounter.h"
#include "support/ProcessorFixture.h"
#include "support/UndoHistory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using test_support::hostParameter;
using test_support::rawValue;
using test_support::setPlainNotifying;
using Band = ui_pro::controls::MultibandChartOverlay::Band;

// Each test gets a fresh processor and editor, and overlay(0) is chart A while any other index is
// chart B. The editor is held by pointer so a test can close and reopen it.
class PluginEditorChartBindingsTest : public ::testing::Test
{
protected:
    PluginProcessor processor;
    std::unique_ptr<PluginEditor> editor = std::make_unique<PluginEditor>(processor);

    ui_pro::controls::MultibandChartOverlay& overlay(int chart)
    {
        return (chart == 0 ? editor->chartA : editor->chartB).multibandOverlay;
    }
    void setMode(int mode) { setPlainNotifying(processor, ids::channelMode, static_cast<float>(mode)); }
};

// In the default Stereo Linked mode, chart A's crossover writes both lanes. 180 Hz keeps the low
// band on. 20 Hz is below the 40 Hz floor, so both crossovers park at 40 and the low band switch
// turns off.
TEST_F(PluginEditorChartBindingsTest, LinkedCrossoverMovesWriteBothLanesAndParkAtTheMinimum)
{
    overlay(0).onLowMidHzChanged(180.0f);
    EXPECT_NEAR(rawValue(processor, ids::crossoverALowMidHz), 180.0f, 0.01f);
    EXPECT_NEAR(rawValue(processor, ids::crossoverBLowMidHz), 180.0f, 0.01f);
    EXPECT_EQ(rawValue(processor, ids::bandLowEnable), 1.0f);
    overlay(0).onLowMidHzChanged(20.0f);
    EXPECT_NEAR(rawValue(processor, ids::crossoverALowMidHz), 40.0f, 0.01f);
    EXPECT_NEAR(rawValue(processor, ids::crossoverBLowMidHz), 40.0f, 0.01f);
    EXPECT_EQ(rawValue(processor, ids::bandLowEnable), 0.0f);
}

// In L/R each chart writes only its own lane. Parking lane B at 40 leaves lane A at its 250 Hz
// default, and the shared low switch stays on until chart A parks too.
TEST_F(PluginEditorChartBindingsTest, SplitLanesParkTheirOwnCrossoverAndShareTheSwitch)
{
    setMode(1);
    setPlainNotifying(processor, ids::bandLowEnable, 1.0f);
    setPlainNotifying(processor, ids::bandHighEnable, 1.0f);
    overlay(1).onLowMidHzChanged(20.0f);
    EXPECT_NEAR(rawValue(processor, ids::crossoverBLowMidHz), 40.0f, 0.01f);
    EXPECT_NEAR(rawValue(processor, ids::crossoverALowMidHz), 250.0f, 0.01f);
    EXPECT_EQ(rawValue(processor, ids::bandLowEnable), 1.0f);
    overlay(0).onLowMidHzChanged(20.0f);
    EXPECT_EQ(rawValue(processor, ids::bandLowEnable), 0.0f);

    // Pulling lane B's parked crossover back in leaves lane A's parked.
    overlay(1).onLowMidHzChanged(300.0f);
    EXPECT_NEAR(rawValue(processor, ids::crossoverALowMidHz), 40.0f, 0.01f);
    EXPECT_NEAR(rawValue(processor, ids::crossoverBLowMidHz), 300.0f, 0.01f);
    EXPECT_EQ(rawValue(processor, ids::bandLowEnable), 1.0f);

    // The mirror on the high side.
    overlay(0).onMidHighHzChanged(20000.0f);
    // 20 kHz clamps to the 8 kHz ceiling. The high switch stays on because lane B's mid/high
    // crossover is not parked.
    EXPECT_NEAR(rawValue(processor, ids::crossoverAMidHighHz), 8000.0f, 0.01f);
    EXPECT_EQ(rawValue(processor, ids::bandHighEnable), 1.0f);
}

// In M/S a mute on chart B writes only lane B's high mute, and unlike a mix move it leaves the
// active lane at 0. Back in Stereo Linked, a solo on chart A writes both lanes.
TEST_F(PluginEditorChartBindingsTest, MuteOnChartOneInMidSideTouchesOnlyLaneBAndKeepsTheLane)
{
    setMode(2);
    test_support::ParameterGestureCounter laneA(hostParameter(processor, ids::bandHighAMute));
    overlay(1).onBandMutedChanged(Band::High, true);
    EXPECT_EQ(rawValue(processor, ids::bandHighBMute), 1.0f);
    EXPECT_EQ(laneA.changes, 0);
    EXPECT_EQ(editor->getActiveLaneForUi(), 0);

    setMode(0);
    overlay(0).onBandSoloedChanged(Band::Low, true);
    EXPECT_EQ(rawValue(processor, ids::bandLowASolo), 1.0f);
    EXPECT_EQ(rawValue(processor, ids::bandLowBSolo), 1.0f);
}

TEST_F(PluginEditorChartBindingsTest, AMixMoveOnChartOneRebindsToLaneBBeforeWriting)
{
    setMode(1);
    bool laneBWhenWritten = false;
    test_support::ParameterGestureCounter mixB(hostParameter(processor, ids::bandMidBMixPct));
    // Reads the bindings and the UI lane at the moment the mix value changes, which shows whether
    // the rebind to lane B happened before the write.
    struct Probe : juce::AudioProcessorParameter::Listener
    {
        PluginEditor* editor = nullptr;
        bool* seen = nullptr;
        void parameterValueChanged(int, float) override
        {
            *seen = editor->bottomBindings->activeLane == 1 && editor->getActiveLaneForUi() == 1;
        }
        void parameterGestureChanged(int, bool) override {}
    } probe;
    probe.editor = editor.get();
    probe.seen = &laneBWhenWritten;
    hostParameter(processor, ids::bandMidBMixPct).addListener(&probe);
    overlay(1).onBandMixPercentChanged(Band::Mid, 40.0f);
    hostParameter(processor, ids::bandMidBMixPct).removeListener(&probe);
    EXPECT_TRUE(laneBWhenWritten);
    EXPECT_NEAR(rawValue(processor, ids::bandMidBMixPct), 40.0f, 0.01f);
    EXPECT_EQ(mixB.begins, 0); // mix markers write without gesture
}

// While refreshingOverlays is set, overlay callbacks are dropped. Mute stays 0 and the crossover
// stays at its 250 Hz default.
TEST_F(PluginEditorChartBindingsTest, CallbacksDuringARefreshAreDropped)
{
    editor->refreshingOverlays = true;
    overlay(0).onBandMutedChanged(Band::Mid, true);
    overlay(0).onLowMidHzChanged(300.0f);
    editor->refreshingOverlays = false;
    EXPECT_EQ(rawValue(processor, ids::bandMidAMute), 0.0f);
    EXPECT_NEAR(rawValue(processor, ids::crossoverALowMidHz), 250.0f, 0.01f);
}

TEST_F(PluginEditorChartBindingsTest, CrossoverDragsEndExactlyTheGesturesTheyBegan)
{
    const std::string_view crossovers[] = { ids::crossoverALowMidHz, ids::crossoverAMidHighHz,
                                            ids::crossoverBLowMidHz, ids::crossoverBMidHighHz };
    struct Case
    {
        int modeAtStart;
        int chart;
        int modeMidDrag;
        bool closeMidDrag;
    };
    // Each case names the mode at the drag's start, the chart, the mode set mid-drag, and whether
    // the editor closes instead of ending the drag. The trace folds the numbers together:
    // Case{1,0,2} shows as 102.
    for (const auto& c : { Case{ 0, 0, 1, false }, Case{ 1, 1, 0, false }, Case{ 1, 0, 2, false },
                           Case{ 0, 0, 0, true }, Case{ 2, 1, 2, true } })
    {
        SCOPED_TRACE(c.modeAtStart * 100 + c.chart * 10 + c.modeMidDrag);
        // A case that closed the editor leaves it null, so the next case opens a new one.
        if (editor == nullptr)
            editor = std::make_unique<PluginEditor>(processor);
        setMode(c.modeAtStart);
        std::vector<std::unique_ptr<test_support::ParameterGestureCounter>> counters;
        for (const auto id : crossovers)
            counters.push_back(std::make_unique<test_support::ParameterGestureCounter>(hostParameter(processor, id)));
        overlay(c.chart).onCrossoverDragStarted();
        const int begun = counters[0]->begins + counters[1]->begins + counters[2]->begins + counters[3]->begins;
        // A drag begins gestures on all four crossovers in Stereo Linked, and on only the chart's
        // own two in a split mode.
        EXPECT_EQ(begun, c.modeAtStart == 0 ? 4 : 2);
        overlay(c.chart).onLowMidHzChanged(300.0f);
        setMode(c.modeMidDrag);
        if (c.closeMidDrag)
            editor.reset();
        else
            overlay(c.chart).onCrossoverDragEnded();
        // Whether the mode changed mid-drag or the editor closed, every gesture begun must be
        // ended once.
        for (auto& counter : counters)
            EXPECT_TRUE(counter->balanced());
    }
}

TEST_F(PluginEditorChartBindingsTest, EachMuteClickAndCrossoverDragIsAnUndoStepOfItsOwn)
{
    test_support::startWithEmptyUndoHistory(processor);
    auto& threshold = editor->bottomControls->thresholdKnob;
    threshold.onDragStarted();
    threshold.onValueChanged(0.3f);
    threshold.onDragEnded();
    const float knobValue = rawValue(processor, ids::bandMidAThresholdDb);
    overlay(0).onBandMutedChanged(Band::Mid, true);
    // Flushes the tree's pending change into the history so the mute click is a step of its own.
    // Undo must then revert the mute alone and keep the knob's threshold.
    recordPendingParameterChanges(processor.apvts);
    processor.undoManager.undo();
    EXPECT_EQ(rawValue(processor, ids::bandMidAMute), 0.0f);
    EXPECT_FLOAT_EQ(rawValue(processor, ids::bandMidAThresholdDb), knobValue);

    overlay(0).onCrossoverDragStarted();
    overlay(0).onLowMidHzChanged(300.0f);
    overlay(0).onCrossoverDragEnded();
    recordPendingParameterChanges(processor.apvts);
    processor.undoManager.undo();
    EXPECT_NEAR(rawValue(processor, ids::crossoverALowMidHz), 250.0f, 0.01f);
    EXPECT_FLOAT_EQ(rawValue(processor, ids::bandMidAThresholdDb), knobValue);
}

// Clicking High makes band 2 active and the selector shows High. A second click on the active band
// keeps the very same makeup binding object, which the pointer comparison checks.
TEST_F(PluginEditorChartBindingsTest, ABandClickMakesItActiveAndTheActiveOneChangesNothing)
{
    overlay(0).onBandClicked(Band::High);
    EXPECT_EQ(editor->bottomBindings->activeBand, 2);
    EXPECT_EQ(editor->master.chartActiveBar.laneBandSelector.getBandMode(),
              ui_pro::controls::LaneBandSelectorControl::BandMode::High);
    const auto* binding = editor->bottomBindings->makeupBinding.get();
    overlay(0).onBandClicked(Band::High);
    EXPECT_EQ(editor->bottomBindings->makeupBinding.get(), binding); // not rebound
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

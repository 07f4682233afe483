// The editor's refresh: footer telemetry, the gain-reduction hold, curves, chart views and
// overlays as the processor's state and the channel mode give them.
#include "plugin/editor/BottomControlBindings.h"
#include "plugin/editor/PluginEditor.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/editor/EditorLaneViews.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/ParameterGestureCounter.h"
#include "support/ProcessorFixture.h"
#include "ui_pro/style/AccentColours.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/RepaintCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using test_support::setPlainNotifying;
using ui_pro::controls::LaneBandSelectorControl;
using ui_pro::controls::MultibandChartOverlay;
using ui_pro::controls::SmallMeter;
using ViewMode = LaneBandSelectorControl::ViewMode;

// Fixture that holds the editor in a unique_ptr and drives its refresh by hand through tick, one
// timer callback per call.
class PluginEditorRefreshTest : public ::testing::Test
{
protected:
    PluginProcessor processor;
    std::unique_ptr<PluginEditor> editor = std::make_unique<PluginEditor>(processor);

    // Sample rate and block size used by prepare and by the blocks the tests run.
    static constexpr double kRate = 48000.0;
    static constexpr int kBlock = 512;

    void tick() { editor->timerCallback(); }
    /// As a host does before it sends blocks: without it the processor passes nothing through.
    void prepare()
    {
        processor.setRateAndBufferSizeDetails(kRate, kBlock);
        processor.prepareToPlay(kRate, kBlock);
    }
    void setMode(int mode)
    {
        // Mode values 0, 1 and 2 show as stereo, L/R and M/S in the cases below. The tick lets the
        // editor pick the mode up.
        setPlainNotifying(processor, ids::channelMode, static_cast<float>(mode));
        tick();
    }
};

TEST_F(PluginEditorRefreshTest, BeforePreparationTheFooterShows48kHzAndFixedReadouts)
{
    // Unprepared, the footer shows 48 kHz, 0 ms latency and stereo output.
    tick();
    const auto& footer = editor->master.getFooter();
    EXPECT_DOUBLE_EQ(footer.getSampleRateControl().getSampleRateHz(), 48000.0);
    EXPECT_FLOAT_EQ(footer.getLatencyControl().getLatencyMilliseconds(), 0.0f);
    EXPECT_EQ(footer.getOutputModeControl().getOutputMode(), ui_pro::controls::OutputMode::Stereo);

    // After preparing at 96 kHz, the next tick shows 96000 Hz.
    processor.setRateAndBufferSizeDetails(96000.0, 256); // as a host does before preparing
    processor.prepareToPlay(96000.0, 256);
    tick();
    EXPECT_DOUBLE_EQ(footer.getSampleRateControl().getSampleRateHz(), 96000.0);
    // Releases the resources that prepareToPlay set up.
    processor.releaseResources();
}

TEST_F(PluginEditorRefreshTest, ClipWarnsOnlyTheOutputChannelAtTheMainPeakAndNeverClamp)
{
    // The left channel clips the output; the right one stays 12 dB below it.
    prepare();
    // A +12 dB output trim on a 0.9 sine clips the left channel. The right channel is scaled by
    // 0.25, about -12 dB, so its peak lies some 12 dB under the left's.
    setPlainNotifying(processor, ids::outputTrimDb, 12.0f);
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        // The sample offset of block * kBlock keeps the sine's phase continuous from block to
        // block.
        test_support::fillSine(buffer, kRate, 1000.0, 0.9, static_cast<long>(block) * kBlock);
        buffer.applyGain(1, 0, kBlock, 0.25f);
        processor.processBlock(buffer, midi);
    }
    VrelTelemetrySnapshot lastGood;
    const auto telemetry = processor.core.telemetry(lastGood);
    // Preconditions: the output clipped overall, and the right channel peaked more than 6 dB under
    // the main peak.
    ASSERT_TRUE(telemetry.outputClipped);
    ASSERT_LT(telemetry.channelOutputPeakDb[1], telemetry.outputPeakDb - 6.0f);

    tick();
    const auto& meters = editor->master.getFooter().getOutputMeters();
    // Only the clipping channel's meter warns Clip. The right one shows no warning at all.
    EXPECT_EQ(meters.getMeter(0).getWarning(), SmallMeter::PeakWarning::Clip);
    EXPECT_EQ(meters.getMeter(1).getWarning(), SmallMeter::PeakWarning::None);

    processor.releaseResources();
}

TEST_F(PluginEditorRefreshTest, TheHeldGainReductionDecaysBy094PerTick)
{
    auto& bindings = *editor->bottomBindings;
    bindings.grPeakHoldDb = 6.0f; // a measurement of 6 dB that fell to 0
    for (int n = 1; n <= 20; ++n)
    {
        tick();
        // The hold decays geometrically: 6 * 0.94 is 5.64 after one tick and 5.3016 after two,
        // falling to about 1.74 after twenty.
        EXPECT_NEAR(bindings.grPeakHoldDb, 6.0 * std::pow(0.94, n), 1.0e-4) << n;
    }
}

TEST_F(PluginEditorRefreshTest, CurvesIncludeTheAutoGrOffsetsAndTheMakeupIsNotClamped)
{
    // Mid band of lane A, which is index [0][1] of the offsets. With Auto GR off, the curve shows
    // the raw -20 dB threshold and no target.
    setPlainNotifying(processor, ids::bandMidAThresholdDb, -20.0f);
    setPlainNotifying(processor, ids::bandMidAMakeupDb, 20.0f);
    setPlainNotifying(processor, ids::bandMidATargetGrDb, 5.0f);
    processor.runtimeThresholdOffsetDb[0][1].store(-6.0f);
    processor.runtimeMakeupOffsetDb[0][1].store(8.0f);
    tick();
    EXPECT_FLOAT_EQ(editor->chartA.getTransferCurve().thresholdDb, -20.0f); // Auto GR off
    EXPECT_FALSE(editor->chartA.getBandTransferCurves()[1].showTarget);

    setPlainNotifying(processor, ids::bandMidAAutoGr, 1.0f);
    processor.runtimeThresholdOffsetDb[0][1].store(-6.0f); // the switch may have handed off
    processor.runtimeMakeupOffsetDb[0][1].store(8.0f);
    // The threshold and makeup are set again after the switch, so the sums below start from the
    // same values.
    setPlainNotifying(processor, ids::bandMidAThresholdDb, -20.0f);
    setPlainNotifying(processor, ids::bandMidAMakeupDb, 20.0f);
    tick();
    const auto& curve = editor->chartA.getTransferCurve();
    // With Auto GR on, the offsets are added: threshold -20 - 6 = -26 dB, and makeup 20 + 8 = 28
    // dB, which is not clamped.
    EXPECT_FLOAT_EQ(curve.thresholdDb, -26.0f);
    EXPECT_FLOAT_EQ(curve.makeupDb, 28.0f);
    const auto& mid = editor->chartA.getBandTransferCurves()[1];
    EXPECT_TRUE(mid.showTarget);
    // The mid band now shows the 5 dB target, and its own curve carries the same 28 dB makeup.
    EXPECT_FLOAT_EQ(mid.targetGainReductionDb, 5.0f);
    EXPECT_FLOAT_EQ(mid.curve.makeupDb, 28.0f);

    // The threshold sum stays on the chart's axis.
    processor.runtimeThresholdOffsetDb[0][1].store(-60.0f);
    tick();
    // A sum of -20 - 60 = -80 dB is held at -40 dB, the lowest value the chart is shown to
    // display.
    EXPECT_FLOAT_EQ(editor->chartA.getTransferCurve().thresholdDb, -40.0f);
}

TEST_F(PluginEditorRefreshTest, ChartViewsWatermarksAndHighlightFollowTheMode)
{
    struct Case
    {
        int mode;
        int activeLane;
        const char* watermarkA;
        const char* watermarkB;
        bool chartBVisible;
        bool highlightA;
        bool highlightB;
    };
    editor->setSize(1440, 710);
    // Stereo shows STEREO on both charts, hides chart B and highlights both. L/R highlights only
    // the active lane's chart. M/S with lane 1 shows MID and SIDE and highlights only B.
    for (const auto& c : { Case{ 0, 0, "STEREO", "STEREO", false, true, true },
                           Case{ 1, 0, "LEFT", "RIGHT", true, true, false },
                           Case{ 1, 1, "LEFT", "RIGHT", true, false, true },
                           Case{ 2, 1, "MID", "SIDE", true, false, true } })
    {
        // The trace reads mode * 10 + lane, so 11 is L/R with lane B active.
        SCOPED_TRACE(c.mode * 10 + c.activeLane);
        setMode(c.mode);
        editor->setActiveLaneForUi(c.activeLane);
        tick();
        EXPECT_EQ(editor->chartA.getChannelWatermarkValue(), c.watermarkA);
        EXPECT_EQ(editor->chartB.getChannelWatermarkValue(), c.watermarkB);
        EXPECT_EQ(editor->chartB.isVisible(), c.chartBVisible);
        EXPECT_EQ(editor->chartA.multibandOverlay.isActiveBandHighlightVisible(), c.highlightA);
        EXPECT_EQ(editor->chartB.multibandOverlay.isActiveBandHighlightVisible(), c.highlightB);
        // Chart B's watermark colour must be the accent of the role that chartLaneView gives lane
        // 1 in this mode.
        const auto role = chartLaneView(c.mode, 1).role;
        EXPECT_EQ(editor->chartB.getChannelWatermarkColour(), ui_pro::style::laneBaseAccentColour(role));
    }
}

TEST_F(PluginEditorRefreshTest, EveryTickAddsOneHistoryPointToBothCharts)
{
    // Each tick adds exactly one point to each chart's history, chart B's included.
    const int beforeA = editor->chartA.getHistoryPointCount();
    const int beforeB = editor->chartB.getHistoryPointCount();
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_EQ(editor->chartA.getHistoryPointCount(), beforeA + 3);
    EXPECT_EQ(editor->chartB.getHistoryPointCount(), beforeB + 3);
}

TEST_F(PluginEditorRefreshTest, AParkedOrSwitchedOffBandShowsItsCrossoverAtTheAxisEnd)
{
    // L/R mode with both outer bands on. Lane A's low/mid crossover sits at 180 Hz, and lane B's
    // at its 40 Hz minimum.
    setMode(1);
    setPlainNotifying(processor, ids::bandLowEnable, 1.0f);
    setPlainNotifying(processor, ids::bandHighEnable, 1.0f);
    setPlainNotifying(processor, ids::crossoverALowMidHz, 180.0f);
    setPlainNotifying(processor, ids::crossoverBLowMidHz, 40.0f); // parked at its minimum
    tick();
    EXPECT_NEAR(editor->chartA.multibandOverlay.getLowMidHz(), 180.0f, 0.5f);
    // Lane B's parked crossover is drawn at 20 Hz, not 40 Hz, and its low band curve is hidden
    // while its high band stays visible. Lane A keeps 180 Hz and its low curve.
    EXPECT_NEAR(editor->chartB.multibandOverlay.getLowMidHz(), 20.0f, 0.5f);
    EXPECT_TRUE(editor->chartA.getBandTransferCurves()[0].visible);
    EXPECT_FALSE(editor->chartB.getBandTransferCurves()[0].visible);
    EXPECT_TRUE(editor->chartB.getBandTransferCurves()[2].visible);
}

TEST_F(PluginEditorRefreshTest, ARefreshWritesNoParameter)
{
    // One gesture counter per parameter. The counts are zeroed after each setMode, since that call
    // writes channelMode itself.
    std::vector<std::unique_ptr<test_support::ParameterGestureCounter>> counters;
    for (auto* parameter : processor.getParameters())
        counters.push_back(std::make_unique<test_support::ParameterGestureCounter>(*parameter));
    for (const int mode : { 0, 1, 2 })
    {
        setMode(mode);
        for (auto& counter : counters)
            counter->changes = 0;
        // Switching the lane, ticking and refreshing the overlay must together change no
        // parameter.
        editor->setActiveLaneForUi(1);
        for (int i = 0; i < 3; ++i)
            tick();
        editor->refreshMultibandOverlayFromParameters();
        for (auto& counter : counters)
            EXPECT_EQ(counter->changes, 0);
    }
}

TEST_F(PluginEditorRefreshTest, AnIdleTickRepaintsOnlyTheFooterMetersHeaderButtonsAndCharts)
{
    editor->setSize(1440, 710);
    for (const int mode : { 0, 1, 2 })
    {
        SCOPED_TRACE(mode);
        setMode(mode);
        // One tick after the mode change, before the counters are attached, so the change's own
        // repaints are not counted.
        tick();
        auto& shell = editor->master;
        auto& controls = *editor->bottomControls;
        // The containers count every repaint of anything inside them.
        std::vector<std::pair<const char*, juce::Component*>> quiet{
            { "bottom panel", &controls },
            { "input panel", &shell.inputPanel },
            { "output panel", &shell.outputPanel },
            { "gain-reduction panel", &controls.grIntelligence },
            { "GAIN", &controls.gainKnob },
            { "THRESHOLD", &controls.thresholdKnob },
            { "selector", &shell.chartActiveBar.laneBandSelector },
            { "link", &shell.chartActiveBar.linkButton },
            { "M/S", &shell.chartActiveBar.midSideButton },
            { "global panel", &shell.globalPanel },
            { "input gain", &shell.inputPanel.gainKnob },
            { "power", &shell.powerButton },
        };
        std::vector<std::unique_ptr<ui_pro::uitest::RepaintCounter>> counters;
        for (auto& entry : quiet)
            counters.push_back(std::make_unique<ui_pro::uitest::RepaintCounter>(*entry.second));
        // Attaching a counter repaints its component once, which its container's counter sees.
        for (auto& counter : counters)
            counter->reset();
        // Three idle ticks must repaint nothing in the listed parts. The charts and footer meters
        // are not listed.
        for (int i = 0; i < 3; ++i)
            tick();
        for (std::size_t i = 0; i < quiet.size(); ++i)
            EXPECT_EQ(counters[i]->count(), 0) << quiet[i].first;
    }
}

TEST_F(PluginEditorRefreshTest, Gallery)
{
    editor->setSize(1440, 710);
    // Both outer bands on and different mid thresholds per lane. The processor is prepared so the
    // sine blocks pass through it.
    setPlainNotifying(processor, ids::bandLowEnable, 1.0f);
    setPlainNotifying(processor, ids::bandHighEnable, 1.0f);
    setPlainNotifying(processor, ids::bandMidAThresholdDb, -18.0f);
    setPlainNotifying(processor, ids::bandMidBThresholdDb, -24.0f);
    prepare();
    struct Shot
    {
        int mode;
        int lane;
        const char* name;
    };
    for (const auto& shot : { Shot{ 0, 0, "stereo-linked" }, Shot{ 1, 1, "left-right-lane-b" },
                              Shot{ 2, 0, "mid-side" } })
    {
        setMode(shot.mode);
        editor->setActiveLaneForUi(shot.lane);
        test_support::runSineBlocks(processor, 8, kBlock, kRate, 0.5); // levels of this mode's lanes
        // Ten ticks feed the meters and chart history before each picture is written.
        for (int i = 0; i < 10; ++i)
            tick();
        EXPECT_TRUE(ui_pro::uitest::writeGalleryPicture(*editor, "PluginEditorRefresh", shot.name));
    }
    // Releases what prepare set up.
    processor.releaseResources();
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

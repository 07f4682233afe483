/*
 * Unit tests for CompressorChartComponent's state handling: each test builds a fresh chart, drives
 * it through its setters and checks the stored values through its getters. Curves, scales, meter
 * values and history points are sanitised on entry. Non-finite values fall back to defaults and
 * finite ones are clamped to fixed ranges. Several tests attach a RepaintCounter only after setup,
 * so that the count covers just the call under test; this pins down when a setter must and must
 * not repaint. The history tests treat the signal history as a 240-point ring that is read oldest
 * first.
 */
#include "ui_pro/controls/chart/CompressorChartComponent.h"

#include "ui_pro/controls/chart/CompressorChartTestSupport.h"
#include "ui_pro/style/AccentColours.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>

namespace tarvesh::ui_pro::controls
{
namespace
{

using namespace charttest;

// Compares every field of a transfer curve; floats use EXPECT_FLOAT_EQ, so values a few units in
// the last place apart still match.
void expectCurve(const TransferCurve& actual, const TransferCurve& expected)
{
    EXPECT_FLOAT_EQ(actual.thresholdDb, expected.thresholdDb);
    EXPECT_FLOAT_EQ(actual.ratio, expected.ratio);
    EXPECT_FLOAT_EQ(actual.makeupDb, expected.makeupDb);
    EXPECT_EQ(actual.enabled, expected.enabled);
}

void expectMeterValues(const MeterValues& actual, const std::array<float, 8>& expected)
{
    // Lays the eight stored fields out in the same order as the expected array, so callers list
    // levels, level holds, gain reductions and gain-reduction holds, each left before right.
    const std::array<float, 8> stored { actual.levelLeft,         actual.levelRight,
                                        actual.levelHoldLeft,     actual.levelHoldRight,
                                        actual.gainReductionLeft, actual.gainReductionRight,
                                        actual.gainReductionHoldLeft, actual.gainReductionHoldRight };
    for (std::size_t i = 0; i < stored.size(); ++i)
    {
        // Tags each failure with its slot index, because otherwise the eight values print alike.
        SCOPED_TRACE("slot " + std::to_string(i));
        EXPECT_FLOAT_EQ(stored[i], expected[i]);
    }
}

TEST(CompressorChartComponent, StartsWithTheDefaultsAndAHiddenOverlay)
{
    CompressorChartComponent chart;
    // The default curve is a -18 dB threshold, a 4:1 ratio, no makeup and enabled; every band
    // curve below starts with the same curve but hidden.
    expectCurve(chart.getTransferCurve(), { -18.0f, 4.0f, 0.0f, true });
    const auto& scale = chart.getTransferScale();
    EXPECT_FLOAT_EQ(scale.inputMinDb, -60.0f);
    EXPECT_FLOAT_EQ(scale.inputMaxDb, 0.0f);
    EXPECT_FLOAT_EQ(scale.outputMinDb, -30.0f);
    EXPECT_FLOAT_EQ(scale.outputMaxDb, 0.0f);
    const auto stereoMid = style::laneBandAccentColour(style::SignalLaneRole::Stereo, style::SignalBandRole::Mid);
    EXPECT_EQ(chart.getTransferCurveAccent(), stereoMid);
    for (const auto& band : chart.getBandTransferCurves())
    {
        expectCurve(band.curve, { -18.0f, 4.0f, 0.0f, true });
        EXPECT_EQ(band.accent, stereoMid);
        EXPECT_FALSE(band.visible);
        EXPECT_FALSE(band.showTarget);
    }
    EXPECT_FALSE(chart.areBandCurvesActive());
    EXPECT_FALSE(chart.isChannelWatermarkShown());
    EXPECT_EQ(chart.getChannelWatermarkColour(), style::laneBaseAccentColour(style::SignalLaneRole::Stereo));
    EXPECT_FALSE(chart.hasCustomTransferFunction());
    EXPECT_EQ(chart.getHistoryPointCount(), 0);
    // With no points pushed, the latest point is a default point whose input sits at the -96 dB
    // floor.
    EXPECT_FLOAT_EQ(chart.getLatestHistoryPoint().inputDb, -96.0f);

    // The chart itself takes no clicks; its overlay child does once shown.
    bool self = true;
    // Both flags start opposite to the expected result, which proves that the call writes them.
    bool children = false;
    chart.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
    EXPECT_EQ(chart.multibandOverlay.getParentComponent(), &chart);
    EXPECT_FALSE(chart.multibandOverlay.isVisible());
    EXPECT_FALSE(chart.isMultibandOverlayVisible());
}

TEST(CompressorChartComponent, CurvesAreSanitisedAgainstTheScale)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        TransferCurve given;
        TransferCurve stored;
    };
    // Non-finite fields fall back to the defaults -18, 4 and 0. The threshold clamps to the
    // default input axis of -60 to 0 dB, the ratio to 1..500 and the makeup to ±40 dB; the enabled
    // flag passes through unchanged.
    const Case cases[] = {
        { "all NaN", { nan, nan, nan, true }, { -18.0f, 4.0f, 0.0f, true } },
        { "infinities", { inf, -inf, inf, false }, { -18.0f, 4.0f, 0.0f, false } },
        { "threshold below the input axis", { -100.0f, 4.0f, 0.0f, true }, { -60.0f, 4.0f, 0.0f, true } },
        { "threshold above the input axis", { 12.0f, 4.0f, 0.0f, true }, { 0.0f, 4.0f, 0.0f, true } },
        { "ratio below 1", { -18.0f, 0.5f, 0.0f, true }, { -18.0f, 1.0f, 0.0f, true } },
        { "ratio above 500", { -18.0f, 1000.0f, 0.0f, true }, { -18.0f, 500.0f, 0.0f, true } },
        { "makeup above 40", { -18.0f, 4.0f, 60.0f, true }, { -18.0f, 4.0f, 40.0f, true } },
        { "makeup below -40", { -18.0f, 4.0f, -60.0f, true }, { -18.0f, 4.0f, -40.0f, true } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompressorChartComponent chart;
        chart.setTransferCurve({ -30.0f, 2.0f, 1.0f, true }); // something else first
        chart.setTransferCurve(c.given);
        expectCurve(chart.getTransferCurve(), c.stored);

        // Band curves go through the same sanitising; only slot 2 is checked, and the other slots
        // stay default-constructed.
        std::array<BandTransferCurve, 3> bands {};
        bands[2].curve = c.given;
        chart.setBandTransferCurves(bands);
        expectCurve(chart.getBandTransferCurves()[2].curve, c.stored);
    }
}

TEST(CompressorChartComponent, ANewScaleIsTakenOnlyWhenUsableAndReclampsEveryCurve)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = std::numeric_limits<float>::max();
    struct Case
    {
        const char* name;
        TransferScale scale;
    };
    // Each scale here is unusable: reversed or equal ends, a non-finite value, or a span whose
    // width (max minus -max) overflows a float. The chart must keep its default scale and must not
    // repaint.
    for (const auto& c : { Case { "minimum above maximum", { 0.0f, -10.0f, -30.0f, 0.0f } },
                           Case { "equal output ends", { -60.0f, 0.0f, -30.0f, -30.0f } },
                           Case { "a NaN", { -60.0f, 0.0f, nan, 0.0f } },
                           Case { "an infinity", { -std::numeric_limits<float>::infinity(), 0.0f, -30.0f, 0.0f } },
                           Case { "a span no float holds", { -big, big, -30.0f, 0.0f } } })
    {
        SCOPED_TRACE(c.name);
        CompressorChartComponent chart;
        uitest::RepaintCounter repaints(chart);
        chart.setTransferScale(c.scale);
        EXPECT_FLOAT_EQ(chart.getTransferScale().inputMinDb, -60.0f);
        EXPECT_FLOAT_EQ(chart.getTransferScale().outputMinDb, -30.0f);
        EXPECT_FLOAT_EQ(chart.getTransferScale().outputMaxDb, 0.0f);
        EXPECT_EQ(repaints.count(), 0);
    }

    CompressorChartComponent chart;
    // Thresholds of -50 and -55 dB fit the default -60 dB input floor but fall below the -40 dB
    // floor set next, so both must be reclamped.
    chart.setTransferCurve({ -50.0f, 4.0f, 0.0f, true });
    std::array<BandTransferCurve, 3> bands {};
    bands[0].curve.thresholdDb = -55.0f;
    bands[0].visible = true;
    chart.setBandTransferCurves(bands);

    uitest::RepaintCounter repaints(chart);
    chart.setTransferScale({ -59.99995f, 0.00005f, -30.0f, 0.0f }); // within the tolerance
    EXPECT_EQ(repaints.count(), 0);
    // A real change repaints exactly once. It clamps the main curve and visible band 0 up to the
    // new input minimum of -40 dB.
    chart.setTransferScale({ -40.0f, 20.0f, -40.0f, 20.0f });
    EXPECT_EQ(repaints.count(), 1);
    EXPECT_FLOAT_EQ(chart.getTransferScale().inputMaxDb, 20.0f);
    EXPECT_FLOAT_EQ(chart.getTransferCurve().thresholdDb, -40.0f);
    EXPECT_FLOAT_EQ(chart.getBandTransferCurves()[0].curve.thresholdDb, -40.0f);
}

TEST(CompressorChartComponent, CurveOutputFollowsTheHardKneeLaw)
{
    CompressorChartComponent chart;
    struct Case
    {
        const char* name;
        float inputDb;
        TransferCurve curve;
        float outputDb;
    };
    // Above the threshold the output is threshold + (input - threshold) / ratio + makeup, e.g. -18
    // + (-10 + 18) / 4 + 2 = -14. At or below the threshold, or when disabled, the output is input
    // + makeup. Non-finite curve values take the defaults, so a NaN threshold and an infinite
    // ratio give -18 + 8 / 4 = -16. A 1e6 ratio is treated as 500.
    const Case cases[] = {
        { "above the threshold", -10.0f, { -18.0f, 4.0f, 2.0f, true }, -14.0f },
        { "disabled", -10.0f, { -18.0f, 4.0f, 2.0f, false }, -8.0f },
        { "ratio 1", -10.0f, { -18.0f, 1.0f, 2.0f, true }, -8.0f },
        { "below the threshold", -30.0f, { -18.0f, 4.0f, 2.0f, true }, -28.0f },
        { "at the threshold", -18.0f, { -18.0f, 4.0f, 0.0f, true }, -18.0f },
        { "ratio limited to 500", 0.0f, { -20.0f, 1.0e6f, 0.0f, true }, -20.0f + 20.0f / 500.0f },
        { "non-finite curve values", -10.0f,
          { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.0f, true }, -16.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(chart.computeCurveOutputDb(c.inputDb, c.curve), c.outputDb);
    }
    // The one-argument overload uses the stored curve, so it gives the same -14 as the explicit
    // case above.
    chart.setTransferCurve({ -18.0f, 4.0f, 2.0f, true });
    EXPECT_FLOAT_EQ(chart.computeCurveOutputDb(-10.0f), -14.0f);
}

TEST(CompressorChartComponent, MeterValuesMapLevelsAndGainReductionsOntoTheirBars)
{
    CompressorChartComponent chart;
    // Levels map -48..12 dB linearly onto 0..1, so -18 dB is 30/60 = 0.5. Gain reductions map
    // 0..24 dB onto 0..1, so 6 dB is 0.25. Values beyond either end clamp: 12 and 30 give 1, while
    // -48 and -1 give 0.
    chart.setMeterValuesDb(-48.0f, 12.0f, -18.0f, -18.0f, 0.0f, 30.0f, 6.0f, -1.0f);
    expectMeterValues(chart.getMeterValues(), { 0.0f, 1.0f, 0.5f, 0.5f, 0.0f, 1.0f, 0.25f, 0.0f });

    // The four-value form holds each value.
    chart.setMeterValuesDb(-33.0f, std::numeric_limits<float>::quiet_NaN(), 12.0f, -3.0f);
    // -33 dB gives 15/60 = 0.25, NaN gives 0, a 12 dB gain reduction gives 0.5 and -3 gives 0;
    // each hold slot repeats its value.
    expectMeterValues(chart.getMeterValues(), { 0.25f, 0.0f, 0.25f, 0.0f, 0.5f, 0.0f, 0.5f, 0.0f });

    // Non-finite or out-of-range inputs clamp to the bar ends, and a NaN gain reduction reads as
    // an empty bar.
    EXPECT_FLOAT_EQ(CompressorChartComponent::rmsDbToMeterNormalised(-std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_FLOAT_EQ(CompressorChartComponent::rmsDbToMeterNormalised(100.0f), 1.0f);
    EXPECT_FLOAT_EQ(CompressorChartComponent::gainReductionDbToMeterNormalised(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(CompressorChartComponent::gainReductionDbToMeterNormalised(
                        std::numeric_limits<float>::quiet_NaN()),
                    0.0f);
}

TEST(CompressorChartComponent, MeterValuesAreSanitisedAndRepaintOnlyOnAVisibleChange)
{
    CompressorChartComponent chart;
    uitest::RepaintCounter repaints(chart);
    // Normalised values are sanitised: NaN and infinity become 0, and anything outside 0..1 is
    // clamped.
    MeterValues values;
    values.levelLeft = std::numeric_limits<float>::quiet_NaN();
    values.levelRight = 1.5f;
    values.levelHoldLeft = -0.5f;
    values.gainReductionLeft = 0.3f;
    values.gainReductionHoldRight = std::numeric_limits<float>::infinity();
    chart.setMeterValues(values);
    expectMeterValues(chart.getMeterValues(), { 0.0f, 1.0f, 0.0f, 0.0f, 0.3f, 0.0f, 0.0f, 0.0f });
    EXPECT_EQ(repaints.count(), 1);

    auto nudged = chart.getMeterValues();
    // A 0.00005 change is within the chart's tolerance, so neither the stored value nor the
    // picture changes and no repaint follows.
    nudged.gainReductionLeft += 0.00005f;
    chart.setMeterValues(nudged);
    EXPECT_EQ(repaints.count(), 1);
    EXPECT_FLOAT_EQ(chart.getMeterValues().gainReductionLeft, 0.3f);

    // A 0.01 change to a hold slot is visible, so it repaints.
    nudged.gainReductionHoldLeft = 0.01f;
    chart.setMeterValues(nudged);
    EXPECT_EQ(repaints.count(), 2);
}

TEST(CompressorChartComponent, SettersRepaintOnlyWhenAShownValueChanges)
{
    using Call = std::function<void(CompressorChartComponent&)>;
    // Each case gives one call that matches the current state and one that changes something
    // drawn; prepare sets up state before counting starts.
    struct Case
    {
        const char* name;
        Call same;
        Call changed;
        Call prepare = [](auto&) {};
    };
    // Curve values within 0.00005 of the defaults count as unchanged, and accent index 1 on the
    // stereo lane reproduces the default accent. Clearing a watermark, band curves or history that
    // is already empty draws nothing new, so each changed call first creates something to clear.
    const Case cases[] = {
        { "curve", [](auto& c) { c.setTransferCurve({ -18.00005f, 4.00005f, 0.00005f, true }); },
          [](auto& c) { c.setTransferCurve({ -18.0f, 4.0f, 0.0f, false }); } },
        { "curve accent", [](auto& c) { c.setTransferCurveAccent(style::SignalLaneRole::Stereo, 1); },
          [](auto& c) { c.setTransferCurveAccent(style::SignalLaneRole::Left, style::SignalBandRole::High); } },
        { "watermark", [](auto& c) { c.setChannelWatermark("CHANNEL", "STEREO"); },
          [](auto& c) { c.setChannelWatermark("CHANNEL", "STEREO", juce::Colours::red); },
          [](auto& c) { c.setChannelWatermark("CHANNEL", "STEREO"); } },
        { "watermark cleared", [](auto& c) { c.clearChannelWatermark(); },
          [](auto& c)
          {
              c.setChannelWatermark("CHANNEL", "LEFT");
              c.clearChannelWatermark();
          } },
        { "band curves cleared", [](auto& c) { c.clearBandTransferCurves(); },
          [](auto& c)
          {
              std::array<BandTransferCurve, 3> bands {};
              bands[1].visible = true;
              c.setBandTransferCurves(bands);
              c.clearBandTransferCurves();
          } },
        { "overlay visibility", [](auto& c) { c.setMultibandOverlayVisible(false); },
          [](auto& c) { c.setMultibandOverlayVisible(true); } },
        { "history reset", [](auto& c) { c.resetSignalHistory(); },
          [](auto& c)
          {
              // Two points are pushed so the traces are drawn and the reset has something visible
              // to remove.
              c.setSignalHistoryValuesDb(-20.0f, -20.0f, -20.0f, -20.0f, 1.0f, 1.0f);
              c.setSignalHistoryValuesDb(-20.0f, -20.0f, -20.0f, -20.0f, 1.0f, 1.0f);
              c.resetSignalHistory();
          } },
        // A lone point draws nothing; the second one draws the traces.
        { "history point", [](auto& c) { c.setSignalHistoryValuesDb(-96.0f, -96.0f, -96.0f, -96.0f, 0.0f, 0.0f); },
          [](auto& c) { c.setSignalHistoryValuesDb(-96.0f, -96.0f, -96.0f, -96.0f, 0.0f, 0.0f); } },
        // The defaults again (the label is carried, never drawn), then a visible band.
        { "band curves",
          [](auto& c)
          {
              std::array<BandTransferCurve, 3> bands {};
              bands[1].label = "MID";
              c.setBandTransferCurves(bands);
          },
          [](auto& c)
          {
              std::array<BandTransferCurve, 3> bands {};
              bands[1].visible = true;
              c.setBandTransferCurves(bands);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompressorChartComponent chart;
        chart.setBounds(0, 0, 600, 300);
        c.prepare(chart);
        // The counter is created after prepare, so only repaints from the two calls under test are
        // counted.
        uitest::RepaintCounter repaints(chart);
        c.same(chart);
        EXPECT_EQ(repaints.count(), 0);
        c.changed(chart);
        // A changed call may repaint more than once, so the test requires only that some repaint
        // happens.
        EXPECT_GT(repaints.count(), 0);
    }
}

TEST(CompressorChartComponent, AlwaysRepaintingSettersRepaintOnceEvenWithoutChange)
{
    struct Case
    {
        const char* name;
        std::function<void(CompressorChartComponent&)> call;
    };
    // These setters repaint on every call, even when given an empty value that matches the current
    // state.
    const Case cases[] = {
        { "custom function", [](auto& c) { c.setCustomTransferFunction({}); } },
        { "layout", [](auto& c) { c.setLayout({}); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompressorChartComponent chart;
        chart.setBounds(0, 0, 600, 300);
        uitest::RepaintCounter repaints(chart);
        c.call(chart);
        EXPECT_EQ(repaints.count(), 1);
    }
}

TEST(CompressorChartComponent, BandCurvesAreStoredWholeAndActiveWhileAnyIsVisible)
{
    CompressorChartComponent chart;
    std::array<BandTransferCurve, 3> bands {};
    // The fields in order are the curve, accent, label and target gain reduction, then the two
    // flags, both true here.
    bands[0] = { { -30.0f, 2.0f, 3.0f, true }, juce::Colours::cyan, "LO", 45.0f, true, true };
    chart.setBandTransferCurves(bands);
    EXPECT_TRUE(chart.areBandCurvesActive());
    const auto& low = chart.getBandTransferCurves()[0];
    EXPECT_EQ(low.accent, juce::Colours::cyan);
    EXPECT_EQ(low.label, juce::String("LO"));
    EXPECT_FLOAT_EQ(low.targetGainReductionDb, 45.0f); // stored as given, clamped only when drawn
    EXPECT_TRUE(low.showTarget);

    // Per-band drawing needs both the band curves and the overlay.
    EXPECT_FALSE(chart.isPerBandMode());
    chart.setMultibandOverlayVisible(true);
    EXPECT_TRUE(chart.isPerBandMode());
    chart.setMultibandOverlayVisible(false);
    EXPECT_FALSE(chart.isPerBandMode());
    chart.setMultibandOverlayVisible(true);

    // Hiding the only visible band deactivates the band curves. That turns per-band mode off even
    // though the overlay is still shown.
    bands[0].visible = false;
    chart.setBandTransferCurves(bands);
    EXPECT_FALSE(chart.areBandCurvesActive());
    EXPECT_FALSE(chart.isPerBandMode());

    // Clearing while inactive keeps what was stored.
    uitest::RepaintCounter repaints(chart);
    chart.clearBandTransferCurves();
    EXPECT_EQ(repaints.count(), 0);
    EXPECT_EQ(chart.getBandTransferCurves()[0].label, juce::String("LO"));

    // With a band visible again, clearing resets every band to its default state, which drops the
    // stored label and visibility.
    bands[2].visible = true;
    chart.setBandTransferCurves(bands);
    chart.clearBandTransferCurves();
    EXPECT_FALSE(chart.areBandCurvesActive());
    EXPECT_EQ(chart.getBandTransferCurves()[0].label, juce::String());
    EXPECT_FALSE(chart.getBandTransferCurves()[2].visible);
}

TEST(CompressorChartComponent, WatermarkShowsItsTextsAndClearsBackToTheStereoColour)
{
    CompressorChartComponent chart;
    chart.setChannelWatermark("CHANNEL", "LEFT", juce::Colours::green);
    EXPECT_TRUE(chart.isChannelWatermarkShown());
    EXPECT_EQ(chart.getChannelWatermarkTitle(), juce::String("CHANNEL"));
    EXPECT_EQ(chart.getChannelWatermarkValue(), juce::String("LEFT"));
    EXPECT_EQ(chart.getChannelWatermarkColour(), juce::Colours::green);
    chart.clearChannelWatermark();
    EXPECT_FALSE(chart.isChannelWatermarkShown());
    EXPECT_TRUE(chart.getChannelWatermarkTitle().isEmpty());
    EXPECT_TRUE(chart.getChannelWatermarkValue().isEmpty());
    // Clearing restores the stereo lane base colour, not the colour last given.
    EXPECT_EQ(chart.getChannelWatermarkColour(), style::laneBaseAccentColour(style::SignalLaneRole::Stereo));
}

TEST(CompressorChartComponent, HistoryCombinesChannelsWithFallbacksAndClamps)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float big = std::numeric_limits<float>::max();
    struct Case
    {
        const char* name;
        std::array<float, 6> pushed; // input L/R, output L/R, gain reduction L/R
        HistoryPoint stored;
    };
    // When both channels are finite the point holds their mean; when only one is finite it holds
    // that one; when neither is it falls back to -96, -96 and 0 dB. Input and output then clamp to
    // -96..24 dB and gain reduction to 0..48 dB. Pairs of maximum floats must still come out
    // clamped to 24, -96 and 48 rather than take the fallback.
    const Case cases[] = {
        { "means of both channels", { -10.0f, -20.0f, -6.0f, -8.0f, 2.0f, 4.0f }, { -15.0f, -7.0f, 3.0f } },
        { "only the right finite", { nan, -12.0f, inf, -3.0f, nan, 5.0f }, { -12.0f, -3.0f, 5.0f } },
        { "only the left finite", { -30.0f, -inf, -9.0f, nan, 7.0f, inf }, { -30.0f, -9.0f, 7.0f } },
        { "none finite", { nan, nan, inf, -inf, nan, inf }, { -96.0f, -96.0f, 0.0f } },
        { "clamped", { -200.0f, -200.0f, 40.0f, 40.0f, 60.0f, 60.0f }, { -96.0f, 24.0f, 48.0f } },
        { "negative gain reduction", { 0.0f, 0.0f, 0.0f, 0.0f, -3.0f, -5.0f }, { 0.0f, 0.0f, 0.0f } },
        { "huge finite pairs", { big, big, -big, -big, big, big }, { 24.0f, -96.0f, 48.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompressorChartComponent chart;
        const auto& p = c.pushed;
        chart.setSignalHistoryValuesDb(p[0], p[1], p[2], p[3], p[4], p[5]);
        // Each push adds exactly one point, so index 0 and the latest point are the same point
        // here.
        ASSERT_EQ(chart.getHistoryPointCount(), 1);
        for (const auto& point : { chart.getHistoryPoint(0), chart.getLatestHistoryPoint() })
        {
            EXPECT_FLOAT_EQ(point.inputDb, c.stored.inputDb);
            EXPECT_FLOAT_EQ(point.outputDb, c.stored.outputDb);
            EXPECT_FLOAT_EQ(point.gainReductionDb, c.stored.gainReductionDb);
        }
    }
}

TEST(CompressorChartComponent, HistoryRingWrapsAfter240PointsAndListsTheOldestFirst)
{
    CompressorChartComponent chart;
    const auto push = [&](int n)
    {
        // Levels cycle over 0 to -89 dB, inside the clamp range, so each stored input identifies
        // its push number modulo 90.
        const float level = -static_cast<float>(n % 90);
        chart.setSignalHistoryValuesDb(level, level, level, level, 0.0f, 0.0f);
    };
    for (int n = 0; n < 239; ++n)
        push(n);
    // After 239 pushes the ring has one free slot, and index 0 still holds the first push.
    EXPECT_FALSE(chart.hasHistoryWrapped());
    EXPECT_EQ(chart.getHistoryWriteIndex(), 239);
    EXPECT_EQ(chart.getHistoryPointCount(), 239);
    EXPECT_FLOAT_EQ(chart.getHistoryPoint(0).inputDb, 0.0f);

    // The 240th push fills the ring and wraps the write index back to 0.
    push(239);
    EXPECT_TRUE(chart.hasHistoryWrapped());
    EXPECT_EQ(chart.getHistoryWriteIndex(), 0);
    EXPECT_EQ(chart.getHistoryPointCount(), 240);

    // Ten more: the oldest held point is now number 10 and the newest number 249.
    for (int n = 240; n < 250; ++n)
        push(n);
    EXPECT_TRUE(chart.hasHistoryWrapped());
    // The write index of 10 marks the oldest slot. The newest point, push 249, reads -(249 % 90) =
    // -69 dB at index 239.
    EXPECT_EQ(chart.getHistoryWriteIndex(), 10);
    EXPECT_FLOAT_EQ(chart.getHistoryPoint(0).inputDb, -10.0f);
    EXPECT_FLOAT_EQ(chart.getHistoryPoint(239).inputDb, -static_cast<float>(249 % 90));
    EXPECT_FLOAT_EQ(chart.getHistoryPoint(240).inputDb, -96.0f); // outside: a default point

    // A reset empties the ring, so the latest point is the default point again.
    chart.resetSignalHistory();
    EXPECT_FALSE(chart.hasHistoryWrapped());
    EXPECT_EQ(chart.getHistoryWriteIndex(), 0);
    EXPECT_EQ(chart.getHistoryPointCount(), 0);
    EXPECT_FLOAT_EQ(chart.getLatestHistoryPoint().outputDb, -96.0f);
    EXPECT_FLOAT_EQ(chart.getLatestHistoryPoint().gainReductionDb, 0.0f);
}

TEST(CompressorChartComponent, CustomFunctionIsKeptUntilAnEmptyOneRemovesIt)
{
    CompressorChartComponent chart;
    // Any non-empty std::function counts as a custom transfer function, and passing an empty one
    // removes it.
    chart.setCustomTransferFunction([](float in) { return in * 0.5f; });
    EXPECT_TRUE(chart.hasCustomTransferFunction());
    chart.setCustomTransferFunction({});
    EXPECT_FALSE(chart.hasCustomTransferFunction());
}

} // namespace
} // namespace tarvesh::ui_pro::controls

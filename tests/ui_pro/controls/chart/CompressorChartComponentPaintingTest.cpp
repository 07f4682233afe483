#include "ui_pro/controls/chart/CompressorChartComponent.h"

#include "ui_pro/controls/chart/CompressorChartTestSupport.h"
#include "ui_pro/controls/DarkBackdrop.h"
#include "ui_pro/controls/PaintAtSize.h"
#include "ui_pro/style/AccentColours.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <limits>

namespace tarvesh::ui_pro::controls
{
namespace
{

using namespace charttest;

const juce::Colour kCyan { 0xff20c7d8 };
const juce::Colour kChartBackground { 0xff0d1115 };

/// The chart's own painting without its overlay child.
juce::Image renderChartOnly(CompressorChartComponent& chart)
{
    return uitest::renderDrawing(chart.getWidth(), chart.getHeight(), [&](juce::Graphics& g) { chart.paint(g); });
}

/// A 600 x 300 chart on the editor's scale with the overlay shown and the crossovers at 250 Hz
/// and 2500 Hz (plotting area 473 px wide: columns 0..173, 173..331, 331..473).
struct ThreeColumnChart
{
    ThreeColumnChart()
    {
        chart.setBounds(0, 0, 600, 300);
        chart.setTransferScale(kEditorScale);
        chart.setMultibandOverlayVisible(true);
        chart.multibandOverlay.setCrossoverHz(250.0f, 2500.0f);
    }

    /// Only the mid band visible, with a nearly flat curve at the given output level.
    void showMidBandOnly(float flatOutputDb, float targetDb, bool showTarget)
    {
        auto bands = threeVisibleBands(kCyan, kCyan, kCyan);
        bands[0].visible = false;
        bands[2].visible = false;
        bands[1].curve = { -40.0f, 500.0f, flatOutputDb + 40.0f, true };
        bands[1].targetGainReductionDb = targetDb;
        bands[1].showTarget = showTarget;
        chart.setBandTransferCurves(bands);
    }

    CompressorChartComponent chart;
};

bool isCyanish(juce::Colour c)
{
    return c.getBlue() > 150 && c.getGreen() > 150 && c.getRed() < 120;
}

TEST(CompressorChartComponentPainting, BandCurveIsDrawnInsideItsOwnColumnOnly)
{
    ThreeColumnChart fixture;
    fixture.showMidBandOnly(-30.0f, 0.0f, false); // output -30 dB lies at y 250
    const auto image = renderChartOnly(fixture.chart);

    const auto brighter = [&](int x)
    {
        const auto a = uitest::pixelAt(image, x, 249);
        const auto b = uitest::pixelAt(image, x, 250);
        return a.getBrightness() > b.getBrightness() ? a : b;
    };
    for (const int x : { 200, 250, 300 })
    {
        SCOPED_TRACE(x);
        EXPECT_TRUE(isCyanish(brighter(x))) << brighter(x);
    }
    // The low and high columns stay empty at that height.
    for (const int x : { 40, 120, 360, 440 })
    {
        SCOPED_TRACE(x);
        EXPECT_LT(brighter(x).getBrightness(), 0.25f) << brighter(x);
    }
}

TEST(CompressorChartComponentPainting, TargetMarkerIsClampedOntoTheGainReductionScale)
{
    const auto render = [](float targetDb, bool showTarget)
    {
        ThreeColumnChart fixture;
        fixture.showMidBandOnly(-10.0f, targetDb, showTarget);
        return renderChartOnly(fixture.chart);
    };
    const auto at45 = render(45.0f, true);
    const auto without = render(45.0f, false);
    // 45 dB is drawn at the plotting area's bottom edge, as 30 dB is.
    const auto marked = uitest::pixelAt(at45, 200, 299);
    const auto plain = uitest::pixelAt(without, 200, 299);
    EXPECT_GT(marked.getBlue() - plain.getBlue(), 60) << marked << " over " << plain;
    EXPECT_GT(marked.getGreen() - plain.getGreen(), 50) << marked << " over " << plain;
    EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(at45, 200, 150), uitest::pixelAt(without, 200, 150), 0));
    EXPECT_TRUE(uitest::imagesEqual(at45, render(30.0f, true)));

    // A negative target is drawn at the top, as 0 dB is; a NaN target draws nothing.
    EXPECT_TRUE(uitest::imagesEqual(render(-5.0f, true), render(0.0f, true)));
    EXPECT_FALSE(uitest::imagesEqual(render(0.0f, true), without));
    EXPECT_TRUE(uitest::imagesEqual(render(std::numeric_limits<float>::quiet_NaN(), true), without));
}

TEST(CompressorChartComponentPainting, ColumnNarrowerThan10PixelsDrawsNeitherCurveNorMarker)
{
    const auto render = [](bool lowVisible)
    {
        ThreeColumnChart fixture;
        // The low/mid line at x 9 of the 473 px plotting area.
        fixture.chart.multibandOverlay.setCrossoverHz(
            DraggableCrossoverHandle::normalisedXToHz(9.0f / 473.0f, 20.0f, 20000.0f), 2500.0f);
        auto bands = threeVisibleBands(kCyan, juce::Colours::orange, juce::Colours::magenta);
        bands[0].visible = lowVisible;
        bands[0].showTarget = true;
        bands[0].targetGainReductionDb = 6.0f;
        fixture.chart.setBandTransferCurves(bands);
        return renderChartOnly(fixture.chart);
    };
    EXPECT_TRUE(uitest::imagesEqual(render(true), render(false)));
}

TEST(CompressorChartComponentPainting, KneeLabelStaysInsideItsBandsColumn)
{
    // A mid column about 24 px wide: far too narrow for the 44 px label, which would reach about
    // 22 px into the low column.
    const auto render = [](bool midVisible, juce::Rectangle<float>& inner)
    {
        ThreeColumnChart fixture;
        fixture.chart.multibandOverlay.setCrossoverHz(1000.0f, 1415.0f);
        auto bands = threeVisibleBands(kCyan, kCyan, kCyan);
        bands[0].visible = false;
        bands[1].visible = midVisible;
        fixture.chart.setBandTransferCurves(bands); // the high band keeps the chart in per-band mode
        inner = fixture.chart.getBandColumns()[1].withTrimmedLeft(1.0f).withTrimmedRight(1.0f);
        return renderChartOnly(fixture.chart);
    };
    juce::Rectangle<float> inner;
    const auto with = render(true, inner);
    const auto without = render(false, inner);
    ASSERT_GT(inner.getWidth(), 8.0f);
    ASSERT_LT(inner.getWidth(), 30.0f);
    // Left of the curve's own stroke width nothing of the band is drawn.
    int differing = 0;
    for (int x = juce::roundToInt(inner.getX()) - 24; x < juce::roundToInt(inner.getX()) - 5; ++x)
        for (int y = 0; y < 300; ++y)
            differing += uitest::coloursMatch(uitest::pixelAt(with, x, y), uitest::pixelAt(without, x, y), 0) ? 0 : 1;
    EXPECT_EQ(differing, 0);
    EXPECT_FALSE(uitest::imagesEqual(with, without));
}

TEST(CompressorChartComponentPainting, MetersFillLevelsUpwardsAndGainReductionDownwards)
{
    CompressorChartComponent chart;
    chart.setBounds(0, 0, 600, 300);
    MeterValues values;
    values.levelLeft = 0.5f;
    values.gainReductionLeft = 0.5f;
    chart.setMeterValues(values);
    const auto image = renderChartOnly(chart);
    const auto levelLow = uitest::pixelAt(image, 534, 286);
    const auto levelHigh = uitest::pixelAt(image, 534, 40);
    const auto gainReductionTop = uitest::pixelAt(image, 576, 40);
    const auto gainReductionBottom = uitest::pixelAt(image, 576, 286);
    EXPECT_GT(levelLow.getGreen(), 150) << levelLow;
    EXPECT_LT(levelHigh.getGreen(), 60) << levelHigh;
    EXPECT_GT(gainReductionTop.getRed(), 150) << gainReductionTop;
    EXPECT_LT(gainReductionBottom.getRed(), 60) << gainReductionBottom;
    // The right meters show nothing.
    EXPECT_LT(uitest::pixelAt(image, 550, 286).getGreen(), 60);
    EXPECT_LT(uitest::pixelAt(image, 592, 40).getRed(), 60);
}

TEST(CompressorChartComponentPainting, HistoryNeedsTwoPointsBeforeAnythingIsDrawn)
{
    CompressorChartComponent chart;
    chart.setBounds(0, 0, 600, 300);
    const auto empty = renderChartOnly(chart);
    chart.setSignalHistoryValuesDb(-6.0f, -6.0f, -8.0f, -8.0f, 6.0f, 6.0f);
    EXPECT_TRUE(uitest::imagesEqual(renderChartOnly(chart), empty)); // not even the current point
    chart.setSignalHistoryValuesDb(-6.0f, -6.0f, -8.0f, -8.0f, 6.0f, 6.0f);
    const auto drawn = renderChartOnly(chart);
    EXPECT_FALSE(uitest::imagesEqual(drawn, empty));
    // Gain reduction hangs from the top: 6 dB of 30 fills the top fifth with its red.
    const auto fill = uitest::pixelAt(drawn, 100, 45);
    EXPECT_GT(fill.getRed(), fill.getBlue() + 20) << fill;
}

TEST(CompressorChartComponentPainting, ANarrowChartDrawsOnlyBackgroundFrameAndMeters)
{
    CompressorChartComponent chart;
    chart.setBounds(0, 0, 120, 300);
    chart.setSignalHistoryValuesDb(-6.0f, -6.0f, -8.0f, -8.0f, 6.0f, 6.0f);
    chart.setSignalHistoryValuesDb(-6.0f, -6.0f, -8.0f, -8.0f, 6.0f, 6.0f);
    chart.setChannelWatermark("CHANNEL", "STEREO");
    const auto image = renderChartOnly(chart);
    EXPECT_EQ(uitest::countPixelsNear(image, { 6, 6, 28, 288 }, kChartBackground, 0), 28 * 288);
    EXPECT_GT(uitest::countPixelsNear(image, chart.getLeftRmsMeterBounds().reduced(2), juce::Colour(0xff151b21), 2),
              100);
}

TEST(CompressorChartComponentPainting, DegenerateSizesAndNonFiniteValuesPaintWithoutFault)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        CompressorChartComponent::TransferFunction custom;
    };
    const Case functions[] = {
        { "no custom function", {} },
        { "NaN everywhere", [nan](float) { return nan; } },
        { "plus infinity", [inf](float) { return inf; } },
        { "minus infinity", [inf](float) { return -inf; } },
        { "NaN on every other point", [nan](float in) { return std::fmod(std::abs(in), 2.0f) < 1.0f ? nan : in; } },
    };
    for (const auto& f : functions)
    {
        for (const auto& size : { juce::Point(0, 0), juce::Point(1, 1), juce::Point(600, 1), juce::Point(120, 300),
                                  juce::Point(128, 300), juce::Point(600, 300) })
        {
            SCOPED_TRACE(juce::String(f.name) + " at " + juce::String(size.x) + " x " + juce::String(size.y));
            CompressorChartComponent chart;
            chart.setCustomTransferFunction(f.custom);
            chart.setTransferCurve({ nan, inf, -inf, true });
            chart.setTransferScale({ nan, 0.0f, -30.0f, 0.0f });
            chart.setMeterValuesDb(nan, inf, -inf, nan, nan, inf, -inf, nan);
            chart.setSignalHistoryValuesDb(nan, inf, -inf, nan, inf, nan);
            chart.setSignalHistoryValuesDb(inf, inf, nan, nan, -inf, -inf);
            chart.setChannelWatermark("CHANNEL", "STEREO");
            paintAtSize(chart, size);

            // The same in per-band mode with non-finite band values.
            chart.setMultibandOverlayVisible(true);
            chart.multibandOverlay.setCrossoverHz(nan, inf);
            auto bands = threeVisibleBands(kCyan, kCyan, kCyan);
            for (auto& band : bands)
            {
                band.curve = { nan, nan, nan, true };
                band.targetGainReductionDb = nan;
                band.showTarget = true;
            }
            bands[1].targetGainReductionDb = inf;
            chart.setBandTransferCurves(bands);
            paintAtSize(chart, size);
            EXPECT_LE(chart.getKneeHitBounds().size(), 1u); // only the mid band has a column
        }
    }
}

/// Eight seconds of a pumping programme at 30 points a second: the input swells and falls
/// around the level, the compressor pulls what lies above the threshold down.
void pushProgrammeHistory(CompressorChartComponent& chart, float levelDb, float thresholdDb, float ratio)
{
    for (int i = 0; i < 300; ++i)
    {
        const float t = static_cast<float>(i) / 30.0f;
        const float in = levelDb + 6.0f * std::sin(t * 1.7f) + 3.0f * std::sin(t * 7.3f) - 2.0f * std::cos(t * 0.4f);
        const float over = std::max(0.0f, in - thresholdDb);
        const float gainReduction = over - over / ratio;
        chart.setSignalHistoryValuesDb(in + 0.5f, in - 0.5f, in - gainReduction + 2.5f, in - gainReduction + 1.5f,
                                       gainReduction, gainReduction);
    }
}

/// A chart as the editor shows one lane in per-band mode: three band curves, the mid band's
/// target, the overlay split at 180 Hz and 2.4 kHz with its lane's accents.
void showLaneInBands(CompressorChartComponent& chart, style::SignalLaneRole lane, const juce::String& channel)
{
    chart.setTransferScale(kEditorScale);
    chart.setTransferCurve({ -22.0f, 3.0f, 2.0f, true });
    chart.setTransferCurveAccent(lane, 1);
    chart.setChannelWatermark("CHANNEL", channel, style::laneBaseAccentColour(lane));
    chart.setMultibandOverlayVisible(true);
    auto& overlay = chart.multibandOverlay;
    overlay.setBandAccents(style::laneBandAccentColour(lane, 0), style::laneBandAccentColour(lane, 1),
                           style::laneBandAccentColour(lane, 2));
    overlay.setCrossoverHz(180.0f, 2400.0f);
    overlay.setBandMixPercent(MultibandChartOverlay::Band::High, 80.0f);
    overlay.setActiveBand(MultibandChartOverlay::Band::Mid);

    std::array<BandTransferCurve, 3> bands {};
    const TransferCurve curves[] = { { -26.0f, 2.5f, 1.5f, true },
                                     { -22.0f, 3.0f, 2.0f, true },
                                     { -16.0f, 6.0f, 0.5f, true } };
    const char* labels[] = { "LO", "MID", "HI" };
    for (int i = 0; i < 3; ++i)
    {
        auto& band = bands[static_cast<std::size_t>(i)];
        band.curve = curves[i];
        band.accent = style::laneBandAccentColour(lane, i);
        band.label = labels[i];
        band.targetGainReductionDb = 3.0f + 2.0f * static_cast<float>(i);
        band.showTarget = i == 1;
        band.visible = true;
    }
    chart.setBandTransferCurves(bands);
}

TEST(CompressorChartComponentPainting, GalleryShowsTheSingleCurveAndTheThreeBandCharts)
{
    // The editor's chart area is about 1400 x 450; in L/R and M/S mode two charts share it.
    constexpr int kWidth = 1400;
    constexpr int kHeight = 450;
    constexpr int kStackedHeight = 220;
    const auto stereo = style::SignalLaneRole::Stereo;
    {
        CompressorChartComponent chart;
        chart.setBounds(0, 0, kWidth, kHeight);
        chart.setTransferScale(kEditorScale);
        chart.setTransferCurve({ -24.0f, 4.0f, 3.0f, true });
        chart.setTransferCurveAccent(stereo, 1);
        chart.setChannelWatermark("CHANNEL", "STEREO", style::laneBaseAccentColour(stereo));
        pushProgrammeHistory(chart, -24.0f, -24.0f, 4.0f);
        chart.setMeterValuesDb(-14.2f, -15.1f, -9.8f, -10.6f, 5.2f, 4.6f, 7.4f, 6.9f);
        EXPECT_TRUE(uitest::writeGalleryImage(renderOnDarkBackdrop(chart, 1.0f), "CompressorChartComponent",
                                              "single-curve-history"));
    }

    // Per-band mode with the programme at a level, the meters at a level and a gain reduction.
    const auto writeBandChart = [&](int height, style::SignalLaneRole lane, const juce::String& channel, float levelDb,
                                    float gainReductionDb, const juce::String& state)
    {
        CompressorChartComponent chart;
        chart.setBounds(0, 0, kWidth, height);
        showLaneInBands(chart, lane, channel);
        pushProgrammeHistory(chart, levelDb, -22.0f, 3.0f);
        chart.setMeterValuesDb(levelDb + 12.0f, levelDb + 12.0f, levelDb + 15.5f, levelDb + 15.5f, gainReductionDb,
                               gainReductionDb, gainReductionDb + 2.0f, gainReductionDb + 2.0f);
        EXPECT_TRUE(uitest::writeGalleryImage(renderOnDarkBackdrop(chart, 1.0f), "CompressorChartComponent", state));
    };
    writeBandChart(kHeight, stereo, "STEREO", -24.0f, 6.1f, "three-bands-overlay");
    // Heavy compression on the upper of two stacked charts: the widest readouts.
    writeBandChart(kStackedHeight, style::SignalLaneRole::Left, "LEFT", -20.0f, 12.5f, "stacked-left-heavy");
}

} // namespace
} // namespace tarvesh::ui_pro::controls

/*
 * Tests how CompressorChartComponent divides its bounds and maps values. A size and a Layout give
 * a plotting area, an axis column to its right and a meter band with four meters, and setLayout
 * clamps the distances it stores. The tests also cover where the multiband overlay sits, how input
 * and output dB become chart points, the 22 px knee hit rectangles in single-curve and per-band
 * mode, and how crossovers split the plotting area into band columns. Expected values are exact
 * pixel rectangles worked out from the default layout on a 600 x 300 chart.
 */
#include "ui_pro/controls/chart/CompressorChartComponent.h"

#include "ui_pro/controls/chart/CompressorChartTestSupport.h"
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
using Rect = juce::Rectangle<int>;

// Used to drive layout distances and widths to the largest int, where sums would overflow.
constexpr int kIntMax = std::numeric_limits<int>::max();

TEST(CompressorChartComponentLayout, DefaultLayoutOfA600By300Chart)
{
    CompressorChartComponent chart;
    chart.setBounds(0, 0, 600, 300);
    // Default numbers on 600 x 300: the band is 1 + 12 + 4 + 12 + 14 + 12 + 4 + 12 + 1 = 72 px
    // wide and ends 1 px before the right edge, so it starts at 527. It runs from y 25 to the
    // bottom, 275 px. The meters start at 528, 544, 570 and 586, and the 54 px axis column leaves
    // 473 px for the plotting area.
    EXPECT_EQ(chart.getMeterBandWidth(), 72);
    EXPECT_EQ(chart.getMeterBandBounds(), Rect(527, 25, 72, 275));
    EXPECT_EQ(chart.getLeftRmsMeterBounds(), Rect(528, 25, 12, 275));
    EXPECT_EQ(chart.getRightRmsMeterBounds(), Rect(544, 25, 12, 275));
    EXPECT_EQ(chart.getLeftGainReductionMeterBounds(), Rect(570, 25, 12, 275));
    EXPECT_EQ(chart.getRightGainReductionMeterBounds(), Rect(586, 25, 12, 275));
    EXPECT_EQ(chart.getChartViewportBounds(), Rect(0, 0, 473, 300));
    EXPECT_EQ(chart.getAxisBounds(), Rect(473, 0, 54, 300));

    auto layout = chart.getLayout();
    layout.showMeters = false;
    chart.setLayout(layout);
    // Without meters the band takes no width, so the plotting area grows to 600 - 54 = 546.
    EXPECT_EQ(chart.getMeterBandWidth(), 0);
    EXPECT_TRUE(chart.getMeterBandBounds().isEmpty());
    EXPECT_TRUE(chart.getLeftRmsMeterBounds().isEmpty());
    EXPECT_TRUE(chart.getRightGainReductionMeterBounds().isEmpty());
    EXPECT_EQ(chart.getChartViewportBounds(), Rect(0, 0, 546, 300));
    EXPECT_EQ(chart.getAxisBounds(), Rect(546, 0, 54, 300));
}

TEST(CompressorChartComponentLayout, SetLayoutLimitsTheDistances)
{
    CompressorChartComponent chart;
    // Going by the cases below, the values fill axis gap, meter top, meter right, meter bottom,
    // outer pad, meter width, meter gap, group gap and showMeters in that order. Negative
    // distances are stored as 0 and a zero meter width as 1.
    chart.setLayout({ -5, -1, -2, -3, -4, 0, -6, -7, true });
    const auto& stored = chart.getLayout();
    EXPECT_EQ(stored.axisGap, 0);
    EXPECT_EQ(stored.meterTop, 0);
    EXPECT_EQ(stored.meterRight, 0);
    EXPECT_EQ(stored.meterBottom, 0);
    EXPECT_EQ(stored.outerPad, 0);
    EXPECT_EQ(stored.meterWidth, 1);
    EXPECT_EQ(stored.meterGap, 0);
    EXPECT_EQ(stored.groupGap, 0);
    EXPECT_TRUE(stored.showMeters);
}

TEST(CompressorChartComponentLayout, OverlayLiesOverThePlottingAreaWithItsFreeRows)
{
    CompressorChartComponent chart;
    chart.setBounds(0, 0, 600, 300);
    chart.setMultibandOverlayVisible(true);
    EXPECT_TRUE(chart.multibandOverlay.isVisible());
    // The overlay spans the plotting area's width and reaches 9 rows above and below it, 318 px in
    // all.
    EXPECT_EQ(chart.multibandOverlay.getBounds(), Rect(0, -9, 473, 318));

    auto layout = chart.getLayout();
    layout.showMeters = false;
    chart.setLayout(layout);
    EXPECT_EQ(chart.multibandOverlay.getBounds(), Rect(0, -9, 546, 318));

    // An empty plotting area leaves the overlay where it was.
    chart.setSize(40, 300);
    // 40 px cannot hold the 54 px axis column, so the plotting area is empty and the overlay keeps
    // the bounds from the last non-empty area.
    EXPECT_TRUE(chart.getChartViewportBounds().isEmpty());
    EXPECT_EQ(chart.multibandOverlay.getBounds(), Rect(0, -9, 546, 318));

    chart.setMultibandOverlayVisible(false);
    EXPECT_FALSE(chart.multibandOverlay.isVisible());
}

TEST(CompressorChartComponentLayout, SmallAndHugeSizesGiveEmptyOrClippedRectangles)
{
    struct Case
    {
        const char* name;
        juce::Point<int> size;
        Layout layout;
        Rect viewport;
        Rect meterBand;
        Rect axis;
        int meterBandWidth;
    };
    // Each case lists the expected viewport, meter band, axis and band width. At 120 px the 72 px
    // band still fits at 47, but the 47 px to its left cannot hold the axis, so viewport and axis
    // are empty. At 50 px the band is clipped to 0..49 while getMeterBandWidth still reports 72.
    // Below the 25 px meter top there is no band, and the plotting area takes 546 px as if meters
    // were hidden. Huge widths saturate the band width at kIntMax instead of wrapping and clip the
    // band to the chart, and huge distances leave every rectangle empty.
    const Case cases[] = {
        { "empty chart", { 0, 0 }, {}, {}, {}, {}, 72 },
        { "narrower than meters plus axis gap", { 120, 300 }, {}, {}, { 47, 25, 72, 275 }, {}, 72 },
        { "narrower than the meter column", { 50, 300 }, {}, {}, { 0, 25, 49, 275 }, {}, 72 },
        { "lower than the meter top", { 600, 20 }, {}, { 0, 0, 546, 20 }, {}, { 546, 0, 54, 20 }, 72 },
        { "huge meter widths", { 600, 300 }, { 54, 25, 1, 0, kIntMax, kIntMax, kIntMax, kIntMax, true }, {},
          { 0, 25, 599, 275 }, {}, kIntMax },
        { "huge distances", { 600, 300 }, { kIntMax, kIntMax, kIntMax, kIntMax, 1, 12, 4, 14, true }, {}, {}, {}, 72 },
        { "huge axis gap", { 600, 300 }, { kIntMax, 25, 1, 0, 1, 12, 4, 14, false }, {}, {}, {}, 0 },
        { "meter column pushed out at the left", { 600, 300 }, { 54, 25, kIntMax, 0, 1, 12, 4, 14, true }, {}, {}, {},
          72 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompressorChartComponent chart;
        chart.setLayout(c.layout);
        chart.setSize(c.size.x, c.size.y);
        EXPECT_EQ(chart.getMeterBandWidth(), c.meterBandWidth);
        EXPECT_EQ(chart.getChartViewportBounds(), c.viewport);
        EXPECT_EQ(chart.getMeterBandBounds(), c.meterBand);
        EXPECT_EQ(chart.getAxisBounds(), c.axis);
        // However the layout overflows, a meter is either empty or lies wholly inside the chart.
        for (const auto& meter : { chart.getLeftRmsMeterBounds(), chart.getRightRmsMeterBounds(),
                                   chart.getLeftGainReductionMeterBounds(), chart.getRightGainReductionMeterBounds() })
            EXPECT_TRUE(meter.isEmpty() || chart.getLocalBounds().contains(meter)) << meter.toString();
    }
}

TEST(CompressorChartComponentLayout, PointsArePinnedToTheAxesAndNonFiniteLevelsReadAsTheMinimum)
{
    CompressorChartComponent chart;
    // In a 600 x 300 area at 10, 20 the default scale maps input -60..0 dB onto x and output
    // -30..0 dB onto y. So -30 / -15 lands at 10 + 300, 20 + 150. Values past the axes are clamped
    // to the area's edges. NaN and both infinities go to the minimum, the bottom-left corner, even
    // for +inf input.
    const juce::Rectangle<float> area { 10.0f, 20.0f, 600.0f, 300.0f };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        float inputDb;
        float outputDb;
        juce::Point<float> expected;
    };
    const Case cases[] = {
        { "middle", -30.0f, -15.0f, { 310.0f, 170.0f } },
        { "top right", 0.0f, 0.0f, { 610.0f, 20.0f } },
        { "beyond the axes", 12.0f, -100.0f, { 610.0f, 320.0f } },
        { "NaN", nan, nan, { 10.0f, 320.0f } },
        { "infinities", inf, -inf, { 10.0f, 320.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto p = chart.dbPointToChart(c.inputDb, c.outputDb, area);
        EXPECT_FLOAT_EQ(p.x, c.expected.x);
        EXPECT_FLOAT_EQ(p.y, c.expected.y);
    }
}

TEST(CompressorChartComponentLayout, SingleCurveKneeRectangleIsCentredOnTheKneeAndClipped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        TransferCurve curve;
        CompressorChartComponent::TransferFunction custom;
        std::vector<Rect> expected;
    };
    // 600 x 300 with the default scale: -18 dB lies at x 331.1 and y 180.
    const Case cases[] = {
        { "default curve", {}, {}, { { 320, 169, 22, 22 } } },
        { "knee at the top right corner", { 0.0f, 4.0f, 0.0f, true }, {}, { { 462, 0, 11, 11 } } },
        { "custom function", {}, [](float) { return -30.0f; }, { { 320, 289, 22, 11 } } },
        { "custom function without an answer", {}, [nan](float) { return nan; }, {} },
        { "custom function with an infinite answer", {},
          [](float) { return std::numeric_limits<float>::infinity(); }, {} },
    };
    // On 600 x 300 the knee point is rounded and a 22 x 22 rectangle is centred on it, then
    // clipped to the plotting area. The default -18 dB knee at 331, 180 gives 320, 169. A 0 dB
    // knee at 473, 0 keeps only its lower-left quarter. A custom function answering -30 puts the
    // point on the bottom row and halves the height. A NaN or infinite answer gives no rectangle.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompressorChartComponent chart;
        chart.setBounds(0, 0, 600, 300);
        chart.setTransferCurve(c.curve);
        chart.setCustomTransferFunction(c.custom);
        EXPECT_EQ(chart.getKneeHitBounds(), c.expected);
    }

    CompressorChartComponent chart;
    chart.setBounds(0, 0, 100, 300); // no plotting area
    // 100 px leaves 100 - 73 = 27 px left of the meter band, too little for the 54 px axis, so
    // there is no plotting area and no knee.
    EXPECT_TRUE(chart.getKneeHitBounds().empty());
}

TEST(CompressorChartComponentLayout, BandColumnsSplitThePlottingAreaAtTheCrossovers)
{
    CompressorChartComponent chart;
    chart.setBounds(0, 0, 600, 300);
    chart.multibandOverlay.setCrossoverHz(250.0f, 2500.0f);
    const auto columns = chart.getBandColumns();
    // Each crossover line lies at the plotting width times the crossover's normalised position on
    // the 20 Hz..20 kHz scale. The columns meet there and share the full 300 px height.
    const float x1 = 473.0f * DraggableCrossoverHandle::hzToNormalisedX(250.0f, 20.0f, 20000.0f);
    const float x2 = 473.0f * DraggableCrossoverHandle::hzToNormalisedX(2500.0f, 20.0f, 20000.0f);
    EXPECT_FLOAT_EQ(columns[0].getX(), 0.0f);
    EXPECT_FLOAT_EQ(columns[0].getRight(), x1);
    EXPECT_FLOAT_EQ(columns[1].getX(), x1);
    EXPECT_FLOAT_EQ(columns[1].getRight(), x2);
    EXPECT_FLOAT_EQ(columns[2].getX(), x2);
    EXPECT_FLOAT_EQ(columns[2].getRight(), 473.0f);
    for (const auto& column : columns)
    {
        EXPECT_FLOAT_EQ(column.getY(), 0.0f);
        EXPECT_FLOAT_EQ(column.getHeight(), 300.0f);
    }
}

TEST(CompressorChartComponentLayout, PerBandKneeRectanglesOnlyForColumnsOfAtLeast10Pixels)
{
    // The low/mid crossover whose line lies at x of a 473 px plotting area.
    const auto hzAtX = [](float x)
    { return DraggableCrossoverHandle::normalisedXToHz(x / 473.0f, 20.0f, 20000.0f); };
    struct Case
    {
        const char* name;
        float lowMidHz;
        std::size_t knees;
    };
    // A band gets a knee rectangle only when its column is at least 10 px wide. A 20 Hz low/mid
    // crossover makes the low column 0 px wide, and crossovers at 9.9 px and 10.1 px sit on either
    // side of the limit, giving 2, 2 and 3 knees.
    for (const auto& c : { Case { "three columns", 250.0f, 3 }, Case { "zero-width low column", 20.0f, 2 },
                           Case { "low column of 9.9 px", hzAtX(9.9f), 2 },
                           Case { "low column of 10.1 px", hzAtX(10.1f), 3 } })
    {
        SCOPED_TRACE(c.name);
        CompressorChartComponent chart;
        chart.setBounds(0, 0, 600, 300);
        chart.setTransferScale(kEditorScale);
        chart.setMultibandOverlayVisible(true);
        chart.multibandOverlay.setCrossoverHz(c.lowMidHz, 2500.0f);
        chart.setBandTransferCurves(threeVisibleBands(juce::Colours::red, juce::Colours::green, juce::Colours::blue));
        EXPECT_EQ(chart.getKneeHitBounds().size(), c.knees);
    }

    // The mid band's knee: 1 px into its column, at the threshold's share of the 2 px narrower width.
    CompressorChartComponent chart;
    chart.setBounds(0, 0, 600, 300);
    chart.setTransferScale(kEditorScale);
    chart.setMultibandOverlayVisible(true);
    chart.multibandOverlay.setCrossoverHz(250.0f, 2500.0f);
    auto bands = threeVisibleBands(juce::Colours::red, juce::Colours::green, juce::Colours::blue);
    bands[0].visible = false;
    bands[2].visible = false;
    bands[1].curve = { -10.0f, 4.0f, 5.0f, true };
    chart.setBandTransferCurves(bands);
    const auto mid = chart.getBandColumns()[1];
    const float kneeX = mid.getX() + 1.0f + (mid.getWidth() - 2.0f) * 0.5f; // -10 dB halfway along -40..20
    const float kneeY = 300.0f - 300.0f * 35.0f / 60.0f;                   // -5 dB output
    const auto hits = chart.getKneeHitBounds();
    ASSERT_EQ(hits.size(), 1u);
    // The knee's 22 x 22 rectangle starts 11 px left of and above the rounded knee point,
    // unclipped here because it lies well inside the area.
    EXPECT_EQ(hits[0], Rect(juce::roundToInt(kneeX) - 11, juce::roundToInt(kneeY) - 11, 22, 22));

    // Without the overlay the chart draws the single main curve.
    chart.setMultibandOverlayVisible(false);
    // With the overlay hidden the band curves are ignored, so only the main curve's knee is
    // reported.
    EXPECT_EQ(chart.getKneeHitBounds().size(), 1u);
}

} // namespace
} // namespace tarvesh::ui_pro::controls

/*
 * Lays out the compressor chart and maps its dB values to pixels. Every query builds a fresh
 * 64-bit ChartGeometry from the current local bounds and Layout. That geometry carves a meter band
 * off the right edge, places four meters in it, and fills the rest with the plotting viewport and
 * the axis strip between them. Each bounds getter picks one of those rectangles through a member
 * pointer and clips it to the chart. Repaint regions, band columns and knee hit boxes are built
 * from the getters' results, and resized() places the overlay and both paint layers from the same
 * geometry.
 */
#include "ui_pro/controls/chart/CompressorChartComponent.h"

#include "ui_pro/controls/chart/DraggableCrossoverHandle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tarvesh::ui_pro::controls
{
namespace
{

using Wide = std::int64_t;

/// A rectangle in 64-bit pixels: layout distances may be as large as an int holds, and their
/// sums must not wrap around.
struct WideRect
{
    Wide x = 0;
    Wide y = 0;
    Wide w = 0;
    Wide h = 0;

    Wide right() const { return x + w; }
    Wide bottom() const { return y + h; }
    bool isEmpty() const { return w <= 0 || h <= 0; }
};

// Side of the square hit box centred on each knee; with 22 the box starts 11 px left of and above
// the rounded knee point.
constexpr int kKneeHitSize = 22;
/// How far past the plotting area's right edge its marks reach: the dots (10 px across, with their
/// rings' smoothing) on the edge and the rounded ends of the widest curve stroke (7 px).
constexpr int kPlotMarkReach = 6;
/// The readouts over the meters: from this far above them, and this far past each side.
constexpr int kReadoutRise = 36;
constexpr int kReadoutTopMargin = 2;
constexpr int kReadoutOverhang = 10;
constexpr int kMinKneeColumnWidth = 10;
constexpr float kLowestHz = 20.0f;
constexpr float kHighestHz = 20000.0f;

// Clamps rather than wraps, so a wide width of 3,000,000,000 comes back as the largest int.
int saturateToInt(Wide value)
{
    return static_cast<int>(std::clamp<Wide>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

/// The part of the rectangle inside the bounds (which always fit an int); empty when none is.
juce::Rectangle<int> clippedTo(const WideRect& r, juce::Rectangle<int> bounds)
{
    // Example: r at x = -5, w = 20 inside bounds from 0 to 100 gives left 0 and right 15, so width
    // 15. The casts stay in range because every edge lies within the bounds.
    const Wide left = std::max<Wide>(r.x, bounds.getX());
    const Wide top = std::max<Wide>(r.y, bounds.getY());
    const Wide right = std::min<Wide>(r.right(), bounds.getRight());
    const Wide bottom = std::min<Wide>(r.bottom(), bounds.getBottom());
    // The empty test on r comes first, so a rectangle with zero or negative size never yields a
    // piece.
    if (r.isEmpty() || right <= left || bottom <= top)
        return {};
    return { static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
             static_cast<int>(bottom - top) };
}

WideRect toWide(juce::Rectangle<int> r)
{
    return { r.getX(), r.getY(), r.getWidth(), r.getHeight() };
}

/// The whole layout in wide pixels, from the chart's size and its Layout.
struct ChartGeometry
{
    // The members are filled in order, and each step reads the ones before it: band width, band,
    // meters, viewport, then axis.
    ChartGeometry(juce::Rectangle<int> chartBounds, const CompressorChartComponent::Layout& layout)
        : chart(toWide(chartBounds))
    {
        // Two outer pads, four meters, one gap inside each pair and one gap between the groups.
        // With pads 6, meters 8, gaps 2 and a group gap of 10, that is 12 + 32 + 4 + 10 = 58.
        if (layout.showMeters)
            meterBandWidth = 2 * Wide { layout.outerPad } + 4 * Wide { layout.meterWidth } +
                             2 * Wide { layout.meterGap } + Wide { layout.groupGap };

        if (! chart.isEmpty() && meterBandWidth > 0)
        {
            // The band is capped to the chart's width, but meterRight can still push its x left of
            // the chart; clipping in partOf cuts that part off.
            meterBand.w = std::min(meterBandWidth, chart.w);
            meterBand.x = chart.right() - layout.meterRight - meterBand.w;
            meterBand.y = chart.y + layout.meterTop;
            // Clamped at zero, so margins taller than the chart leave an empty band, and then no
            // meters are placed.
            meterBand.h = std::max<Wide>(0, chart.h - layout.meterTop - layout.meterBottom);
        }

        if (! meterBand.isEmpty())
        {
            const Wide meterWidth = Wide { layout.meterWidth };
            // Left to right: left level, right level, left gain reduction, right gain reduction,
            // each pair separated by meterGap and the two groups by groupGap.
            leftLevel = { meterBand.x + layout.outerPad, meterBand.y, meterWidth, meterBand.h };
            rightLevel = leftLevel;
            rightLevel.x += meterWidth + layout.meterGap;
            leftGainReduction = rightLevel;
            leftGainReduction.x += meterWidth + layout.groupGap;
            rightGainReduction = leftGainReduction;
            rightGainReduction.x += meterWidth + layout.meterGap;
        }

        if (! chart.isEmpty())
        {
            viewport = chart;
            // The viewport stops axisGap short of the band and becomes empty rather than negative
            // when the band reaches too far left.
            if (! meterBand.isEmpty())
                viewport.w = std::max<Wide>(0, meterBand.x - layout.axisGap - chart.x);
            else
                viewport.w = chart.w - std::min<Wide>(chart.w, layout.axisGap);
        }

        if (! viewport.isEmpty())
        {
            axis = { viewport.right(), viewport.y, 0, viewport.h };
            // With meters the strip fills the space up to the band, which is axisGap wide whenever
            // the viewport is not empty.
            axis.w = meterBand.isEmpty() ? Wide { layout.axisGap } : meterBand.x - viewport.right();
        }
    }

    WideRect chart;
    Wide meterBandWidth = 0;
    WideRect meterBand;
    WideRect leftLevel;
    WideRect rightLevel;
    WideRect leftGainReduction;
    WideRect rightGainReduction;
    WideRect viewport;
    WideRect axis;
};

/// One rectangle of the chart's current geometry, clipped to the chart.
juce::Rectangle<int> partOf(const CompressorChartComponent& chart, WideRect ChartGeometry::*part)
{
    // Nothing is cached, so each getter pays for a full layout and always follows the current size
    // and Layout.
    const auto bounds = chart.getLocalBounds();
    return clippedTo(ChartGeometry(bounds, chart.getLayout()).*part, bounds);
}

} // namespace

float CompressorChartComponent::inputAxisPosition(float db) const
{
    // Non-finite values go to the axis start, which is the left or bottom of the area.
    if (! std::isfinite(db))
        return 0.0f;
    // Example: with a range from -60 to 0 dB, -30 dB gives 0.5. Anything outside the range is
    // clamped to an edge.
    const float n = (db - transferScale.inputMinDb) / (transferScale.inputMaxDb - transferScale.inputMinDb);
    return std::clamp(n, 0.0f, 1.0f);
}

float CompressorChartComponent::outputAxisPosition(float db) const
{
    if (! std::isfinite(db))
        return 0.0f;
    const float n = (db - transferScale.outputMinDb) / (transferScale.outputMaxDb - transferScale.outputMinDb);
    return std::clamp(n, 0.0f, 1.0f);
}

juce::Point<float> CompressorChartComponent::dbPointToChart(float inputDb, float outputDb,
                                                            juce::Rectangle<float> area) const
{
    // Output grows upward, so its position is measured up from the area's bottom.
    return { area.getX() + inputAxisPosition(inputDb) * area.getWidth(),
             area.getBottom() - outputAxisPosition(outputDb) * area.getHeight() };
}

int CompressorChartComponent::getMeterBandWidth() const
{
    // Reports the band width before it is capped to the chart or clipped, saturated to an int.
    return saturateToInt(ChartGeometry(getLocalBounds(), layout).meterBandWidth);
}

juce::Rectangle<int> CompressorChartComponent::getMeterBandBounds() const
{
    return partOf(*this, &ChartGeometry::meterBand);
}

juce::Rectangle<int> CompressorChartComponent::getLeftRmsMeterBounds() const
{
    return partOf(*this, &ChartGeometry::leftLevel);
}

juce::Rectangle<int> CompressorChartComponent::getRightRmsMeterBounds() const
{
    return partOf(*this, &ChartGeometry::rightLevel);
}

juce::Rectangle<int> CompressorChartComponent::getLeftGainReductionMeterBounds() const
{
    return partOf(*this, &ChartGeometry::leftGainReduction);
}

juce::Rectangle<int> CompressorChartComponent::getRightGainReductionMeterBounds() const
{
    return partOf(*this, &ChartGeometry::rightGainReduction);
}

juce::Rectangle<int> CompressorChartComponent::getChartViewportBounds() const
{
    return partOf(*this, &ChartGeometry::viewport);
}

juce::Rectangle<int> CompressorChartComponent::getAxisBounds() const
{
    return partOf(*this, &ChartGeometry::axis);
}

juce::Rectangle<int> CompressorChartComponent::getPlotRepaintBounds() const
{
    const auto viewport = getChartViewportBounds();
    if (viewport.isEmpty())
        return {};
    // Widened right by kPlotMarkReach so dots and stroke ends on the viewport's right edge are
    // repainted too.
    return viewport.withRight(viewport.getRight() + kPlotMarkReach).getIntersection(getLocalBounds());
}

juce::Rectangle<int> CompressorChartComponent::getMeterRepaintBounds() const
{
    // The meters sit in one row, so the union of the leftmost and rightmost covers all four.
    const auto meters = getLeftRmsMeterBounds().getUnion(getRightGainReductionMeterBounds());
    if (meters.isEmpty())
        return {};
    // Reaches 36 px above the meters for the readouts, but not above y = 2. For meters at y = 20
    // this gives max(2, -16) = 2.
    const int readoutTop = std::max(kReadoutTopMargin, meters.getY() - kReadoutRise);
    // The min keeps the meters' own top whenever they already start above the readout top.
    return meters.withTop(std::min(meters.getY(), readoutTop))
        .expanded(kReadoutOverhang, 0)
        .getIntersection(getLocalBounds());
}

std::array<juce::Rectangle<float>, 3> CompressorChartComponent::getBandColumns() const
{
    const auto viewport = getChartViewportBounds().toFloat();
    // Maps a frequency on the 20 Hz to 20 kHz scale to an x inside the viewport.
    const auto crossoverX = [&](float hz)
    {
        return viewport.getX() +
               viewport.getWidth() * DraggableCrossoverHandle::hzToNormalisedX(hz, kLowestHz, kHighestHz);
    };
    const float x1 = crossoverX(multibandOverlay.getLowMidHz());
    const float x2 = crossoverX(multibandOverlay.getMidHighHz());
    const auto column = [&](float left, float right)
    { return juce::Rectangle<float>(left, viewport.getY(), std::max(0.0f, right - left), viewport.getHeight()); };
    // The low, mid and high columns, split at the two crossover positions.
    return { column(viewport.getX(), x1), column(x1, x2), column(x2, viewport.getRight()) };
}

juce::Rectangle<float> CompressorChartComponent::innerColumnOf(juce::Rectangle<float> column)
{
    return column.withTrimmedLeft(1.0f).withTrimmedRight(1.0f);
}

bool CompressorChartComponent::singleKneePoint(juce::Rectangle<float> viewport, juce::Point<float>& knee) const
{
    const float threshold = transferCurve.thresholdDb;
    // A custom transfer function takes precedence over the built-in curve; a non-finite output
    // means there is no knee to show.
    const float out = customTransferFunction ? customTransferFunction(threshold) : computeCurveOutputDb(threshold);
    if (! std::isfinite(out))
        return false;
    knee = dbPointToChart(threshold, out, viewport);
    return true;
}

juce::Point<float> CompressorChartComponent::bandKneePoint(const TransferCurve& curve,
                                                           juce::Rectangle<float> innerColumn,
                                                           juce::Rectangle<float> viewport) const
{
    // x is placed along the band's own inner column, while y uses the shared output scale of the
    // whole viewport.
    const float x = innerColumn.getX() + innerColumn.getWidth() * inputAxisPosition(curve.thresholdDb);
    const float y = dbPointToChart(curve.thresholdDb, computeCurveOutputDb(curve.thresholdDb, curve), viewport).y;
    return { x, y };
}

std::vector<juce::Rectangle<int>> CompressorChartComponent::getKneeHitBounds() const
{
    std::vector<juce::Rectangle<int>> hits;
    const auto viewport = getChartViewportBounds();
    if (viewport.isEmpty())
        return hits;

    const auto addHit = [&](juce::Point<float> knee)
    {
        const auto corner = knee.roundToInt() - juce::Point<int>(kKneeHitSize / 2, kKneeHitSize / 2);
        // Boxes are clipped to the viewport; a knee whose box lies fully outside it gets none.
        const auto hit = juce::Rectangle<int>(corner.x, corner.y, kKneeHitSize, kKneeHitSize).getIntersection(viewport);
        if (! hit.isEmpty())
            hits.push_back(hit);
    };

    const auto viewportF = viewport.toFloat();
    if (! isPerBandMode())
    {
        juce::Point<float> knee;
        if (singleKneePoint(viewportF, knee))
            addHit(knee);
        return hits;
    }

    const auto columns = getBandColumns();
    // Band i uses column i. A band that is hidden, or whose column is narrower than
    // kMinKneeColumnWidth, gets no hit box.
    for (std::size_t i = 0; i < bandCurves.size(); ++i)
    {
        const auto& column = columns[i];
        if (! bandCurves[i].visible || column.getWidth() < static_cast<float>(kMinKneeColumnWidth))
            continue;
        addHit(bandKneePoint(bandCurves[i].curve, innerColumnOf(column), viewportF));
    }
    return hits;
}

void CompressorChartComponent::resized()
{
    const ChartGeometry geometry(getLocalBounds(), layout);
    const auto& viewport = geometry.viewport;
    if (! viewport.isEmpty())
    {
        // The overlay's free rows above and below the plotting area hold the mix markers at 0 %
        // and 100 %; the chart clips the top ones away with its own bounds.
        const Wide margin = MultibandChartOverlay::kPlotMargin;
        // The overlay keeps its last bounds when the viewport is empty.
        multibandOverlay.setBounds(saturateToInt(viewport.x), saturateToInt(viewport.y - margin),
                                   saturateToInt(viewport.w), saturateToInt(viewport.h + 2 * margin));
    }
    // The plotting area's picture is opaque up to the chart's edges (its fill is square); the
    // meter column's only inside the rounded corners.
    const auto plotArea = getPlotRepaintBounds();
    // Each layer reaches kLayerMargin past its area but never past the chart.
    plotLayer.setBounds(plotArea.expanded(kLayerMargin).getIntersection(getLocalBounds()));
    plotLayer.setVisible(! plotArea.isEmpty());
    const auto meters =
        getMeterRepaintBounds().expanded(kLayerMargin).getIntersection(getLocalBounds().reduced(kCornerRadius));
    meterLayer.setBounds(meters);
    meterLayer.setVisible(layout.showMeters && ! meters.isEmpty());
    multibandOverlay.setVisible(overlayVisible);
    // Keeps the overlay above both layers without taking keyboard focus.
    multibandOverlay.toFront(false);
}

} // namespace tarvesh::ui_pro::controls

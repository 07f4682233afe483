/*
 * Draws the plot's moving parts: the signal history traces, the transfer curves with their
 * threshold lines and knee dots and labels, and the bands' gain-reduction target markers.
 * drawTransferCurve draws the identity line, then either the single main curve across the whole
 * plotting area or, in per-band mode, each visible band's curve squeezed into its own column.
 * Either way the curve goes through drawCurveInColumn, which also draws the knee label. The
 * history is read oldest first through getHistoryPoint, and every level is clamped or pinned
 * before it becomes a coordinate, so non-finite values never reach a path.
 */
#include "ui_pro/controls/chart/CompressorChartComponent.h"

#include "ui_pro/controls/chart/CompressorChartLook.h"

#include <algorithm>
#include <cmath>

namespace tarvesh::ui_pro::controls
{
namespace
{

using namespace compressorChartLook;

constexpr int kCurvePoints = 91;
// A column narrower or shorter than this gets no curve, threshold line or knee.
constexpr float kMinCurveColumn = 8.0f;
// History levels are clamped to -96..+24 dB, and dbPointToChart then pins them to the output axis.
constexpr float kHistoryFloorDb = -96.0f;
constexpr float kHistoryCeilingDb = 24.0f;
/// Gain reduction hangs from the top; this much spans the plotting area's full height.
constexpr float kGainReductionFullScaleDb = 30.0f;
/// The current-point marker shows while either latest level is above this.
constexpr float kCurrentPointFloorDb = -90.0f;

/// A line through the points and the area between it and one edge (y) of the plotting area.
struct HistoryTrace
{
    // The line stays open; the fill starts at an edge corner set by the caller, who also closes it
    // after the last point.
    juce::Path line;
    juce::Path fill;

    // Only the line needs a new subpath at the first point; the fill's subpath already begins at
    // the corner, so its first lineTo joins the corner to the first point.
    void add(float x, float y, bool first)
    {
        if (first)
            line.startNewSubPath(x, y);
        else
            line.lineTo(x, y);
        fill.lineTo(x, y);
    }
};

/// Fills the area with a vertical gradient of the colour, then strokes the line over it.
void drawTrace(juce::Graphics& g, const HistoryTrace& trace, juce::Rectangle<float> viewport, juce::Colour colour,
               float topAlpha, float bottomAlpha, float lineThickness, float lineAlpha)
{
    // Both ends of the gradient share one x, so the fade runs only from top to bottom.
    const float centreX = viewport.getCentreX();
    g.setGradientFill(juce::ColourGradient(colour.withAlpha(topAlpha), centreX, viewport.getY(),
                                           colour.withAlpha(bottomAlpha), centreX, viewport.getBottom(), false));
    g.fillPath(trace.fill);
    g.setColour(colour.withAlpha(lineAlpha));
    g.strokePath(trace.line, roundStroke(lineThickness));
}

// A non-finite level drops to the floor, so it draws at the bottom of the trace.
float historyLevel(float db)
{
    return std::isfinite(db) ? std::clamp(db, kHistoryFloorDb, kHistoryCeilingDb) : kHistoryFloorDb;
}

/// The y of a gain reduction hanging from the top of the plotting area.
float gainReductionY(float db, juce::Rectangle<float> viewport)
{
    // Example: 15 dB lies halfway down, and 45 dB gives min(1, 1.5), which is the bottom edge.
    if (! std::isfinite(db) || db < 0.0f)
        return viewport.getY();
    return viewport.getY() + std::min(1.0f, db / kGainReductionFullScaleDb) * viewport.getHeight();
}

} // namespace

// At least two points are needed because x is divided by count - 1.
void CompressorChartComponent::drawSignalHistory(juce::Graphics& g, juce::Rectangle<float> viewport) const
{
    const int count = getHistoryPointCount();
    if (viewport.isEmpty() || count < 2)
        return;

    const float left = viewport.getX();
    const float top = viewport.getY();
    const float bottom = viewport.getBottom();
    HistoryTrace input;
    HistoryTrace output;
    HistoryTrace gainReduction;
    // Input and output fills close against the bottom edge; gain reduction hangs from the top, so
    // its fill closes against the top.
    input.fill.startNewSubPath(left, bottom);
    output.fill.startNewSubPath(left, bottom);
    gainReduction.fill.startNewSubPath(left, top);

    // Only y is used, so any input level would serve for x.
    const auto levelY = [&](float db) { return dbPointToChart(transferScale.inputMinDb, db, viewport).y; };
    for (int i = 0; i < count; ++i)
    {
        const auto point = getHistoryPoint(i);
        // Example: with 240 points, i = 0 lies on the left edge and i = 239 on the right.
        const float x = left + static_cast<float>(i) / static_cast<float>(count - 1) * viewport.getWidth();
        input.add(x, levelY(historyLevel(point.inputDb)), i == 0);
        output.add(x, levelY(historyLevel(point.outputDb)), i == 0);
        gainReduction.add(x, gainReductionY(point.gainReductionDb, viewport), i == 0);
    }
    const float right = viewport.getRight();
    input.fill.lineTo(right, bottom);
    output.fill.lineTo(right, bottom);
    gainReduction.fill.lineTo(right, top);
    input.fill.closeSubPath();
    output.fill.closeSubPath();
    gainReduction.fill.closeSubPath();

    drawTrace(g, input, viewport, kHistoryInput, 0.0612f, 0.136f, 0.75f, 0.34f);
    drawTrace(g, output, viewport, kHistoryOutput, 0.0756f, 0.168f, 0.8f, 0.42f);
    drawTrace(g, gainReduction, viewport, kHistoryGainReduction, 0.288f, 0.1296f, 1.25f, 0.72f);

    // The marker uses latestPoint rather than the ring and sits at (input, output) on the transfer
    // plane. After a reset, both levels are -96, so it is hidden.
    if (latestPoint.inputDb > kCurrentPointFloorDb || latestPoint.outputDb > kCurrentPointFloorDb)
    {
        const auto current = dbPointToChart(latestPoint.inputDb, latestPoint.outputDb, viewport);
        g.setColour(juce::Colours::black.withAlpha(0.7f));
        fillDisc(g, current, 10.0f);
        g.setColour(transferCurveAccent);
        drawRing(g, current, 8.0f, 1.5f);
    }
}

void CompressorChartComponent::drawTransferCurve(juce::Graphics& g, juce::Rectangle<float> viewport) const
{
    if (viewport.isEmpty())
        return;

    // Drawn in both modes and before the curves, so the curves lie over it; each end point is
    // pinned to its axis by dbPointToChart.
    g.setColour(kIdentityLine);
    g.drawLine({ dbPointToChart(transferScale.inputMinDb, transferScale.inputMinDb, viewport),
                 dbPointToChart(transferScale.inputMaxDb, transferScale.inputMaxDb, viewport) },
               1.0f);

    if (! isPerBandMode())
    {
        // Only the main curve may use the custom function, and it takes the whole plotting area as
        // its column.
        drawCurveInColumn(g, transferCurve, transferCurveAccent, viewport, viewport, true);
        return;
    }

    const auto columns = getBandColumns();
    for (std::size_t i = 0; i < bandCurves.size(); ++i)
    {
        const auto& band = bandCurves[i];
        if (! band.visible)
            continue;
        const auto inner = innerColumnOf(columns[i]);
        // The target is drawn before the band's curve, so the curve lies over its marker.
        if (band.showTarget)
            drawGainReductionTarget(g, band, inner, viewport);
        drawCurveInColumn(g, band.curve, band.accent, inner, viewport, false);
    }
}

void CompressorChartComponent::drawCurveInColumn(juce::Graphics& g, const TransferCurve& rawCurve, juce::Colour accent,
                                                 juce::Rectangle<float> column, juce::Rectangle<float> viewport,
                                                 bool useCustom) const
{
    if (column.getWidth() < kMinCurveColumn || column.getHeight() < kMinCurveColumn)
        return;

    // Sanitising keeps the threshold inside the input range, so the threshold line and the knee
    // stay within the column.
    const auto curve = sanitiseTransferCurve(rawCurve);
    const bool custom = useCustom && static_cast<bool>(customTransferFunction);
    const auto outputAt = [&](float inputDb)
    { return custom ? customTransferFunction(inputDb) : computeCurveOutputDb(inputDb, curve); };
    // x maps into the column, while y uses the full plotting area, so band curves are narrowed but
    // share one vertical scale.
    const auto columnX = [&](float inputDb) { return column.getX() + column.getWidth() * inputAxisPosition(inputDb); };
    const auto levelY = [&](float db) { return dbPointToChart(transferScale.inputMinDb, db, viewport).y; };

    juce::Path path;
    bool started = false;
    for (int k = 0; k < kCurvePoints; ++k)
    {
        // k = 0 gives inputMinDb and k = 90 gives inputMaxDb.
        const float inputDb =
            transferScale.inputMinDb + static_cast<float>(k) / static_cast<float>(kCurvePoints - 1) *
                                           (transferScale.inputMaxDb - transferScale.inputMinDb);
        const float outputDb = outputAt(inputDb);
        if (! std::isfinite(outputDb))
            continue; // a custom law may have no answer here; the line bridges the gap
        const juce::Point<float> p { columnX(inputDb), levelY(outputDb) };
        if (started)
            path.lineTo(p);
        else
            path.startNewSubPath(p);
        started = true;
    }

    if (started)
    {
        // Four strokes in order, each over the last: a dark 5 px shadow, a faint 7 px accent glow,
        // a 3 px highlight and a 1.45 px core.
        g.setColour(juce::Colours::black.withAlpha(0.55f));
        g.strokePath(path, roundStroke(5.0f));
        g.setColour(accent.withAlpha(0.2f));
        g.strokePath(path, roundStroke(7.0f));
        g.setColour(accent.interpolatedWith(kCurveHighlightMix, 0.35f).withAlpha(0.82f));
        g.strokePath(path, roundStroke(3.0f));
        g.setColour(accent);
        g.strokePath(path, roundStroke(1.45f));
    }

    // The threshold line is drawn even when no sample gave a finite output.
    const float thresholdX = columnX(curve.thresholdDb);
    static constexpr float kDashes[] = { 5.0f, 5.0f };
    g.setColour(kThresholdLine.withAlpha(0.28f));
    g.drawDashedLine({ thresholdX, viewport.getY(), thresholdX, viewport.getBottom() }, kDashes, 2, 1.0f);

    // With a custom function the knee is that function's value at the threshold; a non-finite
    // value means no dot and no label.
    const float kneeOutputDb = outputAt(curve.thresholdDb);
    if (! std::isfinite(kneeOutputDb))
        return;
    const juce::Point<float> knee { thresholdX, levelY(kneeOutputDb) };
    g.setColour(kKneeDotFill);
    fillDisc(g, knee, 10.0f);
    g.setColour(accent);
    drawRing(g, knee, 8.0f, 1.5f);
    drawKneeLabel(g, knee, column, viewport, accent);
}

void CompressorChartComponent::drawKneeLabel(juce::Graphics& g, juce::Point<float> knee, juce::Rectangle<float> column,
                                             juce::Rectangle<float> viewport, juce::Colour accent) const
{
    // The label stays inside the column its curve uses, so a narrow band's label never lies
    // over its neighbour's curve.
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(column.toNearestInt());

    // The label goes 8 px right of a dot in the column's left half, else 48 px left (its 44 px
    // width plus a gap). The clamps keep it 4 px in from the column's left edge with its right end
    // inside the column; example: column 100..200 with the knee at x 190 gives 142, which min(142,
    // 156) keeps.
    float labelX = knee.x < column.getCentreX() ? knee.x + 8.0f : knee.x - 48.0f;
    labelX = labelX < column.getX() + 4.0f ? column.getX() + 4.0f : std::min(labelX, column.getRight() - 44.0f);
    float labelY = knee.y - 22.0f;
    // The label sits 22 px above the dot, kept 8 px below the top and 24 px above the bottom.
    labelY = labelY < viewport.getY() + 8.0f ? viewport.getY() + 8.0f : std::min(labelY, viewport.getBottom() - 24.0f);
    g.setFont(chartFont(10.0f, true));
    g.setColour(juce::Colours::white.withAlpha(0.9f));
    g.drawText("KNEE", juce::Rectangle<float>(labelX, labelY, 44.0f, 16.0f), juce::Justification::centredLeft, false);

    // The leader runs down from the dot; a dot at the very bottom has no room for one.
    const float leaderTop = knee.y + 7.0f;
    // Example: bottom 300 with the knee at y 290 gives top 297 and bottom min(308, 296) = 296, so
    // no leader is drawn.
    const float leaderBottom = std::min(knee.y + 18.0f, viewport.getBottom() - 4.0f);
    if (leaderBottom > leaderTop)
    {
        g.setColour(accent.withAlpha(0.95f));
        g.drawLine(knee.x, leaderTop, knee.x, leaderBottom, 1.0f);
    }
}

void CompressorChartComponent::drawGainReductionTarget(juce::Graphics& g, const BandTransferCurve& band,
                                                       juce::Rectangle<float> innerColumn,
                                                       juce::Rectangle<float> viewport) const
{
    const auto clip = innerColumn.getIntersection(viewport);
    // What remains after the 1 px insets on both sides must be at least 8 px wide.
    if (clip.getWidth() <= 0.0f || clip.getHeight() <= 0.0f || clip.getWidth() - 2.0f < 8.0f ||
        ! std::isfinite(band.targetGainReductionDb))
        return;

    const float targetDb = std::clamp(band.targetGainReductionDb, 0.0f, kGainReductionFullScaleDb);
    // This is the same 30 dB full scale as gainReductionY, so the marker lines up with the
    // gain-reduction trace; example: 7.5 dB on a 200 px area lies 50 px below the top.
    const float y = viewport.getY() + viewport.getHeight() * targetDb / kGainReductionFullScaleDb;
    const float x1 = clip.getX() + 5.0f;
    // This simplifies to the clip's right edge minus 5, mirroring x1.
    const float x2 = clip.getX() + 1.0f + (clip.getWidth() - 2.0f) - 4.0f;
    if (! (x1 < x2))
        return;

    juce::Graphics::ScopedSaveState state(g);
    // Clips to the column 1 px in from each side, matching the 2 px narrower width tested above.
    g.reduceClipRegion(juce::Rectangle<int>(juce::roundToInt(clip.getX() + 1.0f), juce::roundToInt(clip.getY()),
                                            juce::roundToInt(clip.getWidth() - 2.0f),
                                            juce::roundToInt(clip.getHeight())));
    g.setColour(juce::Colours::black.withAlpha(0.58f));
    g.drawLine(x1, y + 1.0f, x2, y + 1.0f, 2.0f);
    g.setColour(band.accent.withAlpha(0.72f));
    g.drawLine(x1, y, x2, y, 1.5f);

    // The text box is at most 92 px wide, ends at x2 and never starts left of x1.
    const float boxX = std::max(x2 - 92.0f, x1);
    float boxY = y + 3.0f;
    // The box sits 3 px below the line, kept within the plotting area.
    boxY = boxY < viewport.getY() + 2.0f ? viewport.getY() + 2.0f : std::min(boxY, viewport.getBottom() - 16.0f);
    g.setFont(chartFont(9.5f, true));
    g.setColour(band.accent.withAlpha(0.88f));
    // The raw target is passed on; gainReductionTargetText does its own clamping.
    drawTextLine(g, gainReductionTargetText(band.targetGainReductionDb),
                 juce::Rectangle<float>(boxX, boxY, x2 - boxX, 14.0f), juce::Justification::centredRight);
}

} // namespace tarvesh::ui_pro::controls

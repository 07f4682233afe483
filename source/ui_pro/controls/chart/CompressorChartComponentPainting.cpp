#include "ui_pro/controls/chart/CompressorChartComponent.h"

#include "ui_pro/controls/chart/CompressorChartLook.h"
#include "ui_pro/controls/meters/SegmentedMeterRenderer.h"
#include "ui_pro/style/v2/EffectPainters.h"

#include <algorithm>

namespace tarvesh::ui_pro::controls
{
namespace
{

using namespace compressorChartLook;

const juce::Colour kEvenGridLine = juce::Colour(0xff27313a).withAlpha(0.52f);
const juce::Colour kOddGridLine = juce::Colour(0xff202832).withAlpha(0.34f);
constexpr int kMeterSegments = 32;
/// Least room between a readout and the middle of the gap between the meter groups.
constexpr float kReadoutSpacing = 2.0f;

/// The label over a meter group and its value below it, both centred over the group and kept
/// inside the limits.
void drawMeterGroupReadout(juce::Graphics& g, juce::Rectangle<int> group, juce::Rectangle<float> limits,
                           const juce::String& label, juce::Colour labelColour, const juce::String& value)
{
    if (group.isEmpty())
        return;
    const juce::Rectangle<float> labelBox { static_cast<float>(group.getX() - 10),
                                            static_cast<float>(std::max(2, group.getY() - 36)),
                                            static_cast<float>(group.getWidth() + 20), 16.0f };
    g.setFont(chartFont(10.0f, true));
    g.setColour(labelColour.withAlpha(0.85f));
    drawTextLine(g, label, labelBox.getIntersection(limits), juce::Justification::centred);

    g.setFont(chartFont(11.0f));
    g.setColour(juce::Colours::white.withAlpha(0.94f));
    drawTextLine(g, value, labelBox.translated(0.0f, 16.0f).withHeight(18.0f).getIntersection(limits),
                 juce::Justification::centred);
}

/// The look every chart meter shares; the callers pick the palette, gloss and peak colour.
SegmentedMeterStyle chartMeterStyle(SegmentedMeterStyle::Palette palette, float glossAlpha, juce::Colour peakColour)
{
    SegmentedMeterStyle meterStyle;
    meterStyle.palette = palette;
    meterStyle.unlitColour = juce::Colour(0xff151b21);
    meterStyle.backgroundColour = juce::Colour(0xff070b0f);
    meterStyle.outlineColour = juce::Colour(0xff1e252c);
    meterStyle.peakColour = peakColour;
    meterStyle.litAlpha = 0.9f;
    meterStyle.glossAlpha = glossAlpha;
    meterStyle.drawBackground = true;
    meterStyle.drawOutline = true;
    return meterStyle;
}

} // namespace

void CompressorChartComponent::paint(juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    paintPlot(g, false);
    if (layout.showMeters)
        drawMeterColumn(g);
}

void CompressorChartComponent::paintPlot(juce::Graphics& g, bool forPlotLayer) const
{
    const auto bounds = getLocalBounds().toFloat();
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;

    g.setColour(kChartBackground);
    g.fillRoundedRectangle(bounds, static_cast<float>(kCornerRadius));
    style::v2::drawEffectSectionFrame(g, bounds, static_cast<float>(kCornerRadius));

    const auto viewport = getChartViewportBounds().toFloat();
    drawChartGrid(g, viewport);
    drawChannelWatermark(g, viewport);
    // The traces and curves lie in the plot's area, which its layer paints whole (see
    // kLayerMargin): on screen the chart itself is left at most a seam of partial pixels along its
    // own edges there. Building their paths for that, or for a repaint of the meters, would be
    // wasted; a paint into an image without the layer reaches well into the area and draws them.
    // The layer itself always draws them: even a repaint of its edge alone may cross a trace.
    if (! forPlotLayer && ! clipReachesInto(g, getPlotRepaintBounds().reduced(kLayerMargin)))
        return;
    drawSignalHistory(g, viewport);
    drawTransferCurve(g, viewport);
}

bool CompressorChartComponent::clipReachesInto(juce::Graphics& g, juce::Rectangle<int> area)
{
    // Graphics::clipRegionIntersects compares only the clip's bounds once the window's scale and
    // the layers have made the clip an irregular shape; cutting the shape down is exact.
    const juce::Graphics::ScopedSaveState saved(g);
    return g.reduceClipRegion(area);
}

void CompressorChartComponent::drawChartGrid(juce::Graphics& g, juce::Rectangle<float> viewport) const
{
    if (viewport.isEmpty())
        return;

    g.setColour(kChartBackground);
    g.fillRect(viewport);

    const float top = viewport.getY();
    const float bottom = viewport.getBottom();
    const float left = viewport.getX();
    const float right = viewport.getRight();
    const auto levelY = [&](float db) { return dbPointToChart(transferScale.inputMinDb, db, viewport).y; };
    {
        // The grid belongs to the plotting area: the line at its right edge stays out of the
        // label strip.
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(viewport.toNearestInt());
        for (int i = 0; i <= kGridLines; ++i)
        {
            g.setColour(i % 2 == 0 ? kEvenGridLine : kOddGridLine);
            const float x = dbPointToChart(inputGridValue(i), transferScale.outputMinDb, viewport).x;
            g.drawVerticalLine(juce::roundToInt(x), top, bottom);
        }
        for (int i = 0; i <= kGridLines; ++i)
        {
            g.setColour(i % 2 == 0 ? kEvenGridLine : kOddGridLine);
            g.drawHorizontalLine(juce::roundToInt(levelY(outputGridValue(i))), left, right);
        }
    }

    const auto frameColour = kFrame.withAlpha(kFrameAlpha);
    g.setColour(frameColour);
    g.drawRect(viewport, 1.0f);
    g.drawVerticalLine(juce::roundToInt(right) - 1, top, bottom);

    const auto meterBand = getMeterBandBounds();
    const float stripWidth =
        meterBand.isEmpty() ? static_cast<float>(layout.axisGap) : static_cast<float>(meterBand.getX()) - right;
    const auto labels = getOutputAxisLabels();
    g.setFont(chartFont(10.0f));
    for (int k = 0; k < labels.size(); ++k)
    {
        const float y = levelY(outputGridValue(kGridLines - 2 * k));
        g.setColour(frameColour);
        g.drawHorizontalLine(juce::roundToInt(y), right - 8.0f, right + 8.0f);

        float labelY = y - 7.0f;
        labelY = labelY < top + 6.0f ? top + 6.0f : std::min(labelY, bottom - 20.0f);
        g.setColour(kLabelInk);
        drawTextLine(g, labels[k],
                     juce::Rectangle<float>(right + 6.0f, labelY, std::max(0.0f, stripWidth - 12.0f), 14.0f),
                     juce::Justification::centred);
    }
}

void CompressorChartComponent::drawChannelWatermark(juce::Graphics& g, juce::Rectangle<float> viewport) const
{
    if (! watermarkShown || viewport.isEmpty())
        return;
    auto box = viewport.reduced(8.0f).getIntersection(
        { viewport.getX() + 104.0f, viewport.getY() + 50.0f, 240.0f, 74.0f });
    if (box.isEmpty())
        return;

    const auto titleArea = box.removeFromTop(std::min(box.getHeight(), 18.0f));
    g.setFont(chartFont(12.0f));
    g.setColour(juce::Colours::white.withAlpha(0.34f));
    drawTextLine(g, watermarkTitle, titleArea, juce::Justification::topLeft);

    g.setFont(chartFont(28.0f, true));
    g.setColour(watermarkColour.withAlpha(0.6f));
    drawTextLine(g, watermarkValue, box, juce::Justification::topLeft);
}

void CompressorChartComponent::drawMeterColumn(juce::Graphics& g) const
{
    const auto leftLevel = getLeftRmsMeterBounds();
    const auto rightLevel = getRightRmsMeterBounds();
    const auto leftGainReduction = getLeftGainReductionMeterBounds();
    const auto rightGainReduction = getRightGainReductionMeterBounds();

    const auto levelStyle = chartMeterStyle(SegmentedMeterStyle::Palette::Level, 0.1f, juce::Colours::white);
    const auto gainReductionStyle =
        chartMeterStyle(SegmentedMeterStyle::Palette::GainReduction, 0.0f, juce::Colour(0xff8c0b18));
    const auto& v = meterValues;
    SegmentedMeterRenderer::paintVertical(g, leftLevel, v.levelLeft, kMeterSegments, v.levelHoldLeft, false,
                                          levelStyle);
    SegmentedMeterRenderer::paintVertical(g, rightLevel, v.levelRight, kMeterSegments, v.levelHoldRight, false,
                                          levelStyle);
    SegmentedMeterRenderer::paintVertical(g, leftGainReduction, v.gainReductionLeft, kMeterSegments,
                                          v.gainReductionHoldLeft, true, gainReductionStyle);
    SegmentedMeterRenderer::paintVertical(g, rightGainReduction, v.gainReductionRight, kMeterSegments,
                                          v.gainReductionHoldRight, true, gainReductionStyle);

    // The readouts come last: with the default meter top their values reach over the meters'
    // first segments and must stay readable. The boxes of the two groups overlap each other and
    // the gain-reduction ones reach past the chart's right edge, so each value is kept off the
    // chart's edges and on its own side of the gap between the groups, where the two texts cannot run
    // into one another.
    const auto levelGroup = leftLevel.getUnion(rightLevel);
    const auto gainReductionGroup = leftGainReduction.getUnion(rightGainReduction);
    const auto chart = getLocalBounds().toFloat().reduced(kReadoutSpacing, 0.0f); // off the frame's outer edge
    auto levelLimits = chart;
    auto gainReductionLimits = chart;
    if (! levelGroup.isEmpty() && ! gainReductionGroup.isEmpty())
    {
        const float split = 0.5f * static_cast<float>(levelGroup.getRight() + gainReductionGroup.getX());
        levelLimits = chart.withRight(std::max(chart.getX(), split - kReadoutSpacing));
        gainReductionLimits = chart.withLeft(std::min(chart.getRight(), split + kReadoutSpacing));
    }
    drawMeterGroupReadout(g, levelGroup, levelLimits, "IN", kLevelGroup, levelReadoutText(meterValues));
    drawMeterGroupReadout(g, gainReductionGroup, gainReductionLimits, "GR", kGainReductionGroup,
                          gainReductionReadoutText(meterValues));
}

} // namespace tarvesh::ui_pro::controls

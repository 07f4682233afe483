/*
 * Paints the overlay's own layer: the active band's tint first, then each shown band's dashed mix
 * line and labelled marker. JUCE paints child components after their parent, so the tags and
 * buttons appear over all of this.
 */
#include "ui_pro/controls/chart/MultibandChartOverlay.h"

#include "ui_pro/controls/chart/MultibandOverlayLook.h"

#include <algorithm>

namespace tarvesh::ui_pro::controls
{
namespace
{

constexpr float kMargin = static_cast<float>(MultibandChartOverlay::kPlotMargin);
constexpr float kTintAlpha = 0.12f;
constexpr float kMarkerCornerRadius = 3.0f;
const juce::Colour kMixLineColour { 0xff4d535b };

} // namespace

void MultibandChartOverlay::paint(juce::Graphics& g)
{
    paintActiveBandTint(g);
    for (int i = 0; i < 3; ++i)
        if (isMixMarkerShown(i))
            paintMixMarker(g, i);
}

void MultibandChartOverlay::paintActiveBandTint(juce::Graphics& g) const
{
    // With fewer than two present bands no tint is drawn, since one band's column would tint the
    // whole plot.
    if (! activeBandHighlightVisible || ! isBandIndex(activeBand) || getPresentBandCount() < 2)
        return;
    const auto column = bandPixelRangeFor(static_cast<int>(activeBand));
    const float span = std::max(0.0f, static_cast<float>(getHeight()) - 2.0f * kMargin);
    g.setColour(bandAccents[indexOf(activeBand)].withAlpha(kTintAlpha));
    g.fillRect(juce::Rectangle<float>(static_cast<float>(column.getStart()), kMargin,
                                      static_cast<float>(column.getLength()), span));
}

void MultibandChartOverlay::paintMixMarker(juce::Graphics& g, int bandIndex) const
{
    const auto index = static_cast<std::size_t>(bandIndex);
    const auto column = bandPixelRangeFor(bandIndex);
    const float span = std::max(0.0f, static_cast<float>(getHeight()) - 2.0f * kMargin);
    const float lineY = kMargin + (1.0f - mixPercent[index] / 100.0f) * span;
    g.setColour(kMixLineColour);
    // The line spans the band's column at the mix height, where 100 % is the top plotting row.
    multibandLook::drawDashedGuideLine(
        g, { static_cast<float>(column.getStart()), lineY, static_cast<float>(column.getEnd()), lineY }, 1.5f);

    // The box is filled after the line, so it hides the line beneath the label.
    const auto marker = bandMarkerBounds(bandIndex);
    g.setColour(multibandLook::kDarkFill);
    g.fillRoundedRectangle(marker, kMarkerCornerRadius);
    g.setColour(bandAccents[index].withAlpha(multibandLook::kOutlineAlpha));
    g.drawRoundedRectangle(marker, kMarkerCornerRadius, 1.0f);

    g.setColour(multibandLook::kBrightInk);
    g.setFont(multibandLook::sliderTextFont());
    g.drawFittedText(mixMarkerText(mixPercent[index]), marker.toNearestInt(), juce::Justification::centred, 1);
}

} // namespace tarvesh::ui_pro::controls

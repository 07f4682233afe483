/*
 * Places the overlay's children and answers its geometry queries from the two handles' line
 * positions: handle 0's line ends the low column, handle 1's line starts the high one. resized
 * sizes the handles first, then repositionChildren places the tags and buttons from those columns.
 * Buttons fill each column from its right end leftwards (solo, mute, listen, clip) with 3 px gaps.
 * Each kind shows only when the overlay is at least 39 px tall and its column is wide enough.
 */
#include "ui_pro/controls/chart/MultibandChartOverlay.h"

#include "ui_pro/controls/chart/MultibandOverlayLook.h"

#include <algorithm>

namespace tarvesh::ui_pro::controls
{
namespace
{

constexpr int kButtonTop = 15;
constexpr int kOverlayButtonHeight = 15;
constexpr int kMinimumHeightForButtons = 39;
constexpr int kPresentBandMinWidth = 4;
constexpr int kMarkerWidth = 64;
constexpr int kMarkerHeight = 18;

} // namespace

void MultibandChartOverlay::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    for (auto& handle : handles)
    {
        // The handles cover only the plotting rows, so the free rows stay clear; an overlay under
        // 18 px tall gives them zero height.
        handle.setBounds(0, kPlotMargin, w, std::max(0, h - 2 * kPlotMargin));
        handle.setConfig({});
    }
    // These steps come after the handles are sized, since the children are placed from the
    // handles' new line positions.
    pushPartnerClamps();
    repositionChildren();
}

void MultibandChartOverlay::repositionChildren()
{
    repositionTagFor(0);
    repositionTagFor(1);
    repositionBandToggles();
    repositionHrListen();
    repositionBandClips();
}

void MultibandChartOverlay::repositionTagFor(int tagIndex)
{
    const int w = getWidth();
    const int x = handles[static_cast<std::size_t>(tagIndex)].getHandleX();
    constexpr int half = FrequencyTag::kWidth / 2;
    // Centred on the line, but beside it at the ends, and never outside the overlay.
    int left = x < half ? x : (x + half - 1 < w ? x - half : x - FrequencyTag::kWidth);
    left = std::clamp(left, 0, std::max(0, w - FrequencyTag::kWidth));
    tags[static_cast<std::size_t>(tagIndex)].setBounds(left, kButtonTop, FrequencyTag::kWidth, FrequencyTag::kHeight);
}

void MultibandChartOverlay::repositionBandToggles()
{
    for (int i = 0; i < 3; ++i)
    {
        const auto index = static_cast<std::size_t>(i);
        const bool visible = bandHasTogglesVisible(i);
        // Mute and solo share one visibility test, so a band shows both or neither.
        for (auto* buttons : { &muteButtons, &soloButtons })
        {
            auto& button = (*buttons)[index];
            button.setAccentColour(bandAccents[index]);
            button.setOn(buttons == &soloButtons ? soloed[index] : muted[index]);
            button.setBounds(toggleBoundsFor(i, buttons == &soloButtons));
            button.setVisible(visible);
        }
    }
    repaint();
}

void MultibandChartOverlay::repositionHrListen()
{
    for (int i = 0; i < 3; ++i)
    {
        auto& button = hrListenButtons[static_cast<std::size_t>(i)];
        // Unlike the other buttons, the listen buttons keep a fixed accent whatever the band's
        // accent.
        button.setAccentColour(multibandLook::kDefaultAccent);
        button.setOn(hrListen[static_cast<std::size_t>(i)]);
        button.setBounds(hrListenBoundsFor(i));
        button.setVisible(bandHasHrListenVisible(i));
        // Raised above its siblings without taking keyboard focus, so it is drawn and hit first
        // where it overlaps them.
        button.toFront(false);
    }
}

void MultibandChartOverlay::repositionBandClips()
{
    for (int i = 0; i < 3; ++i)
    {
        const auto index = static_cast<std::size_t>(i);
        auto& button = clipButtons[index];
        button.setAccentColour(bandAccents[index]);
        button.setClipMode(clipModes[index]);
        button.setBounds(clipBoundsFor(i));
        button.setVisible(bandHasClipVisible(i));
    }
    repaint();
}

juce::Range<int> MultibandChartOverlay::bandPixelRangeFor(int bandIndex) const
{
    const int x1 = handles[0].getHandleX();
    const int x2 = handles[1].getHandleX();
    // An index below 1 is the low band and one above 1 the high band. Each end is held at or after
    // its start, so crossed lines give an empty mid column.
    if (bandIndex <= 0)
        return { 0, std::max(0, x1) };
    if (bandIndex == 1)
        return { x1, std::max(x1, x2) };
    return { x2, std::max(x2, getWidth()) };
}

juce::Range<int> MultibandChartOverlay::getBandPixelRange(Band band) const
{
    return isBandIndex(band) ? bandPixelRangeFor(static_cast<int>(band)) : juce::Range<int>();
}

bool MultibandChartOverlay::isBandPresent(Band band) const
{
    return isBandIndex(band) && getBandPixelRange(band).getLength() >= kPresentBandMinWidth;
}

int MultibandChartOverlay::getPresentBandCount() const
{
    int count = 0;
    for (auto band : { Band::Low, Band::Mid, Band::High })
        count += isBandPresent(band) ? 1 : 0;
    return count;
}

bool MultibandChartOverlay::bandHasTogglesVisible(int bandIndex) const
{
    const int present = getPresentBandCount();
    // The count covers all bands, so a lone band shows mute/solo only with
    // singleBandMuteSoloVisible. Width over 54 keeps mute, which starts 53 px before the column
    // end, 2 px clear of the column start. The height of 39 is the buttons' bottom (15 + 15) plus
    // the 9 free rows.
    return getHeight() >= kMinimumHeightForButtons && present >= 1 && (present >= 2 || singleBandMuteSoloVisible) &&
           bandPixelRangeFor(bandIndex).getLength() > 54;
}

bool MultibandChartOverlay::bandHasHrListenVisible(int bandIndex) const
{
    const int width = bandPixelRangeFor(bandIndex).getLength();
    // With mute/solo shown the listen button moves 42 px left, so it needs width over 96 instead
    // of over 54. Both thresholds keep it 2 px clear of the column start.
    return hrListenVisible && getHeight() >= kMinimumHeightForButtons && width >= kPresentBandMinWidth &&
           width > (bandHasTogglesVisible(bandIndex) ? 96 : 54);
}

bool MultibandChartOverlay::bandHasClipVisible(int bandIndex) const
{
    const int width = bandPixelRangeFor(bandIndex).getLength();
    return clipEnabled && getHeight() >= kMinimumHeightForButtons && width >= kPresentBandMinWidth &&
           width > (bandHasTogglesVisible(bandIndex) ? 91 : 49);
}

juce::Rectangle<int> MultibandChartOverlay::toggleBoundsFor(int bandIndex, bool solo) const
{
    const int end = bandPixelRangeFor(bandIndex).getEnd();
    // Example: a column ending at 300 puts mute at 247..265 and solo at 268..286.
    return { end - (solo ? 32 : 53), kButtonTop, 18, kOverlayButtonHeight };
}

juce::Rectangle<int> MultibandChartOverlay::hrListenBoundsFor(int bandIndex) const
{
    const int end = bandPixelRangeFor(bandIndex).getEnd();
    const int right = end - (bandHasTogglesVisible(bandIndex) ? 56 : 14);
    return { right - 39, kButtonTop, 39, kOverlayButtonHeight };
}

juce::Rectangle<int> MultibandChartOverlay::clipBoundsFor(int bandIndex) const
{
    const int end = bandPixelRangeFor(bandIndex).getEnd();
    // Beside a shown listen button the clip button sits 3 px to its left; otherwise it takes the
    // listen button's slot.
    const int right = bandHasHrListenVisible(bandIndex) ? hrListenBoundsFor(bandIndex).getX() - 3
                                                        : end - (bandHasTogglesVisible(bandIndex) ? 56 : 14);
    return { right - 34, kButtonTop, 34, kOverlayButtonHeight };
}

bool MultibandChartOverlay::isBandToggleVisible(Band band, bool) const
{
    return isBandIndex(band) && bandHasTogglesVisible(static_cast<int>(band));
}

juce::Rectangle<int> MultibandChartOverlay::getBandToggleBounds(Band band, bool solo) const
{
    return isBandIndex(band) ? toggleBoundsFor(static_cast<int>(band), solo) : juce::Rectangle<int>();
}

bool MultibandChartOverlay::isBandHrListenVisible(Band band) const
{
    return isBandIndex(band) && bandHasHrListenVisible(static_cast<int>(band));
}

juce::Rectangle<int> MultibandChartOverlay::getBandHrListenBounds(Band band) const
{
    return isBandIndex(band) ? hrListenBoundsFor(static_cast<int>(band)) : juce::Rectangle<int>();
}

bool MultibandChartOverlay::isBandClipVisible(Band band) const
{
    return isBandIndex(band) && bandHasClipVisible(static_cast<int>(band));
}

juce::Rectangle<int> MultibandChartOverlay::getBandClipBounds(Band band) const
{
    return isBandIndex(band) ? clipBoundsFor(static_cast<int>(band)) : juce::Rectangle<int>();
}

bool MultibandChartOverlay::isMixMarkerShown(int bandIndex) const
{
    return mixMarkersEnabled && bandPixelRangeFor(bandIndex).getLength() >= kPresentBandMinWidth;
}

juce::Rectangle<float> MultibandChartOverlay::bandMarkerBounds(int bandIndex) const
{
    const int index = std::clamp(bandIndex, 0, 2);
    const auto range = bandPixelRangeFor(index);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float markerWidth = static_cast<float>(kMarkerWidth);
    const float markerHeight = static_cast<float>(kMarkerHeight);
    const float inset = static_cast<float>(kPlotMargin);

    const float start = static_cast<float>(range.getStart());
    const float end = static_cast<float>(range.getEnd());
    float x = (start + end) * 0.5f - markerWidth * 0.5f;
    // A column at least 64 px wide holds the marker; a narrower one lets it overhang, kept inside
    // the overlay. Example: a column 0..30 gives x = -17, clamped to 0.
    if (end - start >= markerWidth)
        x = std::clamp(x, start, end - markerWidth);
    else
        x = std::clamp(x, 0.0f, std::max(0.0f, w - markerWidth));

    // Centred on the mix line, but below it at the top and above it at the bottom of the plot.
    const float span = static_cast<float>(std::max(1, getHeight() - 2 * kPlotMargin));
    // Example with H = 218 (span 200): at 100 % the line is at row 9 and the marker drops below it
    // to 9. At 50 % the line is at 109 and the top at 100. At 0 % the line is at 209 and the
    // marker rises above it to 191.
    const float lineY = inset + (1.0f - mixPercent[static_cast<std::size_t>(index)] / 100.0f) * span;
    float top = lineY - markerHeight * 0.5f;
    if (lineY - markerHeight * 0.5f < inset)
        top = lineY;
    if (lineY + markerHeight * 0.5f > h - inset)
        top = lineY - markerHeight;
    // When the plotting rows are shorter than a marker, it is kept between row 0 and row H - 18
    // instead.
    if (h - 2.0f * inset >= markerHeight)
        top = std::clamp(top, inset, h - inset - markerHeight);
    else
        top = std::clamp(top, 0.0f, std::max(0.0f, h - 2.0f * inset));

    return { x, top, markerWidth, markerHeight };
}

} // namespace tarvesh::ui_pro::controls

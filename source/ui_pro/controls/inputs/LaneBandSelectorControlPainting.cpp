// Painting of LaneBandSelectorControl: the summary line, its hover boxes and the icons that the
// summary and the lists share.
#include "ui_pro/controls/inputs/LaneBandSelectorControl.h"

#include "ui_pro/controls/ButtonFaces.h"
#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/PlatformScale.h"

#include <algorithm>
#include <array>

namespace tarvesh::ui_pro::controls
{
namespace
{

const juce::Colour kLiveSecondaryText { 0xff9f9d9f };
const juce::Colour kDimmedText { 0xff5f666e };
const juce::Colour kOpenDotOutline { 0xff9f9d9f };

constexpr int kPrefixCellWidth = 58;
constexpr float kSeparatorDotSize = 3.0f;
constexpr float kDotSpacing = 10.0f;
constexpr float kSideDotDiameter = 6.8f;

/// Which of the three dots of an icon are filled (left, middle, right).
using DotPattern = std::array<bool, 3>;

constexpr DotPattern kAllOpen { false, false, false };

/// Filled dots of each view, in enumeration order: the channels the view shows (left, both, right).
constexpr std::array<DotPattern, 7> kViewDots { { { true, true, true },
                                                  { true, false, false },
                                                  { false, false, true },
                                                  { true, false, true },
                                                  { false, true, false },
                                                  { true, false, true },
                                                  { true, true, true } } };

/// The band's own dot: left for Low, middle for Mid, right for High.
constexpr std::array<DotPattern, 3> kBandDots {
    { { true, false, false }, { false, true, false }, { false, false, true } }
};

/// The pattern of a value, all open for a value outside the table.
template <size_t count> const DotPattern& dotsFor(const std::array<DotPattern, count>& table, int value)
{
    return value >= 0 && value < static_cast<int>(count) ? table[static_cast<size_t>(value)] : kAllOpen;
}

/// Three dots at cx - 10, cx and cx + 10 on the cell's centre line (integer halves of the cell).
void drawDots(juce::Graphics& g, juce::Rectangle<int> cell, const DotPattern& filled,
              const std::array<float, 3>& diameters, float outlineWidth, juce::Colour accent)
{
    const auto cx = static_cast<float>(cell.getX() + cell.getWidth() / 2);
    const auto cy = static_cast<float>(cell.getY() + cell.getHeight() / 2);
    for (size_t i = 0; i < filled.size(); ++i)
    {
        const float d = diameters[i];
        const float centreX = cx + kDotSpacing * (static_cast<float>(i) - 1.0f);
        const juce::Rectangle<float> dot { centreX - d / 2.0f, cy - d / 2.0f, d, d };
        if (filled[i])
        {
            g.setColour(accent);
            g.fillEllipse(dot);
        }
        else
        {
            g.setColour(kOpenDotOutline);
            g.drawEllipse(dot, outlineWidth);
        }
    }
}

/// Takes min(width, what is left) pixels from the left of the row.
juce::Rectangle<int> takeCell(juce::Rectangle<int>& row, int width)
{
    return row.removeFromLeft(std::min(width, row.getWidth()));
}

} // namespace

void LaneBandSelectorControl::paint(juce::Graphics& g)
{
    drawActiveSummary(g);
}

void LaneBandSelectorControl::drawActiveSummary(juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const bool live = selectionEnabled && isEnabled();
    const auto secondaryText = live ? kLiveSecondaryText : kDimmedText;

    if (live)
    {
        if (hoveringView)
            drawPlateButtonFace(g, getViewHitBounds().toFloat(), false, false, true, {});
        if (bandSectionVisible && hoveringBand)
            drawPlateButtonFace(g, getBandHitBounds().toFloat(), false, false, true, {});
    }

    const int canonicalWidth = getCanonicalBounds().getWidth();
    juce::Rectangle<int> row { bounds.getX() + (bounds.getWidth() - canonicalWidth) / 2 + 6,
                               bounds.getY() + (bounds.getHeight() - kSummaryHeight) / 2,
                               std::max(0, canonicalWidth - 12), kSummaryHeight };

    if (activePrefixVisible)
    {
        g.setFont(style::makeFont(11.5f * style::platformFontScale(), juce::Font::bold));
        g.setColour(secondaryText);
        // The cell was sized for a narrower face than DejaVu Sans Bold: squeeze the prefix
        // horizontally rather than cut it to "ACTIV".
        g.drawFittedText("ACTIVE:", takeCell(row, kPrefixCellWidth), juce::Justification::centredLeft, 1, 0.7f);
    }

    drawSummaryIconAndLabel(g, row, true, live ? viewAccentColour : kDimmedText);

    if (bandSectionVisible)
    {
        const auto separator = takeCell(row, summarySeparatorWidth());
        g.setColour(secondaryText.withAlpha(0.74f));
        g.fillEllipse(static_cast<float>(separator.getX()) +
                          (static_cast<float>(separator.getWidth()) - kSeparatorDotSize) / 2.0f,
                      static_cast<float>(separator.getY()) + 14.5f, kSeparatorDotSize, kSeparatorDotSize);
        drawSummaryIconAndLabel(g, row, false, live ? bandAccentColour : kDimmedText);
    }
}

void LaneBandSelectorControl::drawSummaryIconAndLabel(juce::Graphics& g, juce::Rectangle<int>& row, bool isView,
                                                      juce::Colour colour)
{
    const auto iconCell = takeCell(row, summaryIconColumnWidth());
    const auto labelCell = takeCell(row, isView ? summaryViewLabelWidth() : summaryBandLabelWidth());
    if (isView)
        drawViewIcon(g, iconCell, viewMode, viewAccentColour);
    else
        drawBandIcon(g, iconCell, bandMode, bandAccentColour);

    g.setFont(style::makeFont(13.0f * style::platformFontScale()));
    g.setColour(colour);
    g.drawText(isView ? viewLabel(viewMode) : bandLabel(bandMode), labelCell, juce::Justification::centredLeft, false);
}

void LaneBandSelectorControl::drawViewIcon(juce::Graphics& g, juce::Rectangle<int> cell, ViewMode mode,
                                           juce::Colour accent) const
{
    drawDots(g, cell, dotsFor(kViewDots, static_cast<int>(mode)), { kSideDotDiameter, 9.6f, kSideDotDiameter }, 1.25f,
             accent);
}

void LaneBandSelectorControl::drawBandIcon(juce::Graphics& g, juce::Rectangle<int> cell, BandMode mode,
                                           juce::Colour accent) const
{
    drawDots(g, cell, dotsFor(kBandDots, static_cast<int>(mode)),
             { kSideDotDiameter, kSideDotDiameter, kSideDotDiameter }, 1.15f, accent);
}

void LaneBandSelectorControl::drawDropdownArrow(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour) const
{
    const auto centre = area.toFloat().getCentre();
    juce::Path chevron;
    chevron.startNewSubPath(centre.x - 4.0f, centre.y - 2.0f);
    chevron.lineTo(centre.x, centre.y + 3.0f);
    chevron.lineTo(centre.x + 4.0f, centre.y - 2.0f);
    g.setColour(colour);
    g.strokePath(chevron, juce::PathStrokeType(1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace tarvesh::ui_pro::controls

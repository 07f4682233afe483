// GainReductionIntelligenceControl::PopupLookAndFeel: the look of the profile menu.
#include "ui_pro/intelligence/GainReductionIntelligenceControl.h"

#include "ui_pro/intelligence/GainReductionIntelligencePalette.h"
#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/PaintGuards.h"
#include "ui_pro/style/PlatformScale.h"

#include <algorithm>

namespace tarvesh::ui_pro
{
namespace
{

using Palette = GainReductionIntelligencePalette;

// Draws the profile menu in the panel's colours. The constructor sets the menu's background and
// text colours and then, through setAccentColour, the highlight colours taken from the accent.
// drawPopupMenuBackground paints a rounded body with a vertical three-stop gradient, an outline
// and a dark inner ring. drawPopupMenuItem paints separators, highlighted rows with an accent
// stripe, the tick and the text. Both the stored highlight colour ids and drawPopupMenuItem read
// accent, so setAccentColour has to be called whenever the panel's accent changes.
const juce::Colour kMenuBackground { 0xff0f161a };
const juce::Colour kBodyTop { 0xff10171b };
const juce::Colour kBodyMiddle { 0xff0d1316 };
const juce::Colour kBodyBottom { 0xff080c0f };
const juce::Colour kBodyOutline { 0xff272d31 };
const juce::Colour kHighlightFill { 0xff171d22 };

} // namespace

GainReductionIntelligenceControl::PopupLookAndFeel::PopupLookAndFeel()
{
    setColour(juce::PopupMenu::backgroundColourId, kMenuBackground);
    setColour(juce::PopupMenu::textColourId, Palette::primaryText);
    // Passes accent's initial value through setAccentColour so the highlight colour ids are set
    // from the start.
    setAccentColour(accent);
}

void GainReductionIntelligenceControl::PopupLookAndFeel::setAccentColour(juce::Colour newAccent)
{
    accent = newAccent;
    // The highlight colour ids keep the accent given at this call until setAccentColour is called
    // again.
    setColour(juce::PopupMenu::highlightedBackgroundColourId, accent.withAlpha(0.2f));
    setColour(juce::PopupMenu::highlightedTextColourId, accent);
}

void GainReductionIntelligenceControl::PopupLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width,
                                                                                 int height)
{
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // The 0.5 inset keeps the 1-pixel outline inside the menu; a menu too small to paint gets no
    // background at all.
    const auto body = style::withSizesClampedAtZero(0.5f, 0.5f, w - 1.0f, h - 1.0f);
    if (! style::hasPaintableArea(body))
        return;

    juce::ColourGradient gradient(kBodyTop, 0.0f, body.getY(), kBodyBottom, 0.0f, body.getBottom(), false);
    // The middle stop sits at 45% of the height, between the top and bottom colours.
    gradient.addColour(0.45, kBodyMiddle);
    g.setGradientFill(gradient);
    g.fillRoundedRectangle(body, 5.0f);
    g.setColour(kBodyOutline.withAlpha(0.9f));
    g.drawRoundedRectangle(body, 5.0f, 1.0f);

    const auto inner = style::withSizesClampedAtZero(1.5f, 1.5f, w - 3.0f, h - 3.0f);
    if (style::hasPaintableArea(inner))
    {
        g.setColour(juce::Colours::black.withAlpha(0.72f));
        g.drawRoundedRectangle(inner, 4.0f, 1.0f);
    }
}

void GainReductionIntelligenceControl::PopupLookAndFeel::drawPopupMenuItem(
    juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
    bool isTicked, bool, const juce::String& text, const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    const auto x = static_cast<float>(area.getX());
    const auto y = static_cast<float>(area.getY());
    const auto w = static_cast<float>(area.getWidth());
    const auto h = static_cast<float>(area.getHeight());

    if (isSeparator)
    {
        g.setColour(juce::Colours::white.withAlpha(0.06f));
        // A separator is a faint line across the row's vertical middle, inset 8 pixels at each
        // end.
        g.drawLine(x + 8.0f, y + h / 2.0f, x + w - 8.0f, y + h / 2.0f, 1.0f);
        return;
    }

    juce::Colour textColour = Palette::primaryText.withAlpha(0.92f);
    // A disabled item only changes its text colour; it gets no highlight row even while the mouse
    // is over it.
    if (! isActive)
    {
        textColour = Palette::inactiveText;
    }
    else if (isHighlighted)
    {
        // The highlight row is inset 4 pixels at the sides and 2 at top and bottom, with a 2-pixel
        // accent stripe along its left edge.
        const auto row = style::withSizesClampedAtZero(x + 4.0f, y + 2.0f, w - 8.0f, h - 4.0f);
        if (style::hasPaintableArea(row))
        {
            g.setColour(kHighlightFill);
            g.fillRoundedRectangle(row, 4.0f);
            g.setColour(accent.withAlpha(0.45f));
            g.drawRoundedRectangle(row.reduced(0.5f), 4.0f, 1.0f);
            g.setColour(accent);
            g.fillRoundedRectangle(row.withWidth(2.0f), 1.0f);
        }
        textColour = accent.withAlpha(0.96f);
    }

    // 24 pixels of the width go to padding, and the tick column takes up to 18 of the rest. The
    // text starts 12 pixels plus the tick column from the left: width 220 gives usable 196, tick
    // column 18, and text at x + 30 that is 178 wide.
    const int usableWidth = std::max(area.getWidth() - 24, 0);
    const int tickColumn = std::min(usableWidth, 18);
    if (isTicked)
    {
        // The tick starts 16 pixels in, is 8 pixels narrower than the tick column, and is 14
        // pixels shorter than the row, so a 25-pixel row gets a 10 by 11 tick.
        const auto tickWidth = static_cast<float>(std::max(tickColumn - 8, 0));
        const float tickHeight = std::max(h - 14.0f, 0.0f);
        const float left = x + 16.0f;
        const float top = y + 7.0f;
        juce::Path tick;
        tick.startNewSubPath(left, top + tickHeight / 2.0f);
        tick.lineTo(left + 0.35f * tickWidth, top + tickHeight);
        tick.lineTo(left + tickWidth, top);
        g.setColour(accent);
        g.strokePath(tick, juce::PathStrokeType(1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour(textColour);
    g.setFont(getPopupMenuFont());
    g.drawText(text, area.getX() + 12 + tickColumn, area.getY(), usableWidth - tickColumn, area.getHeight(),
               juce::Justification::centredLeft, false);
}

juce::Font GainReductionIntelligenceControl::PopupLookAndFeel::getPopupMenuFont()
{
    return style::makeFont(12.0f * style::platformFontScale());
}

int GainReductionIntelligenceControl::PopupLookAndFeel::getPopupMenuBorderSize()
{
    // With no border, the rounded body drawn by drawPopupMenuBackground reaches the menu's edges.
    return 0;
}

} // namespace tarvesh::ui_pro

/*
 * Styles JUCE popup menus from the shared style sheet. The constructor sets the menu colour ids,
 * drawPopupMenuBackground paints a rounded panel graded from top to bottom with a border and a
 * dark inner line, and drawPopupMenuItem draws separators, a highlight with its accent bar, the
 * tick, the submenu arrow and the text. Sizes derived from the item area are clamped at zero, so
 * tiny areas draw nothing rather than negative rectangles.
 */
#include "ui_pro/chrome/PopupMenuLookAndFeel.h"

#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/PaintGuards.h"
#include "ui_pro/style/PlatformScale.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>
#include <initializer_list>

namespace tarvesh::ui_pro::chrome
{
namespace
{

constexpr float kMenuFontHeight = 12.0f;

// Joins the points in order with straight segments; the list must hold at least one point, since
// its first element is dereferenced unconditionally.
juce::Path strokePath(std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    auto point = points.begin();
    path.startNewSubPath(*point);
    for (++point; point != points.end(); ++point)
        path.lineTo(*point);
    return path;
}

void strokeRounded(juce::Graphics& g, const juce::Path& path, float thickness)
{
    // Curved joints and rounded caps soften the two-segment tick and arrow strokes.
    g.strokePath(path, juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace

PopupMenuLookAndFeel::PopupMenuLookAndFeel()
{
    const auto& sheetColours = style::colors();
    setColour(juce::PopupMenu::backgroundColourId, sheetColours.surfaceRaised);
    setColour(juce::PopupMenu::textColourId, sheetColours.textPrimary);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, sheetColours.accent.withAlpha(0.2f));
    setColour(juce::PopupMenu::highlightedTextColourId, sheetColours.accent);
}

void PopupMenuLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    const auto& sheetColours = style::colors();
    // The body is one pixel smaller than the menu and starts at 0.5, which puts the one-pixel
    // stroke on pixel centres: a 200 by 100 menu gives a 199 by 99 body at (0.5, 0.5).
    const auto c = static_cast<float>(std::max(width - 1, 0));
    const auto l = static_cast<float>(std::max(height - 1, 0));
    const auto corner = static_cast<float>(style::radii().control + 1);
    const juce::Rectangle<float> body { 0.5f, 0.5f, c, l };

    // A body without area shows no fill; skipping it also avoids a zero-length gradient.
    if (! body.isEmpty())
    {
        // Both ends lie on the vertical centre line, so the gradient runs from the top edge to the
        // bottom, through a darker stop at 45%.
        juce::ColourGradient gradient(sheetColours.surfaceRaised.brighter(0.03f), 0.5f + c / 2.0f, 0.5f,
                                      sheetColours.surfaceDeep.darker(0.22f), 0.5f + c / 2.0f, 0.5f + l, false);
        gradient.addColour(0.45, sheetColours.surfaceRaised.darker(0.08f));
        g.setGradientFill(gradient);
        g.fillRoundedRectangle(body, corner);
    }

    g.setColour(sheetColours.border.withAlpha(0.95f));
    g.drawRoundedRectangle(body, corner, 1.0f);
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    // The inner line is inset one pixel on each side, with a corner one smaller but at least 1;
    // clamping keeps a menu under three pixels across from giving negative sizes.
    g.drawRoundedRectangle(style::withSizesClampedAtZero(1.5f, 1.5f, c - 2.0f, l - 2.0f), std::max(corner - 1.0f, 1.0f),
                           1.0f);
}

void PopupMenuLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                             bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                             const juce::String& text, const juce::String&, const juce::Drawable*,
                                             const juce::Colour*)
{
    const auto& sheetColours = style::colors();
    const int x = area.getX();
    const int y = area.getY();
    const int w = area.getWidth();
    const int h = area.getHeight();

    if (isSeparator)
    {
        g.setColour(sheetColours.border.withAlpha(0.55f));
        // Drawn across the item's vertical middle, inset 8 pixels at each end.
        g.drawHorizontalLine(y + h / 2, static_cast<float>(x + 8), static_cast<float>(x + w - 8));
        return;
    }

    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    // The highlight is inset 4 pixels horizontally and 2 vertically.
    const auto highlight =
        style::withSizesClampedAtZero(fx + 4.0f, fy + 2.0f, static_cast<float>(w - 8), static_cast<float>(h - 4));
    if (isHighlighted && isActive)
    {
        // One less than the control radius, but never under 2.
        const auto corner = static_cast<float>(std::max(style::radii().control - 1, 2));
        g.setColour(sheetColours.surfaceDeep.brighter(0.14f));
        g.fillRoundedRectangle(highlight, corner);
        g.setColour(sheetColours.accent.withAlpha(0.5f));
        g.drawRoundedRectangle(style::withSizesClampedAtZero(highlight.getX() + 0.5f, highlight.getY() + 0.5f,
                                                             highlight.getWidth() - 1.0f, highlight.getHeight() - 1.0f),
                               corner, 1.0f);
        g.setColour(sheetColours.accent);
        // A 2-pixel accent bar on the highlight's left edge, starting 3 pixels below its top and
        // ending 3 above its bottom.
        g.fillRoundedRectangle(style::withSizesClampedAtZero(fx + 4.0f, fy + 5.0f, 2.0f, highlight.getHeight() - 6.0f),
                               1.0f);
    }

    // Twelve pixels of padding on each side, then a tick column of up to 18 pixels: a 150-wide
    // item has 126 usable, and its text starts at x + 30 and is 108 wide.
    const int usableWidth = std::max(w - 24, 0);
    const int tickColumn = std::min(usableWidth, 18);
    const juce::Rectangle<int> textArea { x + 12 + tickColumn, y, usableWidth - tickColumn, std::max(h, 0) };

    if (isTicked)
    {
        // The tick starts 16 pixels in and 7 down, falls to its low point at 36% of its width,
        // then rises to the top right; a full column gives it 10 pixels of width.
        const auto tickWidth = static_cast<float>(std::max(tickColumn - 8, 0));
        const auto tickHeight = static_cast<float>(std::max(h - 14, 0));
        const float left = fx + 16.0f;
        const float top = fy + 7.0f;
        g.setColour(sheetColours.accent);
        strokeRounded(g,
                      strokePath({ { left, top + tickHeight / 2.0f },
                                   { left + 0.36f * tickWidth, top + tickHeight },
                                   { left + tickWidth, top } }),
                      1.8f);
    }

    if (hasSubMenu)
    {
        // The arrow sits in the rightmost column of up to 18 pixels, starts 6 pixels into it and
        // points right; a full column makes it 6 wide.
        const int column = std::min(w, 18);
        const auto arrowWidth = static_cast<float>(std::max(column - 12, 0));
        const auto arrowHeight = static_cast<float>(std::max(h - 16, 0));
        const auto left = static_cast<float>(x + w - column + 6);
        const float top = fy + 8.0f;
        g.setColour(isActive ? sheetColours.textSecondary : sheetColours.textSecondary.withAlpha(0.35f));
        strokeRounded(
            g,
            strokePath({ { left, top }, { left + arrowWidth, top + arrowHeight / 2.0f }, { left, top + arrowHeight } }),
            1.3f);
    }

    // Inactive items dim whether highlighted or not; the accent colour marks only an active
    // highlighted item.
    if (! isActive)
        g.setColour(sheetColours.textSecondary.withAlpha(0.42f));
    else if (isHighlighted)
        g.setColour(sheetColours.accent.withAlpha(0.98f));
    else
        g.setColour(sheetColours.textPrimary.withAlpha(0.92f));
    g.setFont(getPopupMenuFont());
    g.drawText(text, textArea, juce::Justification::centredLeft, false);
}

juce::Font PopupMenuLookAndFeel::getPopupMenuFont()
{
    // Scaled per platform: a scale of 1.25 gives a 15-pixel font.
    return style::makeFont(kMenuFontHeight * style::platformFontScale());
}

int PopupMenuLookAndFeel::getPopupMenuBorderSize()
{
    // Zero, so the menu keeps no border around its items.
    return 0;
}

} // namespace tarvesh::ui_pro::chrome

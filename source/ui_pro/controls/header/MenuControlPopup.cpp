/*
 * Implements the menu panel overlay that MenuControl creates while its menu is open. Layout is
 * recomputed from the owner on every query: getRowBounds and rowIndexAt both walk the owner's
 * items from the panel's top padding, adding getRowHeight per row, so hit-testing and painting
 * agree. Mouse and key input only record hover or post calls back to the owner through a
 * SafePointer, because closing the menu deletes this popup. Painting draws a backdrop over the
 * whole overlay, then the panel with its shadow and outline, then each row according to its kind.
 */
#include "ui_pro/controls/header/MenuControlPopup.h"

#include "ui_pro/controls/RepaintOnChange.h"
#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/PaintGuards.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>
#include <initializer_list>

namespace tarvesh::ui_pro::controls
{
namespace
{

/// r reduced by the inset on every side, sizes floored at 0.
juce::Rectangle<float> insetClamped(juce::Rectangle<float> r, float inset)
{
    return style::withSizesClampedAtZero(r.getX() + inset, r.getY() + inset, r.getWidth() - 2.0f * inset,
                                         r.getHeight() - 2.0f * inset);
}

/// A one-pixel horizontal line from left to right (nothing when right is not past left).
void drawLineAcross(juce::Graphics& g, int y, int left, int right)
{
    // This guards against rows too narrow for the insets, which would give a zero or negative
    // width.
    if (right > left)
        g.fillRect(left, y, right - left, 1);
}

/// Strokes the polyline with the glyph joints and caps of the menu.
void strokeGlyph(juce::Graphics& g, std::initializer_list<juce::Point<float>> points, float width)
{
    juce::Path path;
    bool first = true;
    // The first point starts the path and each later point extends it; a single point gives a path
    // with no segments.
    for (const auto point : points)
    {
        if (first)
            path.startNewSubPath(point);
        else
            path.lineTo(point);
        first = false;
    }
    // Curved joints and rounded caps soften the check-mark and arrow strokes.
    g.strokePath(path, juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Point<float> pointAt(int x, int y) { return { static_cast<float>(x), static_cast<float>(y) }; }

} // namespace

MenuControl::Popup::Popup(MenuControl& ownerControl) : owner(&ownerControl)
{
    setWantsKeyboardFocus(true);
    // Clicks are taken by the popup and its children, so a click anywhere on the overlay,
    // including outside the panel, reaches mouseUp.
    setInterceptsMouseClicks(true, true);
}

juce::Rectangle<int> MenuControl::Popup::getRowBounds(int index) const
{
    const auto& entries = owner->items;
    // An out-of-range index gives an empty rectangle.
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return {};

    const auto panel = owner->getMenuPopupBounds();
    const int padding = owner->scaledMetric(style::menuControl().popupPadding);
    int top = panel.getY() + padding;
    // For example, with padding 6 and rows 32, 10 and 32 px high, row 2 starts 6 + 32 + 10 = 48 px
    // below the panel's top.
    for (int i = 0; i < index; ++i)
        top += owner->getRowHeight(entries[static_cast<size_t>(i)]);
    // The width loses the padding on both sides and is floored at 0 for panels narrower than twice
    // the padding.
    return { panel.getX() + padding, top, std::max(0, panel.getWidth() - 2 * padding),
             owner->getRowHeight(entries[static_cast<size_t>(index)]) };
}

int MenuControl::Popup::rowIndexAt(juce::Point<int> point) const
{
    const auto panel = owner->getMenuPopupBounds();
    if (! panel.contains(point))
        return -1;

    const int padding = owner->scaledMetric(style::menuControl().popupPadding);
    const int columnX = panel.getX() + padding;
    const int columnWidth = std::max(0, panel.getWidth() - 2 * padding);
    // Points in the side padding belong to no row, which matches the width that getRowBounds gives
    // rows.
    if (point.x < columnX || point.x >= columnX + columnWidth)
        return -1;

    // The tests are half-open, so a point on the border between two rows belongs to the lower row,
    // and the bottom padding matches nothing and gives -1.
    int top = panel.getY() + padding;
    const auto& entries = owner->items;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const int height = owner->getRowHeight(entries[i]);
        if (point.y >= top && point.y < top + height)
            return static_cast<int>(i);
        top += height;
    }
    return -1;
}

void MenuControl::Popup::mouseMove(const juce::MouseEvent& event)
{
    const int row = rowIndexAt(event.getPosition());
    assignAndRepaintIfChanged(*this, hoveredIndex, row);
    // The pointing hand appears only over entries that canActivate allows, so separators, headers,
    // info rows and disabled entries keep the normal cursor.
    const bool choosable = row >= 0 && owner->canActivate(owner->items[static_cast<size_t>(row)]);
    setMouseCursor(choosable ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void MenuControl::Popup::mouseExit(const juce::MouseEvent&)
{
    if (hoveredIndex >= 0)
        assignAndRepaintIfChanged(*this, hoveredIndex, -1);
}

void MenuControl::Popup::mouseUp(const juce::MouseEvent& event)
{
    const auto position = event.getPosition();
    // A release anywhere outside the panel closes the menu.
    if (! owner->getMenuPopupBounds().contains(position))
    {
        closeOwnerMenuAsync();
        return;
    }

    const int row = rowIndexAt(position);
    // Inside the panel, the padding gives -1 and does nothing; inert rows are refused later by
    // triggerItemAt through canActivate.
    if (row >= 0)
        triggerOwnerItemAsync(row);
}

bool MenuControl::Popup::keyPressed(const juce::KeyPress& key)
{
    // Other keys return false so that they pass on to other key listeners.
    if (key != juce::KeyPress::escapeKey)
        return false;
    closeOwnerMenuAsync();
    return true;
}

void MenuControl::Popup::closeOwnerMenuAsync()
{
    // The call is posted rather than made directly because closeMenu deletes this popup, which
    // must not happen while its own handler is still running. The SafePointer makes the call do
    // nothing if the control is gone by then.
    juce::MessageManager::callAsync(
        [target = SafePointer<MenuControl>(owner)]
        {
            if (auto* control = target.getComponent())
                control->closeMenu();
        });
}

void MenuControl::Popup::triggerOwnerItemAsync(int index)
{
    juce::MessageManager::callAsync(
        [target = SafePointer<MenuControl>(owner), index]
        {
            if (auto* control = target.getComponent())
                control->triggerItemAt(index);
        });
}

void MenuControl::Popup::paint(juce::Graphics& g)
{
    const auto& look = style::menuControl();
    const float s = owner->getMenuScale();

    // The backdrop fills the whole overlay, not only the panel.
    g.fillAll(look.popupBackdrop);

    const auto panel = insetClamped(owner->getMenuPopupBounds().toFloat(), 0.5f);
    const float corner = static_cast<float>(look.popupCornerRadius) * s;
    g.setColour(look.popupShadow);
    // The shadow is the panel shape moved down by 2 px at scale 1 and drawn first, so the panel
    // covers all of it except its lower edge.
    g.fillRoundedRectangle(panel.translated(0.0f, 2.0f * s), corner);
    g.setColour(look.popupBackground);
    g.fillRoundedRectangle(panel, corner);
    g.setColour(look.popupOutline);
    g.drawRoundedRectangle(panel, corner, style::borders().thin);

    const auto& entries = owner->items;
    for (size_t i = 0; i < entries.size(); ++i)
        drawItem(g, entries[i], getRowBounds(static_cast<int>(i)), hoveredIndex == static_cast<int>(i));

    // The faint inner border is drawn after the rows so that row hover fills cannot cover it.
    g.setColour(style::colors().border.withAlpha(0.45f));
    g.drawRoundedRectangle(insetClamped(panel, 1.0f), static_cast<float>(look.popupCornerRadius - 1) * s, 1.0f);
}

void MenuControl::Popup::drawItem(juce::Graphics& g, const MenuItem& item, juce::Rectangle<int> r,
                                  bool hovered) const
{
    const auto& look = style::menuControl();
    switch (item.kind)
    {
    case MenuItemKind::Separator:
    {
        // A separator is a line across the row's vertical middle, 6 px in from each side at scale
        // 1.
        const int inset = owner->scaledMetric(6);
        g.setColour(look.separatorColour);
        drawLineAcross(g, r.getY() + r.getHeight() / 2, r.getX() + inset, r.getRight() - inset);
        return;
    }
    case MenuItemKind::Header:
    {
        const int inset = owner->scaledMetric(10);
        g.setColour(look.headerColour);
        g.setFont(style::makeFont(look.headerFontSize * owner->getMenuScale(), juce::Font::bold));
        // Headers are drawn in upper case whatever case the stored label uses.
        g.drawText(item.label.toUpperCase(),
                   juce::Rectangle<int>(r.getX() + inset, r.getY(), std::max(0, r.getWidth() - 2 * inset),
                                        std::max(0, r.getHeight())),
                   juce::Justification::centredLeft, true);
        return;
    }
    case MenuItemKind::Info:
    {
        const int inset = owner->scaledMetric(10);
        const int divider = owner->scaledMetric(16);
        g.setColour(look.separatorColour);
        // The divider sits 7 px below the row top at scale 1, and the text goes below the first 16
        // px, which is the extra height getRowHeight gives Info rows. Info is not choosable, so
        // its text takes the disabled colour.
        drawLineAcross(g, r.getY() + owner->scaledMetric(7), r.getX() + inset, r.getRight() - inset);
        drawOrdinaryItem(g, item,
                         { r.getX(), r.getY() + divider, r.getWidth(), std::max(0, r.getHeight() - divider) },
                         hovered);
        return;
    }
    case MenuItemKind::Action:
    case MenuItemKind::Link:
    case MenuItemKind::Toggle:
        break;
    }
    drawOrdinaryItem(g, item, r, hovered);
}

void MenuControl::Popup::drawOrdinaryItem(juce::Graphics& g, const MenuItem& item, juce::Rectangle<int> r,
                                          bool hovered) const
{
    const auto& look = style::menuControl();
    const float s = owner->getMenuScale();
    const bool active = owner->canActivate(item);

    if (active && hovered)
    {
        g.setColour(look.rowHoverFill);
        g.fillRoundedRectangle(insetClamped(r.toFloat(), 1.0f), static_cast<float>(look.rowCornerRadius));
    }

    // The text area, with a glyph zone reserved at its right end whether or not a glyph is drawn.
    const int padding = owner->scaledMetric(12);
    const int textX = r.getX() + padding;
    const int textWidth = std::max(0, r.getWidth() - 2 * padding);
    const int textHeight = std::max(0, r.getHeight());
    // For example, at scale 1 with a 200 px row, padding of 12 leaves a 176 px text area; the zone
    // takes its last 28 px and the label gets 148.
    const int zoneWidth = std::min(owner->scaledMetric(28), textWidth);
    const int zoneX = textX + textWidth - zoneWidth;
    const int labelWidth = textWidth - zoneWidth;

    if (item.kind == MenuItemKind::Toggle && item.checked)
    {
        const int t = owner->scaledMetric(18);
        // The 18 px square is centred in the zone and in the row; the check runs from its left
        // middle down and then up to its upper right.
        const int left = zoneX + (zoneWidth - t) / 2;
        const int top = r.getY() + (textHeight - t) / 2;
        g.setColour(active ? look.accent : look.disabledColour);
        strokeGlyph(g, { pointAt(left + 4, top + t / 2), pointAt(left + 8, top + t - 5), pointAt(left + t - 4, top + 5) },
                    1.7f);
    }
    else if (item.kind == MenuItemKind::Link)
    {
        const int a = owner->scaledMetric(18);
        // (cx, cy) is the centre of the square centred in the zone, and the two strokes form an
        // arrow pointing up and to the right.
        const int cx = zoneX + (zoneWidth - a) / 2 + a / 2;
        const int cy = r.getY() + (textHeight - a) / 2 + a / 2;
        g.setColour(active ? look.iconColour : look.disabledColour);
        strokeGlyph(g, { pointAt(cx - 5, cy + 4), pointAt(cx + 4, cy - 5) }, 1.5f);
        strokeGlyph(g, { pointAt(cx - 1, cy - 5), pointAt(cx + 4, cy - 5), pointAt(cx + 4, cy) }, 1.5f);
    }

    // Inactive entries use the disabled colour; otherwise the item chooses between the alternate
    // and the normal label colour.
    const juce::Colour labelColour = ! active ? look.disabledColour
                                              : (item.useAlternateTextColour ? look.alternateTextColour
                                                                             : look.labelColour);
    g.setColour(labelColour);
    g.setFont(style::makeFont(look.labelFontSize * s));
    if (item.description.isEmpty())
    {
        g.drawText(item.label, juce::Rectangle<int>(textX, r.getY(), labelWidth, textHeight),
                   juce::Justification::centredLeft, true);
        return;
    }

    // Label in the upper box, description in the lower; the boxes overlap around the middle.
    const int split = textHeight / 2 - 1;
    // For example, a text height of 40 gives a split of 19 and a box height of 21, so the label
    // box covers 0 to 21 and the description box 19 to 40, overlapping by 2 px.
    const int boxHeight = std::max(0, textHeight - split);
    g.drawText(item.label, juce::Rectangle<int>(textX, r.getY(), labelWidth, boxHeight),
               juce::Justification::centredLeft, true);
    g.setColour(active ? look.descriptionColour : look.disabledColour);
    g.setFont(style::makeFont(look.descriptionFontSize * s));
    g.drawText(item.description, juce::Rectangle<int>(textX, r.getY() + split, labelWidth, boxHeight),
               juce::Justification::centredLeft, true);
}

} // namespace tarvesh::ui_pro::controls

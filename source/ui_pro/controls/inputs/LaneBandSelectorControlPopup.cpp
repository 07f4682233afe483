/*
 * Draws the drop-down list of a LaneBandSelectorControl, either its view rows or its band rows,
 * and turns clicks and Escape into calls back on that selector. The list rectangle comes from the
 * selector's popupBoundsFor and is shifted into this component's coordinates. Rows are 30-pixel
 * strips laid out from that rectangle. rowIndexAt inverts that layout, and both hover tracking and
 * mouseUp rely on it. paint reads the selector's current mode and accent on each call, so the
 * highlighted row follows the selector without being stored here.
 */
#include "ui_pro/controls/inputs/LaneBandSelectorControlPopup.h"

#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/PlatformScale.h"
#include "ui_pro/style/v2/EffectPainters.h"

#include <algorithm>

namespace tarvesh::ui_pro::controls
{
namespace
{

constexpr int kRowInset = 6; // from the list's top and left to the first row
// Rows stack with no gap, so row i starts at list top + 6 + 30 * i. For example, row 2 starts 66
// pixels below the list top.
constexpr int kRowHeight = 30;
// Because the row inset is 6, the icon cell starts 8 pixels inside each row.
constexpr int kIconInset = 14; // from the list's left edge to the icon cell
constexpr int kIconCellWidth = 42;
constexpr float kListCornerRadius = 6.0f;
constexpr float kRowCornerRadius = 5.0f;
// Label colour of rows that are not selected; the selected row uses the accent instead.
const juce::Colour kRowText { 0xffe8eaed };

} // namespace

LaneBandSelectorControl::Popup::Popup(LaneBandSelectorControl& selector, PopupKind listKind)
    : owner(selector), kind(listKind)
{
}

LaneBandSelectorControl::Popup::~Popup() = default;

juce::Rectangle<int> LaneBandSelectorControl::Popup::getListBounds() const
{
    // The selector places the list in its host's coordinates; this component covers the host.
    return owner.popupBoundsFor(kind) - getPosition();
}

juce::Rectangle<int> LaneBandSelectorControl::Popup::getRowBounds(int index) const
{
    // The index is not range-checked, so any index yields a rectangle, including one below the
    // list. The width is clamped at zero for lists narrower than 12 pixels.
    const auto list = getListBounds();
    return { list.getX() + kRowInset, list.getY() + kRowInset + kRowHeight * index,
             std::max(0, list.getWidth() - 2 * kRowInset), kRowHeight };
}

int LaneBandSelectorControl::Popup::rowIndexAt(juce::Point<float> position) const
{
    const auto list = getListBounds();
    // The hit area is exactly rowCount rows tall. With no rows its height is zero, so the
    // containment test fails and -1 is returned before the clamp could see a bound of -1.
    const int rowCount = static_cast<int>(owner.rowsFor(kind).size());
    const juce::Rectangle<int> rowsArea { list.getX() + kRowInset, list.getY() + kRowInset,
                                          std::max(0, list.getWidth() - 2 * kRowInset), kRowHeight * rowCount };
    // Testing against the list as well cuts off rows that would extend past the list's bottom
    // edge.
    if (! list.toFloat().contains(position) || ! rowsArea.toFloat().contains(position))
        return -1;
    // Example: a point 50 pixels below the list top gives an offset of 44, and 44 / 30 = 1, so row
    // 1. The clamp keeps a point on the last pixel inside the range.
    const auto offset = position.y - static_cast<float>(rowsArea.getY());
    return std::clamp(static_cast<int>(offset) / kRowHeight, 0, rowCount - 1);
}

void LaneBandSelectorControl::Popup::setHoveredRow(int row)
{
    // Skipping an unchanged row avoids a repaint on every mouse move within the same row.
    if (hoveredRow == row)
        return;
    hoveredRow = row;
    repaint();
}

void LaneBandSelectorControl::Popup::mouseMove(const juce::MouseEvent& e)
{
    setHoveredRow(rowIndexAt(e.position));
}

void LaneBandSelectorControl::Popup::mouseExit(const juce::MouseEvent&)
{
    setHoveredRow(-1);
}

void LaneBandSelectorControl::Popup::mouseUp(const juce::MouseEvent& e)
{
    // Either call below deletes this list: everything needed afterwards is a local.
    auto& selector = owner;
    const auto listKind = kind;
    // A press in the margins or outside the list gives -1, and that closes the list without
    // choosing anything.
    const int row = rowIndexAt(e.position);
    if (row < 0)
    {
        selector.closePopup();
        return;
    }

    // The row index is clamped to rowsFor's size, so this lookup is in range. The selector
    // receives the row's value, not its index.
    const int value = selector.rowsFor(listKind)[static_cast<size_t>(row)].value;
    selector.selectPopupRow(listKind, value);
}

bool LaneBandSelectorControl::Popup::keyPressed(const juce::KeyPress& key)
{
    // Returning false for other keys lets them reach other key listeners.
    if (! key.isKeyCode(juce::KeyPress::escapeKey))
        return false;

    auto& selector = owner; // closing deletes this list
    selector.closePopup();
    return true;
}

void LaneBandSelectorControl::Popup::paint(juce::Graphics& g)
{
    const auto list = getListBounds();
    style::v2::drawPanel(g, list.toFloat(), kListCornerRadius);

    const bool isViewList = kind == PopupKind::View;
    const auto accent = isViewList ? owner.viewAccentColour : owner.bandAccentColour;
    // Modes are compared as ints against each row's value. The row whose value equals the current
    // mode counts as selected.
    const int selectedValue = isViewList ? static_cast<int>(owner.viewMode) : static_cast<int>(owner.bandMode);
    const auto rows = owner.rowsFor(kind);
    g.setFont(style::makeFont(13.0f * style::platformFontScale()));

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto rowBounds = getRowBounds(static_cast<int>(i));
        const bool selected = rows[i].value == selectedValue;
        const bool hovered = static_cast<int>(i) == hoveredRow;
        if (selected || hovered)
        {
            // When a row is both selected and hovered, the accent tint wins over the hover tint.
            g.setColour(selected ? accent.withAlpha(0.18f) : juce::Colours::white.withAlpha(0.055f));
            // The fill is inset 1 pixel on each side, and its height of 28 is the row height minus
            // 2.
            g.fillRoundedRectangle(static_cast<float>(rowBounds.getX() + 1), static_cast<float>(rowBounds.getY() + 1),
                                   static_cast<float>(std::max(0, rowBounds.getWidth() - 2)), 28.0f, kRowCornerRadius);
        }

        // Example: a 176-wide row gives a contentWidth of 160, an icon cell of 42 and a label cell
        // of 118. That ends 8 pixels before the row's right edge, matching the 8 on the left.
        const int contentWidth = std::max(0, rowBounds.getWidth() - 16);
        const juce::Rectangle<int> iconCell { list.getX() + kIconInset, rowBounds.getY(),
                                              std::min(kIconCellWidth, contentWidth), rowBounds.getHeight() };
        const juce::Rectangle<int> labelCell { iconCell.getRight(), rowBounds.getY(),
                                               contentWidth - iconCell.getWidth(), rowBounds.getHeight() };
        if (isViewList)
            owner.drawViewIcon(g, iconCell, static_cast<ViewMode>(rows[i].value), accent);
        else
            owner.drawBandIcon(g, iconCell, static_cast<BandMode>(rows[i].value), accent);

        g.setColour(selected ? accent : kRowText);
        // Labels too long for the cell are clipped, with no ellipsis.
        g.drawText(rows[i].label, labelCell, juce::Justification::centredLeft, false);
    }
}

} // namespace tarvesh::ui_pro::controls

/*
 * Implements the open quality list. The overlay covers the whole host, and every paint and mouse
 * event rebuilds the box from the owner's getPopupBounds, so the rows follow the tile with no
 * stored geometry. The four qualities from getPopupRowsVisualTopToBottom are stacked as rows below
 * the box's top padding, and rowIndexAt maps a point to one of them for hovering and clicking.
 * Clicks and Escape are handed back to the owner, which may delete this list, so those handlers
 * copy the owner pointer into a local first and touch no member afterwards. Painting asks the
 * owner for its current quality each time to mark that row.
 */
#include "ui_pro/controls/footer/OversamplingControlPopup.h"

#include "ui_pro/controls/RepaintOnChange.h"
#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/PaintGuards.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>

namespace tarvesh::ui_pro::controls
{
namespace
{

// The inset is taken on both sides: the text span is the row width minus twice this value.
constexpr int kTextInset = 12;      // row text from the row's left edge
constexpr int kDotColumnWidth = 18; // kept at the right of the row text for the current dot
constexpr int kDotSize = 6;

} // namespace

// Keyboard focus is what lets keyPressed receive Escape; the owner focuses the list when it lays
// it over the host.
OversamplingControl::Popup::Popup(OversamplingControl& ownerControl) : owner(&ownerControl)
{
    setWantsKeyboardFocus(true);
    setInterceptsMouseClicks(true, true);
}

juce::Rectangle<int> OversamplingControl::Popup::getBoxBounds() const
{
    return owner->getPopupBounds();
}

// Rows sit below the box's inner padding, each one row height tall: for a padding of 4 and a row
// height of 24, row 2 starts at the box top plus 52.
juce::Rectangle<int> OversamplingControl::Popup::getRowBounds(int index) const
{
    if (index < 0 || index >= static_cast<int>(getPopupRowsVisualTopToBottom().size()))
        return {};
    const auto& look = style::oversamplingControl();
    const auto box = getBoxBounds();
    // A box narrower than twice the padding gives a row of zero width, never a negative one.
    return { box.getX() + look.popupPadding, box.getY() + look.popupPadding + index * look.popupRowHeight,
             std::max(0, box.getWidth() - 2 * look.popupPadding), look.popupRowHeight };
}

int OversamplingControl::Popup::rowIndexAt(juce::Point<int> point) const
{
    // A point inside the box but in its padding matches no row and also gives -1.
    if (! getBoxBounds().contains(point))
        return -1;
    for (int i = 0; i < static_cast<int>(getPopupRowsVisualTopToBottom().size()); ++i)
        if (getRowBounds(i).contains(point))
            return i;
    return -1;
}

void OversamplingControl::Popup::mouseMove(const juce::MouseEvent& event)
{
    // Only a change of row repaints, so moving within one row costs nothing.
    assignAndRepaintIfChanged(*this, hoveredRow, rowIndexAt(event.getPosition()));
}

void OversamplingControl::Popup::mouseExit(const juce::MouseEvent&)
{
    if (hoveredRow >= 0)
        assignAndRepaintIfChanged(*this, hoveredRow, -1);
}

void OversamplingControl::Popup::mouseUp(const juce::MouseEvent& event)
{
    // Both calls below may delete this list: only locals are used from here on.
    auto* control = owner;
    const auto position = event.getPosition();
    // The overlay spans the whole host, so a release anywhere outside the box arrives here and
    // closes the list.
    if (! getBoxBounds().contains(position))
    {
        control->closePopup();
        return;
    }

    const int row = rowIndexAt(position);
    // In the margin the row is -1 and nothing happens; choosing the quality already current
    // returns false and leaves the list open.
    if (row >= 0)
        control->triggerQualitySelection(getPopupRowsVisualTopToBottom()[static_cast<size_t>(row)]);
}

bool OversamplingControl::Popup::keyPressed(const juce::KeyPress& key)
{
    // Returning false lets the host still handle every other key.
    if (! key.isKeyCode(juce::KeyPress::escapeKey))
        return false;
    auto* control = owner; // closing deletes this list
    control->closePopup();
    return true;
}

void OversamplingControl::Popup::paint(juce::Graphics& g)
{
    const auto& look = style::oversamplingControl();
    const auto box = getBoxBounds();
    // The half-pixel offset and one-pixel shrink put the thin outline on pixel centres; sizes stay
    // at zero or above for a tiny box.
    const auto boxArea = style::withSizesClampedAtZero(
        static_cast<float>(box.getX()) + 0.5f, static_cast<float>(box.getY()) + 0.5f,
        static_cast<float>(box.getWidth() - 1), static_cast<float>(box.getHeight() - 1));
    const auto corner = static_cast<float>(look.popupCornerRadius);

    // Drawn in layers: the backdrop over the whole overlay, a shadow 2 px lower, the box fill,
    // then the outline on top.
    g.fillAll(look.popupBackdrop);
    g.setColour(look.popupShadow);
    g.fillRoundedRectangle(boxArea.translated(0.0f, 2.0f), corner);
    g.setColour(look.popupBackground);
    g.fillRoundedRectangle(boxArea, corner);
    g.setColour(look.popupOutline);
    g.drawRoundedRectangle(boxArea, corner, style::borders().thin);

    g.setFont(style::makeFont(look.popupFontSize));
    const auto rows = getPopupRowsVisualTopToBottom();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
    {
        const auto quality = rows[static_cast<size_t>(i)];
        const auto row = getRowBounds(i);
        const bool current = quality == owner->getCurrentQuality();
        if (current || i == hoveredRow)
        {
            // The current row's fill wins over the hover fill when the mouse is over that row.
            g.setColour(current ? look.popupRowCurrentFill : look.popupRowHoverFill);
            g.fillRoundedRectangle(style::withSizesClampedAtZero(static_cast<float>(row.getX() + 1),
                                                                 static_cast<float>(row.getY() + 1),
                                                                 static_cast<float>(row.getWidth() - 2),
                                                                 static_cast<float>(row.getHeight() - 2)),
                                   static_cast<float>(look.popupRowCornerRadius));
        }

        // The text column, with room for the current row's dot at its right.
        const int textSpan = std::max(0, row.getWidth() - 2 * kTextInset);
        // For a row 100 wide the span is 76, the dot column 18 and the text 58 wide. In a narrow
        // row the column shrinks to the span, so the text width never goes negative.
        const int dotColumn = std::min(kDotColumnWidth, textSpan);
        const int textX = row.getX() + kTextInset;
        g.setColour(current ? look.valueColour : look.labelColour);
        g.drawText(popupLabelFor(quality),
                   juce::Rectangle<int>(textX, row.getY(), textSpan - dotColumn, row.getHeight()),
                   juce::Justification::centredLeft, true);

        // The dot is centred in the dot column: (18 - 6) / 2 puts it 6 px into the column.
        if (current)
            g.fillEllipse(static_cast<float>(textX + textSpan - dotColumn + (dotColumn - kDotSize) / 2),
                          static_cast<float>(row.getY() + (row.getHeight() - kDotSize) / 2),
                          static_cast<float>(kDotSize), static_cast<float>(kDotSize));
    }
}

} // namespace tarvesh::ui_pro::controls

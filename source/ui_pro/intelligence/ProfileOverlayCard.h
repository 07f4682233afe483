#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

namespace tarvesh::ui_pro
{

/// The measures shared by the layout and the painting of the gain-reduction panel's two overlay
/// cards (profile editor and delete confirmation): the card, its inner area (16 px in from each
/// side, 12 px from top and bottom) and its title row. Sizes never come out negative.
struct ProfileOverlayCard
{
    static constexpr int kPadding = 16;  ///< between the card's sides and its content
    static constexpr int kTitleTop = 12; ///< from the card's top to the title row

    explicit ProfileOverlayCard(juce::Rectangle<int> cardBounds)
        : card(cardBounds),
          innerWidth(std::max(cardBounds.getWidth() - 2 * kPadding, 0)),
          innerHeight(std::max(cardBounds.getHeight() - 2 * kTitleTop, 0)),
          titleHeight(std::min(innerHeight, 32))
    {
    }

    /// Where the content starts: the card's left edge plus the padding.
    int contentLeft() const { return card.getX() + kPadding; }
    /// The top of the title row.
    int titleTop() const { return card.getY() + kTitleTop; }
    /// The width of each of the editor's two value columns (label, field and unit).
    int valueColumnWidth() const { return std::max((card.getWidth() - 44) / 2, 0); }

    juce::Rectangle<int> card;
    int innerWidth;
    int innerHeight;
    int titleHeight;
};

} // namespace tarvesh::ui_pro

#pragma once

#include "ui_pro/controls/header/MenuControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{

/// The open state of the header menu: a transparent overlay over the whole host that paints the
/// menu panel with its rows, tracks the row under the mouse, and turns a click on a row into a
/// choice, and a click outside the panel or Escape into a close. Both reach the owner through
/// posted calls holding a safe pointer to it, so the popup is never deleted inside its own
/// handler and a deleted owner makes them do nothing. Geometry is recomputed from the owner at
/// every paint and mouse event. Message thread only.
class MenuControl::Popup : public juce::Component
{
public:
    /// Wants keyboard focus and intercepts clicks on itself and its children.
    explicit Popup(MenuControl& ownerControl);
    ~Popup() override = default;

    /// Index of the row under the point (popup coordinates), -1 in the padding, below the last
    /// row and outside the panel.
    int rowIndexAt(juce::Point<int> point) const;
    /// Row i's rectangle in the panel's column (empty for a bad index).
    juce::Rectangle<int> getRowBounds(int index) const;

    /// Tracks the hovered row and shows a pointing hand over a choosable one.
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    /// Any button: outside the panel closes (later), on a row chooses it (later), else nothing.
    void mouseUp(const juce::MouseEvent& event) override;
    /// Escape closes the menu (later) and is used; every other key falls through.
    bool keyPressed(const juce::KeyPress& key) override;
    void paint(juce::Graphics& g) override;

    /// Posts a call that closes the owner's menu if the owner still exists.
    void closeOwnerMenuAsync();
    /// Posts a call that chooses entry index of the owner if the owner still exists.
    void triggerOwnerItemAsync(int index);

    /// Paints one row of the entry's kind in r.
    void drawItem(juce::Graphics& g, const MenuItem& item, juce::Rectangle<int> r, bool hovered) const;

    MenuControl* owner;    ///< not owned: the owner owns this popup
    int hoveredIndex = -1; ///< row under the mouse, -1 for none

private:
    void drawOrdinaryItem(juce::Graphics& g, const MenuItem& item, juce::Rectangle<int> r, bool hovered) const;
};

} // namespace tarvesh::ui_pro::controls

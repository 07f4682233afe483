#pragma once

#include "ui_pro/controls/header/MenuItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tarvesh::ui_pro::controls
{

/// The header's menu: a three-bar button that opens its own menu panel (not a juce::PopupMenu)
/// listing the owner's MenuItem entries. The panel is a Popup overlay laid over the outermost
/// ancestor (the host) while open; choices and closes from it arrive later, through posted calls
/// that hold a safe pointer to this control, so deleting the control while one is pending is
/// safe. The owner decides what an entry does and whether the menu stays open.
///
/// The destructor closes an open menu and so calls onClosed: an owner that sets onClosed must
/// clear it (or make it safe to call) before tearing down whatever the callback touches.
/// Message thread only.
class MenuControl : public juce::Component
{
public:
    class Popup;

    /// Pointing-hand cursor, the style's size (38 x 32), no entries, closed, scale 1.
    MenuControl();
    /// Closes the menu first (onClosed runs if it was open).
    ~MenuControl() override;

    /// Replaces the entries: labels are trimmed, and a choosable kind with an empty label shows
    /// "Untitled". An empty list closes an open menu; otherwise an open popup repaints. Repaints.
    void setItems(std::vector<MenuItem> newItems);
    /// The scale at which the owner draws the button's surroundings: non-finite gives 1, others are
    /// limited to 0.25..4; a change below 0.001 is ignored, otherwise popup and button repaint.
    void setUiScaleFactor(float newScale);

    /// openMenu for true, closeMenu for false.
    void setMenuOpen(bool shouldBeOpen);
    /// Opens a closed menu and closes an open one.
    void toggleMenu();
    /// toggleMenu (what a click on the button does).
    void triggerToggleMenu();
    /// When closed: marks open, creates and attaches the popup, calls onOpened, repaints.
    void openMenu();
    /// When open: marks closed, destroys the popup, calls onClosed, repaints. A left-over popup of
    /// a closed menu is destroyed without a callback.
    void closeMenu();

    /// Creates the popup if needed and lays it over the whole host (this control when it has no
    /// parent), on top and focused.
    void createPopupIfNeeded();
    /// Removes the popup from its parent and deletes it.
    void destroyPopup();
    /// The outermost ancestor; null when the control has no parent.
    juce::Component* getPopupHost() const;

    /// The local bounds.
    juce::Rectangle<int> getButtonBounds() const;
    /// (0, 0, width, height) of the style.
    juce::Rectangle<int> getCanonicalBounds() const;
    /// The control's bounds in the host's coordinates (in its parent's without a host).
    juce::Rectangle<int> getButtonBoundsInHost() const;

    /// Row height in pixels of the entry's kind at the current scale.
    int getRowHeight(const MenuItem& item) const;
    /// Both paddings plus every row, in pixels.
    int getPopupContentHeight() const;
    /// The panel for a button and host rectangle (host coordinates): right-aligned under the
    /// button, kept a margin away from the host's edges where it fits.
    juce::Rectangle<int> getMenuPopupBoundsForButton(juce::Rectangle<int> button, juce::Rectangle<int> host) const;
    /// The panel for the current placement; without a host, inside the design canvas.
    juce::Rectangle<int> getMenuPopupBounds() const;

    /// Whether the entry can be chosen: enabled, a choosable kind, a non-blank id and, for a link,
    /// a non-blank url.
    bool canActivate(const MenuItem& item) const;
    /// Chooses entry index: calls onItemTriggered with a copy; a false result closes the menu.
    /// Returns false (changing nothing) for a bad index, an inert entry or no callback.
    bool triggerItemAt(int index);
    /// triggerItemAt of the first entry whose id matches exactly; false when none does.
    bool triggerItem(const juce::String& id);

    /// The scale s of every menu metric: uiScaleFactor, at least 0.25.
    float getMenuScale() const;
    /// value x s rounded to the nearest integer, halves to the even neighbour.
    int scaledMetric(int value) const;

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    /// A release inside the button with any mouse button toggles the menu.
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    /// Called with a copy of a chosen entry; true keeps the menu open, false closes it. Empty
    /// makes no entry choosable.
    std::function<bool(const MenuItem&)> onItemTriggered;
    /// Called after the menu opens.
    std::function<void()> onOpened;
    /// Called after an open menu closes (also from the destructor).
    std::function<void()> onClosed;

    std::vector<MenuItem> items;  ///< entries in display order
    std::unique_ptr<Popup> popup; ///< present only while open
    float uiScaleFactor = 1.0f;
    bool menuOpen = false;
    bool buttonHovered = false;
};

} // namespace tarvesh::ui_pro::controls

#pragma once

// Driving the framework's pop-up menus that controls open asynchronously: waiting for the menu
// window, reading its rows, closing every menu, and giving the application the focus a user's
// window has.

#include "ui_pro/support/KeyboardInput.h"
#include "ui_pro/support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace tarvesh::ui_pro::uitest
{

/// The window of the pop-up menu that is opening, once it shows; null when none opens in time.
/// Message thread.
juce::Component* waitForPopupMenu();

/// Closes every pop-up menu and lets the framework finish with them. Message thread.
void dismissPopupMenus();

/// Bounds of the menu window's rows, top to bottom. Message thread.
std::vector<juce::Rectangle<int>> popupMenuRows(juce::Component& menuWindow);

/// Gives the component's window the keyboard focus, as a user's window has when they click into
/// it. A process none of whose windows ever had the focus counts as in the background, and the
/// framework closes its menus at the first mouse event more than 10 ms after they opened.
void makeActiveApplication(juce::Component& component);

/// Shows the owner as a window, opens its menu through open(owner), highlights the menu's first
/// row, deletes the owner, then picks the row in the menu if that still exists, and lets the
/// framework finish. Returns false when no menu opened. Message thread.
template <typename Owner, typename Open>
bool pickAfterTheOwnerIsDeleted(std::unique_ptr<Owner> owner, Open&& open)
{
    owner->setVisible(true);
    owner->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    makeActiveApplication(*owner);
    open(*owner);
    auto* menu = waitForPopupMenu();
    if (menu == nullptr)
        return false;
    const juce::Component::SafePointer<juce::Component> safeMenu(menu);
    pressKey(*menu, juce::KeyPress(juce::KeyPress::downKey));

    owner.reset();
    if (safeMenu != nullptr)
        pressKey(*safeMenu, juce::KeyPress(juce::KeyPress::returnKey));
    dismissPopupMenus();
    pumpMessages(30);
    return true;
}

} // namespace tarvesh::ui_pro::uitest

#pragma once

// Driving the framework's pop-up menus that controls open asynchronously: waiting for the menu
// window, closing every menu, and giving the application the focus a user's window has.

#include "ui_pro/support/KeyboardInput.h"
#include "ui_pro/support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tarvesh::ui_pro::controls::popupmenutest
{

/// The open pop-up menu window, or null when none opens in time.
inline juce::Component* waitForMenu()
{
    auto* modal = juce::ModalComponentManager::getInstance();
    if (! uitest::pumpUntil([modal] { return modal->getNumModalComponents() > 0; }, 2000))
        return nullptr;
    auto* window = modal->getModalComponent(0);
    uitest::pumpUntil([window] { return window->isShowing(); }, 2000);
    return window;
}

/// Closes every menu and lets the framework finish with them.
inline void dismissMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    auto* modal = juce::ModalComponentManager::getInstance();
    uitest::pumpUntil([modal] { return modal->getNumModalComponents() == 0; }, 2000);
}

/// Bounds of the menu's rows, top to bottom.
inline std::vector<juce::Rectangle<int>> menuRows(juce::Component& menuWindow)
{
    std::vector<juce::Rectangle<int>> rows;
    for (auto* child : menuWindow.getChildren())
        if (child->isVisible())
            rows.push_back(child->getBounds());
    std::sort(rows.begin(), rows.end(), [](auto a, auto b) { return a.getY() < b.getY(); });
    return rows;
}

/// Gives the component's window the keyboard focus, as a user's window has when they click into
/// it. A process none of whose windows ever had the focus counts as in the background, and the
/// framework closes its menus at the first mouse event more than 10 ms after they opened.
inline void makeActiveApplication(juce::Component& component)
{
    if (auto* peer = component.getPeer())
        peer->grabFocus();
}

/// Shows the owner as a window, opens its menu through open(owner), highlights the menu's first
/// row, deletes the owner, then picks the row in the menu if that still exists, and lets the
/// framework finish. Returns false when no menu opened.
template <typename Owner, typename Open>
bool pickAfterTheOwnerIsDeleted(std::unique_ptr<Owner> owner, Open&& open)
{
    owner->setVisible(true);
    owner->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    makeActiveApplication(*owner);
    open(*owner);
    auto* menu = waitForMenu();
    if (menu == nullptr)
        return false;
    const juce::Component::SafePointer<juce::Component> safeMenu(menu);
    uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::downKey));

    owner.reset();
    if (safeMenu != nullptr)
        uitest::pressKey(*safeMenu, juce::KeyPress(juce::KeyPress::returnKey));
    dismissMenus();
    uitest::pumpMessages(30);
    return true;
}

} // namespace tarvesh::ui_pro::controls::popupmenutest

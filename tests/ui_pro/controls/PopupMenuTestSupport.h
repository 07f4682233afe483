#pragma once

// Waiting for, reading and closing the framework's pop-up menu windows that controls open
// asynchronously, shared by the tests of every control that shows a juce::PopupMenu.

#include "ui_pro/support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace tarvesh::ui_pro::controls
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

} // namespace tarvesh::ui_pro::controls

#include "ui_pro/support/PopupMenus.h"

#include <algorithm>

namespace tarvesh::ui_pro::uitest
{

juce::Component* waitForPopupMenu()
{
    auto* modal = juce::ModalComponentManager::getInstance();
    if (! pumpUntil([modal] { return modal->getNumModalComponents() > 0; }, 2000))
        return nullptr;
    auto* window = modal->getModalComponent(0);
    pumpUntil([window] { return window->isShowing(); }, 2000);
    return window;
}

void dismissPopupMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    auto* modal = juce::ModalComponentManager::getInstance();
    pumpUntil([modal] { return modal->getNumModalComponents() == 0; }, 2000);
}

std::vector<juce::Rectangle<int>> popupMenuRows(juce::Component& menuWindow)
{
    std::vector<juce::Rectangle<int>> rows;
    for (auto* child : menuWindow.getChildren())
        if (child->isVisible())
            rows.push_back(child->getBounds());
    std::sort(rows.begin(), rows.end(), [](auto a, auto b) { return a.getY() < b.getY(); });
    return rows;
}

void makeActiveApplication(juce::Component& component)
{
    if (auto* peer = component.getPeer())
        peer->grabFocus();
}

} // namespace tarvesh::ui_pro::uitest

#include "ui_pro/support/PopupMenus.h"

#include "ui_pro/support/MessageLoop.h"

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

} // namespace tarvesh::ui_pro::uitest

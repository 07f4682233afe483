#include "ui_pro/support/ScopedDesktopWindow.h"

#include "ui_pro/support/MessageLoop.h"
#include "ui_pro/support/MessageLoopSteps.h"

namespace tarvesh::ui_pro::uitest
{

ScopedDesktopWindow::ScopedDesktopWindow(juce::Component& componentToShow)
    : component(componentToShow)
{
    if (component.isOnDesktop())
        return;

    component.setVisible(true);
    component.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    addedHere = true;
}

ScopedDesktopWindow::~ScopedDesktopWindow()
{
    if (addedHere)
        component.removeFromDesktop();
}

bool ScopedDesktopWindow::takeDisplayFocus() const
{
    auto* peer = getPeer();
    return peer != nullptr && pumpUntil([peer] {
               peer->grabFocus();
               return peer->isFocused();
           });
}

void ScopedDesktopWindow::handFocusAround(const std::function<void()>& whileAway) const
{
    auto* peer = getPeer();
    if (peer == nullptr)
        return;
    peer->handleFocusLoss();
    whileAway();
    peer->handleFocusGain();
    runReadyMessages();
}

} // namespace tarvesh::ui_pro::uitest

#include "ui_pro/support/ScopedDesktopWindow.h"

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

} // namespace tarvesh::ui_pro::uitest

#include "ui_pro/controls/PopupOverlay.h"

namespace tarvesh::ui_pro::controls
{

void coverHostWithOverlay(juce::Component& overlay, juce::Component& host)
{
    if (overlay.getParentComponent() != &host)
    {
        if (auto* oldParent = overlay.getParentComponent())
            oldParent->removeChildComponent(&overlay);
        host.addAndMakeVisible(overlay);
    }

    overlay.setBounds(host.getLocalBounds());
    overlay.toFront(false);
    if (overlay.isShowing() || overlay.isOnDesktop())
        overlay.grabKeyboardFocus();
}

} // namespace tarvesh::ui_pro::controls

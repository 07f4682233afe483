/*
 * Lays a pop-up overlay over its whole host, gives it the host's bounds and hands it the focus
 * through the focus keeper.
 */
#include "ui_pro/controls/PopupOverlay.h"

#include "ui_pro/controls/KeyboardFocusKeeper.h"

namespace tarvesh::ui_pro::controls
{

void coverHostWithOverlay(juce::Component& overlay, juce::Component& host)
{
    // Moving the overlay only when its parent differs means a repeated call does not remove and
    // re-add a child that is already in place.
    if (overlay.getParentComponent() != &host)
    {
        if (auto* oldParent = overlay.getParentComponent())
            oldParent->removeChildComponent(&overlay);
        host.addAndMakeVisible(overlay);
    }

    overlay.setBounds(host.getLocalBounds());
    overlay.toFront(false);
    giveKeyboardFocus(overlay);
}

} // namespace tarvesh::ui_pro::controls

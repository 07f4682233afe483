#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarvesh::ui_pro::controls
{

/// Lays a control's pop-up overlay over its whole host: the overlay becomes the host's visible
/// child (taken from any other parent), gets the host's local bounds, comes to the front without
/// being activated, and takes the keyboard focus when it is showing. Message thread.
void coverHostWithOverlay(juce::Component& overlay, juce::Component& host);

/// Removes the overlay from its parent and deletes it; nothing for an empty pointer. The pointer
/// is emptied first, so nothing reaches the overlay through it while it is deleted.
template <typename Overlay>
void removeAndDeleteOverlay(std::unique_ptr<Overlay>& overlay)
{
    const auto closing = std::move(overlay);
    if (closing == nullptr)
        return;
    if (auto* parent = closing->getParentComponent())
        parent->removeChildComponent(closing.get());
}

} // namespace tarvesh::ui_pro::controls

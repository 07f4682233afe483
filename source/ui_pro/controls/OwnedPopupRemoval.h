#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>

namespace tarvesh::ui_pro::controls
{

/// Deletes a control's pop-up component: takes it out of the owning pointer first (so nothing
/// reaches it through the member while it is deleted), removes it from its parent and deletes it.
/// Nothing for an empty pointer. Message thread.
template <typename PopupType> void removeAndDeletePopup(std::unique_ptr<PopupType>& owned)
{
    auto closing = std::move(owned);
    if (closing == nullptr)
        return;
    if (auto* parent = closing->getParentComponent())
        parent->removeChildComponent(closing.get());
}

} // namespace tarvesh::ui_pro::controls

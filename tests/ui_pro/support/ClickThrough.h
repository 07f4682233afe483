#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::uitest
{

/// True when neither the component nor its children take mouse clicks (clicks fall through to
/// what lies below). Message thread.
inline bool takesNoClicks(const juce::Component& component)
{
    bool self = true;
    bool children = true;
    component.getInterceptsMouseClicks(self, children);
    return ! self && ! children;
}

} // namespace tarvesh::ui_pro::uitest

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::layout
{

/// One component a bar places, with its bounds in the bar's own coordinates. The bar does not
/// own the component; the pointer is a safe one, so a component deleted while still registered
/// turns into an empty entry that layouts skip instead of a dangling pointer.
struct ComponentSlot
{
    juce::Component::SafePointer<juce::Component> component;
    juce::Rectangle<int> bounds;
};

} // namespace tarvesh::ui_pro::layout

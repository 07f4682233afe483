#pragma once

// Painting checks at degenerate sizes: the painting must neither fail nor draw garbage.

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace tarvesh::ui_pro::controls
{

/// Gives the component the size, paints it with its children into a clear scratch image with room
/// around it, and returns the image. Message thread.
inline juce::Image paintAtSize(juce::Component& component, juce::Point<int> size)
{
    component.setSize(size.x, size.y);
    juce::Image scratch(juce::Image::ARGB, std::max(size.x, 1) + 32, std::max(size.y, 1) + 32, true);
    juce::Graphics g(scratch);
    component.paintEntireComponent(g, true);
    return scratch;
}

} // namespace tarvesh::ui_pro::controls

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// Look of the window's resize handle.
struct ResizeHandleStyle
{
    int size;
    juce::Colour colour;
    juce::Colour hoverColour;
};

} // namespace tarvesh::ui_pro::style

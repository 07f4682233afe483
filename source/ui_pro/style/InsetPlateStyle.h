#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// Look of inset module plates.
struct InsetPlateStyle
{
    juce::Colour background;
    juce::Colour outline;
    int cornerRadius;
    juce::Colour titleColour;
    int contentPadding;
};

} // namespace tarvesh::ui_pro::style

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// General look of plain buttons.
struct ButtonStyle
{
    int minWidth;
    int height;
    int cornerRadius;
    juce::Colour background;
    juce::Colour backgroundOn;
    juce::Colour textColour;
};

} // namespace tarvesh::ui_pro::style

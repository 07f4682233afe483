#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// General look of small framed controls.
struct ControlsStyle
{
    int height;
    int cornerRadius;
    juce::Colour background;
    juce::Colour outline;
    juce::Colour textColour;
};

} // namespace tarvesh::ui_pro::style

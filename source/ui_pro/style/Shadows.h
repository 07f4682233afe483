#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// Drop shadows of panels and popups.
struct Shadows
{
    juce::Colour panelColour;
    int panelRadius;
    juce::Colour popupColour;
    int popupOffsetY;
};

} // namespace tarvesh::ui_pro::style

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// General look of graph areas.
struct GraphStyle
{
    juce::Colour background;
    juce::Colour gridColour;
    float gridLineWidth;
    juce::Colour curveColour;
    float curveWidth;
};

} // namespace tarvesh::ui_pro::style

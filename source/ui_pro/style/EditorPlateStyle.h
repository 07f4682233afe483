#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// Look of the editor's background plate.
struct EditorPlateStyle
{
    juce::Colour background;
    juce::Colour outline;
    int cornerRadius;
    float sheenStrength;
};

} // namespace tarvesh::ui_pro::style

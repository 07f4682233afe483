#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// Look of the header's undo/redo pair; the copy/paste pair reads it too.
struct UndoRedoControlStyle
{
    int width; ///< two buttons and the gap
    int height;
    int buttonWidth;
    int buttonHeight;
    int buttonGap;
    int cornerRadius;
    float iconStrokeWidth;
    float arrowHeadLength; ///< horizontal reach of the arrow head strokes
    float arrowHeadSpread; ///< vertical spread of the arrow head strokes
    juce::Colour background; ///< plate of an available button that is not hovered
    juce::Colour backgroundHover;
    juce::Colour backgroundPressed;
    juce::Colour backgroundDisabled; ///< plate of an unavailable button
    juce::Colour outline;            ///< outline of an available button
    juce::Colour iconColour;
    juce::Colour iconHoverColour;
    juce::Colour iconDisabledColour;
};

} // namespace tarvesh::ui_pro::style

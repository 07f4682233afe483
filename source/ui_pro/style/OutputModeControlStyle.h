#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// Look of the footer's output-mode tile.
struct OutputModeControlStyle
{
    int width;
    int height;
    int cornerRadius;
    int paddingX;
    int labelTop;
    int valueTop;
    int textColumnWidth;             ///< label and value rows span this less twice paddingX
    juce::Rectangle<int> knobBounds; ///< bounds of the tile's knob child
    float labelFontSize;
    float valueFontSize;
    juce::Colour background;
    juce::Colour backgroundDisabled;
    juce::Colour outline;
    juce::Colour labelColour;
    juce::Colour valueColour;
    juce::Colour disabledTextColour;
};

} // namespace tarvesh::ui_pro::style

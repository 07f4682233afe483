#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// Look of a footer readout tile (CPU, latency, sample rate).
struct ReadoutControlStyle
{
    int width;
    int height;
    int cornerRadius;
    int paddingX; ///< left inset of label and value; text width is width minus twice this
    int labelTop; ///< top of the label row (14 high)
    int valueTop; ///< top of the value row (18 high)
    float labelFontSize;
    float valueFontSize;
    juce::Colour background;         ///< recessed fill when enabled
    juce::Colour backgroundDisabled; ///< recessed fill when disabled
    juce::Colour outline;
    juce::Colour labelColour;
    juce::Colour valueColour;
    juce::Colour disabledTextColour;
};

} // namespace tarvesh::ui_pro::style

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::controls
{

/// Font height and colour of one text row of a knob. Valid when the font size is finite and
/// greater than 0, whatever the colour.
struct KnobTextAppearance
{
    float fontSize = 0.0f; ///< font height in pixels
    juce::Colour colour;
};

} // namespace tarvesh::ui_pro::controls

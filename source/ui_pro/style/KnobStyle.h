#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// General look of plain knobs.
struct KnobStyle
{
    juce::Colour bodyColour;
    juce::Colour rimColour;
    juce::Colour pointerColour;
    juce::Colour trackColour;
};

} // namespace tarvesh::ui_pro::style

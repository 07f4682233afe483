#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// Look of a sequencer area (used by other products of the library).
struct SequencerAreaStyle
{
    juce::Colour background;
    juce::Colour gridColour;
    int stepGap;
};

} // namespace tarvesh::ui_pro::style

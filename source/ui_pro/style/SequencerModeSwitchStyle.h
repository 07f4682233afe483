#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// Look of a sequencer mode switch (used by other products of the library).
struct SequencerModeSwitchStyle
{
    int height;
    juce::Colour background;
    juce::Colour activeColour;
};

} // namespace tarvesh::ui_pro::style

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// Look of shared voice controls (used by other products of the library).
struct SharedVoiceControlsStyle
{
    juce::Colour background;
    juce::Colour outline;
    int padding;
};

} // namespace tarvesh::ui_pro::style

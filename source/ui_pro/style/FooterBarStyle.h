#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// Look of the editor shell's footer bar.
struct FooterBarStyle
{
    juce::Rectangle<int> bounds; ///< the bar in canvas coordinates (the shell lays it out itself)
    int paddingX;                ///< left and right inset of the content area
    int paddingY;                ///< top and bottom inset of the content area
    int cornerRadius;
    juce::Colour background;    ///< recessed panel fill
    juce::Colour outline;       ///< rounded outline
    juce::Colour topLineColour; ///< one-pixel line along the top edge
};

} // namespace tarvesh::ui_pro::style

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// Look of the header's A/B compare control.
struct ABControlStyle
{
    int width;  ///< slot A, separator, slot B
    int height; ///< also the separator height
    int slotWidth;
    int slotHeight;
    int separatorWidth;
    int cornerRadius; ///< frame and hovered slot
    int indicatorHeight;
    int indicatorInset;     ///< left and right inset of the indicator bar
    int indicatorBottomGap; ///< distance of the bar from the slot bottom
    juce::Colour background;
    juce::Colour slotHoverFill;
    juce::Colour backgroundDisabled;
    juce::Colour slotTextColour;       ///< letter of the inactive slot
    juce::Colour activeSlotTextColour; ///< letter of the active slot
    juce::Colour separatorColour;
    juce::Colour disabledColour; ///< letters, separator and bar when disabled
    juce::Colour accent;         ///< indicator bar and its glow
};

} // namespace tarvesh::ui_pro::style

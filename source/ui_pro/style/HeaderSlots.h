#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// Rectangles of the header components, in canvas coordinates.
struct HeaderSlots
{
    juce::Rectangle<int> presetSelectorSlot; ///< preset selector strip
    juce::Rectangle<int> undoRedoSlot;       ///< undo/redo control
    juce::Rectangle<int> abSlot;             ///< A/B control
    juce::Rectangle<int> copyPasteSlot;      ///< copy/paste control
    juce::Rectangle<int> menuSlot;           ///< header menu button
    juce::Rectangle<int> brandSlot;
    /// Only its x is used: header components whose slot x is at least this move right by the
    /// amount the header is wider than the canvas.
    juce::Rectangle<int> rightGroupSlot;
    juce::Rectangle<int> powerSlot; ///< power (bypass) button
};

} // namespace tarvesh::ui_pro::style

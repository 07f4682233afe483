#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::controls
{

// The face shared by the header's small icon buttons (copy/paste and undo/redo), drawn with the
// undo/redo style record. Message thread.

/// Paints one button's face in r: lit in the accent while hovered and enabled, else an unlit
/// face under a plate (enabled or disabled fill at alpha 0.92), then the outline. Returns whether
/// the icon is to be drawn in its hover colour (hovered and enabled).
bool drawHeaderIconButtonFace(juce::Graphics& g, juce::Rectangle<int> r, bool enabled, bool hovered);

/// The icon colour: disabled, else hover when iconHovered, else the normal icon colour.
juce::Colour headerIconColour(bool enabled, bool iconHovered);

} // namespace tarvesh::ui_pro::controls

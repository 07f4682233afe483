#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::controls
{

// The faces shared by the library's toggle buttons. Nothing is drawn for empty or non-finite
// bounds. Message thread.

/// A raised premium face: a drop shadow one pixel down, the premium button face (lit in the
/// accent when on, corner radius 4) and a 1 px outline in the given colour.
void drawRaisedButtonFace(juce::Graphics& g, juce::Rectangle<float> bounds, bool on, juce::Colour accent,
                          juce::Colour outline);

/// A dark plate: base 0xff0e1217, darkened while down or brightened while hovered, outlined in the
/// accent when on (0xff23262a when off) with a faint black inner outline; corner radius 5.
void drawPlateButtonFace(juce::Graphics& g, juce::Rectangle<float> bounds, bool on, bool down, bool highlighted,
                         juce::Colour accent);

/// The press overlay of raised faces: darkens the face while down, lightens it while hovered.
void drawPressOverlay(juce::Graphics& g, juce::Rectangle<float> bounds, bool down, bool highlighted);

} // namespace tarvesh::ui_pro::controls

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

// Texture overlays drawn from one cached tile each. A tile is built once, on first use, under a
// thread-safe one-time initialisation, and kept until the module unloads; painting only draws it.

/// Tiles the grey noise texture over the rounded rectangle at the given opacity (limited to 1),
/// starting at its top-left corner truncated to whole pixels. Nothing for an empty rectangle or
/// an opacity of 0 or less. Message thread.
void drawSubtleNoiseOverlay(juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius, float opacity);

/// Tiles the brushed-metal streak texture over the rounded rectangle the same way. Message thread.
void drawBrushedSheen(juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius, float opacity);

/// The cached noise tile (64 x 64 opaque greys, levels 96..159). Any thread.
const juce::Image& noiseTile();

/// The cached streak tile (256 x 64 opaque greys, levels 96..160, each row a random walk).
/// Any thread.
const juce::Image& brushedTile();

/// Builds a new noise tile: a 32-bit xorshift seeded with 0x9e3779b9 steps once per pixel, rows
/// top to bottom; each pixel is the grey ((state >> 8) & 63) + 96. Always the same image.
juce::Image makeNoiseTile();

/// Builds a new streak tile: the same xorshift seeded with 0xc2b2ae35 steps once per pixel; each
/// row starts at level 128 and moves by (state & 7) - 3 per pixel, held within 96..160.
juce::Image makeBrushedTile();

} // namespace tarvesh::ui_pro::style

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

// The library's stateless surface painters. Each draws at once into the graphics context and
// keeps nothing. "Empty" rectangles (width or height 0 or less, or any value non-finite) draw
// nothing; a negative or non-finite corner radius draws square corners. Message thread.

/// A recessed well: the base darkened by 0.07, a top-to-bottom gradient from the base darkened by
/// 0.14 to the base, and an inner shadow of strength 0.32.
void drawRecessedPanel(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour base, float cornerRadius);

/// Dark shades along the top (up to 8 px deep) and left (up to 6 px) inner edges, clipped to the
/// rounded rectangle; strength is the top shade's alpha (0..1), the left one gets 0.55 of it.
void drawInnerShadow(juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius, float strength);

/// One-pixel white lines along the top and left inner edges: alpha strength on top, 0.65 x
/// strength on the left, clipped to the rounded rectangle.
void drawInnerHighlight(juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius, float strength);

/// Darkens the panel towards its edges with a radial gradient reaching black at alpha 0.22.
void drawPanelVignette(juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius);

/// A brushed-metal panel: base fill, a soft top-to-bottom gradient, vignette and faint highlight.
void drawMetalPanel(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour base, float cornerRadius);

/// A faint one-pixel accent outline one pixel outside the rectangle, alpha 0.07 x strength
/// (strength limited to 1); nothing for a strength of 0 or less.
void drawAccentGlow(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent, float cornerRadius,
                    float strength);

/// A soft radial accent glow filling the circle (radius in pixels); nothing for a radius or
/// strength of 0 or less, or a non-finite centre.
void drawAccentGlowCircle(juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour accent,
                          float strength);

/// The face of a premium button: a dark recessed well, tinted and glowing in the accent when lit.
void drawPremiumButton(juce::Graphics& g, juce::Rectangle<float> r, bool lit, juce::Colour accent, float cornerRadius);

/// A recessed meter well in 0xff070a0c.
void drawMeterWell(juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius);

/// A round knob cap filling the rectangle's ellipse: vertical gradient from top to bottom colour,
/// a soft highlight, a soft shade and a faint outline.
void drawPremiumKnobCap(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom);

} // namespace tarvesh::ui_pro::style

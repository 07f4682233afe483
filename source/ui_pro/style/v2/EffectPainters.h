#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style::v2
{

// Frames and titles of the effect editor's second-generation look. Stateless; a negative or
// non-finite corner radius draws square corners, a non-finite rectangle draws nothing. Message
// thread.

/// A popup body: a dark vertical gradient with a faint inner sheen, a 2 px outline in 0xff23262a
/// on the rectangle inset by 1 and a 1 px black inner outline. Negative sizes clamp to 0.
void drawPanel(juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius);

/// The outer section frame: two 2 px outlines, dark 0xff0c0d0e outside and lighter 0xff333639
/// inside. Nothing for an empty rectangle.
void drawEffectSectionFrame(juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius);

/// The inset module frame: the section frame's outlines with the colours swapped (lighter
/// outside). Nothing for an empty rectangle.
void drawEffectInsetModulePanel(juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius);

/// A two-tone vertical separator: 2 px of 0xff333639 from x, then 2 px of 0xff0c0d0e, from top
/// to bottom y. Nothing unless top is above bottom.
void drawEffectInnerVerticalSeparator(juce::Graphics& g, float x, float topY, float bottomY);

/// A module title in bold at the given font height (pixels), left-aligned and vertically centred
/// in the area in the accent at alpha 0.82, with an optional faint divider 4 px below the area.
/// Nothing when the area is narrower or lower than 1 px.
void drawEffectInsetModuleTitle(juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title,
                                juce::Colour accent, float fontHeight, bool divider);

} // namespace tarvesh::ui_pro::style::v2

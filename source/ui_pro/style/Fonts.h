#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// Height in pixels used when a caller passes an unusable font height.
inline constexpr float kFallbackFontHeight = 12.0f;

/// The one place the library makes fonts: the system's default sans-serif at the given height in
/// pixels with juce::Font style flags (plain, bold, italic). A non-finite or non-positive height
/// gives kFallbackFontHeight. Message thread.
juce::Font makeFont(float height, int styleFlags = juce::Font::plain);

} // namespace tarvesh::ui_pro::style

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace tarvesh::ui_pro::style
{

// Small guards shared by the library's painters: a painter must never draw garbage or fail on
// an empty, negative or non-finite input, because its numbers come straight from layouts.

/// True when all four values of the rectangle are finite.
inline bool isFiniteRectangle(juce::Rectangle<float> r) noexcept
{
    return std::isfinite(r.getX()) && std::isfinite(r.getY()) && std::isfinite(r.getWidth()) &&
           std::isfinite(r.getHeight());
}

/// True when the rectangle is finite and has a positive width and height.
inline bool hasPaintableArea(juce::Rectangle<float> r) noexcept
{
    return isFiniteRectangle(r) && r.getWidth() > 0.0f && r.getHeight() > 0.0f;
}

/// A corner radius for JUCE's rounded shapes: a negative or non-finite radius gives 0 (square).
inline float usableRadius(float radius) noexcept
{
    return std::isfinite(radius) && radius > 0.0f ? radius : 0.0f;
}

/// An alpha or strength limited to 0..1; NaN gives 0, so one bad value draws nothing.
inline float unitRange(float value) noexcept
{
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

/// The rectangle (x, y, max(w, 0), max(h, 0)), for the painters whose sizes clamp at 0.
inline juce::Rectangle<float> withSizesClampedAtZero(float x, float y, float w, float h) noexcept
{
    return { x, y, w > 0.0f ? w : 0.0f, h > 0.0f ? h : 0.0f };
}

/// The rectangle inset by half a pixel, (x + 0.5, y + 0.5, w - 1, h - 1) with both sizes floored
/// at 0: where a 1 px outline of an integer rectangle lands on whole pixels.
inline juce::Rectangle<float> halfPixelInset(juce::Rectangle<int> r) noexcept
{
    return withSizesClampedAtZero(static_cast<float>(r.getX()) + 0.5f, static_cast<float>(r.getY()) + 0.5f,
                                  static_cast<float>(r.getWidth()) - 1.0f, static_cast<float>(r.getHeight()) - 1.0f);
}

} // namespace tarvesh::ui_pro::style

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <limits>

namespace tarvesh::ui_pro::controls
{

/// The bounds reduced by the padding on every side (a negative padding counts as 0); width and
/// height never go below 0, and no padding, however large, overflows. Any thread.
inline juce::Rectangle<int> paddedContentBounds(juce::Rectangle<int> bounds, int padding) noexcept
{
    const auto pad = static_cast<juce::int64>(std::max(padding, 0));
    const auto toInt = [](juce::int64 value)
    {
        return static_cast<int>(
            std::clamp<juce::int64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    return { toInt(bounds.getX() + pad), toInt(bounds.getY() + pad),
             toInt(std::max<juce::int64>(bounds.getWidth() - 2 * pad, 0)),
             toInt(std::max<juce::int64>(bounds.getHeight() - 2 * pad, 0)) };
}

} // namespace tarvesh::ui_pro::controls

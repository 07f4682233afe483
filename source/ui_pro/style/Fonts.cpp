#include "ui_pro/style/Fonts.h"

#include <cmath>

namespace tarvesh::ui_pro::style
{

juce::Font makeFont(float height, int styleFlags)
{
    // juce::Font keeps a NaN height as it is, which would poison every text layout.
    const float usableHeight = std::isfinite(height) && height > 0.0f ? height : kFallbackFontHeight;
    return juce::Font(usableHeight, styleFlags);
}

} // namespace tarvesh::ui_pro::style

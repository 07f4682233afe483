#pragma once

#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/StyleSheet.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

namespace tarvesh::ui_pro::controls::multibandLook
{

// The look shared by the crossover handles, the multiband overlay and its small widgets, so the
// tags, buttons and mix markers read as one family over the chart. Message thread.

inline const juce::Colour kDarkFill { 0xff0a0d11 };   ///< boxes of tags, markers and idle buttons
inline const juce::Colour kIdleInk { 0xff8a92a0 };    ///< idle button text and idle outlines
inline const juce::Colour kBrightInk { 0xffe6e8ec };  ///< tag and marker text
inline const juce::Colour kDefaultAccent { 0xfff67f2d }; ///< the listen buttons' fixed accent
inline constexpr float kOutlineAlpha = 0.85f;

/// The bold text of tags, buttons and markers: the knob title size, never below 12 px.
inline juce::Font sliderTextFont()
{
    return style::makeFont(std::max(12.0f, style::knobControl().titleFontSize), juce::Font::bold);
}

/// A guide line dashed 5 px on, 4 px off (crossover lines and mix lines).
inline void drawDashedGuideLine(juce::Graphics& g, juce::Line<float> line, float thickness)
{
    static constexpr float kDashes[] = { 5.0f, 4.0f };
    g.drawDashedLine(line, kDashes, 2, thickness);
}

} // namespace tarvesh::ui_pro::controls::multibandLook

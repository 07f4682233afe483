#pragma once

#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/PlatformScale.h"

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::controls::compressorChartLook
{

// The colours and fonts of the transfer-curve chart, shared by its painting files. Message thread.

inline const juce::Colour kChartBackground { 0xff0d1115 };
inline const juce::Colour kFrame { 0xff3a434d }; ///< frame, axis line and ticks, at kFrameAlpha
inline constexpr float kFrameAlpha = 0.72f;
inline const juce::Colour kLabelInk = juce::Colours::white.withAlpha(0.88f);
inline const juce::Colour kIdentityLine = juce::Colour(0xff6b7278).withAlpha(0.34f);
inline const juce::Colour kHistoryInput { 0xff7d858d };
inline const juce::Colour kHistoryOutput { 0xffa6adb3 };
inline const juce::Colour kHistoryGainReduction { 0xffff5451 };
inline const juce::Colour kCurveHighlightMix { 0xffd9d857 };
inline const juce::Colour kThresholdLine { 0xffd6dce2 };
inline const juce::Colour kKneeDotFill { 0xff12181e };
inline const juce::Colour kLevelGroup { 0xff4ee06a };
inline const juce::Colour kGainReductionGroup { 0xffff5451 };

/// The system sans at a design height (multiplied by the platform's font scale), plain or bold.
inline juce::Font chartFont(float designHeight, bool bold = false)
{
    return style::makeFont(designHeight * style::platformFontScale(), bold ? juce::Font::bold : juce::Font::plain);
}

/// How far a text may be condensed (share of its natural width) before it is shortened with an
/// ellipsis. The system sans is wider than the boxes of the readouts and target texts, which
/// would otherwise show little more than "...".
inline constexpr float kMinTextSqueeze = 0.4f;

/// One line of text in the current font, fitted into the box: condensed as far as
/// kMinTextSqueeze when too wide, then shortened with an ellipsis. Nothing for an empty box.
inline void drawTextLine(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                         juce::Justification justification)
{
    if (! (box.getWidth() > 0.0f) || ! (box.getHeight() > 0.0f))
        return;
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText(g.getCurrentFont(), text, box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                         justification, 1, kMinTextSqueeze);
    glyphs.draw(g);
}

/// A curve or history line: curved joints, rounded ends.
inline juce::PathStrokeType roundStroke(float thickness)
{
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

/// A filled disc of the diameter around the centre.
inline void fillDisc(juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse(juce::Rectangle<float>(diameter, diameter).withCentre(centre));
}

/// A ring of the diameter and thickness around the centre.
inline void drawRing(juce::Graphics& g, juce::Point<float> centre, float diameter, float thickness)
{
    g.drawEllipse(juce::Rectangle<float>(diameter, diameter).withCentre(centre), thickness);
}

} // namespace tarvesh::ui_pro::controls::compressorChartLook

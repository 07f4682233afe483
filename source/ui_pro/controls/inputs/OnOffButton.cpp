/*
 * A toggle button whose paintButton picks one of three face painters from fillStyle, using the
 * current toggle state. The Plate and Standard faces draw either the headphones glyph or the text
 * from labelText. The Filled face draws no label and marks the on state with an accent pill. Each
 * setter stores its value through assignAndRepaintIfChanged, so the next paint reflects it.
 */
#include "ui_pro/controls/inputs/OnOffButton.h"

#include "ui_pro/controls/ButtonFaces.h"
#include "ui_pro/controls/RepaintOnChange.h"
#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/PaintGuards.h"
#include "ui_pro/style/PlatformScale.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>
#include <utility>

namespace tarvesh::ui_pro::controls
{
namespace
{

/// A headphones symbol in a square of 0.68 x the smaller side, centred in the rectangle.
void drawHeadphones(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour)
{
    // Example: a 25 x 20 rectangle gives s = 13.6, a 13.6-pixel square centred in it.
    const float s = 0.68f * std::min(r.getWidth(), r.getHeight());
    // A non-finite rectangle, or one with a zero, negative or NaN side, draws nothing.
    if (! style::isFiniteRectangle(r) || ! (s > 0.0f))
        return;

    const float left = r.getCentreX() - s / 2.0f;
    const float top = r.getCentreY() - s / 2.0f;
    const float middle = top + s / 2.0f;

    g.setColour(colour);
    juce::Path headband;
    // The headband arcs from just below the square's middle at 0.18 s up to near the top, and back
    // down at 0.82 s.
    headband.startNewSubPath(left + 0.18f * s, middle + 0.06f * s);
    headband.cubicTo(left + 0.16f * s, top + 0.05f * s, left + 0.84f * s, top + 0.05f * s, left + 0.82f * s,
                     middle + 0.06f * s);
    g.strokePath(headband, juce::PathStrokeType(1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const float cupWidth = 0.18f * s;
    const float cupHeight = 0.34f * s;
    const float cupTop = middle - 0.02f * s;
    g.fillRoundedRectangle(left + 0.1f * s, cupTop, cupWidth, cupHeight, 2.0f);
    // The right cup starts at 0.72 s and ends at 0.9 s, mirroring the left cup's 0.1 s to 0.28 s.
    g.fillRoundedRectangle(left + s - 0.28f * s, cupTop, cupWidth, cupHeight, 2.0f);
}

} // namespace

OnOffButton::OnOffButton(juce::Colour accent) : juce::Button("OnOff"), accentColour(accent)
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    setClickingTogglesState(true);
}

void OnOffButton::setAccentColour(juce::Colour newAccent)
{
    assignAndRepaintIfChanged(*this, accentColour, newAccent);
}

void OnOffButton::setTextOverride(juce::String newText)
{
    assignAndRepaintIfChanged(*this, textOverride, std::move(newText));
}

void OnOffButton::setFillStyle(FillStyle newStyle)
{
    assignAndRepaintIfChanged(*this, fillStyle, newStyle);
}

void OnOffButton::setGlyph(Glyph newGlyph)
{
    assignAndRepaintIfChanged(*this, glyph, newGlyph);
}

void OnOffButton::paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool on = getToggleState();
    // Standard, and any value other than Plate or Filled, falls through to paintStandard.
    switch (fillStyle)
    {
    case FillStyle::Plate:
        paintPlate(g, bounds, on, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    case FillStyle::Filled:
        paintFilled(g, bounds, on, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    case FillStyle::Standard:
        break;
    }
    paintStandard(g, bounds, on, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown); // and unknown styles
}

void OnOffButton::paintPlate(juce::Graphics& g, juce::Rectangle<float> bounds, bool on, bool highlighted, bool down)
{
    // The plate shows hover and press through its base colour, so it gets no overlay.
    drawPlateButtonFace(g, bounds, on, down, highlighted, accentColour);
    // When off, the label is a fixed grey rather than the accent.
    const auto labelColour = on ? accentColour : juce::Colour(0xffa5a8ad);
    if (glyph == Glyph::Headphones)
    {
        drawHeadphones(g, bounds, labelColour);
        return;
    }

    g.setColour(labelColour);
    g.setFont(style::makeFont(10.5f * style::platformFontScale(), juce::Font::bold));
    // The text is inset 4 pixels horizontally and 1 vertically, clamped at zero size, and fitted
    // to a single line.
    const auto textArea = style::withSizesClampedAtZero(bounds.getX() + 4.0f, bounds.getY() + 1.0f,
                                                        bounds.getWidth() - 8.0f, bounds.getHeight() - 2.0f);
    g.drawFittedText(labelText(on), textArea.toNearestInt(), juce::Justification::centred, 1);
}

void OnOffButton::paintStandard(juce::Graphics& g, juce::Rectangle<float> bounds, bool on, bool highlighted, bool down)
{
    // The standard face uses the same dark base in both states; the accent and the label colour
    // show the state.
    drawRaisedButtonFace(g, bounds, on, accentColour, juce::Colour(0xff1a2228));
    const auto labelColour = on ? accentColour : style::colors().textPrimary;
    if (glyph == Glyph::Headphones)
    {
        drawHeadphones(g, bounds, labelColour);
    }
    else
    {
        g.setColour(labelColour);
        g.setFont(style::makeFont(14.0f, juce::Font::bold)); // the standard label is not font-scaled
        g.drawText(labelText(on), bounds, juce::Justification::centred, true);
    }
    // The press overlay is drawn last, so it also covers the label or glyph.
    drawPressOverlay(g, bounds, down, highlighted);
}

void OnOffButton::paintFilled(juce::Graphics& g, juce::Rectangle<float> bounds, bool on, bool highlighted, bool down)
{
    // When off, the base is the lighter grey; when on, it is the darker base that the accent pill
    // covers.
    drawRaisedButtonFace(g, bounds, on, accentColour, juce::Colour(on ? 0xff1a2228u : 0xff4a5560u));
    if (on)
    {
        const float x = bounds.getX();
        const float y = bounds.getY();
        const float w = bounds.getWidth();
        const float h = bounds.getHeight();
        g.setColour(accentColour.withAlpha(0.85f));
        // The pill is inset 2 pixels. The white sheen strip is 30% of the height with a minimum of
        // 2 pixels; for example, 7.2 pixels on a 24-pixel button.
        g.fillRoundedRectangle(style::withSizesClampedAtZero(x + 2.0f, y + 2.0f, w - 4.0f, h - 4.0f), 3.0f);
        g.setColour(juce::Colours::white.withAlpha(0.18f));
        g.fillRoundedRectangle(style::withSizesClampedAtZero(x + 3.0f, y + 3.0f, w - 6.0f, std::max(0.3f * h, 2.0f)),
                               2.0f);
    }
    drawPressOverlay(g, bounds, down, highlighted);
}

juce::String OnOffButton::labelText(bool on) const
{
    // A non-empty override replaces the text in both states.
    if (textOverride.isNotEmpty())
        return textOverride;
    return on ? "ON" : "OFF";
}

} // namespace tarvesh::ui_pro::controls

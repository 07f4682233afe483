// Painting of KnobControl: the text rows and the procedurally drawn knob.
#include "ui_pro/controls/inputs/KnobControl.h"

#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/PaintGuards.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>
#include <cmath>

namespace tarvesh::ui_pro::controls
{
namespace
{

constexpr float kPi = juce::MathConstants<float>::pi;

/// Angle of a normalised position on the 270 degree sweep, clockwise from the lower left (radians,
/// 0 pointing up).
float sweepAngle(float position) noexcept
{
    // Position 0 gives 1.25π (lower left), 0.5 gives 2π (straight up) and 1 gives 2.75π (lower
    // right), which leaves a 90 degree gap at the bottom.
    return position * 1.5f * kPi + 1.25f * kPi;
}

/// The point at the given distance from the centre along the angle (0 points up, clockwise).
juce::Point<float> polar(float cx, float cy, float distance, float angle) noexcept
{
    // Screen y grows downward, so the cosine is subtracted: angle 0 lands straight above the
    // centre.
    return { cx + distance * std::sin(angle), cy - distance * std::cos(angle) };
}

/// Fills the ellipse with a vertical gradient over its height; a flat ellipse shows nothing, so
/// it is skipped (a gradient of zero length has no direction).
void fillVerticalGradientEllipse(juce::Graphics& g, juce::Rectangle<float> r, juce::ColourGradient gradient)
{
    if (! style::hasPaintableArea(r))
        return;
    g.setGradientFill(gradient);
    g.fillEllipse(r);
}

} // namespace

void KnobControl::paint(juce::Graphics& g)
{
    const auto layout = computeBoundsLayout();
    if (titleVisible)
        paintTitle(g, layout.title);
    drawKnob(g, layout.knob);
    if (valueVisible)
        paintValueText(g, layout.value); // also while the inline editor covers it
}

void KnobControl::paintTitle(juce::Graphics& g, juce::Rectangle<int> area) const
{
    g.setFont(style::makeFont(titleAppearance.fontSize));
    g.setColour(isEnabled() ? titleAppearance.colour : style::knobControl().disabledTextColour);
    // A title with a line break may use two lines; otherwise drawFittedText keeps it on one.
    const int lines = title.containsChar('\n') ? 2 : 1;
    g.drawFittedText(title, area, juce::Justification::centred, lines);
}

void KnobControl::paintValueText(juce::Graphics& g, juce::Rectangle<int> area) const
{
    const bool enabled = isEnabled();
    juce::Colour colour;
    // Read-only text keeps its own colour, faded to 0.55 alpha (0.28 when disabled), instead of
    // taking the disabled colour.
    if (valueReadOnly)
        colour = valueAppearance.colour.withAlpha(enabled ? 0.55f : 0.28f);
    else
        colour = enabled ? valueAppearance.colour : style::knobControl().disabledTextColour;

    g.setFont(style::makeFont(valueAppearance.fontSize));
    g.setColour(colour);
    // With the value beside the knob the text is left aligned in its box; otherwise it is centred.
    const auto justification =
        valuePlacement == KnobValuePlacement::Right ? juce::Justification::centredLeft : juce::Justification::centred;
    g.drawFittedText(getValueText(), area, justification, 1);
}

void KnobControl::drawKnob(juce::Graphics& g, juce::Rectangle<int> area) const
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    // Geometry.
    const auto x = static_cast<float>(area.getX());
    const auto y = static_cast<float>(area.getY());
    // One pixel is kept free on each side. For a 100 x 80 area at 0, 0: w = 98, h = 78, cx = 50,
    // cy = 40, r = 39. An area 1 or 2 pixels across gives a zero radius.
    const float w = static_cast<float>(area.getWidth()) - 2.0f;
    const float h = static_cast<float>(area.getHeight()) - 2.0f;
    const float cx = x + 1.0f + std::max(0.0f, w) / 2.0f;
    const float cy = y + 1.0f + std::max(0.0f, h) / 2.0f;
    const float r = w > 0.0f && h > 0.0f ? std::min(w, h) / 2.0f : 0.0f;

    // State factors.
    const bool enabled = isEnabled();
    // Disabled scales most alphas by 0.35; hover counts only while enabled.
    const float a = enabled ? 1.0f : 0.35f;
    const float hover = enabled && isMouseOver(false) ? 1.0f : 0.0f;
    const float value = normalisedValue;
    const auto accent = getAccentColour();

    // Body and face squares.
    const float br = r < 42.0f ? r * 0.73f : r * 0.755f;
    const float bodyDiameter = 2.0f * br;
    const juce::Rectangle<float> body { cx - br, cy - br, bodyDiameter, bodyDiameter };
    const float rim = std::max(3.0f, br * 0.12f);
    const float faceDiameter = std::max(0.0f, bodyDiameter - 2.0f * rim);
    const juce::Rectangle<float> face { cx - br + rim, cy - br + rim, faceDiameter, faceDiameter };

    // Drop shadow.
    const float spread = r * 0.012f;
    const float drop = std::max(1.5f, r * 0.04f);
    g.setColour(juce::Colour(0xff010204).withAlpha(0.5f * a));
    g.fillEllipse(style::withSizesClampedAtZero(cx - br - spread, cy - br + drop - spread, bodyDiameter + 2.0f * spread,
                                                bodyDiameter + 2.0f * spread));

    // Body and face.
    juce::ColourGradient bodyGradient(juce::Colour(0xff434d57).withAlpha(a), cx, body.getY(),
                                      juce::Colour(0xff05080b).withAlpha(a), cx, body.getBottom(), false);
    bodyGradient.addColour(0.5, juce::Colour(0xff1b222a).withAlpha(a));
    fillVerticalGradientEllipse(g, body, bodyGradient);
    fillVerticalGradientEllipse(g, face,
                                juce::ColourGradient(juce::Colour(0xff232a31).withAlpha(a), cx, face.getY(),
                                                     juce::Colour(0xff171d23).withAlpha(a), cx, face.getBottom(),
                                                     false));

    g.setColour(juce::Colour(0xff05080b).withAlpha(0.7f * a));
    g.drawEllipse(face, std::max(0.8f, r * 0.008f));
    g.setColour(juce::Colour(0xff02050a).withAlpha((0.7f + 0.2f * hover) * a));
    g.drawEllipse(body, std::max(1.0f, r * 0.01f));

    // Tick ring.
    const float innerRadius = br + std::max(1.5f, r * 0.018f);
    // A stepped knob gets one tick per step; a continuous one gets 31 ticks, 47 from r = 42 and 61
    // from r = 58.
    const bool stepped = stepCount >= 2;
    int tickCount = 31;
    if (stepped)
        tickCount = stepCount;
    else if (r >= 58.0f)
        tickCount = 61;
    else if (r >= 42.0f)
        tickCount = 47;
    const float outerRadius = innerRadius + (stepped ? std::max(4.5f, r * 0.135f) : std::max(3.5f, r * 0.105f));
    const float tickWidth = stepped ? std::max(1.6f, r * 0.026f) : std::max(1.0f, r * 0.015f);
    const auto unlitColour = juce::Colour(0xff565f67).withAlpha((r < 42.0f ? 0.55f : 0.7f) * a);
    const auto glowColour = accent.withAlpha(0.24f);
    const auto litColour = accent.brighter(0.05f + 0.12f * hover);

    for (int i = 0; i < tickCount; ++i)
    {
        // Ticks cover 0 to 1 including both ends; tickCount is at least 2 on every path, so the
        // divisor is never zero. With 31 ticks, i = 15 gives t = 0.5, pointing up.
        const float t = static_cast<float>(i) / static_cast<float>(tickCount - 1);
        const float angle = sweepAngle(t);
        const juce::Line<float> tick { polar(cx, cy, innerRadius, angle), polar(cx, cy, outerRadius, angle) };
        // The 0.0001 tolerance lets a tick lying exactly on the value light despite rounding in t.
        // A lit tick is drawn twice: a wider translucent glow, then the tick.
        if (enabled && t <= value + 0.0001f)
        {
            g.setColour(glowColour);
            g.drawLine(tick, tickWidth + 1.4f);
            g.setColour(litColour);
        }
        else
        {
            g.setColour(unlitColour);
        }
        g.drawLine(tick, tickWidth);
    }

    // Pointer dot.
    float dotRadius = r >= 42.0f ? 2.8f : 2.2f;
    const float dotScale = r >= 58.0f ? 0.06f : 0.054f;
    dotRadius = std::max(dotRadius, r * dotScale);
    const float dotDiameter = 2.0f * dotRadius;
    // The dot sits at 78% of the face radius, on the value's sweep angle.
    const auto dotCentre = polar(cx, cy, (br - rim) * 0.78f, sweepAngle(value));
    const float px = dotCentre.x;
    const float py = dotCentre.y;
    const juce::Rectangle<float> dot { px - dotRadius, py - dotRadius, dotDiameter, dotDiameter };

    // A disabled knob ends with a flat dot: no shadow, gradient or highlight.
    if (! enabled)
    {
        g.setColour(style::knobControl().disabledTextColour.withAlpha(0.55f));
        g.fillEllipse(dot);
        return;
    }

    const float shadowSize = std::max(0.0f, dotDiameter + 2.2f);
    g.setColour(juce::Colour(0xff020304).withAlpha(0.6f));
    g.fillEllipse(px - dotRadius - 1.1f, py - dotRadius - 1.1f + 0.8f, shadowSize, shadowSize);

    // A radial gradient from a bright point up and left of the centre to a dark accent further
    // down and right.
    g.setGradientFill(juce::ColourGradient(accent.brighter(0.35f + 0.15f * hover), px - 0.45f * dotRadius,
                                           py - 0.45f * dotRadius, accent.darker(0.62f), px + 0.85f * dotRadius,
                                           py + 0.95f * dotRadius, true));
    g.fillEllipse(dot);

    const float highlightDiameter = 0.58f * dotRadius;
    g.setColour(juce::Colours::white.withAlpha(0.45f));
    g.fillEllipse(px - 0.32f * dotRadius - highlightDiameter / 2.0f, py - 0.34f * dotRadius - highlightDiameter / 2.0f,
                  highlightDiameter, highlightDiameter);
}

} // namespace tarvesh::ui_pro::controls

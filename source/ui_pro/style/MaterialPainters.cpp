/*
 * Paints layered surfaces straight into a juce::Graphics: each public painter checks its rectangle
 * with hasPaintableArea and cleans radii and strengths through the PaintGuards helpers. The
 * composite painters build on the simpler ones. drawRecessedPanel ends with drawInnerShadow,
 * drawMetalPanel with drawPanelVignette and drawInnerHighlight, and drawPremiumButton and
 * drawMeterWell use drawRecessedPanel. Painters that clip wrap the clip in a ScopedSaveState, so
 * the caller's clip region is unchanged afterwards.
 */
#include "ui_pro/style/MaterialPainters.h"

#include "ui_pro/style/PaintGuards.h"

#include <algorithm>

namespace tarvesh::ui_pro::style
{
namespace
{

juce::Path roundedRectangle(juce::Rectangle<float> r, float radius)
{
    juce::Path path;
    path.addRoundedRectangle(r, radius);
    return path;
}

/// A linear gradient from colour a at the rectangle's top edge to colour b at its bottom edge.
juce::ColourGradient topToBottom(juce::Rectangle<float> r, juce::Colour a, juce::Colour b)
{
    return { a, r.getX(), r.getY(), b, r.getX(), r.getBottom(), false };
}

} // namespace

void drawRecessedPanel(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour base, float cornerRadius)
{
    if (! hasPaintableArea(r))
        return;

    const float radius = usableRadius(cornerRadius);
    g.setColour(base.darker(0.07f));
    g.fillRoundedRectangle(r, radius);

    // The gradient has three stops: 0.14 darker at the top edge, 0.07 darker at 35% of the height,
    // and the plain base at the bottom.
    auto gradient = topToBottom(r, base.darker(0.14f), base);
    gradient.addColour(0.35, base.darker(0.07f));
    g.setGradientFill(gradient);
    g.fillRoundedRectangle(r, radius);

    drawInnerShadow(g, r, radius, 0.32f);
}

void drawInnerShadow(juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius, float strength)
{
    if (! hasPaintableArea(r))
        return;

    // Restores the caller's clip when the function returns; without it the reduced clip would cut
    // later drawing.
    const juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(roundedRectangle(r, usableRadius(cornerRadius)));

    const float x = r.getX();
    const float y = r.getY();
    const float w = r.getWidth();
    const float h = r.getHeight();

    // The shade fades out over min(0.3 x h, 8) pixels, so a 20 px tall panel fades within 6 px,
    // while the filled band is at most 10 px tall.
    g.setGradientFill({ juce::Colours::black.withAlpha(unitRange(strength)), x, y, juce::Colours::transparentBlack, x,
                        y + std::min(0.3f * h, 8.0f), false });
    g.fillRect(juce::Rectangle<float>(x, y, w, std::clamp(h, 0.0f, 10.0f)));

    // The left shade works the same way horizontally, fading over min(0.3 x w, 6) pixels inside a
    // band at most 8 px wide, at 0.55 of the strength.
    g.setGradientFill({ juce::Colours::black.withAlpha(unitRange(0.55f * strength)), x, y,
                        juce::Colours::transparentBlack, x + std::min(0.3f * w, 6.0f), y, false });
    g.fillRect(juce::Rectangle<float>(x, y, std::clamp(w, 0.0f, 8.0f), h));
}

void drawInnerHighlight(juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius, float strength)
{
    if (! hasPaintableArea(r))
        return;

    const float radius = usableRadius(cornerRadius);
    const juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(roundedRectangle(r, radius));

    const float x = r.getX();
    const float y = r.getY();
    g.setColour(juce::Colours::white.withAlpha(unitRange(strength)));
    // The half-pixel offset puts the 1 px line on one pixel row, and the ends stop a radius short
    // of each corner so the line runs only along the straight edge.
    g.drawLine(x + radius, y + 0.5f, x + r.getWidth() - radius, y + 0.5f, 1.0f);
    g.setColour(juce::Colours::white.withAlpha(unitRange(0.65f * strength)));
    g.drawLine(x + 0.5f, y + radius, x + 0.5f, y + r.getHeight() - radius, 1.0f);
}

void drawPanelVignette(juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius)
{
    if (! hasPaintableArea(r))
        return;

    const juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(roundedRectangle(r, usableRadius(cornerRadius)));

    const auto centre = r.getCentre();
    // The second gradient point is offset by reach on both axes, so the gradient radius is reach x
    // sqrt(2). For a 200 x 100 panel, reach is 110, the radius is about 155.6, and the centre
    // stays clear out to about 85.6 px.
    const float reach = 0.55f * std::max(r.getWidth(), r.getHeight());
    juce::ColourGradient gradient(juce::Colours::transparentBlack, centre.x, centre.y,
                                  juce::Colours::black.withAlpha(0.22f), centre.x + reach, centre.y + reach, true);
    gradient.addColour(0.55, juce::Colours::transparentBlack);
    g.setGradientFill(gradient);
    g.fillRect(r);
}

void drawMetalPanel(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour base, float cornerRadius)
{
    if (! hasPaintableArea(r))
        return;

    const float radius = usableRadius(cornerRadius);
    g.setColour(base);
    g.fillRoundedRectangle(r, radius);

    auto gradient = topToBottom(r, base.brighter(0.06f), base.darker(0.09f));
    gradient.addColour(0.42, base);
    gradient.addColour(0.78, base.darker(0.05f));
    g.setGradientFill(gradient);
    g.fillRoundedRectangle(r, radius);

    // The vignette and highlight go after the gradient fills so they sit on top of them.
    drawPanelVignette(g, r, radius);
    drawInnerHighlight(g, r, radius, 0.06f);
}

void drawAccentGlow(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent, float cornerRadius,
                    float strength)
{
    // Writing the test as not-greater-than-zero also rejects a NaN strength.
    if (! hasPaintableArea(r) || ! (strength > 0.0f))
        return;

    g.setColour(accent.withAlpha(0.07f * unitRange(strength)));
    // The outline grows by 1 px on each side and the radius by 1, so the curve stays parallel to
    // the panel's corners.
    g.drawRoundedRectangle(
        withSizesClampedAtZero(r.getX() - 1.0f, r.getY() - 1.0f, r.getWidth() + 2.0f, r.getHeight() + 2.0f),
        usableRadius(cornerRadius) + 1.0f, 1.0f);
}

void drawAccentGlowCircle(juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour accent,
                          float strength)
{
    // The negated comparisons turn a NaN radius or strength into an early return.
    if (! std::isfinite(centre.x) || ! std::isfinite(centre.y) || ! std::isfinite(radius) || ! (radius > 0.0f) ||
        ! (strength > 0.0f))
        return;

    const float s = unitRange(strength);
    juce::ColourGradient gradient(accent.withAlpha(0.1f * s), centre.x, centre.y, accent.withAlpha(0.0f),
                                  centre.x + radius, centre.y + radius, true);
    gradient.addColour(0.55, accent.withAlpha(0.03f * s));
    g.setGradientFill(gradient);
    g.fillEllipse(centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
}

void drawPremiumButton(juce::Graphics& g, juce::Rectangle<float> r, bool lit, juce::Colour accent, float cornerRadius)
{
    if (! hasPaintableArea(r))
        return;

    const float radius = usableRadius(cornerRadius);
    if (lit)
    {
        // A lit button uses a lighter well. Its accent tint is inset by 1 px with the radius
        // reduced by 1, floored at 0, so the tint stays inside the well's outline.
        drawRecessedPanel(g, r, juce::Colour(0xff14181c), radius);
        g.setColour(accent.withAlpha(0.025f));
        g.fillRoundedRectangle(
            withSizesClampedAtZero(r.getX() + 1.0f, r.getY() + 1.0f, r.getWidth() - 2.0f, r.getHeight() - 2.0f),
            std::max(radius - 1.0f, 0.0f));
        drawAccentGlow(g, r, accent, radius, 0.08f);
    }
    else
    {
        drawRecessedPanel(g, r, juce::Colour(0xff0a0d10), radius);
        drawInnerHighlight(g, r, radius, 0.05f);
    }
}

void drawMeterWell(juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius)
{
    drawRecessedPanel(g, r, juce::Colour(0xff070a0c), cornerRadius);
}

void drawPremiumKnobCap(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom)
{
    if (! hasPaintableArea(r))
        return;

    const float x = r.getX();
    const float y = r.getY();
    const float w = r.getWidth();
    const float h = r.getHeight();
    // The highlight and shade reach is based on the shorter side, so both stay inside a non-square
    // cap.
    const float halfSide = 0.5f * std::min(w, h);

    g.setGradientFill({ top, x + 0.5f * w, y, bottom, x + 0.5f * w, y + h, false });
    g.fillEllipse(r);

    // The highlight and shade fill an ellipse inset by 4% of the width on every side.
    const auto inner = r.reduced(0.04f * w);
    const juce::Point<float> highlight { x + 0.32f * w, y + 0.18f * h };
    g.setGradientFill({ juce::Colours::white.withAlpha(0.22f), highlight, juce::Colours::white.withAlpha(0.0f),
                        highlight + juce::Point<float>(0.85f * halfSide, 0.85f * halfSide), true });
    g.fillEllipse(inner);

    const juce::Point<float> shade { x + 0.72f * w, y + 0.85f * h };
    g.setGradientFill({ juce::Colours::transparentBlack, shade, juce::Colours::black.withAlpha(0.35f),
                        shade + juce::Point<float>(0.75f * halfSide, 0.75f * halfSide), true });
    g.fillEllipse(inner);

    g.setColour(juce::Colours::white.withAlpha(0.1f));
    g.drawEllipse(withSizesClampedAtZero(x + 0.5f, y + 0.5f, w - 1.0f, h - 1.0f), 1.0f);
}

} // namespace tarvesh::ui_pro::style

/*
 * Paints the effect editor's panel, frames, separator and module title straight onto a
 * juce::Graphics with fixed colours, keeping no state between calls. Each public painter returns
 * early on input it cannot draw. The two frame painters share one helper and differ only in the
 * order of their two colours, so the section frame and the inset module frame mirror each other.
 * Every nested outline shrinks its corner radius by the same amount as its inset, which keeps the
 * inner curves concentric with the outer ones.
 */
#include "ui_pro/style/v2/EffectPainters.h"

#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/PaintGuards.h"

#include <algorithm>

namespace tarvesh::ui_pro::style::v2
{
namespace
{

/// The rectangle inset by the amount on every side, sizes clamped at 0.
juce::Rectangle<float> inset(juce::Rectangle<float> r, float amount)
{
    // Subtracting twice the amount keeps the centre fixed; an inset of 3 on a 4 px wide rectangle
    // would give a width of -2 before the clamp.
    return withSizesClampedAtZero(r.getX() + amount, r.getY() + amount, r.getWidth() - 2.0f * amount,
                                  r.getHeight() - 2.0f * amount);
}

/// Two 2 px outlines: the outer one on the rectangle inset by 1, the inner one 2 px further in.
void drawTwoToneFrame(juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius, juce::Colour outer,
                      juce::Colour inner)
{
    // Returns before any colour is set, so an empty frame leaves the graphics state untouched.
    if (! hasPaintableArea(r))
        return;

    const float radius = usableRadius(cornerRadius);
    // A 2 px stroke is centred on its path, so insetting by 1 keeps the outer stroke inside r; the
    // inner path 2 px further in puts its stroke flush against the outer one.
    const auto outerFrame = inset(r, 1.0f);
    g.setColour(outer);
    g.drawRoundedRectangle(outerFrame, radius, 2.0f);
    g.setColour(inner);
    // Clamping at 0 gives square inner corners once the outer radius is 2 or less.
    g.drawRoundedRectangle(inset(outerFrame, 2.0f), std::max(radius - 2.0f, 0.0f), 2.0f);
}

} // namespace

void drawPanel(juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius)
{
    // Only non-finite input stops here, so a zero-sized panel still strokes its two outlines.
    if (! isFiniteRectangle(r))
        return;

    const float radius = usableRadius(cornerRadius);
    const auto body = inset(r, 1.0f);
    const float centreX = body.getCentreX();
    // Both gradients run at the centre line from 10 % to 86 % of the body height; a body at y 0
    // with height 100 blends from y 10 to y 86, and the strips above and below take the end
    // colours flat.
    const float gradientTop = body.getY() + 0.1f * body.getHeight();
    const float gradientBottom = body.getY() + 0.86f * body.getHeight();

    // A body without area shows no fill; skipping it also avoids a zero-length gradient.
    if (! body.isEmpty())
    {
        juce::ColourGradient base(juce::Colour(0xff121519), centreX, gradientTop, juce::Colour(0xff0e1115), centreX,
                                  gradientBottom, false);
        base.addColour(0.22, juce::Colour(0xff11161a));
        base.addColour(0.58, juce::Colour(0xff101418));
        g.setGradientFill(base);
        g.fillRoundedRectangle(body, radius);

        juce::ColourGradient sheen(juce::Colour(0xff171c1d).withAlpha(0.26f), centreX, gradientTop,
                                   juce::Colour(0xff121519).withAlpha(0.0f), centreX, gradientBottom, false);
        sheen.addColour(0.18, juce::Colour(0xff171c1d).withAlpha(0.16f));
        sheen.addColour(0.46, juce::Colour(0xff121519).withAlpha(0.0f));
        g.setGradientFill(sheen);
        // The sheen fades to full transparency by 46 % of its gradient, so only the upper part of
        // the panel brightens.
        g.fillRoundedRectangle(inset(body, 3.0f), std::max(radius - 3.0f, 0.0f));
    }

    // Outlines come after the fills so that neither fill can cover them.
    g.setColour(juce::Colour(0xff23262a));
    g.drawRoundedRectangle(body, radius, 2.0f);
    g.setColour(juce::Colours::black.withAlpha(0.72f));
    g.drawRoundedRectangle(inset(body, 2.0f), std::max(radius - 2.0f, 0.0f), 1.0f);
}

void drawEffectSectionFrame(juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius)
{
    drawTwoToneFrame(g, r, cornerRadius, juce::Colour(0xff0c0d0e), juce::Colour(0xff333639));
}

void drawEffectInsetModulePanel(juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius)
{
    drawTwoToneFrame(g, r, cornerRadius, juce::Colour(0xff333639), juce::Colour(0xff0c0d0e));
}

void drawEffectInnerVerticalSeparator(juce::Graphics& g, float x, float topY, float bottomY)
{
    // The negated comparison also rejects equal ends, so a zero-height separator draws nothing.
    if (! std::isfinite(x) || ! std::isfinite(topY) || ! std::isfinite(bottomY) || ! (topY < bottomY))
        return;

    const float height = bottomY - topY;
    g.setColour(juce::Colour(0xff333639));
    // The 4 px separator extends to the right of x rather than being centred on it.
    g.fillRect(x, topY, 2.0f, height);
    g.setColour(juce::Colour(0xff0c0d0e));
    g.fillRect(x + 2.0f, topY, 2.0f, height);
}

void drawEffectInsetModuleTitle(juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title,
                                juce::Colour accent, float fontHeight, bool divider)
{
    if (area.getWidth() < 1 || area.getHeight() < 1)
        return;

    g.setColour(accent.withAlpha(0.82f));
    g.setFont(makeFont(fontHeight, juce::Font::bold));
    // The false argument makes drawText cut an over-long title without an ellipsis.
    g.drawText(title, area, juce::Justification::centredLeft, false);

    if (divider)
    {
        // getBottom is one past the area, so the divider falls outside the area and needs room
        // left below it.
        const auto lineY = static_cast<float>(area.getBottom() + 4);
        g.setColour(juce::Colours::white.withAlpha(0.06f));
        g.drawLine(static_cast<float>(area.getX()), lineY, static_cast<float>(area.getRight()), lineY, 1.0f);
    }
}

} // namespace tarvesh::ui_pro::style::v2

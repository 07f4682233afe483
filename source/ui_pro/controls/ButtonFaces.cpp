/*
 * Paints the toggle-button faces: a raised face made of a shadow, the premium button painter and
 * an outline, a flat plate whose shade follows the press and hover state, and a translucent press
 * overlay. Each face returns early for bounds it cannot paint. Both outlines use one half-pixel
 * inset so that 1 px strokes land on whole pixels.
 */
#include "ui_pro/controls/ButtonFaces.h"

#include "ui_pro/style/MaterialPainters.h"
#include "ui_pro/style/PaintGuards.h"

namespace tarvesh::ui_pro::controls
{
namespace
{

// The raised face and its overlay share radius 4, and the plate uses 5.
constexpr float kFaceRadius = 4.0f;
constexpr float kPlateRadius = 5.0f;

/// The rectangle inset by half a pixel, where 1 px outlines fall on whole pixels.
juce::Rectangle<float> outlineRectangle(juce::Rectangle<float> bounds)
{
    // For example, bounds (0, 0, 20, 10) give (0.5, 0.5, 19, 9), so a 1 px stroke centred on the
    // left edge covers exactly pixel column 0.
    return style::withSizesClampedAtZero(bounds.getX() + 0.5f, bounds.getY() + 0.5f, bounds.getWidth() - 1.0f,
                                         bounds.getHeight() - 1.0f);
}

} // namespace

void drawRaisedButtonFace(juce::Graphics& g, juce::Rectangle<float> bounds, bool on, juce::Colour accent,
                          juce::Colour outline)
{
    if (! style::hasPaintableArea(bounds))
        return;

    // The shadow is the same rounded shape shifted 1 px down, and it is painted before the face so
    // the face lies over it.
    g.setColour(juce::Colour(0x55000000));
    g.fillRoundedRectangle(bounds.translated(0.0f, 1.0f), kFaceRadius);
    style::drawPremiumButton(g, bounds, on, accent, kFaceRadius);
    g.setColour(outline);
    g.drawRoundedRectangle(outlineRectangle(bounds), kFaceRadius, 1.0f);
}

void drawPlateButtonFace(juce::Graphics& g, juce::Rectangle<float> bounds, bool on, bool down, bool highlighted,
                         juce::Colour accent)
{
    if (! style::hasPaintableArea(bounds))
        return;

    // Down takes precedence over hover: a pressed plate is darkened by 0.18 whether or not it is
    // also hovered.
    juce::Colour base { 0xff0e1217 };
    if (down)
        base = base.darker(0.18f);
    else if (highlighted)
        base = base.brighter(0.08f);

    // The plate is filled at the inset rectangle too, so its fill and its outline share one edge.
    const auto plate = outlineRectangle(bounds);
    g.setColour(base);
    g.fillRoundedRectangle(plate, kPlateRadius);
    g.setColour(on ? accent : juce::Colour(0xff23262a));
    g.drawRoundedRectangle(plate, kPlateRadius, 1.0f);
    g.setColour(juce::Colours::black.withAlpha(0.16f));
    // The inner outline sits 1 px inside the plate with a corner radius 1 smaller, so the two
    // strokes stay parallel around the corners.
    g.drawRoundedRectangle(style::withSizesClampedAtZero(plate.getX() + 1.0f, plate.getY() + 1.0f,
                                                         plate.getWidth() - 2.0f, plate.getHeight() - 2.0f),
                           kPlateRadius - 1.0f, 1.0f);
}

void drawPressOverlay(juce::Graphics& g, juce::Rectangle<float> bounds, bool down, bool highlighted)
{
    // An idle button gets no overlay, and its face shows unchanged.
    if (! style::hasPaintableArea(bounds) || ! (down || highlighted))
        return;

    // Pressing darkens with black at alpha 0x33, while hover alone lightens with white at the
    // lower alpha 0x12.
    g.setColour(juce::Colour(down ? 0x33000000u : 0x12ffffffu));
    g.fillRoundedRectangle(bounds, kFaceRadius);
}

} // namespace tarvesh::ui_pro::controls

/*
 * A toggle button that paints a raised face with a stroked icon path scaled into its middle. The
 * constructor builds the default icon and turns on click toggling, and paintButton reads the
 * toggle state on every paint to choose the glow and the icon colour.
 */
#include "ui_pro/controls/header/PowerButton.h"

#include "ui_pro/controls/ButtonFaces.h"
#include "ui_pro/controls/RepaintOnChange.h"
#include "ui_pro/style/PaintGuards.h"

#include <utility>

namespace tarvesh::ui_pro::controls
{

PowerButton::PowerButton(juce::Colour accent) : juce::Button("Power"), icon(makePowerIcon()), accentColour(accent)
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    // JUCE's Button flips the toggle state on a click before onClick runs, so a handler already
    // sees the new state.
    setClickingTogglesState(true);
}

juce::Path PowerButton::makePowerIcon()
{
    juce::Path path;
    path.addCentredArc(12.0f, 12.0f, 9.6f, 9.6f, 0.0f, 0.6974336f, 5.5857515f, true);
    path.startNewSubPath(12.0f, 12.0f);
    // Ending at y -1.2, above the arc's top at 2.4, makes the path's bounds taller than the
    // circle, and scaling to fit uses those bounds.
    path.lineTo(12.0f, -1.2000003f);
    return path;
}

void PowerButton::setAccentColour(juce::Colour newAccent)
{
    assignAndRepaintIfChanged(*this, accentColour, newAccent);
}

void PowerButton::setIcon(juce::Path newIcon)
{
    icon = std::move(newIcon);
    repaint();
}

void PowerButton::paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool on = getToggleState();
    drawRaisedButtonFace(g, bounds, on, accentColour, juce::Colour(0xff1a2228));

    // Both insets follow the width, as the face was designed square.
    const float w = bounds.getWidth();
    // Example: a 40 x 40 face gives an icon area at (8.8, 8.8) that is 22.4 x 22.4.
    const auto iconArea = style::withSizesClampedAtZero(bounds.getX() + 0.22f * w, bounds.getY() + 0.22f * w,
                                                        w - 0.44f * w, bounds.getHeight() - 0.44f * w);
    // A replaced icon with non-finite points cannot be scaled; it is left out.
    if (style::isFiniteRectangle(icon.getBounds()) && style::hasPaintableArea(iconArea))
    {
        // The copy is transformed, not the member, so every paint scales from the stored
        // coordinates and sizes never compound.
        auto placed = icon;
        placed.applyTransform(icon.getTransformToScaleToFit(iconArea, true, juce::Justification::centred));
        const juce::PathStrokeType::JointStyle joints = juce::PathStrokeType::curved;
        const juce::PathStrokeType::EndCapStyle ends = juce::PathStrokeType::rounded;
        if (on)
        {
            // The wide faint stroke is laid down first so the thin stroke is drawn over it as the
            // glow's core.
            g.setColour(accentColour.withAlpha(0.3f));
            g.strokePath(placed, juce::PathStrokeType(3.4f, joints, ends));
        }
        g.setColour(on ? accentColour : juce::Colour(0xff4a535b));
        g.strokePath(placed, juce::PathStrokeType(1.6f, joints, ends));
    }

    drawPressOverlay(g, bounds, shouldDrawButtonAsDown, shouldDrawButtonAsHighlighted);
}

} // namespace tarvesh::ui_pro::controls

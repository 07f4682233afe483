/*
 * Paints the shared face of the header's small icon buttons and picks their icon colour, both from
 * the undo/redo style record; the face function returns whether it lit the button so the caller
 * can pass that to headerIconColour.
 */
#include "ui_pro/controls/header/HeaderIconButtonFace.h"

#include "ui_pro/style/MaterialPainters.h"
#include "ui_pro/style/PaintGuards.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>

namespace tarvesh::ui_pro::controls
{

bool drawHeaderIconButtonFace(juce::Graphics& g, juce::Rectangle<int> r, bool enabled, bool hovered)
{
    const auto& look = style::undoRedoControl();
    const auto corner = static_cast<float>(look.cornerRadius);
    const auto face = r.toFloat();
    const bool lit = hovered && enabled;

    style::drawPremiumButton(g, face, lit, style::colors().accent, corner);
    // An unlit face gets a plate over the premium button, inset 1 px on each side with a corner 1
    // px smaller and floored at 0.
    if (! lit)
    {
        g.setColour((enabled ? look.background : look.backgroundDisabled).withAlpha(0.92f));
        g.fillRoundedRectangle(style::withSizesClampedAtZero(face.getX() + 1.0f, face.getY() + 1.0f,
                                                             face.getWidth() - 2.0f, face.getHeight() - 2.0f),
                               std::max(0.0f, corner - 1.0f));
    }

    g.setColour(enabled ? look.outline : style::colors().borderDisabled);
    // Shrinking by 0.5 px on each side puts the stroke's centre line half a pixel inside r.
    g.drawRoundedRectangle(style::withSizesClampedAtZero(face.getX() + 0.5f, face.getY() + 0.5f,
                                                         face.getWidth() - 1.0f, face.getHeight() - 1.0f),
                           corner, style::borders().thin);
    return lit;
}

juce::Colour headerIconColour(bool enabled, bool iconHovered)
{
    const auto& look = style::undoRedoControl();
    if (! enabled)
        return look.iconDisabledColour;
    return iconHovered ? look.iconHoverColour : look.iconColour;
}

} // namespace tarvesh::ui_pro::controls

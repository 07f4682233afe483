/*
 * Paints a toggle button as a plate face with two overlapping ellipses drawn over it, like chain
 * links. The rings are in the accent colour when the button is on and in the primary text colour
 * when it is off.
 */
#include "ui_pro/controls/inputs/LinkIconButton.h"

#include "ui_pro/controls/ButtonFaces.h"
#include "ui_pro/controls/RepaintOnChange.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>

namespace tarvesh::ui_pro::controls
{

LinkIconButton::LinkIconButton(juce::Colour accent) : juce::Button("Link"), accentColour(accent)
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    setClickingTogglesState(true);
}

void LinkIconButton::setAccentColour(juce::Colour newAccent)
{
    assignAndRepaintIfChanged(*this, accentColour, newAccent);
}

void LinkIconButton::paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool on = getToggleState();
    drawPlateButtonFace(g, bounds, on, shouldDrawButtonAsDown, shouldDrawButtonAsHighlighted, accentColour);

    // The rings scale with the button but are capped at 16 by 10. Example: a 40 x 24 button gives
    // rings 12.8 wide and 10 high, overlapping by 4.48.
    const float ringWidth = std::min(0.32f * bounds.getWidth(), 16.0f);
    const float overlap = 0.35f * ringWidth;
    const float ringHeight = std::min(0.55f * bounds.getHeight(), 10.0f);
    // Zero, negative or NaN sizes skip the rings; the plate has already been drawn.
    if (! (ringWidth > 0.0f) || ! (ringHeight > 0.0f))
        return;

    // The pair spans 2 * ringWidth - overlap and is centred. With the example sizes it is 21.12
    // wide, so the first ring starts 10.56 left of centre.
    const float firstLeft = bounds.getCentreX() - (2.0f * ringWidth - overlap) / 2.0f;
    const float ringTop = bounds.getCentreY() - ringHeight / 2.0f;
    g.setColour(on ? accentColour : style::colors().textPrimary);
    g.drawEllipse(firstLeft, ringTop, ringWidth, ringHeight, 1.6f);
    g.drawEllipse(firstLeft + ringWidth - overlap, ringTop, ringWidth, ringHeight, 1.6f);
}

} // namespace tarvesh::ui_pro::controls

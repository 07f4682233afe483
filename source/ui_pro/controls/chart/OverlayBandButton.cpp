/*
 * Handles input and drawing for the small rounded band buttons. A press and a release both inside
 * the button fire onClick. paintFace draws either an accent-filled face with dark text or a dark
 * face with an accent outline and grey text.
 */
#include "ui_pro/controls/chart/OverlayBandButton.h"

#include "ui_pro/controls/chart/MultibandOverlayLook.h"
#include "ui_pro/controls/RepaintOnChange.h"

namespace tarvesh::ui_pro::controls
{
namespace
{

constexpr float kBandButtonCornerRadius = 3.0f;

} // namespace

OverlayBandButton::OverlayBandButton()
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void OverlayBandButton::setAccentColour(juce::Colour newAccent)
{
    assignAndRepaintIfChanged(*this, accent, newAccent);
}

void OverlayBandButton::mouseDown(const juce::MouseEvent& e)
{
    // A press outside the bounds leaves the button unarmed.
    pressed = getLocalBounds().toFloat().contains(e.position);
}

void OverlayBandButton::mouseUp(const juce::MouseEvent& e)
{
    const bool wasPressed = pressed;
    pressed = false;
    if (! getLocalBounds().toFloat().contains(e.position))
        return;
    // Dragging out before release cancels the click, and a button hidden during the press does not
    // fire.
    if (wasPressed && isVisible() && onClick)
        onClick();
}

void OverlayBandButton::paintFace(juce::Graphics& g, bool filled, const juce::String& text) const
{
    const auto bounds = getLocalBounds();
    if (bounds.isEmpty())
        return;

    const auto area = bounds.toFloat();
    if (filled)
    {
        g.setColour(accent);
        g.fillRoundedRectangle(area, kBandButtonCornerRadius);
    }
    else
    {
        g.setColour(multibandLook::kDarkFill);
        g.fillRoundedRectangle(area, kBandButtonCornerRadius);
        g.setColour(accent.withAlpha(multibandLook::kOutlineAlpha));
        // The half-pixel inset keeps the 1 px outline inside the bounds.
        g.drawRoundedRectangle(area.reduced(0.5f), kBandButtonCornerRadius, 1.0f);
    }

    g.setColour(filled ? multibandLook::kDarkFill : multibandLook::kIdleInk);
    g.setFont(multibandLook::sliderTextFont());
    g.drawFittedText(text, bounds, juce::Justification::centred, 1);
}

} // namespace tarvesh::ui_pro::controls

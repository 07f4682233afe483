#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{

/// A power-symbol toggle on a raised face; the icon glows in the accent when on and its path can
/// be replaced. Clicking toggles the state, then runs onClick. Message thread.
class PowerButton : public juce::Button
{
public:
    /// Named "Power"; pointing-hand cursor; clicks toggle the state; the default power icon.
    explicit PowerButton(juce::Colour accent);
    ~PowerButton() override = default;

    /// The default icon in a 24 x 24 design space: an open arc of radius 9.6 around (12, 12) and a
    /// stroke from the centre up past the top of the arc.
    static juce::Path makePowerIcon();

    /// Stores the accent; repaints only when it changed.
    void setAccentColour(juce::Colour newAccent);
    /// Replaces the icon path (scaled to fit when drawn); always repaints.
    void setIcon(juce::Path newIcon);

    /// Raised face, the icon (with a glow when on) and the press overlay.
    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Path icon;
    juce::Colour accentColour;
};

} // namespace tarvesh::ui_pro::controls

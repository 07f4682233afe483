#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{

/// A chain-link toggle: two overlapping rings on a dark plate, in the accent when on. Clicking
/// toggles the state, then runs onClick. Message thread.
class LinkIconButton : public juce::Button
{
public:
    /// Named "Link"; pointing-hand cursor; clicks toggle the state.
    explicit LinkIconButton(juce::Colour accent);
    ~LinkIconButton() override = default;

    /// Stores the accent; repaints only when it changed.
    void setAccentColour(juce::Colour newAccent);

    /// Plate face and the two rings; the plate shows hover and press itself.
    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Colour accentColour;
};

} // namespace tarvesh::ui_pro::controls

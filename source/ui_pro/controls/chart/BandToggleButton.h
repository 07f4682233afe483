#pragma once

#include "ui_pro/controls/chart/OverlayBandButton.h"

namespace tarvesh::ui_pro::controls
{

/// A band's on/off button on the multiband overlay ("M", "S" or "HR"): filled in the accent
/// while on. The overlay sets text, accent and state; clicking only calls onClick. Message thread.
class BandToggleButton : public OverlayBandButton
{
public:
    /// Empty text, off.
    BandToggleButton() = default;

    /// Stores the text; repaints only when it changed.
    void setText(juce::String newText);
    /// Stores the on state; repaints only when it changed.
    void setOn(bool shouldBeOn);

    const juce::String& getText() const { return text; }
    bool isOn() const { return on; }

    /// The filled face while on, else the idle face.
    void paint(juce::Graphics& g) override;

private:
    juce::String text;
    bool on = false;
};

} // namespace tarvesh::ui_pro::controls

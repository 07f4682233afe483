#pragma once

#include "ui_pro/controls/chart/MultibandClipMode.h"
#include "ui_pro/controls/chart/OverlayBandButton.h"

namespace tarvesh::ui_pro::controls
{

/// A band's clip-mode button on the multiband overlay: "CLIP" on the idle face while clean,
/// "SOFT" or "HARD" on the filled face. The overlay sets accent and mode and opens the mode menu
/// from onClick. Message thread.
class BandClipButton : public OverlayBandButton
{
public:
    /// Mode Clean.
    BandClipButton() = default;

    /// Stores the mode (Clean for an unknown value); repaints only when it changed.
    void setClipMode(MultibandClipMode newMode);
    MultibandClipMode getClipMode() const { return clipMode; }
    /// The text shown for the current mode.
    juce::String getText() const { return textForClipMode(clipMode); }

    /// "SOFT", "HARD", else "CLIP". Any thread.
    static juce::String textForClipMode(MultibandClipMode mode);

    /// The idle face while clean, else the filled face.
    void paint(juce::Graphics& g) override;

private:
    MultibandClipMode clipMode = MultibandClipMode::Clean;
};

} // namespace tarvesh::ui_pro::controls

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvesh::ui_pro::controls
{

/// The small press-and-release button of the multiband overlay's band row: it clicks when a
/// press that began inside is released inside while it is visible, and draws either a filled
/// accent face with dark text or a dark face with an accent outline and grey text. The derived
/// buttons decide the text and which face. Message thread.
class OverlayBandButton : public juce::Component
{
public:
    ~OverlayBandButton() override = default;

    OverlayBandButton(const OverlayBandButton&) = delete;
    OverlayBandButton& operator=(const OverlayBandButton&) = delete;

    /// Stores the accent; repaints only when it changed.
    void setAccentColour(juce::Colour newAccent);
    juce::Colour getAccentColour() const { return accent; }
    /// True between a press inside and its release.
    bool isPressed() const { return pressed; }

    /// Remembers whether the press lies inside the button.
    void mouseDown(const juce::MouseEvent& e) override;
    /// A release inside after a press inside, while visible, calls onClick.
    void mouseUp(const juce::MouseEvent& e) override;

    std::function<void()> onClick;

protected:
    /// Accent 0xfff67f2d, pointing-hand cursor.
    OverlayBandButton();

    /// The filled face (accent, dark text) or the idle face (dark, accent outline, grey text),
    /// with the text fitted on one line in the middle.
    void paintFace(juce::Graphics& g, bool filled, const juce::String& text) const;

private:
    juce::Colour accent { 0xfff67f2d };
    bool pressed = false;
};

} // namespace tarvesh::ui_pro::controls

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{

/// Names the signal view and the band that the editor's controls act on: a view section (a row
/// of three accent marks over the view text) and, below it, an optional band section (one accent
/// dot and two open dots over the band text). It takes no mouse clicks and reports nothing.
/// Message thread.
class ActiveTargetReadout : public juce::Component
{
public:
    /// View "Stereo", band "Low Band", band row shown; no mouse interception.
    ActiveTargetReadout();
    ~ActiveTargetReadout() override = default;

    /// Trims the text ("Stereo" when nothing is left); stores and repaints only when it differs.
    void setViewText(juce::String newText);
    /// Trims the text ("Low Band" when nothing is left); stores and repaints only when it differs.
    void setBandText(juce::String newText);
    /// Shows or hides the band section; repaints only on change.
    void setBandVisible(bool shouldBeVisible);

    const juce::String& getViewText() const { return viewText; }
    const juce::String& getBandText() const { return bandText; }
    bool isBandVisible() const { return bandVisible; }

    /// The view section over the upper half (the whole height without the band row) and the
    /// band section below it.
    void paint(juce::Graphics& g) override;

private:
    juce::String viewText { "Stereo" };
    juce::String bandText { "Low Band" };
    bool bandVisible = true;
};

} // namespace tarvesh::ui_pro::controls

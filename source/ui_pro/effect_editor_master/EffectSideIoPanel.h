#pragma once

#include "ui_pro/controls/inputs/KnobControl.h"
#include "ui_pro/controls/inputs/LinkIconButton.h"
#include "ui_pro/controls/inputs/OnOffButton.h"
#include "ui_pro/controls/panels/EffectInsetModulePanel.h"
#include "ui_pro/controls/panels/EffectSectionPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::effect_editor_master
{

/// The column beside the shell's controls slot (one titled "INPUT", one "OUTPUT"): a framed module
/// with a gain knob per lane, of which at most one shows, a link button, an AUTO button and an
/// optional polarity row. It reports nothing itself; its owner binds the child controls. Starts
/// linked with the AUTO button shown and the link button and polarity row hidden. Message thread.
class EffectSideIoPanel : public juce::Component
{
public:
    /// Builds the children with the title and accent.
    EffectSideIoPanel(juce::String title, juce::Colour accent);
    ~EffectSideIoPanel() override = default;

    /// When it differs: stored, the link button shows it (no notification), laid out again.
    void setLinked(bool shouldBeLinked);
    /// When it differs: stored, laid out again.
    void setLinkButtonVisible(bool shouldBeVisible);
    /// When it differs: stored, the AUTO button shows it (no notification), laid out again.
    void setAutoGain(bool shouldBeAuto);
    /// When it differs: stored, laid out again. While the AUTO button shows, auto gain hides the knobs.
    void setAutoGainButtonVisible(bool shouldBeVisible);
    /// When it differs: stored, laid out again.
    void setPhaseToggleVisible(bool shouldBeVisible);
    /// When it differs: stored, laid out again. Top-aligned knobs skip the vertical centring.
    void setKnobTopAligned(bool shouldBeTopAligned);
    /// Always: both knobs get the gain title and the tooltip "<title> <gain title in lower case>";
    /// the flag says whether the second knob stands in for the first while not linked; laid out.
    void setGainTitle(juce::String gainTitle, bool second);
    /// Recolours the module, both knobs and the three buttons, and repaints them and the panel.
    void setAccentColour(juce::Colour accent);

    const juce::String& getTitle() const { return title; }
    bool isLinked() const { return linked; }
    bool isLinkButtonVisible() const { return linkButtonVisible; }
    bool isAutoGain() const { return autoGain; }
    bool isAutoGainButtonVisible() const { return autoGainButtonVisible; }
    bool isPhaseToggleVisible() const { return phaseToggleVisible; }
    bool isKnobTopAligned() const { return knobTopAligned; }
    bool showsSecondKnob() const { return showSecondKnob; }

    /// Frame, module, buttons under and in the title row, and the knob block (see the .cpp).
    void resized() override;

private:
    juce::String title;

public:
    controls::EffectSectionPanel sectionFrame;
    controls::EffectInsetModulePanel modulePanel;
    controls::KnobControl gainKnob;
    controls::KnobControl secondGainKnob;
    controls::LinkIconButton linkButton;
    controls::OnOffButton autoButton;
    juce::Label phaseLabel;
    controls::OnOffButton phaseButton;

private:
    void setFlagAndLayOut(bool& flag, bool newValue);

    bool linked = true;
    bool linkButtonVisible = false;
    bool autoGain = false;
    bool autoGainButtonVisible = true;
    bool phaseToggleVisible = false;
    bool knobTopAligned = false;
    bool showSecondKnob = false;
};

} // namespace tarvesh::ui_pro::effect_editor_master

#pragma once

#include "ui_pro/controls/inputs/KnobControl.h"
#include "ui_pro/controls/inputs/LinkIconButton.h"
#include "ui_pro/controls/inputs/OnOffButton.h"
#include "ui_pro/controls/panels/EffectInsetModulePanel.h"
#include "ui_pro/controls/panels/EffectSectionPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{

/// A framed panel with an "INPUT" section above an "OUTPUT" section, each with two "GAIN" knobs,
/// a link button and an auto-gain button "A". Its flags only decide which knobs show and how they
/// are laid out: linked, one centred knob; auto gain, no knob. The buttons' own toggle states are
/// not tied to the flags and nothing in the panel reacts to them. Message thread.
class InputOutputPanel : public juce::Component
{
public:
    /// Builds the children in the accent (the second colour is accepted and not used); 260 x 348.
    InputOutputPanel(juce::Colour accent, juce::Colour secondaryAccent);
    ~InputOutputPanel() override = default;

    /// Stores the input-linked flag and lays out, only when it differs.
    void setInputLinked(bool shouldBeLinked);
    /// Stores the output-linked flag and lays out, only when it differs.
    void setOutputLinked(bool shouldBeLinked);
    /// setInputLinked, then setOutputLinked, with the same value.
    void setLinked(bool shouldBeLinked);
    /// Stores the input auto-gain flag and lays out, only when it differs.
    void setInputAutoGain(bool shouldBeAuto);
    /// Stores the output auto-gain flag and lays out, only when it differs.
    void setOutputAutoGain(bool shouldBeAuto);

    bool isInputLinked() const { return inputLinked; }
    bool isOutputLinked() const { return outputLinked; }
    bool isInputAutoGain() const { return inputAutoGain; }
    bool isOutputAutoGain() const { return outputAutoGain; }

    /// The frame, both sections one above the other with a 10 px gap, and each section's children.
    void resized() override;

    EffectSectionPanel sectionFrame;
    EffectInsetModulePanel inputSection;
    EffectInsetModulePanel outputSection;
    juce::Label inputLinkLabel;
    juce::Label outputLinkLabel;
    KnobControl inputGainKnob1;
    KnobControl inputGainKnob2;
    LinkIconButton inputLinkButton;
    OnOffButton inputAutoGainButton;
    KnobControl outputGainKnob1;
    KnobControl outputGainKnob2;
    LinkIconButton outputLinkButton;
    OnOffButton outputAutoGainButton;

private:
    /// The children of one section, for laying them out together.
    struct GainSection
    {
        EffectInsetModulePanel& panel;
        juce::Label& linkLabel;
        LinkIconButton& linkButton;
        KnobControl& knob1;
        KnobControl& knob2;
        OnOffButton& autoGainButton;
    };

    void layoutGainSection(const GainSection& section, bool linked, bool autoGain);
    void setFlagAndLayOut(bool& flag, bool newValue);

    bool inputLinked = false;
    bool outputLinked = false;
    bool inputAutoGain = false;
    bool outputAutoGain = false;
};

} // namespace tarvesh::ui_pro::controls

#pragma once

#include "ui_pro/controls/inputs/CompactChoiceControl.h"
#include "ui_pro/controls/inputs/KnobControl.h"
#include "ui_pro/controls/inputs/OnOffButton.h"
#include "ui_pro/controls/panels/EffectInsetModulePanel.h"
#include "ui_pro/controls/panels/EffectSectionPanel.h"
#include "ui_pro/intelligence/GainReductionIntelligenceControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::dunmeresaucebuscomp
{
/// The product's content of the editor shell's controls slot: "COMPRESSION CONTROLS" (the
/// gain-reduction panel and the active band's THRESHOLD, RATIO, ATTACK, RELEASE knobs, the
/// sidechain HPF and the band's GAIN) beside "GLOBAL" (DETECTOR, MODE, EXT SC, sidechain listen
/// and MIX). It only builds, places and colours its controls: it knows no parameters; the
/// editor's bindings drive them through the public members. Paints nothing itself. Message
/// thread.
class VrelBottomControls : public juce::Component
{
public:
    /// Top band left free for the shell's chart active bar, in pixels.
    static constexpr int kHeaderBandHeight = 30;
    /// Width of the row of band knobs, centred in the compression module panel.
    static constexpr int kBandKnobRowWidth = 716;

    /// Builds every control with its title, tooltip and look, accented with `accent`.
    explicit VrelBottomControls(juce::Colour accent);
    ~VrelBottomControls() override;

    VrelBottomControls(const VrelBottomControls&) = delete;
    VrelBottomControls& operator=(const VrelBottomControls&) = delete;

    /// Gives the compression section (its panel, the gain-reduction panel and its six knobs) a new
    /// accent and repaints; nothing when the colour is the one held. GLOBAL keeps its colours.
    void setActiveBandAccentColour(juce::Colour newAccent);
    /// Where the compression section frame goes within the current local bounds.
    juce::Rectangle<int> compressionCorePanelBounds() const;

    /// Draws nothing: the shell's panel shows between the sections.
    void paint(juce::Graphics& g) override;
    void resized() override;

    ui_pro::controls::EffectSectionPanel compressionSectionFrame;
    ui_pro::controls::EffectInsetModulePanel compressionModulePanel;
    ui_pro::controls::EffectSectionPanel globalSectionFrame;
    ui_pro::controls::EffectInsetModulePanel globalModulePanel;
    ui_pro::GainReductionIntelligenceControl grIntelligence;
    ui_pro::controls::KnobControl thresholdKnob;
    ui_pro::controls::KnobControl ratioKnob;
    ui_pro::controls::KnobControl attackKnob;
    ui_pro::controls::KnobControl releaseKnob;
    ui_pro::controls::KnobControl hpfKnob;
    ui_pro::controls::KnobControl gainKnob;
    ui_pro::controls::KnobControl mixKnob;
    ui_pro::controls::CompactChoiceControl modeChoice{ "MODE" };
    ui_pro::controls::CompactChoiceControl detectorChoice{ "DETECTOR" };
    ui_pro::controls::OnOffButton externalSidechainButton;
    ui_pro::controls::OnOffButton sidechainListenButton;
    juce::Colour activeBandAccent;

private:
    /// Width of the GLOBAL column for a panel `width` wide.
    static int globalColumnWidth(int width);
};
} // namespace tarvesh::dunmeresaucebuscomp

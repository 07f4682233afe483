/*
 * Builds one side column: a framed module panel with two gain knobs stacked in the same bounds,
 * link and auto buttons, and an optional polarity caption with its toggle. The setters store flags
 * (linked, auto gain, button and toggle visibility, second knob, top alignment), and resized reads
 * all of them to set positions and visibility, so each state change ends in a relayout. When a
 * setter mirrors a button, the button's state is changed without notification before the flag is
 * stored. At most one gain knob is visible at a time.
 */
#include "ui_pro/effect_editor_master/EffectSideIoPanel.h"

#include "ui_pro/controls/PaddedContentBounds.h"
#include "ui_pro/controls/panels/ModulePanelSetup.h"
#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>
#include <utility>

namespace tarvesh::ui_pro::effect_editor_master
{
namespace
{

constexpr int kKnobWidth = 118;
constexpr int kKnobHeight = 130;
// 186 is the bottom of the polarity toggle measured from the knob top: the toggle starts at 162
// and is 24 high.
constexpr int kKnobBlockWithPhase = 186; // knob, polarity caption and toggle

/// A gain knob of the side column: title "GAIN", the large knob, the main accent.
void configureGainKnob(controls::KnobControl& knob, const juce::String& panelTitle)
{
    knob.setTitle("GAIN");
    knob.setMaxDiameterOverride(90);
    knob.setAccentRole(style::AccentColorRole::Primary);
    knob.setTooltip(panelTitle + " gain"); // after setTitle, which makes the title the tooltip
}

} // namespace

// The polarity caption and toggle are added as hidden children and appear only once
// setPhaseToggleVisible(true) is called.
EffectSideIoPanel::EffectSideIoPanel(juce::String panelTitle, juce::Colour accent)
    : title(std::move(panelTitle)), modulePanel(title, accent), linkButton(accent), autoButton(accent),
      phaseLabel({}, "PHASE"), phaseButton(accent)
{
    const auto lowerTitle = title.toLowerCase();

    sectionFrame.setContentPadding(10);
    addAndMakeVisible(sectionFrame);

    configureModulePanel(modulePanel, accent);
    addAndMakeVisible(modulePanel);

    for (auto* knob : { &gainKnob, &secondGainKnob })
    {
        configureGainKnob(*knob, title);
        addAndMakeVisible(*knob);
    }

    linkButton.setClickingTogglesState(true);
    linkButton.setToggleState(linked, juce::dontSendNotification);
    linkButton.setTooltip("Link " + lowerTitle + " gain lanes");
    addAndMakeVisible(linkButton);

    autoButton.setClickingTogglesState(true);
    autoButton.setTextOverride("AUTO");
    autoButton.setFillStyle(controls::OnOffButton::FillStyle::Plate);
    autoButton.setToggleState(autoGain, juce::dontSendNotification);
    autoButton.setTooltip("Automatic " + lowerTitle + " gain");
    addAndMakeVisible(autoButton);

    const auto& knobStyle = style::knobControl();
    phaseLabel.setJustificationType(juce::Justification::centred);
    phaseLabel.setColour(juce::Label::textColourId, knobStyle.titleColour);
    phaseLabel.setFont(style::makeFont(knobStyle.titleFontSize));
    phaseLabel.setInterceptsMouseClicks(false, false);
    phaseLabel.setBorderSize({ 0, 0, 0, 0 });
    addChildComponent(phaseLabel);

    phaseButton.setClickingTogglesState(true);
    phaseButton.setToggleState(false, juce::dontSendNotification);
    phaseButton.setTooltip("Invert " + lowerTitle + " polarity");
    addChildComponent(phaseButton);
}

// Relayouts only when the value actually changes.
void EffectSideIoPanel::setFlagAndLayOut(bool& flag, bool newValue)
{
    if (flag == newValue)
        return;
    flag = newValue;
    resized();
}

// Changing the link state swaps which gain knob resized shows whenever a second knob is requested.
void EffectSideIoPanel::setLinked(bool shouldBeLinked)
{
    if (linked == shouldBeLinked)
        return;
    linkButton.setToggleState(shouldBeLinked, juce::dontSendNotification);
    setFlagAndLayOut(linked, shouldBeLinked);
}

void EffectSideIoPanel::setLinkButtonVisible(bool shouldBeVisible)
{
    setFlagAndLayOut(linkButtonVisible, shouldBeVisible);
}

void EffectSideIoPanel::setAutoGain(bool shouldBeAuto)
{
    if (autoGain == shouldBeAuto)
        return;
    autoButton.setToggleState(shouldBeAuto, juce::dontSendNotification);
    setFlagAndLayOut(autoGain, shouldBeAuto);
}

void EffectSideIoPanel::setAutoGainButtonVisible(bool shouldBeVisible)
{
    setFlagAndLayOut(autoGainButtonVisible, shouldBeVisible);
}

void EffectSideIoPanel::setPhaseToggleVisible(bool shouldBeVisible)
{
    setFlagAndLayOut(phaseToggleVisible, shouldBeVisible);
}

void EffectSideIoPanel::setKnobTopAligned(bool shouldBeTopAligned)
{
    setFlagAndLayOut(knobTopAligned, shouldBeTopAligned);
}

// Always relayouts, even with unchanged values. Both knobs get the same title, and the tooltip
// uses the panel title plus the lower-cased gain title, for example "INPUT" and "GAIN L" give
// "INPUT gain l".
void EffectSideIoPanel::setGainTitle(juce::String gainTitle, bool second)
{
    showSecondKnob = second;
    const auto tooltip = title + " " + gainTitle.toLowerCase();
    for (auto* knob : { &gainKnob, &secondGainKnob })
    {
        knob->setTitle(gainTitle);
        knob->setTooltip(tooltip);
    }
    resized();
}

void EffectSideIoPanel::setAccentColour(juce::Colour accent)
{
    modulePanel.setAccentColour(accent);
    gainKnob.setAccentColour(accent);
    secondGainKnob.setAccentColour(accent);
    linkButton.setAccentColour(accent);
    autoButton.setAccentColour(accent);
    phaseButton.setAccentColour(accent);
    // Each recoloured child is repainted explicitly, as well as the panel itself.
    for (auto* child : std::initializer_list<juce::Component*> { &modulePanel, &gainKnob, &secondGainKnob,
                                                                 &linkButton, &autoButton, &phaseButton })
        child->repaint();
    repaint();
}

void EffectSideIoPanel::resized()
{
    sectionFrame.setBounds(getLocalBounds());
    modulePanel.setBounds(
        controls::paddedContentBounds(sectionFrame.getBounds(), sectionFrame.contentPadding));

    const auto panel = modulePanel.getBounds();
    const auto titleRow = modulePanel.getTitleBounds().translated(panel.getX(), panel.getY());
    // The auto button is 52 by 22, placed against the right end of the title row and centred on it
    // vertically.
    autoButton.setBounds(titleRow.getRight() - 52, titleRow.getY() + titleRow.getHeight() / 2 - 11, 52, 22);

    const int titleBottom = titleRow.getBottom();
    const int centreX = panel.getX() + panel.getWidth() / 2;
    linkButton.setBounds(centreX - 17, titleBottom + 9, 34, 22);

    // The knob block sits centred in the space under the link button, lifted by 10, but never
    // above its top position.
    int knobTop = titleBottom + 24;
    const int block = phaseToggleVisible ? kKnobBlockWithPhase : kKnobHeight;
    // Example: titleBottom 40, panel bottom 400 and a block of 130 give 64 + (400 - 64 - 130) / 2
    // - 10 = 157. When the free space is under 20, the max keeps the knob at 64.
    if (! knobTopAligned)
        knobTop = std::max(knobTop, knobTop + std::max(0, (panel.getBottom() - knobTop - block) / 2) - 10);

    const juce::Rectangle<int> knobBounds { centreX - kKnobWidth / 2, knobTop, kKnobWidth, kKnobHeight };
    gainKnob.setBounds(knobBounds);
    secondGainKnob.setBounds(knobBounds);
    if (phaseToggleVisible)
    {
        phaseLabel.setBounds(centreX - 59, knobTop + 142, 118, 16);
        phaseButton.setBounds(centreX - 27, knobTop + 162, 54, 24);
    }

    // Auto gain hides both knobs only while the auto button is shown, so a hidden auto button
    // never leaves the panel without a knob.
    const bool knobsHidden = autoGain && autoGainButtonVisible;
    gainKnob.setVisible(! knobsHidden && (linked || ! showSecondKnob));
    secondGainKnob.setVisible(! knobsHidden && ! linked && showSecondKnob);
    linkButton.setVisible(linkButtonVisible);
    autoButton.setVisible(autoGainButtonVisible);
    phaseLabel.setVisible(phaseToggleVisible);
    phaseButton.setVisible(phaseToggleVisible);
}

} // namespace tarvesh::ui_pro::effect_editor_master

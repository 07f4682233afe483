/*
 * Builds and lays out an input section above an output section, each holding two gain knobs, a
 * link button and an auto-gain plate. resized() splits the frame between the two sections and then
 * hands each one to layoutGainSection as a bundle of references. The linked and auto-gain flags
 * are stored here and only change which knobs show and where they sit, and a setter lays out again
 * only when its flag actually changes.
 */
#include "ui_pro/controls/panels/InputOutputPanel.h"

#include "ui_pro/controls/panels/ModulePanelSetup.h"
#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>

namespace tarvesh::ui_pro::controls
{
namespace
{

/// The "LINK" caption of a section; the layout keeps it hidden, so it only has to exist.
void configureLinkLabel(juce::Label& label)
{
    label.setText("LINK", juce::dontSendNotification);
    label.setColour(juce::Label::textColourId, style::colors().textPrimary);
    label.setJustificationType(juce::Justification::centred);
    label.setFont(style::makeFont(11.0f, juce::Font::bold));
    label.setBorderSize({ 0, 0, 0, 0 });
    label.setInterceptsMouseClicks(false, false);
}

/// A "GAIN" knob of the panel's smaller size.
void configureGainKnob(KnobControl& knob)
{
    knob.setTitle("GAIN");
    knob.setMaxDiameterOverride(60);
}

/// The auto-gain plate "A".
void configureAutoGainButton(OnOffButton& button)
{
    button.setClickingTogglesState(true);
    button.setTextOverride("A");
    button.setFillStyle(OnOffButton::FillStyle::Plate);
}

} // namespace

// Both sections start with a fixed title colour, which configureModulePanel below replaces with
// the given accent.
InputOutputPanel::InputOutputPanel(juce::Colour accent, juce::Colour /*secondaryAccent*/)
    : inputSection("INPUT", juce::Colour(0xfff67f2d)), outputSection("OUTPUT", juce::Colour(0xfff67f2d)),
      inputLinkLabel({}, {}), outputLinkLabel({}, {}), inputLinkButton(accent), inputAutoGainButton(accent),
      outputLinkButton(accent), outputAutoGainButton(accent)
{
    // This padding matches the 10 px margins that resized() subtracts from the frame by hand.
    sectionFrame.setContentPadding(10);
    addAndMakeVisible(sectionFrame);

    for (auto* section : { &inputSection, &outputSection })
    {
        configureModulePanel(*section, accent);
        addAndMakeVisible(*section);
    }

    for (auto* label : { &inputLinkLabel, &outputLinkLabel })
    {
        configureLinkLabel(*label);
        addAndMakeVisible(*label);
    }

    // The bundles hold references, so configuring through them changes the member controls
    // themselves.
    const GainSection sections[] = {
        { inputSection, inputLinkLabel, inputLinkButton, inputGainKnob1, inputGainKnob2,
          inputAutoGainButton },
        { outputSection, outputLinkLabel, outputLinkButton, outputGainKnob1, outputGainKnob2,
          outputAutoGainButton },
    };
    for (const auto& section : sections)
    {
        section.linkButton.setClickingTogglesState(true);
        addAndMakeVisible(section.linkButton);
        configureGainKnob(section.knob1);
        addAndMakeVisible(section.knob1);
        configureGainKnob(section.knob2);
        addAndMakeVisible(section.knob2);
        configureAutoGainButton(section.autoGainButton);
        addAndMakeVisible(section.autoGainButton);
    }

    // Setting the size triggers the first resized(), with every flag false, so each section starts
    // with two knobs.
    setSize(260, 348);
}

void InputOutputPanel::setFlagAndLayOut(bool& flag, bool newValue)
{
    // Skipping an unchanged flag avoids a needless layout.
    if (flag == newValue)
        return;
    flag = newValue;
    resized();
}

void InputOutputPanel::setInputLinked(bool shouldBeLinked)
{
    setFlagAndLayOut(inputLinked, shouldBeLinked);
}

void InputOutputPanel::setOutputLinked(bool shouldBeLinked)
{
    setFlagAndLayOut(outputLinked, shouldBeLinked);
}

// Each half lays out on its own, so a change to both flags runs resized() twice.
void InputOutputPanel::setLinked(bool shouldBeLinked)
{
    setInputLinked(shouldBeLinked);
    setOutputLinked(shouldBeLinked);
}

void InputOutputPanel::setInputAutoGain(bool shouldBeAuto)
{
    setFlagAndLayOut(inputAutoGain, shouldBeAuto);
}

void InputOutputPanel::setOutputAutoGain(bool shouldBeAuto)
{
    setFlagAndLayOut(outputAutoGain, shouldBeAuto);
}

void InputOutputPanel::resized()
{
    sectionFrame.setBounds(getLocalBounds());
    const auto frame = sectionFrame.getBounds();
    const int x0 = frame.getX() + 10;
    const int y0 = frame.getY() + 10;
    const int w = std::max(0, frame.getWidth() - 20);
    const int h = std::max(0, frame.getHeight() - 20);

    // Example: the 260 x 348 default gives h = 328, upper = 159, gap 10 and an output height of
    // 159. For a tiny h such as 6, upper clamps to 0 and the gap shrinks to 6.
    const int upper = std::min(std::max(0, (h - 10) / 2), h);
    inputSection.setBounds(x0, y0, w, upper);
    // The gap is capped by the space left, so the output section's height never goes negative.
    const int gap = std::min(10, h - upper);
    outputSection.setBounds(x0, y0 + upper + gap, w, h - upper - gap);

    layoutGainSection({ inputSection, inputLinkLabel, inputLinkButton, inputGainKnob1, inputGainKnob2,
                        inputAutoGainButton },
                      inputLinked, inputAutoGain);
    layoutGainSection({ outputSection, outputLinkLabel, outputLinkButton, outputGainKnob1, outputGainKnob2,
                        outputAutoGainButton },
                      outputLinked, outputAutoGain);
}

// Title bounds are in the section's own coordinates, so they are shifted by the section's position
// to place siblings in this panel's coordinates.
void InputOutputPanel::layoutGainSection(const GainSection& section, bool linked, bool autoGain)
{
    const auto panel = section.panel.getBounds();
    const auto title = section.panel.getTitleBounds();
    const int left = panel.getX() + title.getX();
    const int right = left + title.getWidth();
    const int top = panel.getY() + title.getY();
    const int contentTop = top + title.getHeight() + 14;
    // Leaves a 10 px margin above the section's bottom edge and never goes below 0.
    const int contentHeight = std::max(0, panel.getBottom() - 10 - contentTop);

    section.linkLabel.setBounds({});
    section.linkLabel.setVisible(false);

    // Centres the 22 px buttons on the title row: a 30 px title gives top + 4.
    const int buttonY = top + title.getHeight() / 2 - 11;
    section.autoGainButton.setBounds(right - 58, buttonY, 58, 22);
    // The link button ends at right - 64, leaving 6 px before the auto-gain plate that ends at the
    // title's right edge.
    section.linkButton.setBounds(right - 98, buttonY, 34, 22);

    if (linked)
    {
        // Only knob1 moves here. knob2 keeps its last bounds but is hidden below.
        section.knob1.setBounds(panel.getX() + panel.getWidth() / 2 - 45, contentTop, 90, contentHeight);
    }
    else
    {
        // With 14 px side margins and a 4 px gap, a 240 px section gives (212 - 4) / 2 = 104 px
        // per knob.
        const int knobWidth = std::max(0, (std::max(0, panel.getWidth() - 28) - 4) / 2);
        section.knob1.setBounds(panel.getX() + 14, contentTop, knobWidth, contentHeight);
        section.knob2.setBounds(panel.getX() + 14 + knobWidth + 4, contentTop, knobWidth, contentHeight);
    }

    section.linkButton.setVisible(true);
    // Auto gain hides both knobs whatever the link state.
    section.knob1.setVisible(! autoGain);
    section.knob2.setVisible(! linked && ! autoGain);
    section.autoGainButton.setVisible(true);
}

} // namespace tarvesh::ui_pro::controls

/*
 * Names the output mode in a fixed text column and places a level knob in the style's knob area.
 * The mode text comes from a switch; the knob's visibility costs a repaint only when it flips.
 */
#include "ui_pro/controls/footer/OutputModeControl.h"

#include "ui_pro/controls/RepaintOnChange.h"
#include "ui_pro/style/StyleSheet.h"

namespace tarvesh::ui_pro::controls
{

OutputModeControl::OutputModeControl()
    : FooterTile(style::outputModeControl(), style::outputModeControl().textColumnWidth)
{
    outputLevelKnob.setTitleVisible(false);
    outputLevelKnob.setValueVisible(true);
    outputLevelKnob.setValuePlacement(KnobValuePlacement::Right);
    addAndMakeVisible(outputLevelKnob);
    // The base constructor's setSize ran before this class's resized could be reached, so the knob
    // is placed here once.
    resized();
}

OutputModeControl::~OutputModeControl() = default;

juce::String OutputModeControl::valueTextFor(OutputMode mode)
{
    switch (mode)
    {
    case OutputMode::Mono:
        return "Mono";
    case OutputMode::Stereo:
        return "Stereo";
    case OutputMode::Multi:
        return "Multi";
    }
    // Reached for any value outside the enumeration, which setOutputMode stores as given.
    return {};
}

void OutputModeControl::setOutputMode(OutputMode mode)
{
    assignAndRepaintIfChanged(*this, outputMode, mode);
}

void OutputModeControl::setOutputLevelKnobVisible(bool shouldBeVisible)
{
    if (outputLevelKnob.isVisible() == shouldBeVisible)
        return;
    outputLevelKnob.setVisible(shouldBeVisible);
    repaint();
}

juce::String OutputModeControl::getLabelText() const
{
    return "OUT:";
}

juce::String OutputModeControl::getValueText() const
{
    return valueTextFor(outputMode);
}

void OutputModeControl::resized()
{
    outputLevelKnob.setBounds(style::outputModeControl().knobBounds);
}

} // namespace tarvesh::ui_pro::controls

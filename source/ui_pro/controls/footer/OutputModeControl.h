#pragma once

#include "ui_pro/controls/footer/FooterTile.h"
#include "ui_pro/controls/footer/OutputMode.h"
#include "ui_pro/controls/inputs/KnobControl.h"

namespace tarvesh::ui_pro::controls
{

/// The footer tile naming the output channel layout: "OUT:" over "Mono", "Stereo" or "Multi" in
/// a fixed text column, with room at its right for an output level knob that its owner may show.
/// The knob is connected to nothing here. Display only. Message thread only.
class OutputModeControl : public FooterTile
{
public:
    /// 174 x 44, showing Stereo; the knob shows its value at its right and no title.
    OutputModeControl();
    ~OutputModeControl() override;

    /// "Mono", "Stereo", "Multi"; the empty text for any other value.
    static juce::String valueTextFor(OutputMode mode);

    /// Stores the mode as given; repaints only when it changed.
    void setOutputMode(OutputMode mode);
    OutputMode getOutputMode() const { return outputMode; }

    /// Shows or hides the level knob; repaints only when its visibility changed.
    void setOutputLevelKnobVisible(bool shouldBeVisible);
    bool isOutputLevelKnobVisible() const { return outputLevelKnob.isVisible(); }
    /// The level knob (its owner may bind and style it).
    KnobControl& getOutputLevelKnob() { return outputLevelKnob; }

    juce::String getLabelText() const override;
    juce::String getValueText() const override;

    /// The knob always gets the style's knob area, whatever the tile's size.
    void resized() override;

private:
    OutputMode outputMode = OutputMode::Stereo;
    KnobControl outputLevelKnob;
};

} // namespace tarvesh::ui_pro::controls

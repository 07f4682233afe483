#pragma once

#include "plugin/editor/bindings/KnobParameterBinding.h"
#include "plugin/editor/PluginEditor.h"
#include "ui_pro/controls/inputs/LaneBandSelectorControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
/// Ties the product's parameters to the bottom panel and to the shell controls that stand for
/// parameters (INPUT and OUTPUT gain, power, link, M/S, channel listen, lane/band selector), and
/// keeps the active target: which band of which lane the band knobs and the gain-reduction
/// panel edit. Created by the editor after the shell and the bottom panel, destroyed before
/// them. Message thread.
class PluginEditor::BottomControlBindings
{
public:
    /// Builds every binding for the editor's controls.
    explicit BottomControlBindings(PluginEditor& editorToBind);
    ~BottomControlBindings();

    BottomControlBindings(const BottomControlBindings&) = delete;
    BottomControlBindings& operator=(const BottomControlBindings&) = delete;

    /// Makes the band (clamped to 0..2) the active one and rebinds the band controls.
    void bindActiveBandParameters(int band);
    /// Makes the lane (clamped to 0..1) the active one for the editor and the bindings.
    void setActiveLane(int lane);
    /// Brings every lane-dependent display in line with the channel mode.
    void updateActiveReadout();
    /// Shows the active band's makeup plus its Auto GR makeup offset on the GAIN knob.
    void refreshEffectiveAutoGrGainDisplay();
    /// Applies the lane accent of the view, and the band colours too when asked.
    void applyActiveAccents(ui_pro::controls::LaneBandSelectorControl::ViewMode view, bool withBandColours);
    /// Configures the chart active bar's lane/band selector and installs its actions.
    void configureActiveSelector();
    /// Shows the active band again on the selector, the accents, the global panel and the first
    /// chart's overlay, without rebinding (a click on the band that is already active).
    void showActiveBandAgain();
    /// The view of the active lane in the current channel mode.
    ui_pro::controls::LaneBandSelectorControl::ViewMode currentView() const;
    /// The lane the band controls edit: lane A while Stereo Linked, else the active lane.
    int parameterLane() const;

    PluginEditor& editor;
    int activeBand = 1;
    int activeLane = 0;
    bool updatingControls = false;
    std::unique_ptr<juce::ParameterAttachment> channelModeAttachment;
    std::unique_ptr<juce::ParameterAttachment> bypassAttachment;
    std::unique_ptr<juce::ParameterAttachment> detectorSourceAttachment;
    std::unique_ptr<juce::ParameterAttachment> sidechainListenAttachment;
    std::unique_ptr<juce::ParameterAttachment> colorModeAttachment;
    std::unique_ptr<juce::ParameterAttachment> detectorModeAttachment;
    std::unique_ptr<juce::ParameterAttachment> channelListenAttachment;
    std::unique_ptr<KnobParameterBinding> mixBinding;
    std::unique_ptr<KnobParameterBinding> sidechainHpfBinding;
    std::unique_ptr<KnobParameterBinding> inputTrimBinding;
    std::unique_ptr<KnobParameterBinding> outputTrimBinding;
    float grPeakHoldDb = 0.0f;
    std::vector<std::unique_ptr<KnobParameterBinding>> bandKnobBindings;
    std::unique_ptr<KnobParameterBinding> makeupBinding;
    juce::RangedAudioParameter* targetParameter = nullptr;
    juce::RangedAudioParameter* autoGrParameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> targetAttachment;
    std::unique_ptr<juce::ParameterAttachment> autoGrAttachment;

    // Each side panel's second gain knob (shown for lane B) edits the same trim as its first.
    std::unique_ptr<KnobParameterBinding> inputTrimSecondBinding;
    std::unique_ptr<KnobParameterBinding> outputTrimSecondBinding;
    /// Raised between a target gesture begun on `targetAttachment` and its end; a rebinding ends
    /// the gesture first, and a later end then ends nothing.
    bool targetGestureOpen = false;
    /// What updateActiveReadout last showed (channel mode, lane, band), so an idle tick leaves
    /// the displays whose setters always repaint alone; -1 after anything else touched them.
    std::array<int, 3> shownReadout{ -1, -1, -1 };

private:
    juce::AudioProcessorValueTreeState& tree() const;
    /// The fixed bindings of the bottom panel and the shell controls, in table order.
    void bindFixedControls();
    /// Installs the gain-reduction panel's target and AUTO callbacks.
    void bindGainReductionPanel();
    /// Tears down the band bindings, ending an open gesture of the old band first.
    void unbindBandControls();
    /// The channel-mode attachment's callback.
    void showChannelMode(float plainValue);
    /// Writes a channel mode as one complete gesture.
    void writeChannelMode(int mode);
    /// The view's selector mode, gain titles, watermark and overlays after a lane change.
    void showLaneView(ui_pro::controls::LaneBandSelectorControl::ViewMode view, bool withBandColours);
    void clearControlCallbacks();
};
} // namespace tarvesh::dunmeresaucebuscomp

/*
 * Builds and tears down the editor's fixed parameter bindings: knob bindings and parameter
 * attachments that link the bottom panel, the gain-reduction panel and the shell's power, trim,
 * link, M/S and channel-listen controls to the processor's parameter tree. Each attachment shows
 * values through a lambda while updatingControls is raised, and the control callbacks write edits
 * back to the tree. The constructor installs the selector actions, then the gain-reduction
 * callbacks, the active band and the fixed controls. The destructor drops every callback before
 * ending any open target gesture.
 */
#include "plugin/editor/BottomControlBindings.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/editor/bindings/BypassToggle.h"
#include "plugin/editor/bindings/ControlParameterAttachment.h"
#include "plugin/editor/bindings/HostParameterIndexMark.h"
#include "plugin/editor/bindings/ParameterAccess.h"
#include "plugin/editor/bindings/ParameterUndoSteps.h"
#include "plugin/editor/EditorLaneViews.h"
#include "plugin/processor/PluginProcessor.h"

// Construction, the fixed bindings of the bottom panel and the shell controls, and destruction.
// The active band and lane are in BottomControlBindingsActiveTarget.cpp.
namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using ui_pro::controls::ChannelListenControl;

// The plain value for an on/off parameter: true writes 1 and false writes 0.
float switchValue(bool on)
{
    return on ? 1.0f : 0.0f;
}
} // namespace

PluginEditor::BottomControlBindings::BottomControlBindings(PluginEditor& editorToBind)
    : editor(editorToBind)
{
    // The selector's actions are installed even when the editor has no bottom panel, because
    // everything after the null check needs that panel.
    configureActiveSelector();
    if (editor.bottomControls == nullptr)
        return;
    // The panel's callbacks go in before any target attachment exists, and each one checks
    // targetAttachment for null, so an early gesture does nothing.
    bindGainReductionPanel();
    bindActiveBandParameters(activeBand);
    // Bound last, because the channel-mode attachment's initial update calls showChannelMode,
    // which binds the active band a second time.
    bindFixedControls();
}

PluginEditor::BottomControlBindings::~BottomControlBindings()
{
    // Callbacks are cleared first because each lambda captures this, and no control may call into
    // the bindings while they are being destroyed.
    clearControlCallbacks();
    // The host must not be left with a target gesture that nobody ends.
    unbindBandControls();
}

juce::AudioProcessorValueTreeState& PluginEditor::BottomControlBindings::tree() const
{
    return editor.pluginProcessor.apvts;
}

void PluginEditor::BottomControlBindings::bindGainReductionPanel()
{
    auto& panel = editor.bottomControls->grIntelligence;
    // A second begin while a gesture is already open is ignored, so the host sees one begin per
    // drag.
    panel.onTargetGestureBegin = [this] {
        if (targetAttachment == nullptr || targetGestureOpen)
            return;
        targetGestureOpen = true;
        beginGestureStep(tree(), *targetAttachment);
    };
    panel.onTargetGainReductionChanged = [this](float targetDb) {
        // Only inside a gesture begun on the band bound now: after a rebinding mid-drag the rest
        // of the drag writes nothing to the new band.
        if (! updatingControls && targetAttachment != nullptr && targetGestureOpen)
            targetAttachment->setValueAsPartOfGesture(targetDb);
    };
    // An end with no open gesture is dropped, for example one that arrives after
    // unbindBandControls has already ended it.
    panel.onTargetGestureEnd = [this] {
        if (targetAttachment == nullptr || ! targetGestureOpen)
            return;
        targetGestureOpen = false;
        targetAttachment->endGesture();
    };
    // autoGrAttachment belongs to the active band, so the switch writes auto_gr for whichever band
    // and lane are bound now.
    panel.onAutoThresholdEnabledChanged = [this](bool on) {
        writeControlValue(tree(), autoGrAttachment.get(), updatingControls, switchValue(on));
    };
}

void PluginEditor::BottomControlBindings::bindFixedControls()
{
    auto& controls = *editor.bottomControls;
    auto& shell = editor.master;
    auto& bar = shell.chartActiveBar;
    auto& parameters = tree();

    // A binding for a parameter the tree does not know stays null, and that knob is left unbound.
    const auto bindKnob = [&parameters](std::string_view id, ui_pro::controls::KnobControl& knob) {
        auto* parameter = rangedParameter(parameters, id);
        return parameter != nullptr ? std::make_unique<KnobParameterBinding>(*parameter, knob, parameters) : nullptr;
    };
    // An attachment that shows each value through `show`, with the control marked with the
    // parameter's host index when asked; null for a parameter the tree does not know.
    const auto attach = [this, &parameters](std::string_view id, std::function<void(float)> show,
                                            juce::Component* markedControl) {
        auto* parameter = rangedParameter(parameters, id);
        if (parameter == nullptr)
            return std::unique_ptr<juce::ParameterAttachment>();
        if (markedControl != nullptr)
            markHostParameterIndex(*markedControl, *parameter);
        return makeControlAttachment(*parameter, parameters, updatingControls, std::move(show));
    };

    mixBinding = bindKnob(param_ids::dryWetPct, controls.mixKnob);
    sidechainHpfBinding = bindKnob(param_ids::sidechainHpfHz, controls.hpfKnob);

    // The button shows on for a plain value of 0.5 or more, and it is marked with the parameter's
    // host index.
    sidechainListenAttachment = attach(
        param_ids::sidechainListen,
        [&controls](float v) { controls.sidechainListenButton.setToggleState(v >= 0.5f, juce::dontSendNotification); },
        &controls.sidechainListenButton);
    // The click writes the button's toggle state as 1 or 0, and the handler is installed only when
    // the attachment exists.
    if (sidechainListenAttachment != nullptr)
        controls.sidechainListenButton.onClick = [this, &controls] {
            writeControlValue(tree(), sidechainListenAttachment.get(), updatingControls,
                              switchValue(controls.sidechainListenButton.getToggleState()));
        };

    colorModeAttachment = attach(
        param_ids::colorMode,
        [&controls](float v) { controls.modeChoice.setSelectedId(choiceCodeForValue(v, 0, 3), juce::dontSendNotification); },
        &controls.modeChoice);
    // The combo id is clamped to the parameter's 0..3 range before it is written, so an id of 5
    // writes 3.
    if (colorModeAttachment != nullptr)
        controls.modeChoice.onChange = [this](int id) {
            writeControlValue(tree(), colorModeAttachment.get(), updatingControls,
                              static_cast<float>(std::clamp(id, 0, 3)));
        };

    detectorModeAttachment = attach(
        param_ids::detectorMode,
        [&controls](float v) {
            controls.detectorChoice.setSelectedId(choiceCodeForValue(v, 0, 2), juce::dontSendNotification);
        },
        &controls.detectorChoice);
    if (detectorModeAttachment != nullptr)
        controls.detectorChoice.onChange = [this](int id) {
            writeControlValue(tree(), detectorModeAttachment.get(), updatingControls,
                              static_cast<float>(std::clamp(id, 0, 2)));
        };

    // The selector's enum is cast to and from the choice index 0..2, so its order must match the
    // parameter's choices.
    channelListenAttachment = attach(
        param_ids::msListen,
        [&bar](float v) {
            bar.channelListen.setSelection(static_cast<ChannelListenControl::Selection>(choiceCodeForValue(v, 0, 2)),
                                           juce::dontSendNotification);
        },
        &bar.channelListen);
    if (channelListenAttachment != nullptr)
        bar.channelListen.onSelectionChanged = [this](ChannelListenControl::Selection selection) {
            writeControlValue(tree(), channelListenAttachment.get(), updatingControls,
                              static_cast<float>(static_cast<int>(selection)));
        };

    inputTrimBinding = bindKnob(param_ids::inputTrimDb, shell.inputPanel.gainKnob);
    inputTrimSecondBinding = bindKnob(param_ids::inputTrimDb, shell.inputPanel.secondGainKnob);
    outputTrimBinding = bindKnob(param_ids::outputTrimDb, shell.outputPanel.gainKnob);
    outputTrimSecondBinding = bindKnob(param_ids::outputTrimDb, shell.outputPanel.secondGainKnob);

    // The power button shows the inverse of bypass and is lit while the plain value is under 0.5.
    // It carries no host-index mark, and neither does the external-sidechain button below.
    bypassAttachment = attach(
        param_ids::bypass,
        [&shell](float v) { shell.powerButton.setToggleState(v < 0.5f, juce::dontSendNotification); }, nullptr);
    if (bypassAttachment != nullptr)
        shell.powerButton.onClick = [this] {
            // Decided from the parameter, not the button: a click always flips the parameter.
            if (! updatingControls)
                toggleBypassAsUndoStep(tree());
        };

    detectorSourceAttachment = attach(
        param_ids::detectorSource,
        [&controls](float v) {
            controls.externalSidechainButton.setToggleState(v >= 0.5f, juce::dontSendNotification);
        },
        nullptr);
    if (detectorSourceAttachment != nullptr)
        controls.externalSidechainButton.onClick = [this] {
            // The new value is the opposite of the parameter's current value, whatever the button
            // shows: a value of 0 writes 1.
            const bool external = rawParameterValue(tree(), param_ids::detectorSource) >= 0.5f;
            writeControlValue(tree(), detectorSourceAttachment.get(), updatingControls, switchValue(! external));
        };

    channelModeAttachment = attach(
        param_ids::channelMode, [this](float v) { showChannelMode(v); }, nullptr);
    if (channelModeAttachment != nullptr)
    {
        bar.linkButton.onClick = [this] {
            if (updatingControls)
                return;
            const int mode = channelModeOf(tree());
            // Link toggles Stereo Linked. From any split mode it writes linked, and from linked it
            // restores the split mode held in the processor's lastSplitChannelMode.
            writeChannelMode(mode != kStereoLinkedMode ? kStereoLinkedMode
                                                       : editor.pluginProcessor.lastSplitChannelMode.load());
            updateActiveReadout();
        };
        bar.midSideButton.onClick = [this] {
            if (updatingControls)
                return;
            // M/S toggles between Mid/Side and Left/Right. From Stereo Linked it writes Mid/Side,
            // and the UI then returns to the first lane.
            writeChannelMode(channelModeOf(tree()) == kMidSideMode ? kLeftRightMode : kMidSideMode);
            setActiveLane(0);
            updateActiveReadout();
        };
    }

    // Every attachment pushes its current value once, so the controls match the tree when the
    // editor opens. The channel-mode attachment comes last and runs showChannelMode.
    for (auto* attachment : { sidechainListenAttachment.get(), colorModeAttachment.get(),
                              detectorModeAttachment.get(), channelListenAttachment.get(), bypassAttachment.get(),
                              detectorSourceAttachment.get(), channelModeAttachment.get() })
        if (attachment != nullptr)
            attachment->sendInitialUpdate();
}

void PluginEditor::BottomControlBindings::writeChannelMode(int mode)
{
    writeControlValue(tree(), channelModeAttachment.get(), updatingControls, static_cast<float>(mode));
}

void PluginEditor::BottomControlBindings::showChannelMode(float plainValue)
{
    // Runs with updatingControls raised (the attachment raises it).
    auto& bar = editor.master.chartActiveBar;
    // Linked lights only the link button and gives channel listen a single route. Mid/Side lights
    // M/S, and any other mode routes Left/Right.
    const int mode = channelModeCode(plainValue);
    bar.linkButton.setToggleState(mode == kStereoLinkedMode, juce::dontSendNotification);
    bar.midSideButton.setToggleState(mode == kMidSideMode, juce::dontSendNotification);
    using RoutingMode = ChannelListenControl::RoutingMode;
    bar.channelListen.setRoutingMode(mode == kStereoLinkedMode ? RoutingMode::Single
                                     : mode == kMidSideMode   ? RoutingMode::MidSide
                                                              : RoutingMode::LeftRight);
    bar.channelListen.setSelection(static_cast<ChannelListenControl::Selection>(choiceCodeForValue(
                                       rawParameterValue(tree(), param_ids::msListen), 0, 2)),
                                   juce::dontSendNotification);
    updateActiveReadout();
    // The band controls are rebound because parameterLane depends on the channel mode: linked
    // edits lane A, so the bound parameter ids can change.
    bindActiveBandParameters(activeBand);
}

void PluginEditor::BottomControlBindings::clearControlCallbacks()
{
    auto& shell = editor.master;
    auto& bar = shell.chartActiveBar;
    // Bottom-panel callbacks and marks exist only when the panel does, while the shell controls
    // are cleared either way.
    if (auto* controls = editor.bottomControls.get())
    {
        auto& panel = controls->grIntelligence;
        panel.onTargetGestureBegin = nullptr;
        panel.onTargetGainReductionChanged = nullptr;
        panel.onTargetGestureEnd = nullptr;
        panel.onAutoThresholdEnabledChanged = nullptr;
        controls->sidechainListenButton.onClick = nullptr;
        controls->modeChoice.onChange = nullptr;
        controls->detectorChoice.onChange = nullptr;
        controls->externalSidechainButton.onClick = nullptr;
        // These three controls and channelListen below are the ones that attach marked with a host
        // index.
        for (juce::Component* marked : std::initializer_list<juce::Component*>{
                 &controls->sidechainListenButton, &controls->modeChoice, &controls->detectorChoice })
            clearHostParameterIndex(*marked);
    }
    shell.powerButton.onClick = nullptr;
    bar.linkButton.onClick = nullptr;
    bar.midSideButton.onClick = nullptr;
    bar.channelListen.onSelectionChanged = nullptr;
    clearHostParameterIndex(bar.channelListen);
    bar.laneBandSelector.clearActions();
}
} // namespace tarvesh::dunmeresaucebuscomp

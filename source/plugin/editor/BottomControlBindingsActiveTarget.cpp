/*
 * Keeps the active target: the band (0..2) and lane (0..1) that the band knobs, the GAIN knob and
 * the gain-reduction panel edit. It also keeps the selector, accents, titles, watermark and
 * overlays that show this target in step with it. bindActiveBandParameters tears down the old band
 * bindings and builds new ones on parameterLane. setActiveLane and updateActiveReadout follow lane
 * and channel-mode changes, and configureActiveSelector turns selector choices into channel-mode
 * writes, lane changes and rebinding. shownReadout caches the last full readout, and accent or
 * view changes reset it to -1.
 */
#include "plugin/editor/BottomControlBindings.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/editor/bindings/ControlParameterAttachment.h"
#include "plugin/editor/bindings/ParameterAccess.h"
#include "plugin/editor/bindings/ParameterValueText.h"
#include "plugin/editor/EditorLaneViews.h"
#include "plugin/processor/PluginProcessor.h"
#include "ui_pro/style/AccentColours.h"

#include <algorithm>
#include <cmath>

// The active target of the bindings: which band of which lane the band knobs and the
// gain-reduction panel edit, and the selector, accents, titles and readouts that show it.
namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using ui_pro::controls::LaneBandSelectorControl;
using ViewMode = LaneBandSelectorControl::ViewMode;
using BandMode = LaneBandSelectorControl::BandMode;
namespace style = ui_pro::style;

/// The channel mode and lane a view selects from the selector's list.
struct ViewSelection
{
    int channelMode;
    int lane;
};

// Single-lane views pick their own lane, the combined L/R and M/S views pick the first lane, and
// Stereo or any other view picks Stereo Linked. For example, Side gives Mid/Side on lane 1.
ViewSelection selectionForView(ViewMode view)
{
    switch (view)
    {
        case ViewMode::Left: return { kLeftRightMode, 0 };
        case ViewMode::Right: return { kLeftRightMode, 1 };
        case ViewMode::LeftRight: return { kLeftRightMode, 0 };
        case ViewMode::Mid: return { kMidSideMode, 0 };
        case ViewMode::Side: return { kMidSideMode, 1 };
        case ViewMode::MidSide: return { kMidSideMode, 0 };
        case ViewMode::Stereo:
        default: return { kStereoLinkedMode, 0 };
    }
}

// Low is 0 and High is 2, and every other band mode counts as the middle band, 1.
int bandIndexOfSelector(BandMode band)
{
    return band == BandMode::Low ? 0 : (band == BandMode::High ? 2 : 1);
}
} // namespace

ViewMode PluginEditor::BottomControlBindings::currentView() const
{
    return activeLaneView(channelModeOf(tree()), activeLane);
}

int PluginEditor::BottomControlBindings::parameterLane() const
{
    return channelModeOf(tree()) == kStereoLinkedMode ? 0 : activeLane;
}

void PluginEditor::BottomControlBindings::unbindBandControls()
{
    // An open target gesture belongs to the band going away: end it before its attachment goes.
    if (targetGestureOpen && targetAttachment != nullptr)
        targetAttachment->endGesture();
    // The flag is cleared even without an attachment, so a later end from the panel ends nothing.
    targetGestureOpen = false;
    makeupBinding.reset();
    for (auto& binding : bandKnobBindings)
        binding.reset();
    bandKnobBindings.clear();
    targetAttachment.reset();
    autoGrAttachment.reset();
    // The raw pointers are cleared too, so a band whose parameters are missing leaves them null
    // rather than pointing at the old band.
    targetParameter = nullptr;
    autoGrParameter = nullptr;
}

void PluginEditor::BottomControlBindings::bindActiveBandParameters(int band)
{
    // The lane is read back from editor.activeLaneForUi, so callers must set that first, as
    // setActiveLane does.
    activeBand = std::clamp(band, 0, 2);
    activeLane = std::clamp(editor.activeLaneForUi, 0, 1);
    // Unbinding comes before the null check, so even without a bottom panel an open gesture is
    // ended and nothing stays bound.
    unbindBandControls();
    if (editor.bottomControls == nullptr)
        return;

    auto& controls = *editor.bottomControls;
    auto& parameters = tree();
    const int lane = parameterLane();
    // Ids are built from band, lane and name through bandParameterId. A name the tree lacks gives
    // a null parameter, which is skipped below.
    const auto idOf = [&](std::string_view name) { return bandParameterId(activeBand, lane, name); };
    targetParameter = rangedParameter(parameters, idOf("target_gr_db"));
    autoGrParameter = rangedParameter(parameters, idOf("auto_gr"));

    const std::pair<const char*, ui_pro::controls::KnobControl*> knobs[] = {
        { "threshold_db", &controls.thresholdKnob },
        { "ratio", &controls.ratioKnob },
        { "attack", &controls.attackKnob },
        { "release", &controls.releaseKnob },
    };
    for (const auto& [name, knob] : knobs)
        if (auto* parameter = rangedParameter(parameters, idOf(name)))
            bandKnobBindings.push_back(std::make_unique<KnobParameterBinding>(*parameter, *knob, parameters));

    if (auto* makeup = rangedParameter(parameters, idOf("makeup_db")))
    {
        auto& processor = editor.pluginProcessor;
        const auto autoGrId = idOf("auto_gr");
        // The band and lane are copied into the offset lambda, so it keeps reading the slot it was
        // built for.
        const int boundBand = activeBand;
        makeupBinding = std::make_unique<KnobParameterBinding>(
            *makeup, controls.gainKnob, parameters, [&processor, autoGrId, lane, boundBand] {
                // The offset is 0 unless auto_gr exists and is on, and the negated comparison also
                // treats a NaN value as off. Otherwise it reads runtimeMakeupOffsetDb[lane][band],
                // for example lane 1, band 2.
                if (rangedParameter(processor.apvts, autoGrId) == nullptr
                    || ! (rawParameterValue(processor.apvts, autoGrId) >= 0.5f))
                    return 0.0f;
                return processor.runtimeMakeupOffsetDb[static_cast<std::size_t>(lane)][static_cast<std::size_t>(boundBand)]
                    .load(std::memory_order_relaxed);
            });
    }

    auto& panel = controls.grIntelligence;
    if (targetParameter != nullptr)
    {
        targetAttachment = makeControlAttachment(*targetParameter, parameters, updatingControls,
                                                 [&panel](float v) { panel.setTargetGainReduction(v); });
        // Each attachment pushes its current value at once, so the panel shows the new band's
        // target and AUTO state.
        targetAttachment->sendInitialUpdate();
    }
    if (autoGrParameter != nullptr)
    {
        autoGrAttachment = makeControlAttachment(*autoGrParameter, parameters, updatingControls,
                                                 [&panel](float v) { panel.setAutoThresholdEnabled(v >= 0.5f); });
        autoGrAttachment->sendInitialUpdate();
    }
    // This runs only after makeupBinding exists, because the refresh returns early while it is
    // null.
    refreshEffectiveAutoGrGainDisplay();

    // The selector, accents, band text and first chart's overlay then show the new band, and
    // applyActiveAccents also resets shownReadout.
    const auto view = currentView();
    auto& selector = editor.master.chartActiveBar.laneBandSelector;
    selector.setBandMode(selectorBandOf(activeBand));
    selector.setViewMode(view);
    applyActiveAccents(view, true);
    editor.master.globalPanel.setActiveBandText(LaneBandSelectorControl::bandLabel(selectorBandOf(activeBand)));
    editor.chartA.multibandOverlay.setActiveBand(overlayBandOf(activeBand));
    editor.refreshMultibandOverlayFromParameters();
}

void PluginEditor::BottomControlBindings::refreshEffectiveAutoGrGainDisplay()
{
    // Nothing is pushed while the user drags the GAIN knob, so the offset display cannot move the
    // knob during the drag.
    if (makeupBinding == nullptr || makeupBinding->dragActive)
        return;
    // The binding's display offset is the Auto GR makeup offset of its band and lane. The knob
    // repaints on every push, so an unchanged value is not pushed again.
    auto& binding = *makeupBinding;
    const float makeup = rawParameterValue(tree(), bandParameterId(activeBand, parameterLane(), "makeup_db"));
    const float shownMin = binding.parameter.getNormalisableRange().start;
    const float shownMax = binding.parameter.getNormalisableRange().end;
    const float sum = makeup + binding.currentOffset();
    // The sum is clamped to the parameter's range, and a non-finite sum shows the range start. For
    // example, 4 dB of makeup plus a 3 dB offset gives 7 dB, and a range ending at 6 dB would show
    // 6.
    const float shown = std::isfinite(sum) ? std::clamp(sum, shownMin, shownMax) : shownMin;
    const float normalised = binding.parameter.convertTo0to1(shown);
    // The push is skipped only when both the knob's normalised position and its text already equal
    // the predicted ones.
    if (normalised == binding.knob.getNormalisedValue()
        && binding.knob.getValueText() == parameterValueText(binding.parameter, normalised))
        return;
    // showValue receives the plain makeup value; the clamped sum above serves only for the
    // comparison.
    binding.showValue(makeup);
}

void PluginEditor::BottomControlBindings::applyActiveAccents(ViewMode view, bool withBandColours)
{
    // Accents change outside updateActiveReadout, so its cache is invalidated to force a full
    // repaint on the next call.
    shownReadout = { -1, -1, -1 };
    const auto role = laneRoleOfView(view, activeLane);
    const auto base = style::laneBaseAccentColour(role);
    auto& bar = editor.master.chartActiveBar;
    bar.laneBandSelector.setViewAccentColour(base);
    editor.master.setInputOutputAccentColour(base);
    if (! withBandColours)
        return;
    const auto bandColour = style::laneBandAccentColour(role, activeBand);
    bar.laneBandSelector.setBandAccentColour(bandColour);
    bar.linkButton.setAccentColour(bandColour);
    bar.midSideButton.setAccentColour(bandColour);
    if (editor.bottomControls != nullptr)
        editor.bottomControls->setActiveBandAccentColour(bandColour);
}

void PluginEditor::BottomControlBindings::showLaneView(ViewMode view, bool withBandColours)
{
    auto& shell = editor.master;
    shownReadout = { -1, -1, -1 };
    shell.chartActiveBar.laneBandSelector.setViewMode(view);
    if (withBandColours)
        applyActiveAccents(view, true);
    else
    {
        const auto base = style::laneBaseAccentColour(laneRoleOfView(view, activeLane));
        shell.chartActiveBar.laneBandSelector.setViewAccentColour(base);
        shell.setInputOutputAccentColour(base);
    }
    shell.setInputOutputGainTitles(view);
    // The watermark here uses the lane's own view, while updateActiveReadout shows the combined
    // view of the channel mode.
    editor.chartA.setChannelWatermark("CHANNEL", channelWatermarkValue(view),
                                      style::laneBaseAccentColour(laneRoleOfView(view, activeLane)));
    editor.refreshMultibandOverlayFromParameters();
}

void PluginEditor::BottomControlBindings::setActiveLane(int lane)
{
    const int clamped = std::clamp(lane, 0, 1);
    // The lane is stored before rebinding, because bindActiveBandParameters reads it from
    // activeLaneForUi.
    editor.activeLaneForUi = clamped;
    if (clamped != activeLane)
    {
        activeLane = clamped;
        // A real lane change rebinds, and the rebinding already applies band colours, so the view
        // is then shown without them. The same lane only refreshes the view, this time with band
        // colours.
        bindActiveBandParameters(activeBand);
        showLaneView(currentView(), false);
        return;
    }
    showLaneView(currentView(), true);
}

void PluginEditor::BottomControlBindings::updateActiveReadout()
{
    if (editor.bottomControls == nullptr)
        return;
    auto& shell = editor.master;
    auto& selector = shell.chartActiveBar.laneBandSelector;
    const int mode = channelModeOf(tree());
    const bool linked = mode == kStereoLinkedMode;
    shell.chartActiveBar.setLaneLinked(linked);
    shell.setLinked(linked);
    // Stereo Linked allows only lane A, so a linked mode moves the UI back to lane 0, rebinding
    // when the lane was 1.
    if (linked && editor.activeLaneForUi != 0)
        setActiveLane(0);

    const int lane = editor.activeLaneForUi;
    const std::array<int, 3> readout{ mode, lane, activeBand };
    // When mode, lane and band are unchanged, as on an idle tick, only the overlay and the chart
    // layout are refreshed.
    if (readout == shownReadout)
    {
        editor.refreshMultibandOverlayFromParameters();
        editor.layoutChartStack();
        return;
    }
    const auto view = activeLaneView(mode, lane);
    const auto role = laneRoleOfView(view, lane);
    // The watermark and view text show the whole channel mode (Stereo, M/S or L/R), not the active
    // lane.
    const auto watermarkView = linked ? ViewMode::Stereo : (mode == kMidSideMode ? ViewMode::MidSide : ViewMode::LeftRight);
    shell.globalPanel.setActiveViewText(linked ? "Stereo" : (mode == kMidSideMode ? "M/S" : "L/R"));

    const auto base = style::laneBaseAccentColour(role);
    const auto bandColour = style::laneBandAccentColour(role, activeBand);
    selector.setViewAccentColour(base);
    selector.setBandAccentColour(bandColour);
    shell.chartActiveBar.linkButton.setAccentColour(bandColour);
    shell.chartActiveBar.midSideButton.setAccentColour(bandColour);
    editor.bottomControls->setActiveBandAccentColour(bandColour);

    const bool bandVisible = shell.config.activeBandVisible;
    selector.setViewMode(view);
    selector.setBandSectionVisible(bandVisible);
    shell.globalPanel.setActiveBandVisible(bandVisible);
    if (bandVisible)
        shell.globalPanel.setActiveBandText(LaneBandSelectorControl::bandLabel(selector.getBandMode()));

    shell.setInputOutputGainTitles(view);
    shell.setInputOutputAccentColour(base);
    editor.chartA.setChannelWatermark("CHANNEL", channelWatermarkValue(watermarkView), base);
    shell.setFooterMeterLinkedMode(linked);
    shell.setFooterMeterMidSideMode(mode == kMidSideMode);
    // The triple is cached only after every display has been set, so the next call with the same
    // triple takes the short path.
    shownReadout = readout;
    editor.refreshMultibandOverlayFromParameters();
    editor.layoutChartStack();
}

// Nothing is rebound here, so the active band's attachments and any gesture open on it stay as
// they are.
void PluginEditor::BottomControlBindings::showActiveBandAgain()
{
    auto& selector = editor.master.chartActiveBar.laneBandSelector;
    selector.setBandMode(selectorBandOf(activeBand));
    applyActiveAccents(currentView(), true);
    editor.master.globalPanel.setActiveBandText(LaneBandSelectorControl::bandLabel(selectorBandOf(activeBand)));
    editor.chartA.multibandOverlay.setActiveBand(overlayBandOf(activeBand));
}

void PluginEditor::BottomControlBindings::configureActiveSelector()
{
    auto& selector = editor.master.chartActiveBar.laneBandSelector;
    // The selector is read-only and ignores the mouse for itself and its children; its view and
    // band choices are handled by the actions installed below.
    selector.setReadOnly(true);
    selector.setActivePrefixVisible(false);
    selector.setInterceptsMouseClicks(false, false);
    selector.setBandSectionVisible(true);
    selector.setBandMode(selectorBandOf(activeBand));

    LaneBandSelectorControl::Actions actions;
    actions.currentView = [this] {
        // Without a channel-mode parameter the selector shows Stereo.
        if (rangedParameter(tree(), param_ids::channelMode) == nullptr)
            return ViewMode::Stereo;
        return currentView();
    };
    actions.selectView = [this](ViewMode view) {
        // Nothing is written without a channel-mode attachment. The mode is written before the
        // lane, so setActiveLane works with the new mode.
        if (channelModeAttachment == nullptr)
            return;
        const auto selection = selectionForView(view);
        writeChannelMode(selection.channelMode);
        setActiveLane(selection.lane);
    };
    actions.currentBand = [this] { return selectorBandOf(activeBand); };
    actions.selectBand = [this](BandMode band) {
        const int index = bandIndexOfSelector(band);
        // A different band rebinds, while the active band only redraws, so an open target gesture
        // on it is not ended.
        if (index != activeBand)
            bindActiveBandParameters(index);
        else
            showActiveBandAgain();
    };
    actions.isSelectionEnabled = [] { return true; };
    selector.setActions(std::move(actions));
}
} // namespace tarvesh::dunmeresaucebuscomp

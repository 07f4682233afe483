#include "plugin/editor/PluginEditor.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/editor/bindings/ParameterAccess.h"
#include "plugin/editor/BottomControlBindings.h"
#include "plugin/editor/EditorLaneViews.h"
#include "plugin/processor/PluginProcessor.h"
#include "ui_pro/plugin/X11WindowViewability.h"
#include "ui_pro/style/AccentColours.h"

#include <algorithm>
#include <array>
#include <cmath>

// The 30 Hz refresh: the editor polls the processor and pushes its state into the displays,
// whose setters repaint only what changed and never call back, so a refresh writes nothing.
namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using ui_pro::controls::CompressorChartComponent;
using ui_pro::controls::SmallMeter;
namespace ids = param_ids;
namespace style = ui_pro::style;

constexpr double kUnpreparedSampleRateHz = 48000.0;
/// Levels at or below this light no footer meter.
constexpr float kMeterFloorDb = -96.0f;
/// The held gain-reduction peak keeps this share of itself per tick.
constexpr float kPeakHoldDecayPerTick = 0.94f;
constexpr float kCurveMinimumDb = -40.0f;
constexpr float kCurveMaximumDb = 20.0f;

/// A dB level as the footer meters take it: 0..1, 0 for non-finite or very low levels.
float meterLevel(float db)
{
    if (! std::isfinite(db) || db <= kMeterFloorDb)
        return 0.0f;
    return std::min(1.0f, std::pow(10.0f, db / 20.0f));
}

/// A trim's normalised value for the footer's level targets; 0.5 without the parameter.
float levelTarget(juce::AudioProcessorValueTreeState& tree, std::string_view id)
{
    const auto* parameter = rangedParameter(tree, id);
    if (parameter == nullptr)
        return 0.5f;
    const float value = parameter->getValue();
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.5f;
}

/// The compression ratio of a ratio choice code: rounded (halves away from zero), 0..6.
float chartRatioForChoice(float code)
{
    static constexpr std::array<float, 7> kRatios{ 1.5f, 2.0f, 3.0f, 4.0f, 6.0f, 10.0f, 20.0f };
    const float rounded = std::isfinite(code) ? std::round(std::clamp(code, 0.0f, 6.0f)) : 0.0f;
    return kRatios[static_cast<std::size_t>(rounded)];
}

/// A band's curve with its Auto GR offsets while Auto GR is on.
CompressorChartComponent::TransferCurve effectiveCurve(PluginProcessor& processor, int band, int lane)
{
    auto& tree = processor.apvts;
    const auto laneIndex = static_cast<std::size_t>(lane);
    const auto bandIndex = static_cast<std::size_t>(band);
    const bool autoGr = rawParameterValue(tree, bandParameterId(band, lane, "auto_gr")) >= 0.5f;
    float threshold = rawParameterValue(tree, bandParameterId(band, lane, "threshold_db"));
    float makeup = rawParameterValue(tree, bandParameterId(band, lane, "makeup_db"));
    if (autoGr)
    {
        threshold += processor.runtimeThresholdOffsetDb[laneIndex][bandIndex].load(std::memory_order_relaxed);
        makeup += processor.runtimeMakeupOffsetDb[laneIndex][bandIndex].load(std::memory_order_relaxed);
    }
    const auto ratioId = bandParameterId(band, lane, "ratio");
    CompressorChartComponent::TransferCurve curve;
    curve.thresholdDb = std::isfinite(threshold) ? std::clamp(threshold, kCurveMinimumDb, kCurveMaximumDb) : 0.0f;
    curve.ratio = rangedParameter(tree, ratioId) != nullptr ? chartRatioForChoice(rawParameterValue(tree, ratioId)) : 4.0f;
    curve.makeupDb = makeup;
    curve.enabled = true;
    return curve;
}

/// Whether the editor has a window that nobody can see: the editor or a parent hidden, or the
/// window unmapped, minimised (a window manager unmaps a minimised window) or inside a window the
/// host unmapped. Without a window of its own the editor paints nothing anyway, and what a tick
/// stores is still wanted (a host may show it later). One question to the X server per tick:
/// JUCE's isShowing would ask twice more.
bool windowHiddenFromView(const juce::Component& editor)
{
    auto* peer = editor.getPeer();
    if (peer == nullptr)
        return false;
    for (auto* component = &editor; component != nullptr; component = component->getParentComponent())
        if (! component->isVisible())
            return true;
    // A doubt never stops a refresh.
    return ! ui_pro::plugin::askX11WindowViewable(reinterpret_cast<unsigned long>(peer->getNativeHandle()))
                 .value_or(true);
}

/// One chart's curves, meters, history point and watermark for its lane.
void refreshChart(PluginProcessor& processor, CompressorChartComponent& chart, const ChartLaneView& lane,
                  const VrelTelemetrySnapshot& telemetry, bool linked, int activeBand)
{
    auto& tree = processor.apvts;
    chart.setTransferCurve(effectiveCurve(processor, std::clamp(activeBand, 0, 2), lane.lane));
    chart.setTransferCurveAccent(lane.role, activeBand);

    static const std::array<const char*, 3> kLabels{ "LO", "MID", "HI" };
    const bool lowOn = lowBandEnabledForLane(tree, lane.lane);
    const bool highOn = highBandEnabledForLane(tree, lane.lane);
    std::array<CompressorChartComponent::BandTransferCurve, 3> bands;
    for (int band = 0; band < 3; ++band)
    {
        auto& entry = bands[static_cast<std::size_t>(band)];
        const auto targetId = bandParameterId(band, lane.lane, "target_gr_db");
        entry.curve = effectiveCurve(processor, band, lane.lane);
        entry.accent = style::laneBandAccentColour(lane.role, band);
        entry.label = kLabels[static_cast<std::size_t>(band)];
        entry.targetGainReductionDb = rawParameterValue(tree, targetId, 3.0f);
        entry.showTarget = rawParameterValue(tree, bandParameterId(band, lane.lane, "auto_gr")) >= 0.5f;
        entry.visible = band == 1 || (band == 0 ? lowOn : highOn);
    }
    chart.setBandTransferCurves(bands);

    auto& core = processor.core;
    float gainReduction = std::max(0.0f, core.bandGainReductionDb(1, lane.lane));
    if (lowOn)
        gainReduction = std::max(gainReduction, core.bandGainReductionDb(0, lane.lane));
    if (highOn)
        gainReduction = std::max(gainReduction, core.bandGainReductionDb(2, lane.lane));

    const auto laneIndex = static_cast<std::size_t>(lane.lane);
    const float in = linked ? telemetry.inputRmsDb : telemetry.laneInputRmsDb[laneIndex];
    const float out = linked ? telemetry.outputRmsDb : telemetry.laneOutputRmsDb[laneIndex];
    chart.setMeterValuesDb(in, in, in, in, gainReduction, gainReduction, gainReduction, gainReduction);
    chart.setSignalHistoryValuesDb(in, in, out, out, gainReduction, gainReduction);
    chart.setChannelWatermark("CHANNEL", channelWatermarkValue(lane.view), style::laneBaseAccentColour(lane.role));
}
} // namespace

void PluginEditor::timerCallback()
{
    // A host may hide or minimise the window and keep the editor ticking; painting for nobody
    // would cost as much as painting on screen. Every tick reads fresh values, so the first one
    // after the window shows again catches up.
    if (windowHiddenFromView(*this))
        return;
    refreshHeaderActionState();
    refreshFooterTelemetry();
    refreshGainReductionIntelligence();
    refreshChartMeters();
}

void PluginEditor::refreshFooterTelemetry()
{
    const auto telemetry = pluginProcessor.core.telemetry(lastGoodTelemetry);
    const double processorRate = pluginProcessor.getSampleRate();
    const double sampleRate = processorRate > 0.0 ? processorRate : kUnpreparedSampleRateHz;
    const auto latencyMs = static_cast<float>(pluginProcessor.getLatencySamples() * 1000.0 / sampleRate);
    master.setFooterTelemetry(sampleRate, latencyMs, 0.0f);
    master.setFooterFixedOversamplingRate(1);
    master.setFooterOutputMode(pluginProcessor.getTotalNumOutputChannels() > 1 ? ui_pro::controls::OutputMode::Stereo
                                                                               : ui_pro::controls::OutputMode::Mono);

    const auto& inputs = telemetry.channelInputPeakDb;
    const auto& outputs = telemetry.channelOutputPeakDb;
    master.setFooterMeterPeaks(meterLevel(inputs[0]), meterLevel(inputs[1]), meterLevel(outputs[0]),
                               meterLevel(outputs[1]));
    const auto warningFor = [&telemetry](float channelPeakDb) {
        return telemetry.outputClipped && channelPeakDb >= telemetry.outputPeakDb ? SmallMeter::PeakWarning::Clip
                                                                                  : SmallMeter::PeakWarning::None;
    };
    master.setFooterOutputMeterPeakWarningsDb(outputs[0], outputs[1], warningFor(outputs[0]), warningFor(outputs[1]));

    const float inputTarget = levelTarget(pluginProcessor.apvts, ids::inputTrimDb);
    const float outputTarget = levelTarget(pluginProcessor.apvts, ids::outputTrimDb);
    master.setFooterInputLevelTargets(inputTarget, inputTarget);
    master.setFooterOutputLevelTargets(outputTarget, outputTarget);
}

void PluginEditor::refreshGainReductionIntelligence()
{
    if (bottomBindings == nullptr)
        return;
    auto& tree = pluginProcessor.apvts;
    const bool external = rawParameterValue(tree, ids::detectorSource) >= 0.5f;
    const int mode = channelModeOf(tree);
    master.powerButton.setToggleState(rawParameterValue(tree, ids::bypass) < 0.5f, juce::dontSendNotification);
    master.chartActiveBar.linkButton.setToggleState(mode == kStereoLinkedMode, juce::dontSendNotification);
    master.chartActiveBar.midSideButton.setToggleState(mode == kMidSideMode, juce::dontSendNotification);
    if (bottomControls != nullptr)
        bottomControls->externalSidechainButton.setToggleState(external, juce::dontSendNotification);

    bottomBindings->updateActiveReadout();
    if (bottomControls == nullptr)
        return;

    auto& bindings = *bottomBindings;
    const float measured = pluginProcessor.core.bandGainReductionDb(bindings.activeBand, bindings.activeLane);
    // A non-finite measurement must not poison the hold.
    if (std::isfinite(measured))
        bindings.grPeakHoldDb = std::max(kPeakHoldDecayPerTick * bindings.grPeakHoldDb, measured);
    else
        bindings.grPeakHoldDb *= kPeakHoldDecayPerTick;
    auto& panel = bottomControls->grIntelligence;
    panel.setMeasuredGainReduction(measured, bindings.grPeakHoldDb);
    panel.setTelemetryValid(std::isfinite(measured));
    if (bindings.makeupBinding != nullptr)
        bindings.refreshEffectiveAutoGrGainDisplay();

    juce::String tooltip = "Use the host external sidechain detector input";
    if (external)
        tooltip = pluginProcessor.hasActiveExternalSidechain()
                      ? "Using the host external sidechain detector input"
                      : "External sidechain selected but no host sidechain bus is active";
    bottomControls->externalSidechainButton.setTooltip(tooltip);
}

void PluginEditor::refreshMultibandOverlayFromParameters()
{
    const juce::ScopedValueSetter<bool> refreshing(refreshingOverlays, true);
    auto& tree = pluginProcessor.apvts;
    const int mode = channelModeOf(tree);
    const bool linked = mode == kStereoLinkedMode;
    const int activeBand = bottomBindings != nullptr ? bottomBindings->activeBand : 1;

    const std::array<CompressorChartComponent*, 2> charts{ &chartA, &chartB };
    for (int index = 0; index < 2; ++index)
    {
        const auto view = chartLaneView(mode, index);
        auto& overlay = charts[static_cast<std::size_t>(index)]->multibandOverlay;
        overlay.setBandAccents(style::laneBandAccentColour(view.role, 0), style::laneBandAccentColour(view.role, 1),
                               style::laneBandAccentColour(view.role, 2));
        const bool laneB = view.lane == 1;
        const float lowMid = lowBandEnabledForLane(tree, view.lane)
                                 ? rawParameterValue(tree, laneB ? ids::crossoverBLowMidHz : ids::crossoverALowMidHz, 250.0f)
                                 : 20.0f;
        const float midHigh =
            highBandEnabledForLane(tree, view.lane)
                ? rawParameterValue(tree, laneB ? ids::crossoverBMidHighHz : ids::crossoverAMidHighHz, 2500.0f)
                : 20000.0f;
        overlay.setCrossoverHz(lowMid, midHigh);
        for (int band = 0; band < 3; ++band)
        {
            const auto overlayBand = overlayBandOf(band);
            overlay.setBandMixPercent(overlayBand,
                                      rawParameterValue(tree, bandParameterId(band, view.lane, "mix_pct"), 100.0f));
            overlay.setBandMuted(overlayBand, rawParameterValue(tree, bandParameterId(band, view.lane, "mute")) >= 0.5f);
            overlay.setBandSoloed(overlayBand,
                                  rawParameterValue(tree, bandParameterId(band, view.lane, "solo")) >= 0.5f);
        }
        overlay.setActiveBand(overlayBandOf(activeBand));
        overlay.setActiveBandHighlightVisible(linked || activeLaneForUi == view.lane);
    }
}

void PluginEditor::refreshChartMeters()
{
    refreshMultibandOverlayFromParameters();
    layoutChartStack();
    const auto telemetry = pluginProcessor.core.telemetry(lastGoodTelemetry);
    const int mode = channelModeOf(pluginProcessor.apvts);
    const int activeBand = bottomBindings != nullptr ? bottomBindings->activeBand : 1;
    refreshChart(pluginProcessor, chartA, chartLaneView(mode, 0), telemetry, mode == kStereoLinkedMode, activeBand);
    refreshChart(pluginProcessor, chartB, chartLaneView(mode, 1), telemetry, mode == kStereoLinkedMode, activeBand);
}
} // namespace tarvesh::dunmeresaucebuscomp

#pragma once

#include "ui_pro/controls/footer/CpuUsageControl.h"
#include "ui_pro/controls/footer/LatencyControl.h"
#include "ui_pro/controls/footer/OutputModeControl.h"
#include "ui_pro/controls/footer/OversamplingControl.h"
#include "ui_pro/controls/footer/SampleRateControl.h"
#include "ui_pro/controls/meters/MeterPair.h"
#include "ui_pro/controls/meters/SmallMeter.h"
#include "ui_pro/layout/FooterBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{

/// The editor's footer: a footer bar that owns and places, in the style's footer slots, the
/// oversampling tile, the latency and sample-rate tiles, the input and output meter pairs, the
/// output-mode tile, the CPU tile and a version label, and passes its owner's values on to them
/// unchanged (each child sanitizes what it gets). Message thread only.
class EffectFooterControl : public layout::FooterBar
{
public:
    /// Builds the children and registers each in its slot; meters linked with their AUTO buttons
    /// hidden, the output level knob hidden, the version label empty.
    EffectFooterControl();
    /// Unregisters the children before they go, so no layout can reach them.
    ~EffectFooterControl() override;

    /// The version label shows "v" and the version, or nothing for an empty version.
    void setVersion(juce::String version);
    /// Sample rate (Hz), latency (ms) and CPU load (%) to their tiles, in that order.
    void setTelemetry(double sampleRateHz, double latencyMs, float cpuPercent);
    /// The oversampling tile's setFixedOversamplingRate.
    void setFixedOversamplingRate(int factor);
    /// Moves the actions into the oversampling tile.
    void setOversamplingActions(OversamplingActions actions);
    /// The oversampling tile's clearActions.
    void clearOversamplingActions();
    /// Shows or hides the output-mode tile's level knob.
    void setOutputLevelKnobVisible(bool shouldBeVisible);
    /// The output-mode tile's mode.
    void setOutputMode(OutputMode mode);
    /// Linear peaks: input left and right to the input pair, then output left and right to the
    /// output pair.
    void setMeterPeaks(float inputLeft, float inputRight, float outputLeft, float outputRight);
    /// The output pair's overlay levels (dB) and warnings.
    void setOutputMeterPeakWarningsDb(float leftDb, float rightDb, SmallMeter::PeakWarning leftWarning,
                                      SmallMeter::PeakWarning rightWarning);
    /// The input pair's level targets.
    void setInputLevelTargets(float upper, float lower);
    /// The output pair's level targets.
    void setOutputLevelTargets(float upper, float lower);
    /// The input pair's target texts.
    void setInputLevelTargetTexts(juce::String upper, juce::String lower);
    /// The output pair's target texts.
    void setOutputLevelTargetTexts(juce::String upper, juce::String lower);
    /// Resets the held maxima of the input pair, then the output pair.
    void resetMeterMaxPeaks();
    /// Linked mode of the input pair, then the output pair.
    void setMeterLinkedMode(bool shouldBeLinked);
    void setInputMeterLinkedMode(bool shouldBeLinked);
    void setOutputMeterLinkedMode(bool shouldBeLinked);
    /// Row labels "IN M" / "IN S" and "OUT M" / "OUT S", or the L / R ones.
    void setMeterMidSideMode(bool midSide);
    /// Passed on to both pairs (which can only hide their AUTO buttons).
    void setMeterAutoButtonsVisible(bool shouldBeVisible);

    const OversamplingControl& getOversamplingControl() const { return oversamplingControl; }
    const LatencyControl& getLatencyControl() const { return latencyControl; }
    const SampleRateControl& getSampleRateControl() const { return sampleRateControl; }
    const MeterPair& getInputMeters() const { return inputMeters; }
    const MeterPair& getOutputMeters() const { return outputMeters; }
    const OutputModeControl& getOutputModeControl() const { return outputModeControl; }
    const CpuUsageControl& getCpuUsageControl() const { return cpuUsageControl; }
    const juce::Label& getVersionLabel() const { return versionLabel; }

private:
    OversamplingControl oversamplingControl;
    LatencyControl latencyControl;
    SampleRateControl sampleRateControl;
    MeterPair inputMeters { "IN L", "IN R" };
    MeterPair outputMeters { "OUT L", "OUT R" };
    OutputModeControl outputModeControl;
    CpuUsageControl cpuUsageControl;
    juce::Label versionLabel { {}, {} };
};

} // namespace tarvesh::ui_pro::controls

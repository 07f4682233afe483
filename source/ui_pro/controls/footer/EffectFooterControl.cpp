/*
 * Builds the footer's children, puts each in its slot from the style's footer table, and forwards
 * the owner's values to them. The destructor empties the slots before the members go. Setters that
 * serve both meter pairs call the input pair first, then the output pair.
 */
#include "ui_pro/controls/footer/EffectFooterControl.h"

#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/StyleSheet.h"

#include <utility>

namespace tarvesh::ui_pro::controls
{

EffectFooterControl::EffectFooterControl()
{
    const auto& slots = style::footerSlots();
    setComponentSlot(oversamplingControl, slots.oversamplingSlot);
    setComponentSlot(latencyControl, slots.latencySlot);
    setComponentSlot(sampleRateControl, slots.sampleRateSlot);
    setComponentSlot(inputMeters, slots.inputMetersSlot);
    setComponentSlot(outputMeters, slots.outputMetersSlot);

    // Both pairs start linked, with their AUTO buttons set visible.
    inputMeters.setAutoButtonsVisible(true);
    outputMeters.setAutoButtonsVisible(true);
    inputMeters.setLinkedMode(true);
    outputMeters.setLinkedMode(true);

    // The level knob starts hidden until setOutputLevelKnobVisible shows it.
    outputModeControl.setOutputLevelKnobVisible(false);
    setComponentSlot(outputModeControl, slots.outputModeSlot);
    setComponentSlot(cpuUsageControl, slots.cpuUsageSlot);

    // The version text hugs the label's right edge with no border, uses the footer text size and
    // lets clicks through to the footer.
    versionLabel.setJustificationType(juce::Justification::centredRight);
    versionLabel.setColour(juce::Label::textColourId, style::colors().textPrimary);
    versionLabel.setFont(style::makeFont(style::typography().footerTextSize));
    versionLabel.setBorderSize({ 0, 0, 0, 0 });
    versionLabel.setInterceptsMouseClicks(false, false);
    setComponentSlot(versionLabel, slots.versionLabelSlot);
}

EffectFooterControl::~EffectFooterControl()
{
    // Members are destroyed only after this body runs, so clearing here leaves the bar no slot
    // that points at a destroyed child.
    clearComponentSlots();
}

void EffectFooterControl::setVersion(juce::String version)
{
    // Any non-empty text gets a "v" prefix; label listeners get no change notification.
    versionLabel.setText(version.isEmpty() ? juce::String() : "v" + version, juce::dontSendNotification);
}

void EffectFooterControl::setTelemetry(double sampleRateHz, double latencyMs, float cpuPercent)
{
    sampleRateControl.setSampleRateHz(sampleRateHz);
    // The latency arrives as a double and is narrowed to float; the tile sanitizes it.
    latencyControl.setLatencyMilliseconds(static_cast<float>(latencyMs));
    cpuUsageControl.setCpuPercent(cpuPercent);
}

void EffectFooterControl::setFixedOversamplingRate(int factor)
{
    // The tile drops any owner actions and shows the given factor, or 1 for zero or less.
    oversamplingControl.setFixedOversamplingRate(factor);
}

void EffectFooterControl::setOversamplingActions(OversamplingActions actions)
{
    // Setting them closes any open popup, then reads the owner's quality at once.
    oversamplingControl.setActions(std::move(actions));
}

void EffectFooterControl::clearOversamplingActions()
{
    // The tile keeps showing its last stored factor, now without a chevron.
    oversamplingControl.clearActions();
}

void EffectFooterControl::setOutputLevelKnobVisible(bool shouldBeVisible)
{
    outputModeControl.setOutputLevelKnobVisible(shouldBeVisible);
}

void EffectFooterControl::setOutputMode(OutputMode mode)
{
    outputModeControl.setOutputMode(mode);
}

void EffectFooterControl::setMeterPeaks(float inputLeft, float inputRight, float outputLeft,
                                        float outputRight)
{
    inputMeters.setPeaks(inputLeft, inputRight);
    outputMeters.setPeaks(outputLeft, outputRight);
}

void EffectFooterControl::setOutputMeterPeakWarningsDb(float leftDb, float rightDb,
                                                       SmallMeter::PeakWarning leftWarning,
                                                       SmallMeter::PeakWarning rightWarning)
{
    outputMeters.setPeakOverlaysDb(leftDb, rightDb, leftWarning, rightWarning);
}

void EffectFooterControl::setInputLevelTargets(float upper, float lower)
{
    inputMeters.setLevelTargetNormalised(upper, lower);
}

void EffectFooterControl::setOutputLevelTargets(float upper, float lower)
{
    outputMeters.setLevelTargetNormalised(upper, lower);
}

void EffectFooterControl::setInputLevelTargetTexts(juce::String upper, juce::String lower)
{
    inputMeters.setLevelTargetTexts(std::move(upper), std::move(lower));
}

void EffectFooterControl::setOutputLevelTargetTexts(juce::String upper, juce::String lower)
{
    outputMeters.setLevelTargetTexts(std::move(upper), std::move(lower));
}

void EffectFooterControl::resetMeterMaxPeaks()
{
    inputMeters.resetMaxPeaks();
    outputMeters.resetMaxPeaks();
}

void EffectFooterControl::setMeterLinkedMode(bool shouldBeLinked)
{
    inputMeters.setLinkedMode(shouldBeLinked);
    outputMeters.setLinkedMode(shouldBeLinked);
}

void EffectFooterControl::setInputMeterLinkedMode(bool shouldBeLinked)
{
    inputMeters.setLinkedMode(shouldBeLinked);
}

void EffectFooterControl::setOutputMeterLinkedMode(bool shouldBeLinked)
{
    outputMeters.setLinkedMode(shouldBeLinked);
}

void EffectFooterControl::setMeterMidSideMode(bool midSide)
{
    // Only the row texts change; the meters get no other mode setting.
    inputMeters.setRowLabels(midSide ? "IN M" : "IN L", midSide ? "IN S" : "IN R");
    outputMeters.setRowLabels(midSide ? "OUT M" : "OUT L", midSide ? "OUT S" : "OUT R");
}

void EffectFooterControl::setMeterAutoButtonsVisible(bool shouldBeVisible)
{
    inputMeters.setAutoButtonsVisible(shouldBeVisible);
    outputMeters.setAutoButtonsVisible(shouldBeVisible);
}

} // namespace tarvesh::ui_pro::controls

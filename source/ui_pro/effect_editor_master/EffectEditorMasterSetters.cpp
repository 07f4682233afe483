// The shell's setters that pass values on to its footer, side panels and right bar, and the ones
// that change its layout options.
#include "ui_pro/effect_editor_master/EffectEditorMaster.h"

#include <utility>

namespace tarvesh::ui_pro::effect_editor_master
{

// These footer setters hand their values straight to the footer and store nothing in the shell.
void EffectEditorMaster::setFooterTelemetry(double sampleRateHz, double latencyMs, float cpuPercent)
{
    footer.setTelemetry(sampleRateHz, latencyMs, cpuPercent);
}

void EffectEditorMaster::setFooterFixedOversamplingRate(int factor)
{
    footer.setFixedOversamplingRate(factor);
}

void EffectEditorMaster::setFooterOutputLevelKnobVisible(bool shouldBeVisible)
{
    footer.setOutputLevelKnobVisible(shouldBeVisible);
}

void EffectEditorMaster::setFooterOutputMode(controls::OutputMode mode)
{
    footer.setOutputMode(mode);
}

void EffectEditorMaster::setFooterMeterPeaks(float inputLeft, float inputRight, float outputLeft,
                                             float outputRight)
{
    footer.setMeterPeaks(inputLeft, inputRight, outputLeft, outputRight);
}

void EffectEditorMaster::setFooterOutputMeterPeakWarningsDb(float leftDb, float rightDb,
                                                            controls::SmallMeter::PeakWarning leftWarning,
                                                            controls::SmallMeter::PeakWarning rightWarning)
{
    footer.setOutputMeterPeakWarningsDb(leftDb, rightDb, leftWarning, rightWarning);
}

void EffectEditorMaster::setFooterInputLevelTargets(float upper, float lower)
{
    footer.setInputLevelTargets(upper, lower);
}

void EffectEditorMaster::setFooterOutputLevelTargets(float upper, float lower)
{
    footer.setOutputLevelTargets(upper, lower);
}

void EffectEditorMaster::setFooterInputLevelTargetTexts(juce::String upper, juce::String lower)
{
    footer.setInputLevelTargetTexts(std::move(upper), std::move(lower));
}

void EffectEditorMaster::setFooterOutputLevelTargetTexts(juce::String upper, juce::String lower)
{
    footer.setOutputLevelTargetTexts(std::move(upper), std::move(lower));
}

void EffectEditorMaster::setFooterMeterLinkedMode(bool shouldBeLinked)
{
    footer.setMeterLinkedMode(shouldBeLinked);
}

void EffectEditorMaster::setFooterInputMeterLinkedMode(bool shouldBeLinked)
{
    footer.setInputMeterLinkedMode(shouldBeLinked);
}

void EffectEditorMaster::setFooterOutputMeterLinkedMode(bool shouldBeLinked)
{
    footer.setOutputMeterLinkedMode(shouldBeLinked);
}

void EffectEditorMaster::setFooterMeterMidSideMode(bool midSide)
{
    footer.setMeterMidSideMode(midSide);
}

void EffectEditorMaster::setFooterMeterAutoButtonsVisible(bool shouldBeVisible)
{
    footer.setMeterAutoButtonsVisible(shouldBeVisible);
}

void EffectEditorMaster::setFooterOversamplingActions(controls::OversamplingActions actions)
{
    footer.setOversamplingActions(std::move(actions));
}

void EffectEditorMaster::clearFooterOversamplingActions()
{
    footer.clearOversamplingActions();
}

void EffectEditorMaster::resetFooterMeterMaxPeaks()
{
    footer.resetMeterMaxPeaks();
}

// Sets both side panels and the combined I/O panel together. The per-side setters below touch only
// one side panel and the matching half of the I/O panel.
void EffectEditorMaster::setLinked(bool shouldBeLinked)
{
    inputPanel.setLinked(shouldBeLinked);
    outputPanel.setLinked(shouldBeLinked);
    inputOutputPanel.setLinked(shouldBeLinked);
}

void EffectEditorMaster::setInputLinked(bool shouldBeLinked)
{
    inputPanel.setLinked(shouldBeLinked);
    inputOutputPanel.setInputLinked(shouldBeLinked);
}

void EffectEditorMaster::setOutputLinked(bool shouldBeLinked)
{
    outputPanel.setLinked(shouldBeLinked);
    inputOutputPanel.setOutputLinked(shouldBeLinked);
}

// In EffectSideIoPanel, auto gain hides both gain knobs, but only while the panel's auto button is
// visible.
void EffectEditorMaster::setInputAutoGain(bool shouldBeAuto)
{
    inputPanel.setAutoGain(shouldBeAuto);
    inputOutputPanel.setInputAutoGain(shouldBeAuto);
}

void EffectEditorMaster::setOutputAutoGain(bool shouldBeAuto)
{
    outputPanel.setAutoGain(shouldBeAuto);
    inputOutputPanel.setOutputAutoGain(shouldBeAuto);
}

// Example: Side gives "GAIN S" with second = true, so each side panel shows its second knob while
// unlinked. Mid gives "GAIN M" on the first knob. Stereo falls to default and keeps "GAIN".
void EffectEditorMaster::setInputOutputGainTitles(controls::LaneBandSelectorControl::ViewMode view)
{
    using ViewMode = controls::LaneBandSelectorControl::ViewMode;

    // The right and side lanes have their own knob; every combined or unknown view shows the
    // plain title on the first one.
    juce::String title = "GAIN";
    bool second = false;
    switch (view)
    {
    case ViewMode::Left:
        title = "GAIN L";
        break;
    case ViewMode::Right:
        title = "GAIN R";
        second = true;
        break;
    case ViewMode::Mid:
        title = "GAIN M";
        break;
    case ViewMode::Side:
        title = "GAIN S";
        second = true;
        break;
    default:
        break;
    }

    // Only the Stereo view hides the link buttons.
    const bool linkVisible = view != ViewMode::Stereo;
    for (auto* panel : { &inputPanel, &outputPanel })
    {
        panel->setLinkButtonVisible(linkVisible);
        panel->setGainTitle(title, second);
    }
}

void EffectEditorMaster::setInputOutputAccentColour(juce::Colour accent)
{
    inputPanel.setAccentColour(accent);
    outputPanel.setAccentColour(accent);
}

// The sanitized value is compared exactly, so a call whose ratio sanitizes to the current one
// skips the relayout.
void EffectEditorMaster::setChartAreaRatio(float ratio)
{
    const float sanitized = sanitizeChartAreaRatio(ratio);
    if (sanitized == shellConfig.chartAreaRatio)
        return;
    shellConfig.chartAreaRatio = sanitized;
    resized();
    repaint();
}

// resized either lays out the bar or zeroes and hides it, so a change only needs a relayout and a
// repaint.
void EffectEditorMaster::setRightBarVisible(bool shouldBeVisible)
{
    if (shellConfig.rightBarVisible == shouldBeVisible)
        return;
    shellConfig.rightBarVisible = shouldBeVisible;
    resized();
    repaint();
}

// The flag is passed to the global panel and to the active bar's band selector before the
// relayout.
void EffectEditorMaster::setActiveBandVisible(bool shouldBeVisible)
{
    if (shellConfig.activeBandVisible == shouldBeVisible)
        return;
    shellConfig.activeBandVisible = shouldBeVisible;
    globalPanel.setActiveBandVisible(shouldBeVisible);
    chartActiveBar.laneBandSelector.setBandSectionVisible(shouldBeVisible);
    resized();
    repaint();
}

} // namespace tarvesh::ui_pro::effect_editor_master

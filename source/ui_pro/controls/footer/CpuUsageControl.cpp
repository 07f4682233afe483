/*
 * Holds the CPU load for the footer tile and sanitizes each value before storing or printing it;
 * the base tile paints the label and value text.
 */
#include "ui_pro/controls/footer/CpuUsageControl.h"

#include "ui_pro/controls/ReadoutFormatting.h"
#include "ui_pro/controls/RepaintOnChange.h"
#include "ui_pro/style/StyleSheet.h"

namespace tarvesh::ui_pro::controls
{

CpuUsageControl::CpuUsageControl() : FooterTile(style::cpuUsageControl(), 0)
{
}

float CpuUsageControl::sanitizeCpuPercent(float percent) noexcept
{
    return sanitizeReadoutAmount(percent);
}

juce::String CpuUsageControl::valueTextFor(float percent)
{
    // Sanitizes again so any raw value prints in range: NaN prints "0.0%", 1000 prints "999.9%".
    return withOneDecimal(sanitizeCpuPercent(percent)) + "%";
}

void CpuUsageControl::setCpuPercent(float percent)
{
    assignAndRepaintIfChanged(*this, cpuPercent, sanitizeCpuPercent(percent));
}

juce::String CpuUsageControl::getLabelText() const
{
    return "CPU:";
}

juce::String CpuUsageControl::getValueText() const
{
    return valueTextFor(cpuPercent);
}

} // namespace tarvesh::ui_pro::controls

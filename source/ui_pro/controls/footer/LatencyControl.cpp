/*
 * Holds the latency in milliseconds for the footer tile and sanitizes each value before storing or
 * printing it; the base tile paints label and value.
 */
#include "ui_pro/controls/footer/LatencyControl.h"

#include "ui_pro/controls/ReadoutFormatting.h"
#include "ui_pro/controls/RepaintOnChange.h"
#include "ui_pro/style/StyleSheet.h"

namespace tarvesh::ui_pro::controls
{

LatencyControl::LatencyControl() : FooterTile(style::latencyControl(), 0)
{
}

float LatencyControl::sanitizeLatencyMilliseconds(float milliseconds) noexcept
{
    return sanitizeReadoutAmount(milliseconds);
}

juce::String LatencyControl::valueTextFor(float milliseconds)
{
    // Sanitizes again so any raw value prints in range: -3 prints "0.0 ms", 2000 prints "999.9
    // ms".
    return withOneDecimal(sanitizeLatencyMilliseconds(milliseconds)) + " ms";
}

void LatencyControl::setLatencyMilliseconds(float milliseconds)
{
    assignAndRepaintIfChanged(*this, latencyMs, sanitizeLatencyMilliseconds(milliseconds));
}

juce::String LatencyControl::getLabelText() const
{
    return "LATENCY";
}

juce::String LatencyControl::getValueText() const
{
    return valueTextFor(latencyMs);
}

} // namespace tarvesh::ui_pro::controls

/*
 * A display-only sample-rate tile built on FooterTile. setSampleRateHz sanitizes the incoming rate
 * before storing it, and getValueText formats the stored value for painting, so the tile never
 * shows an invalid rate.
 */
#include "ui_pro/controls/footer/SampleRateControl.h"

#include "ui_pro/controls/ReadoutFormatting.h"
#include "ui_pro/controls/RepaintOnChange.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>
#include <cmath>

namespace tarvesh::ui_pro::controls
{
namespace
{

constexpr double kUnknownRateHz = 48000.0;
constexpr double kMinRateHz = 1000.0;
constexpr double kMaxRateHz = 384000.0;

} // namespace

SampleRateControl::SampleRateControl() : FooterTile(style::sampleRateControl(), 0)
{
}

double SampleRateControl::sanitizeSampleRateHz(double sampleRateHz) noexcept
{
    if (! std::isfinite(sampleRateHz) || sampleRateHz <= 0.0)
        return kUnknownRateHz;
    // For example, 44100 gives "44.1 kHz", 500000 is held at 384000 ("384.0 kHz") and 200 is
    // raised to 1000 ("1.0 kHz").
    return std::clamp(sampleRateHz, kMinRateHz, kMaxRateHz);
}

juce::String SampleRateControl::valueTextFor(double sampleRateHz)
{
    return withOneDecimal(sanitizeSampleRateHz(sampleRateHz) / 1000.0) + " kHz";
}

void SampleRateControl::setSampleRateHz(double sampleRateHz)
{
    // The comparison is made after sanitizing, so repeated bad rates all become 48000 and cause no
    // further repaints.
    assignAndRepaintIfChanged(*this, sampleRate, sanitizeSampleRateHz(sampleRateHz));
}

juce::String SampleRateControl::getLabelText() const
{
    return "SR";
}

juce::String SampleRateControl::getValueText() const
{
    return valueTextFor(sampleRate);
}

} // namespace tarvesh::ui_pro::controls

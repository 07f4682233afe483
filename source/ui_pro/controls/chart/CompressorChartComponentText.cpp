#include "ui_pro/controls/chart/CompressorChartComponent.h"

#include "ui_pro/controls/ReadoutFormatting.h"

#include <algorithm>
#include <cmath>

namespace tarvesh::ui_pro::controls
{
namespace
{

/// Values at or below this read as no signal.
constexpr float kReadoutFloor = 0.001f;
/// A label this close to a whole number is printed without decimals.
constexpr double kWholeNumberTolerance = 0.01;
constexpr float kMaxTargetDb = 30.0f;

/// The readout of a meter pair: "-" without signal, else "left/right".
juce::String pairReadout(float left, float right, juce::String (*text)(float))
{
    if (! (left > kReadoutFloor) && ! (right > kReadoutFloor))
        return "-";
    return text(left) + "/" + text(right);
}

/// The level in whole dBFS that a level meter shows at a bar position.
juce::String levelText(float normalised)
{
    const double span = static_cast<double>(CompressorChartComponent::kLevelMeterMaxDb) -
                        static_cast<double>(CompressorChartComponent::kLevelMeterMinDb);
    return wholeNumberText(normalised * span + CompressorChartComponent::kLevelMeterMinDb);
}

/// The gain reduction in dB that a gain-reduction meter shows at a bar position.
juce::String gainReductionText(float normalised)
{
    return oneDecimalText(static_cast<double>(normalised) * CompressorChartComponent::kGainReductionMeterMaxDb);
}

} // namespace

juce::String CompressorChartComponent::outputAxisLabelText(float db)
{
    const double value = db;
    if (std::abs(value - std::round(value)) <= kWholeNumberTolerance)
        return wholeNumberText(value);
    return oneDecimalText(value);
}

juce::String CompressorChartComponent::levelReadoutText(const MeterValues& values)
{
    const auto v = sanitiseMeterValues(values);
    return pairReadout(v.levelLeft, v.levelRight, levelText);
}

juce::String CompressorChartComponent::gainReductionReadoutText(const MeterValues& values)
{
    const auto v = sanitiseMeterValues(values);
    return pairReadout(v.gainReductionLeft, v.gainReductionRight, gainReductionText);
}

juce::String CompressorChartComponent::gainReductionTargetText(float targetGainReductionDb)
{
    const float shown = std::isfinite(targetGainReductionDb) ? std::clamp(targetGainReductionDb, 0.0f, kMaxTargetDb)
                                                             : 0.0f;
    return "GR target: " + oneDecimalText(shown) + " dB";
}

float CompressorChartComponent::inputGridValue(int line) const
{
    const float step = (transferScale.inputMaxDb - transferScale.inputMinDb) / static_cast<float>(kGridLines);
    return transferScale.inputMinDb + static_cast<float>(line) * step;
}

float CompressorChartComponent::outputGridValue(int line) const
{
    const float step = (transferScale.outputMaxDb - transferScale.outputMinDb) / static_cast<float>(kGridLines);
    return transferScale.outputMinDb + static_cast<float>(line) * step;
}

juce::StringArray CompressorChartComponent::getOutputAxisLabels() const
{
    juce::StringArray labels;
    for (int line = kGridLines; line >= 0; line -= 2)
        labels.add(outputAxisLabelText(outputGridValue(line)));
    return labels;
}

} // namespace tarvesh::ui_pro::controls

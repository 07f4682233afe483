#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace tarvesh::ui_pro::controls
{

/// Largest amount a footer readout prints (percent or milliseconds).
inline constexpr float kMaxReadoutAmount = 999.9f;

/// A CPU or latency amount fit to print: a non-finite value or one at or below zero (-0.0
/// included, which would print "-0.0") gives +0; above kMaxReadoutAmount gives that.
inline float sanitizeReadoutAmount(float amount) noexcept
{
    if (! std::isfinite(amount) || amount <= 0.0f)
        return 0.0f;
    return amount > kMaxReadoutAmount ? kMaxReadoutAmount : amount;
}

/// The number in fixed-point notation with exactly one digit after the point ("48.0", "-12.3").
inline juce::String withOneDecimal(double value)
{
    return juce::String(value, 1);
}

/// The nearest whole number (halves away from zero) as text; a value that rounds to zero reads
/// "0", never "-0". A non-finite value gives an empty text.
inline juce::String wholeNumberText(double value)
{
    if (! std::isfinite(value))
        return {};
    const double rounded = std::round(value) + 0.0; // + 0.0 turns -0.0 into +0.0
    if (std::abs(rounded) < 1.0e15)
        return juce::String(static_cast<juce::int64>(rounded));
    return juce::String(rounded);
}

/// The number to the nearest tenth (halves away from zero) with exactly one decimal; a value
/// that rounds to zero reads "0.0", never "-0.0". A non-finite value gives an empty text.
inline juce::String oneDecimalText(double value)
{
    if (! std::isfinite(value))
        return {};
    const double tenths = std::round(value * 10.0) + 0.0;
    return withOneDecimal(std::isfinite(tenths) ? tenths / 10.0 : value);
}

} // namespace tarvesh::ui_pro::controls

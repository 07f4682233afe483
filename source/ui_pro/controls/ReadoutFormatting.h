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

} // namespace tarvesh::ui_pro::controls

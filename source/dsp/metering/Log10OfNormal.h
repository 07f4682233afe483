#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace tarvesh::metering
{
/// std::log10 of a positive, normal, finite float, bit for bit, without the C library's own
/// wrapper and reduction around its natural logarithm (one call instead of three): the exponent
/// k taken out, the mantissa m brought to [1, 2) ([0.5, 1) for a negative exponent, k one
/// higher), then (ln(m) log10(e) + k lo) + k hi with log10(2) = hi + lo, each a float operation
/// in the library's order, ln(m) from the same std::log it calls. Checked against std::log10 on
/// every such float. Callers test the range first.
/// LevelAndGainReductionMeterCore::linearToDbfsBlock runs the same steps four at a time.
inline constexpr float kLog10OfE = std::bit_cast<float>(0x3ede5bd9u);
inline constexpr float kLog10Of2High = std::bit_cast<float>(0x3e9a2080u);
inline constexpr float kLog10Of2Low = std::bit_cast<float>(0x355427dbu);

inline float log10OfNormal(float x) noexcept
{
    const auto bits = std::bit_cast<std::int32_t>(x);
    int exponent = (bits >> 23) - 127;
    const int below = exponent < 0 ? 1 : 0;
    exponent += below;
    const auto mantissaBits = static_cast<std::uint32_t>(bits & 0x007fffff) |
                              (static_cast<std::uint32_t>(0x7f - below) << 23);
    const auto k = static_cast<float>(exponent);
    const float kLow = k * kLog10Of2Low;
    return (std::log(std::bit_cast<float>(mantissaBits)) * kLog10OfE + kLow) + k * kLog10Of2High;
}
} // namespace tarvesh::metering

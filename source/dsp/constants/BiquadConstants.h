#pragma once

namespace tarvesh::constants::filters::biquad
{
/// Highest design frequency of any Biquad, in Hz.
inline constexpr double kMaxF0Hz = 20000.0;
} // namespace tarvesh::constants::filters::biquad

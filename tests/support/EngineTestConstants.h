#pragma once

namespace tarvesh
{
/// The sample rate and the largest block most engine tests prepare for.
inline constexpr double kRate = 48000.0;
inline constexpr int kMaxBlock = 512;
} // namespace tarvesh

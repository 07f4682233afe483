#pragma once

#include <algorithm>
#include <cmath>

namespace tarvesh::dunmeresaucebuscomp::detail
{
inline constexpr double kFallbackSampleRate = 48000.0;
inline constexpr int kFallbackBlockSize = 512;
inline constexpr int kLargestBlockSize = 8192;

/// A finite rate above 0 Hz as it is, else 48000 Hz.
inline double usableSampleRate(double rate) noexcept
{
    return (std::isfinite(rate) && rate > 0.0) ? rate : kFallbackSampleRate;
}

/// A block size above 0 limited to 8192 samples, else 512.
inline int usableBlockSize(int samples) noexcept
{
    return samples > 0 ? std::min(samples, kLargestBlockSize) : kFallbackBlockSize;
}
} // namespace tarvesh::dunmeresaucebuscomp::detail

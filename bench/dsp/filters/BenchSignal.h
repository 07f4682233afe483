#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace tarvesh::bench
{
inline constexpr double kSampleRate = 48000.0;

/// A few partials at a moderate level, so every filter has real work to do.
inline std::vector<float> makeMusicLikeBlock(int n)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double t = i / kSampleRate;
        v[static_cast<std::size_t>(i)] =
            static_cast<float>(0.3 * std::sin(2.0 * std::numbers::pi * 110.0 * t) +
                               0.2 * std::sin(2.0 * std::numbers::pi * 1234.0 * t) +
                               0.1 * std::sin(2.0 * std::numbers::pi * 7000.0 * t));
    }
    return v;
}
} // namespace tarvesh::bench

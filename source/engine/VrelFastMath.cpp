/*
 * Supplies the out-of-line parts of VrelFastMath: a fallback that swaps the flagged lanes of a
 * fast result for the exact scalar conversion, and block loops that run the four-lane conversions
 * over arrays. Blocks go four floats at a time through unaligned loads and stores. A remainder of
 * one to three values is padded into an aligned buffer, converted as a full vector, and only the
 * real values are copied back.
 */
#include "engine/VrelFastMath.h"

#include "engine/VrelExactMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
/// Lanes where mask is set take `exact` applied to that lane of `in`; the rest keep `value`.
template <typename Exact>
__m128 patchLanes(__m128 value, __m128 in, int mask, Exact exact) noexcept
{
    alignas(16) float values[4];
    alignas(16) float inputs[4];
    _mm_store_ps(values, value);
    _mm_store_ps(inputs, in);
    // Bit i of mask selects lane i, the same order _mm_movemask_ps produces; mask 0b0101 patches
    // lanes 0 and 2.
    for (int lane = 0; lane < 4; ++lane)
        if ((mask >> lane) & 1)
            values[lane] = exact(inputs[lane]);
    return _mm_load_ps(values);
}
} // namespace

__m128 VrelFastMath::exactDecibels(__m128 value, __m128 gain, int mask) noexcept
{
    return patchLanes(value, gain, mask, [](float x) { return VrelExactMath::gainToDecibels(x); });
}

__m128 VrelFastMath::exactGains(__m128 value, __m128 db, int mask) noexcept
{
    return patchLanes(value, db, mask, [](float x) { return VrelExactMath::decibelsToGain(x); });
}

void VrelFastMath::decibelsToGainBlock(const float* db, float* gain, int n) noexcept
{
    int i = 0;
    // For n = 7 this converts values 0 to 3 and leaves three for the padded tail.
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(gain + i, decibelsToGain4(_mm_loadu_ps(db + i)));
    if (i < n)
    {
        // Padding with 0 dB keeps the unused lanes inside the fast domain, so they alone never
        // trigger the exact fallback.
        alignas(16) float rest[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        std::copy(db + i, db + n, rest);
        _mm_store_ps(rest, decibelsToGain4(_mm_load_ps(rest)));
        std::copy(rest, rest + (n - i), gain + i);
    }
}

void VrelFastMath::magnitudesToDecibelsBlock(const float* magnitude, float* db, int n, float smallest,
                                             float floorDb) noexcept
{
    const auto levels = [&](__m128 m)
    { return VrelExactMath::levelsOfMagnitudes4(m, smallest, floorDb, gainToDecibels4); };
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(db + i, levels(_mm_loadu_ps(magnitude + i)));
    if (i < n)
    {
        // Padding with 1, a positive normal magnitude, rather than 0 keeps the unused lanes out of
        // gainToDecibels4's exact fallback.
        alignas(16) float rest[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
        std::copy(magnitude + i, magnitude + n, rest);
        _mm_store_ps(rest, levels(_mm_load_ps(rest)));
        std::copy(rest, rest + (n - i), db + i);
    }
}
} // namespace tarvesh::dunmeresaucebuscomp

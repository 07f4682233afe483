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
constexpr float kTwentyLog10Of2 = 6.0205999132796239f;
constexpr float kTwentyOverLn10 = 8.6858896380650366f;
constexpr float kLog2OfTenOverTwenty = 0.16609640474436813f; // log2(10) / 20
constexpr float kLn2 = 0.69314718055994531f;
constexpr float kRoundingShift = 12582912.0f; // 1.5 x 2^23: adding it rounds to an integer
/// Largest |2-exponent| whose power of two is a normal float with room for 2^f (f in -0.5..0.5).
constexpr float kLargestExponent = 125.0f;

__m128 splat(float v) noexcept
{
    return _mm_set1_ps(v);
}

/// Lanes where mask is set take `exact` applied to that lane of `in`; the rest keep `value`.
template <typename Exact>
__m128 patchLanes(__m128 value, __m128 in, int mask, Exact exact) noexcept
{
    alignas(16) float values[4];
    alignas(16) float inputs[4];
    _mm_store_ps(values, value);
    _mm_store_ps(inputs, in);
    for (int lane = 0; lane < 4; ++lane)
        if ((mask >> lane) & 1)
            values[lane] = exact(inputs[lane]);
    return _mm_load_ps(values);
}
} // namespace

__m128 VrelFastMath::gainToDecibels4(__m128 gain) noexcept
{
    const __m128i bits = _mm_castps_si128(gain);
    // Positive normal finite lanes (compared unsigned by flipping the sign bits).
    const __m128i flip = _mm_set1_epi32(static_cast<std::int32_t>(0x80000000u));
    const __m128i normal = _mm_cmplt_epi32(_mm_xor_si128(_mm_sub_epi32(bits, _mm_set1_epi32(0x00800000)), flip),
                                           _mm_xor_si128(_mm_set1_epi32(0x7f800000 - 0x00800000), flip));
    // x = 2^e m with m in [sqrt(1/2), sqrt(2)): offsetting by the bits of sqrt(1/2) before
    // splitting puts the mantissas above sqrt(2) into the next exponent.
    const __m128i offset = _mm_sub_epi32(bits, _mm_set1_epi32(0x3f3504f3));
    const __m128i exponent = _mm_srai_epi32(offset, 23);
    const __m128 m = _mm_castsi128_ps(_mm_sub_epi32(bits, _mm_slli_epi32(exponent, 23)));
    // ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| <= 0.1716: five odd terms.
    const __m128 s = _mm_div_ps(_mm_sub_ps(m, splat(1.0f)), _mm_add_ps(m, splat(1.0f)));
    const __m128 s2 = _mm_mul_ps(s, s);
    __m128 series = _mm_add_ps(splat(1.0f / 7.0f), _mm_mul_ps(s2, splat(1.0f / 9.0f)));
    series = _mm_add_ps(splat(1.0f / 5.0f), _mm_mul_ps(s2, series));
    series = _mm_add_ps(splat(1.0f / 3.0f), _mm_mul_ps(s2, series));
    const __m128 lnM = _mm_mul_ps(_mm_mul_ps(s, splat(2.0f)), _mm_add_ps(splat(1.0f), _mm_mul_ps(s2, series)));
    const __m128 db = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(exponent), splat(kTwentyLog10Of2)),
                                 _mm_mul_ps(lnM, splat(kTwentyOverLn10)));
    const int outside = ~_mm_movemask_ps(_mm_castsi128_ps(normal)) & 15;
    if (outside == 0)
        return db;
    return patchLanes(db, gain, outside, [](float x) { return VrelExactMath::gainToDecibels(x); });
}

__m128 VrelFastMath::decibelsToGain4(__m128 db) noexcept
{
    // 10^(dB / 20) = 2^t, t = k + f with k the nearest integer and |f| <= 1/2.
    const __m128 t = _mm_mul_ps(db, splat(kLog2OfTenOverTwenty));
    const __m128 inside = _mm_cmple_ps(_mm_and_ps(t, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff))),
                                       splat(kLargestExponent)); // false for NaN
    const __m128 safeT = _mm_and_ps(t, inside);
    const __m128 k = _mm_sub_ps(_mm_add_ps(safeT, splat(kRoundingShift)), splat(kRoundingShift));
    const __m128 r = _mm_mul_ps(_mm_sub_ps(safeT, k), splat(kLn2)); // |r| <= ln2 / 2
    // e^r: Taylor series to r^7 (relative error below 6e-9 before rounding).
    __m128 p = _mm_add_ps(splat(1.0f / 720.0f), _mm_mul_ps(r, splat(1.0f / 5040.0f)));
    p = _mm_add_ps(splat(1.0f / 120.0f), _mm_mul_ps(r, p));
    p = _mm_add_ps(splat(1.0f / 24.0f), _mm_mul_ps(r, p));
    p = _mm_add_ps(splat(1.0f / 6.0f), _mm_mul_ps(r, p));
    p = _mm_add_ps(splat(0.5f), _mm_mul_ps(r, p));
    p = _mm_add_ps(splat(1.0f), _mm_mul_ps(r, p));
    p = _mm_add_ps(splat(1.0f), _mm_mul_ps(r, p));
    const __m128i scale = _mm_slli_epi32(_mm_add_epi32(_mm_cvtps_epi32(k), _mm_set1_epi32(127)), 23);
    const __m128 gain = _mm_mul_ps(p, _mm_castsi128_ps(scale));
    const int outside = ~_mm_movemask_ps(inside) & 15;
    if (outside == 0)
        return gain;
    return patchLanes(gain, db, outside, [](float x) { return VrelExactMath::decibelsToGain(x); });
}

void VrelFastMath::decibelsToGainBlock(const float* db, float* gain, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(gain + i, decibelsToGain4(_mm_loadu_ps(db + i)));
    if (i < n)
    {
        alignas(16) float rest[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        std::copy(db + i, db + n, rest);
        _mm_store_ps(rest, decibelsToGain4(_mm_load_ps(rest)));
        std::copy(rest, rest + (n - i), gain + i);
    }
}

void VrelFastMath::magnitudesToDecibelsBlock(const float* magnitude, float* db, int n, float smallest,
                                             float floorDb) noexcept
{
    const __m128 floor = _mm_set1_ps(floorDb);
    const auto levels = [&](__m128 m)
    {
        // Magnitudes that take the floor are replaced by 1 so that the conversion stays fast.
        const __m128 finite = _mm_cmpeq_ps(_mm_sub_ps(m, m), _mm_setzero_ps());
        const __m128 usable = _mm_andnot_ps(_mm_cmplt_ps(m, _mm_set1_ps(smallest)), finite);
        const __m128 converted =
            gainToDecibels4(_mm_or_ps(_mm_and_ps(usable, m), _mm_andnot_ps(usable, _mm_set1_ps(1.0f))));
        const __m128 below = _mm_cmplt_ps(converted, floor);
        const __m128 raised = _mm_or_ps(_mm_and_ps(below, floor), _mm_andnot_ps(below, converted));
        return _mm_or_ps(_mm_and_ps(usable, raised), _mm_andnot_ps(usable, floor));
    };
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(db + i, levels(_mm_loadu_ps(magnitude + i)));
    if (i < n)
    {
        alignas(16) float rest[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
        std::copy(magnitude + i, magnitude + n, rest);
        _mm_store_ps(rest, levels(_mm_load_ps(rest)));
        std::copy(rest, rest + (n - i), db + i);
    }
}
} // namespace tarvesh::dunmeresaucebuscomp

#include "engine/maths/VrelFastMath.h"

#include "dsp/CpuFeatures.h"
#include "dsp/VectorLanes4.h"
#include "dsp/VectorLanes8.h"
#include "dsp/WideVectorRegion.h"
#include "engine/maths/VrelExactMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>
#include <immintrin.h>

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
    for (int lane = 0; lane < 4; ++lane)
        if ((mask >> lane) & 1)
            values[lane] = exact(inputs[lane]);
    return _mm_load_ps(values);
}
} // namespace

// The eight-lane block kernels: the same kernels as the four-lane forms, compiled for AVX2.
KBC_WIDE_VECTOR_REGION_BEGIN
namespace
{
namespace wide
{
#include "engine/maths/VrelFastMathKernels.inl"
} // namespace wide

using Wide = tarvesh::dsp::VectorLanes8;

/// Replaces the lanes of value set in unusual (bits 0..7) by patch4 of in's lanes, four at a time.
__m256 patchWide(__m256 value, __m256 in, int unusual, __m128 (*patch4)(__m128, __m128, int) noexcept) noexcept
{
    return Wide::fromHalves(patch4(Wide::lowHalf(value), Wide::lowHalf(in), unusual & 15),
                            patch4(Wide::highHalf(value), Wide::highHalf(in), unusual >> 4));
}

/// decibelsToGainBlock's values from the first on, eight at a time; returns how many it did.
int decibelsToGainWide(const float* db, float* gain, int n) noexcept
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 x = Wide::load(db + i);
        int unusual = 0;
        __m256 g = wide::fastDecibelsToGain<Wide>(x, unusual);
        if (unusual != 0) [[unlikely]]
            g = patchWide(g, x, unusual, VrelFastMath::exactGains);
        Wide::store(gain + i, g);
    }
    return i;
}

/// magnitudesToDecibelsBlock's values from the first on, eight at a time; returns how many it did.
int magnitudesToDecibelsWide(const float* magnitude, float* db, int n, float smallest, float floorDb) noexcept
{
    const __m256 smallest8 = Wide::splat(smallest);
    const __m256 floor8 = Wide::splat(floorDb);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 m = Wide::load(magnitude + i);
        __m256 usable;
        int unusual = 0;
        __m256 converted = wide::fastLevelsOfMagnitudes<Wide>(m, smallest8, usable, unusual);
        if (unusual != 0) [[unlikely]]
            converted = patchWide(converted, Wide::bitOr(Wide::bitAnd(usable, m), Wide::bitAndNot(usable, Wide::splat(1.0f))),
                                  unusual, VrelFastMath::exactDecibels);
        Wide::store(db + i, wide::floorLevels<Wide>(converted, usable, floor8));
    }
    return i;
}
} // namespace
KBC_WIDE_VECTOR_REGION_END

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
    int i = tarvesh::dsp::wideVectorsAvailable() ? decibelsToGainWide(db, gain, n) : 0;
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
    int i = tarvesh::dsp::wideVectorsAvailable() ? magnitudesToDecibelsWide(magnitude, db, n, smallest, floorDb) : 0;
    const auto levels = [smallest, floorDb](__m128 m)
    { return VrelExactMath::levelsOfMagnitudes4(m, smallest, floorDb, gainToDecibels4); };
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

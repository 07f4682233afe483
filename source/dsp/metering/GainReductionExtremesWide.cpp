#include "dsp/metering/GainReductionExtremesWide.h"

#include "dsp/WideVectorRegion.h"

#include <immintrin.h>

KBC_WIDE_VECTOR_REGION_BEGIN
namespace tarvesh::metering
{
namespace
{
namespace wide
{
/// The running extremes and -0 finding of eight lanes.
struct Extremes
{
    __m256 lows;
    __m256 highs;
    __m256i signedZero;
};

/// Eight gain reductions limited (NaN and negatives +0, -0 stays, then at most top) and met.
[[gnu::always_inline]] inline void meet(Extremes& e, __m256 x, __m256 top) noexcept
{
    const __m256 v = _mm256_min_ps(_mm256_and_ps(_mm256_cmp_ps(x, _mm256_setzero_ps(), _CMP_GE_OQ), x), top);
    e.signedZero = _mm256_or_si256(
        e.signedZero, _mm256_cmpeq_epi32(_mm256_castps_si256(v), _mm256_set1_epi32(static_cast<int>(0x80000000u))));
    e.lows = _mm256_min_ps(v, e.lows);
    e.highs = _mm256_max_ps(v, e.highs);
}
} // namespace wide
} // namespace

bool gainReductionExtremesWide(const float* db, int count, float maxDb, float& low, float& high) noexcept
{
    const __m256 top = _mm256_set1_ps(maxDb);
    wide::Extremes e{ _mm256_set1_ps(low), _mm256_set1_ps(high), _mm256_setzero_si256() };
    const int whole = count & ~7;
    for (int i = 0; i < whole; i += 8)
        wide::meet(e, _mm256_loadu_ps(db + i), top);
    // A value met twice changes no extreme and no -0 finding: the values past the whole groups
    // are met as the last eight, or, in a block shorter than eight, with its first value in the
    // lanes past the block.
    if (whole < count)
    {
        if (count >= 8)
            wide::meet(e, _mm256_loadu_ps(db + count - 8), top);
        else
        {
            const __m256i lanes =
                _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
            wide::meet(e,
                       _mm256_blendv_ps(_mm256_broadcast_ss(db), _mm256_maskload_ps(db, lanes),
                                        _mm256_castsi256_ps(lanes)),
                       top);
        }
    }
    if (!_mm256_testz_si256(e.signedZero, e.signedZero))
        return false;
    // Without -0 (and no NaN is left) equal values have equal bits: the lanes meet in any order.
    __m128 l = _mm_min_ps(_mm256_castps256_ps128(e.lows), _mm256_extractf128_ps(e.lows, 1));
    __m128 h = _mm_max_ps(_mm256_castps256_ps128(e.highs), _mm256_extractf128_ps(e.highs, 1));
    l = _mm_min_ps(l, _mm_movehl_ps(l, l));
    h = _mm_max_ps(h, _mm_movehl_ps(h, h));
    low = _mm_cvtss_f32(_mm_min_ps(l, _mm_shuffle_ps(l, l, _MM_SHUFFLE(1, 1, 1, 1))));
    high = _mm_cvtss_f32(_mm_max_ps(h, _mm_shuffle_ps(h, h, _MM_SHUFFLE(1, 1, 1, 1))));
    return true;
}
} // namespace tarvesh::metering
KBC_WIDE_VECTOR_REGION_END

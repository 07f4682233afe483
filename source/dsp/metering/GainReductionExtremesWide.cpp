#include "dsp/metering/GainReductionExtremesWide.h"

#include "dsp/WideVectorRegion.h"

#include <immintrin.h>

KBC_WIDE_VECTOR_REGION_BEGIN
namespace tarvesh::metering
{
bool gainReductionExtremesWide(const float* db, int count, float maxDb, float& low, float& high) noexcept
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 top = _mm256_set1_ps(maxDb);
    const __m256i negativeZero = _mm256_set1_epi32(static_cast<int>(0x80000000u));
    __m256 lows = _mm256_set1_ps(low);
    __m256 highs = _mm256_set1_ps(high);
    __m256i signedZero = _mm256_setzero_si256();
    for (int i = 0; i < count; i += 8)
    {
        const __m256 x = _mm256_loadu_ps(db + i);
        const __m256 v = _mm256_min_ps(_mm256_and_ps(_mm256_cmp_ps(x, zero, _CMP_GE_OQ), x), top);
        signedZero = _mm256_or_si256(signedZero, _mm256_cmpeq_epi32(_mm256_castps_si256(v), negativeZero));
        lows = _mm256_min_ps(v, lows);
        highs = _mm256_max_ps(v, highs);
    }
    if (!_mm256_testz_si256(signedZero, signedZero))
        return false;
    // Without -0 (and no NaN is left) equal values have equal bits: the lanes meet in any order.
    __m128 l = _mm_min_ps(_mm256_castps256_ps128(lows), _mm256_extractf128_ps(lows, 1));
    __m128 h = _mm_max_ps(_mm256_castps256_ps128(highs), _mm256_extractf128_ps(highs, 1));
    l = _mm_min_ps(l, _mm_movehl_ps(l, l));
    h = _mm_max_ps(h, _mm_movehl_ps(h, h));
    low = _mm_cvtss_f32(_mm_min_ps(l, _mm_shuffle_ps(l, l, _MM_SHUFFLE(1, 1, 1, 1))));
    high = _mm_cvtss_f32(_mm_max_ps(h, _mm_shuffle_ps(h, h, _MM_SHUFFLE(1, 1, 1, 1))));
    return true;
}
} // namespace tarvesh::metering
KBC_WIDE_VECTOR_REGION_END

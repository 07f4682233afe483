#include "engine/core/VrelGainReductionTrace.h"

#include "engine/maths/VrelFastMath.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

namespace tarvesh::dunmeresaucebuscomp
{
void VrelGainReductionTrace::build(const float* reference0, const float* reference1, const float* work0,
                                   const float* work1, int channelCount, int n, float floor,
                                   float* reductionDb, float* gainDb, bool exactLogs) noexcept
{
    // First the larger channel ratio of every sample, four at a time without branches (the
    // larger ratio gives the larger reduction: one log per sample), then the logs.
    const __m128 floor4 = _mm_set1_ps(floor);
    const __m128 magnitudeBits = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const auto ratioOf = [&](const float* reference, const float* work, int i)
    {
        const __m128 r = _mm_and_ps(_mm_loadu_ps(reference + i), magnitudeBits);
        const __m128 a = _mm_and_ps(_mm_loadu_ps(work + i), magnitudeBits);
        const __m128 measurable = _mm_and_ps(_mm_cmpgt_ps(r, floor4), _mm_cmpgt_ps(a, floor4));
        return _mm_and_ps(measurable, _mm_div_ps(r, a)); // 0 where not measurable
    };
    const bool stereo = channelCount == 2;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        __m128 ratio = ratioOf(reference0, work0, i);
        // std::max(ratio, other) keeps ratio unless ratio < other, as maxps(other, ratio) does.
        if (stereo)
            ratio = _mm_max_ps(ratioOf(reference1, work1, i), ratio);
        _mm_storeu_ps(reductionDb + i, ratio);
    }
    for (; i < n; ++i)
    {
        float ratio = 0.0f;
        const float r0 = std::fabs(reference0[i]);
        const float a0 = std::fabs(work0[i]);
        if (r0 > floor && a0 > floor)
            ratio = r0 / a0;
        if (stereo)
        {
            const float r1 = std::fabs(reference1[i]);
            const float a1 = std::fabs(work1[i]);
            if (r1 > floor && a1 > floor)
                ratio = std::max(ratio, r1 / a1);
        }
        reductionDb[i] = ratio;
    }
    if (!exactLogs)
    {
        // Ratios below 1, unmeasurable (0) or not finite read 0 dB; the rest their level, which
        // the approximation may round to a hair below 0 just above a ratio of 1: that is 0 too.
        VrelFastMath::magnitudesToDecibelsBlock(reductionDb, reductionDb, n, 1.0f, 0.0f);
        const __m128 zero = _mm_setzero_ps();
        const __m128 sign = _mm_set1_ps(-0.0f);
        for (i = 0; i + 4 <= n; i += 4)
        {
            const __m128 db = _mm_loadu_ps(reductionDb + i);
            const __m128 g = _mm_and_ps(_mm_cmpgt_ps(db, zero), db);
            _mm_storeu_ps(reductionDb + i, g);
            _mm_storeu_ps(gainDb + i, _mm_xor_ps(g, sign));
        }
        for (; i < n; ++i)
        {
            const float g = reductionDb[i] > 0.0f ? reductionDb[i] : 0.0f;
            reductionDb[i] = g;
            gainDb[i] = -g;
        }
        return;
    }
    for (i = 0; i < n; ++i)
    {
        const float ratio = reductionDb[i];
        const float g = ratio > 1.0f ? 20.0f * std::log10(ratio) : 0.0f;
        const bool usable = std::isfinite(g) && g >= 0.0f;
        reductionDb[i] = usable ? g : 0.0f;
        gainDb[i] = usable ? -g : -0.0f;
    }
}
} // namespace tarvesh::dunmeresaucebuscomp

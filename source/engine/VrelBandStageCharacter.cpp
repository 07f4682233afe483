#include "engine/VrelBandStageCharacter.h"

#include <emmintrin.h>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using M = VrelLaneCompressorMath;

/// adjustForShortRelease of four values, the same float operations per lane.
__m128 adjustForShortRelease4(__m128 v, const VrelBandStagePlan& p) noexcept
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 minusV = _mm_sub_ps(zero, v);
    // Only finite reductions below 0 are adjusted.
    const __m128 live = _mm_and_ps(_mm_cmpeq_ps(_mm_sub_ps(v, v), zero), _mm_cmplt_ps(v, zero));
    __m128 adjusted;
    if (p.highRatio)
    {
        // std::max(1.93 v, -14.7): -14.7 only where 1.93 v is below it.
        adjusted = _mm_max_ps(_mm_set1_ps(-14.7f), _mm_mul_ps(_mm_set1_ps(1.93f), v));
    }
    else if (!p.lowRatio)
    {
        // Rounding is monotonic, so -v <= 0.25 gives t = +0 and -v >= 1 gives t = 1: only a
        // vector with a live -v between them needs the division.
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 ramp =
            _mm_and_ps(live, _mm_and_ps(_mm_cmpgt_ps(minusV, _mm_set1_ps(0.25f)), _mm_cmplt_ps(minusV, one)));
        __m128 t = _mm_and_ps(_mm_cmpge_ps(minusV, one), one);
        if (_mm_movemask_ps(ramp) != 0)
            t = M::clamp01x4(_mm_div_ps(_mm_sub_ps(minusV, _mm_set1_ps(0.25f)), _mm_set1_ps(0.75f)));
        adjusted = _mm_add_ps(v, _mm_mul_ps(t, _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(0.41f), v), _mm_set1_ps(0.68f))));
    }
    else
    {
        const __m128 t = M::clamp01x4(_mm_div_ps(_mm_sub_ps(minusV, _mm_set1_ps(0.02f)), _mm_set1_ps(0.2f)));
        const __m128 knee = _mm_mul_ps(_mm_set1_ps(2.0f), _mm_sub_ps(minusV, _mm_set1_ps(0.5f)));
        const __m128 c =
            M::select4(_mm_cmplt_ps(knee, zero), _mm_set1_ps(1.323f),
                       M::select4(_mm_cmpgt_ps(knee, _mm_set1_ps(1.0f)), _mm_set1_ps(1.176f),
                                  _mm_sub_ps(_mm_set1_ps(1.323f), _mm_mul_ps(_mm_set1_ps(0.147f), knee))));
        adjusted = _mm_sub_ps(v, _mm_mul_ps(c, t));
    }
    return M::select4(live, adjusted, v);
}
} // namespace

void VrelBandStageCharacter::adjustForShortReleaseBlock(const float* in, float* out, int n,
                                                        const VrelBandStagePlan& p) noexcept
{
    int j = 0;
    for (; j + 4 <= n; j += 4)
        _mm_storeu_ps(out + j, adjustForShortRelease4(_mm_loadu_ps(in + j), p));
    for (; j < n; ++j)
        out[j] = adjustForShortRelease(in[j], p);
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp

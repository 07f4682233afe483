#include "engine/lane_compressor/band_stage/VrelGainSplit.h"

#include "dsp/CpuFeatures.h"
#include "dsp/VectorLanes8.h"
#include "dsp/WideVectorRegion.h"
#include "engine/maths/VrelExactMath.h"
#include "engine/maths/VrelFastMath.h"

#include <cstdint>
#include <emmintrin.h>
#include <immintrin.h>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using Signal = VrelGainSplit::Signal;

/// Values from..from + count - 1 of one signal: both rows converted by the block forms (gB's
/// gains into low), then the two parts, four at a time, in place.
[[gnu::noinline]] void splitBlockwise(const Signal& s, const float* x, int from, int count, bool exact) noexcept
{
    float* low = s.low + from;
    float* detail = s.detail + from;
    const float* gainA = s.gainA + from;
    if (exact)
    {
        VrelExactMath::decibelsToGainBlock(s.reductionA + from, s.gainA + from, count);
        VrelExactMath::decibelsToGainBlock(s.reductionB + from, low, count);
    }
    else
    {
        VrelFastMath::decibelsToGainBlock(s.reductionA + from, s.gainA + from, count);
        VrelFastMath::decibelsToGainBlock(s.reductionB + from, low, count);
    }
    x += from;
    int j = 0;
    for (; j + 4 <= count; j += 4)
    {
        const __m128 v = _mm_loadu_ps(x + j);
        const __m128 lo = _mm_mul_ps(v, _mm_loadu_ps(low + j));
        _mm_storeu_ps(low + j, lo);
        _mm_storeu_ps(detail + j, _mm_sub_ps(_mm_mul_ps(v, _mm_loadu_ps(gainA + j)), lo));
    }
    for (; j < count; ++j)
    {
        const float lo = x[j] * low[j];
        low[j] = lo;
        detail[j] = x[j] * gainA[j] - lo;
    }
}
} // namespace

KBC_WIDE_VECTOR_REGION_BEGIN
namespace
{
namespace wide
{
#include "engine/maths/VrelFastMathKernels.inl"
} // namespace wide

using Wide = tarvesh::dsp::VectorLanes8;

/// Eight values of one signal from j with the fast conversion held in registers; a group with a
/// value the fast conversion cannot take goes blockwise. The signal's arrays come in as locals:
/// its stores could otherwise be taken to change them.
[[gnu::always_inline]] inline void splitVector(const Signal& s, const float* reductionA, const float* reductionB,
                                               float* gainAOut, float* lowOut, float* detailOut, const float* x,
                                               int j) noexcept
{
    int unusualA = 0;
    int unusualB = 0;
    const __m256 gainA = wide::fastDecibelsToGain<Wide>(Wide::load(reductionA + j), unusualA);
    const __m256 gainB = wide::fastDecibelsToGain<Wide>(Wide::load(reductionB + j), unusualB);
    if ((unusualA | unusualB) != 0) [[unlikely]]
    {
        splitBlockwise(s, x, j, 8, false);
        return;
    }
    const __m256 v = Wide::load(x + j);
    const __m256 lo = Wide::mul(v, gainB);
    Wide::store(gainAOut + j, gainA);
    Wide::store(lowOut + j, lo);
    Wide::store(detailOut + j, Wide::sub(Wide::mul(v, gainA), lo));
}

/// Every signal eight values at a time to `whole` (n less n mod 8; at least 8 without a tail),
/// then, when kTail, the last n mod 8 values blockwise.
template <bool kTail>
[[gnu::always_inline]] inline void splitSignalsWide(const Signal* signals, const float* const* inputs, int count,
                                                    int whole, int n) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const Signal& s = signals[i];
        const float* x = inputs[i];
        const float* reductionA = s.reductionA;
        const float* reductionB = s.reductionB;
        float* gainA = s.gainA;
        float* low = s.low;
        float* detail = s.detail;
        if constexpr (kTail)
        {
            for (int j = 0; j < whole; j += 8)
                splitVector(s, reductionA, reductionB, gainA, low, detail, x, j);
            splitBlockwise(s, x, whole, n - whole, false);
        }
        else
        {
            int j = 0;
            do
            {
                splitVector(s, reductionA, reductionB, gainA, low, detail, x, j);
                j += 8;
            } while (j < whole);
        }
    }
}

/// Every signal eight values at a time with the fast conversion held in registers; a group with
/// a value the fast conversion cannot take, and a block's last n mod 8 values, go blockwise.
void splitWide(const Signal* signals, const float* const* inputs, int count, int n) noexcept
{
    if (n <= 0)
        return;
    const int whole = n - n % 8;
    if (whole == n)
        splitSignalsWide<false>(signals, inputs, count, whole, n);
    else
        splitSignalsWide<true>(signals, inputs, count, whole, n);
}
} // namespace
KBC_WIDE_VECTOR_REGION_END

void VrelGainSplit::run(const Signal* signals, const float* const* inputs, int count, int n, bool exact) noexcept
{
    if (!exact && tarvesh::dsp::wideVectorsAvailable())
    {
        splitWide(signals, inputs, count, n);
        return;
    }
    for (int i = 0; i < count; ++i)
        splitBlockwise(signals[i], inputs[i], 0, n, exact);
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp

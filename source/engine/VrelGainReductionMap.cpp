// The block forms of the gain-reduction curves: four values per vector instruction with the
// scalar forms' float operations (segment found by counting the inner points below the value,
// the same interpolation), so every lane gives the scalar form's bits.
#include "engine/VrelGainReductionMap.h"

#include <emmintrin.h>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using detail::GainReductionPoint;

/// One segment of a table as one vector: start input and output, and the input and output
/// spans (the same float subtractions the scalar interpolation performs).
struct alignas(16) Segment
{
    float in;
    float out;
    float inSpan;
    float outSpan;
};

template <std::size_t N>
struct SegmentTable
{
    std::array<Segment, N - 1> segments;
    std::array<float, N - 2> inner; ///< inputs of points 1..N-2
};

template <std::size_t N>
constexpr SegmentTable<N> segmentTableOf(const std::array<GainReductionPoint, N>& points) noexcept
{
    SegmentTable<N> t{};
    for (std::size_t k = 0; k + 1 < N; ++k)
        t.segments[k] = { points[k].in, points[k].out, points[k + 1].in - points[k].in,
                          points[k + 1].out - points[k].out };
    for (std::size_t i = 0; i + 2 < N; ++i)
        t.inner[i] = points[i + 1].in;
    return t;
}

constexpr SegmentTable<9> kCondition = segmentTableOf(detail::kConditionPoints);
constexpr SegmentTable<12> kRatio2 = segmentTableOf(detail::kBallisticRatio2Table);
constexpr SegmentTable<9> kRatio20 = segmentTableOf(detail::kBallisticRatio20Table);
constexpr SegmentTable<24> kDefault = segmentTableOf(detail::kBallisticDefaultTable);

/// The table's interpolation at four magnitudes a (lanes with unusable a give unspecified
/// values): the segment ends at the first point k >= 1 whose input is >= a, or at the last.
template <std::size_t N>
__m128 interpolate4(const SegmentTable<N>& table, __m128 a) noexcept
{
    __m128i below = _mm_setzero_si128();
    for (const float v : table.inner)
        below = _mm_sub_epi32(below, _mm_castps_si128(_mm_cmplt_ps(_mm_set1_ps(v), a)));
    alignas(16) std::int32_t index[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), below);
    __m128 in = _mm_load_ps(&table.segments[static_cast<std::size_t>(index[0])].in);
    __m128 out = _mm_load_ps(&table.segments[static_cast<std::size_t>(index[1])].in);
    __m128 inSpan = _mm_load_ps(&table.segments[static_cast<std::size_t>(index[2])].in);
    __m128 outSpan = _mm_load_ps(&table.segments[static_cast<std::size_t>(index[3])].in);
    _MM_TRANSPOSE4_PS(in, out, inSpan, outSpan);
    return _mm_add_ps(out, _mm_mul_ps(_mm_div_ps(_mm_sub_ps(a, in), inSpan), outSpan));
}

/// Lanes holding a finite negative value, as all-ones masks.
__m128 finiteNegative(__m128 r) noexcept
{
    const __m128 finite = _mm_cmpeq_ps(_mm_sub_ps(r, r), _mm_setzero_ps());
    return _mm_and_ps(finite, _mm_cmplt_ps(r, _mm_setzero_ps()));
}

__m128 negate(__m128 v) noexcept
{
    return _mm_xor_ps(v, _mm_set1_ps(-0.0f));
}

template <std::size_t N>
void lookupBlock(const SegmentTable<N>& table, float ratio, const float* in, float* out, int n) noexcept
{
    int j = 0;
    for (; j + 4 <= n; j += 4)
    {
        const __m128 r = _mm_loadu_ps(in + j);
        const __m128 value = negate(interpolate4(table, negate(r)));
        _mm_storeu_ps(out + j, _mm_and_ps(value, finiteNegative(r)));
    }
    for (; j < n; ++j)
        out[j] = VrelGainReductionMap::ballisticLookup(in[j], ratio);
}
} // namespace

void VrelGainReductionMap::conditionBlock(const float* in, float scale, float factor, float* out,
                                          int n) noexcept
{
    const GainReductionPoint& first = detail::kConditionPoints.front();
    const GainReductionPoint& last = detail::kConditionPoints.back();
    int j = 0;
    for (; j + 4 <= n; j += 4)
    {
        const __m128 r =
            _mm_mul_ps(_mm_mul_ps(_mm_loadu_ps(in + j), _mm_set1_ps(scale)), _mm_set1_ps(factor));
        const __m128 a = negate(r);
        const __m128 inside = negate(interpolate4(kCondition, a));
        const __m128 beyond =
            negate(_mm_add_ps(_mm_set1_ps(last.out), _mm_mul_ps(_mm_sub_ps(a, _mm_set1_ps(last.in)),
                                                                _mm_set1_ps(detail::kConditionSlopeBeyond))));
        const __m128 isBeyond = _mm_cmpgt_ps(a, _mm_set1_ps(last.in));
        const __m128 value = _mm_or_ps(_mm_and_ps(isBeyond, beyond), _mm_andnot_ps(isBeyond, inside));
        const __m128 live = _mm_and_ps(finiteNegative(r), _mm_cmpgt_ps(a, _mm_set1_ps(first.in)));
        _mm_storeu_ps(out + j, _mm_and_ps(value, live));
    }
    for (; j < n; ++j)
        out[j] = condition(in[j] * scale * factor);
}

void VrelGainReductionMap::ballisticLookupBlock(const float* in, float ratio, float* out, int n) noexcept
{
    if (ratio == 2.0f)
        lookupBlock(kRatio2, ratio, in, out, n);
    else if (ratio == 20.0f)
        lookupBlock(kRatio20, ratio, in, out, n);
    else
        lookupBlock(kDefault, ratio, in, out, n);
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp

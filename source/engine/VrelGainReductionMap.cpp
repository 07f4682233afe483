// The block forms of the gain-reduction curves, with the scalar forms' float operations per value
// so that the results are the scalar forms' bits. The conditioning map (its input jumps from
// sample to sample with the peak level) runs four values per vector instruction, its segment
// found by counting the inner points below each value. The ballistic tables (their input is a
// smooth gain) first check the segment found for the previous value: two compares decide
// exactly whether it still applies, and only a value that has left it searches again; four values
// that all lie in it are interpolated in one vector.
#include "engine/VrelGainReductionMap.h"

#include <algorithm>
#include <emmintrin.h>
#include <limits>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using detail::GainReductionInnerInputs;
using detail::GainReductionPoint;

/// The scalar forms' segment search with a memory of the last segment found.
template <std::size_t N>
class SegmentFinder
{
public:
    SegmentFinder(const std::array<GainReductionPoint, N>& points,
                  const GainReductionInnerInputs<N>& inner) noexcept
        : table(points), innerInputs(inner)
    {
    }

    /// The first k >= 1 whose input is >= a, or N - 1, for a finite a.
    std::size_t segmentEnd(float a) noexcept
    {
        const bool startsBelow = k == 1 || table[k - 1].in < a;
        const bool endsAbove = k == N - 1 || !(table[k].in < a);
        if (!(startsBelow && endsAbove))
            k = detail::gainReductionSegmentEnd(innerInputs, a);
        return k;
    }

    float interpolate(float a) noexcept
    {
        const std::size_t end = segmentEnd(a);
        return detail::interpolateGainReduction(table[end - 1], table[end], a);
    }

    /// interpolate() of four finite values when the segment of the previous value applies to all
    /// of them (the same float operations per value); false, with nothing written, otherwise.
    bool interpolateInSegment(__m128 a, __m128& result) const noexcept
    {
        const GainReductionPoint& p = table[k - 1];
        const GainReductionPoint& q = table[k];
        const __m128 startsBelow = k == 1 ? _mm_castsi128_ps(_mm_set1_epi32(-1)) : _mm_cmplt_ps(_mm_set1_ps(p.in), a);
        const __m128 endsAbove = k == N - 1 ? _mm_castsi128_ps(_mm_set1_epi32(-1)) : _mm_cmpge_ps(_mm_set1_ps(q.in), a);
        if (_mm_movemask_ps(_mm_and_ps(startsBelow, endsAbove)) != 15)
            return false;
        const __m128 fraction = _mm_div_ps(_mm_sub_ps(a, _mm_set1_ps(p.in)), _mm_set1_ps(q.in - p.in));
        result = _mm_add_ps(_mm_set1_ps(p.out), _mm_mul_ps(fraction, _mm_set1_ps(q.out - p.out)));
        return true;
    }

private:
    const std::array<GainReductionPoint, N>& table;
    const GainReductionInnerInputs<N>& innerInputs;
    std::size_t k = 1;
};

/// Segments of the conditioning map as vectors: start input and output, input and output spans
/// (the same float subtractions the scalar interpolation performs), and the inner inputs in all
/// four lanes.
struct alignas(16) Segment
{
    float in;
    float out;
    float inSpan;
    float outSpan;
};

struct ConditionSegments
{
    std::array<Segment, 8> segments;
    std::array<Segment, 7> inner; ///< each inner point's input in all four lanes
};

constexpr ConditionSegments conditionSegmentsOf(const std::array<GainReductionPoint, 9>& points) noexcept
{
    ConditionSegments t{};
    for (std::size_t k = 0; k + 1 < points.size(); ++k)
        t.segments[k] = { points[k].in, points[k].out, points[k + 1].in - points[k].in,
                          points[k + 1].out - points[k].out };
    for (std::size_t i = 0; i < t.inner.size(); ++i)
        t.inner[i] = { points[i + 1].in, points[i + 1].in, points[i + 1].in, points[i + 1].in };
    return t;
}

constexpr ConditionSegments kConditionSegments = conditionSegmentsOf(detail::kConditionPoints);

/// The conditioning map's interpolation at four magnitudes a (lanes whose a is unusable give
/// unspecified values).
__m128 interpolate4(__m128 a) noexcept
{
    __m128i below = _mm_setzero_si128();
    for (const Segment& v : kConditionSegments.inner)
        below = _mm_sub_epi32(below, _mm_castps_si128(_mm_cmplt_ps(_mm_load_ps(&v.in), a)));
    alignas(16) std::int32_t index[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), below);
    const auto& segments = kConditionSegments.segments;
    __m128 in = _mm_load_ps(&segments[static_cast<std::size_t>(index[0])].in);
    __m128 out = _mm_load_ps(&segments[static_cast<std::size_t>(index[1])].in);
    __m128 inSpan = _mm_load_ps(&segments[static_cast<std::size_t>(index[2])].in);
    __m128 outSpan = _mm_load_ps(&segments[static_cast<std::size_t>(index[3])].in);
    _MM_TRANSPOSE4_PS(in, out, inSpan, outSpan);
    return _mm_add_ps(out, _mm_mul_ps(_mm_div_ps(_mm_sub_ps(a, in), inSpan), outSpan));
}

__m128 negate(__m128 v) noexcept
{
    return _mm_xor_ps(v, _mm_set1_ps(-0.0f));
}

/// True when some value is below 0 (a NaN is not): only those have a reduction to map. Stops
/// at the first such value.
bool anyNegative(const float* values, int n) noexcept
{
    int j = 0;
    for (; j + 4 <= n; j += 4)
        if (_mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(values + j), _mm_setzero_ps())) != 0)
            return true;
    for (; j < n; ++j)
        if (values[j] < 0.0f)
            return true;
    return false;
}

template <std::size_t N>
void lookupBlock(const std::array<GainReductionPoint, N>& table, const GainReductionInnerInputs<N>& inner,
                 const float* in, float* out, int n) noexcept
{
    SegmentFinder<N> finder(table, inner);
    const auto lookupOne = [&finder](float r)
    { return (std::isfinite(r) && r < 0.0f) ? -finder.interpolate(-r) : 0.0f; };
    int j = 0;
    // A smooth gain stays in one segment for many values: four finite reductions in the current
    // segment are interpolated together, anything else value by value.
    for (; j + 4 <= n; j += 4)
    {
        const __m128 r = _mm_loadu_ps(in + j);
        const __m128 finite = _mm_cmpeq_ps(_mm_sub_ps(r, r), _mm_setzero_ps());
        const bool allUsable = _mm_movemask_ps(_mm_and_ps(finite, _mm_cmplt_ps(r, _mm_setzero_ps()))) == 15;
        __m128 value;
        if (allUsable && finder.interpolateInSegment(negate(r), value))
        {
            _mm_storeu_ps(out + j, negate(value));
            continue;
        }
        for (int i = j; i < j + 4; ++i)
            out[i] = lookupOne(in[i]);
    }
    for (; j < n; ++j)
        out[j] = lookupOne(in[j]);
}
} // namespace

void VrelGainReductionMap::conditionBlock(const float* in, float scale, float factor, float* out,
                                          int n) noexcept
{
    const GainReductionPoint& first = detail::kConditionPoints.front();
    const GainReductionPoint& last = detail::kConditionPoints.back();
    const __m128 deadZoneEdge = _mm_set1_ps(-first.in);
    const __m128 minusInfinity = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    int j = 0;
    for (; j + 4 <= n; j += 4)
    {
        const __m128 r =
            _mm_mul_ps(_mm_mul_ps(_mm_loadu_ps(in + j), _mm_set1_ps(scale)), _mm_set1_ps(factor));
        // Past the dead zone (false for NaN) and finite; everything else gives +0.
        const __m128 past = _mm_cmplt_ps(r, deadZoneEdge);
        if (_mm_movemask_ps(past) == 0)
        {
            // Light compression leaves most reductions in the dead zone: no segment to find.
            _mm_storeu_ps(out + j, _mm_setzero_ps());
            continue;
        }
        const __m128 live = _mm_and_ps(past, _mm_cmpgt_ps(r, minusInfinity));
        const __m128 a = negate(r);
        const __m128 inside = negate(interpolate4(a));
        const __m128 beyond =
            negate(_mm_add_ps(_mm_set1_ps(last.out), _mm_mul_ps(_mm_sub_ps(a, _mm_set1_ps(last.in)),
                                                                _mm_set1_ps(detail::kConditionSlopeBeyond))));
        const __m128 isBeyond = _mm_cmpgt_ps(a, _mm_set1_ps(last.in));
        const __m128 value = _mm_or_ps(_mm_and_ps(isBeyond, beyond), _mm_andnot_ps(isBeyond, inside));
        _mm_storeu_ps(out + j, _mm_and_ps(value, live));
    }
    for (; j < n; ++j)
        out[j] = condition(in[j] * scale * factor);
}

void VrelGainReductionMap::ballisticLookupBlock(const float* in, float ratio, float* out, int n) noexcept
{
    if (!anyNegative(in, n))
    {
        std::fill(out, out + n, 0.0f); // a value that is not negative (or not finite) gives +0
        return;
    }
    if (ratio == 2.0f)
        lookupBlock(detail::kBallisticRatio2Table, detail::kBallisticRatio2Inner, in, out, n);
    else if (ratio == 20.0f)
        lookupBlock(detail::kBallisticRatio20Table, detail::kBallisticRatio20Inner, in, out, n);
    else
        lookupBlock(detail::kBallisticDefaultTable, detail::kBallisticDefaultInner, in, out, n);
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp

// The block forms of the gain-reduction curves, with the scalar forms' float operations per value
// so that the results are the scalar forms' bits. A value's segment is the count of inner points
// below it (the scalar search's segment); four values find theirs side by side and are
// interpolated in one vector. The conditioning map's input jumps from sample to sample with the
// peak level, so it counts over all points. The ballistic tables' input is a smooth gain: they
// first check the segment of the previous value (two compares decide exactly whether it still
// applies to all four), then a window of four segments around it, and only then count over all
// points.
#include "engine/VrelGainReductionMap.h"

#include <algorithm>
#include <emmintrin.h>
#include <limits>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using detail::GainReductionPoint;

/// One segment of a table as a vector: start input and output, input and output spans (the same
/// float subtractions the scalar interpolation performs).
struct alignas(16) Segment
{
    float in;
    float out;
    float inSpan;
    float outSpan;
};

/// The segments of a table, its inner inputs each in all four lanes, and the edges of the
/// segments in all four lanes: edge s is segment s's open start and edge s + 1 its closed end
/// (-inf and +inf at the ends, where the segments extend without bound).
template <std::size_t N>
struct TableSegments
{
    std::array<Segment, N - 1> segments;
    std::array<Segment, N - 2> inner;
    std::array<Segment, N> edges;
};

template <std::size_t N>
constexpr TableSegments<N> tableSegmentsOf(const std::array<GainReductionPoint, N>& points) noexcept
{
    TableSegments<N> t{};
    for (std::size_t k = 0; k + 1 < points.size(); ++k)
        t.segments[k] = { points[k].in, points[k].out, points[k + 1].in - points[k].in,
                          points[k + 1].out - points[k].out };
    for (std::size_t i = 0; i < t.inner.size(); ++i)
        t.inner[i] = { points[i + 1].in, points[i + 1].in, points[i + 1].in, points[i + 1].in };
    constexpr float infinity = std::numeric_limits<float>::infinity();
    t.edges[0] = { -infinity, -infinity, -infinity, -infinity };
    for (std::size_t i = 1; i + 1 < N; ++i)
        t.edges[i] = t.inner[i - 1];
    t.edges[N - 1] = { infinity, infinity, infinity, infinity };
    return t;
}

constexpr TableSegments<9> kConditionSegments = tableSegmentsOf(detail::kConditionPoints);
constexpr TableSegments<12> kBallisticRatio2Segments = tableSegmentsOf(detail::kBallisticRatio2Table);
constexpr TableSegments<9> kBallisticRatio20Segments = tableSegmentsOf(detail::kBallisticRatio20Table);
constexpr TableSegments<24> kBallisticDefaultSegments = tableSegmentsOf(detail::kBallisticDefaultTable);

/// The interpolation through a table at four magnitudes a in the segments of `index`.
template <std::size_t N>
__m128 interpolateInSegments(const TableSegments<N>& table, __m128 a, __m128i index) noexcept
{
    // Byte offsets of the segments, unsigned so that no sign extension is needed.
    alignas(16) std::uint32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_slli_epi32(index, 4));
    const auto* base = reinterpret_cast<const char*>(table.segments.data());
    __m128 in = _mm_load_ps(reinterpret_cast<const float*>(base + at[0]));
    __m128 out = _mm_load_ps(reinterpret_cast<const float*>(base + at[1]));
    __m128 inSpan = _mm_load_ps(reinterpret_cast<const float*>(base + at[2]));
    __m128 outSpan = _mm_load_ps(reinterpret_cast<const float*>(base + at[3]));
    _MM_TRANSPOSE4_PS(in, out, inSpan, outSpan);
    return _mm_add_ps(out, _mm_mul_ps(_mm_div_ps(_mm_sub_ps(a, in), inSpan), outSpan));
}

/// The segment of each of four magnitudes a, counted over all inner points (an unusable a gives
/// some valid segment).
template <std::size_t N>
__m128i segmentsOf(const TableSegments<N>& table, __m128 a) noexcept
{
    __m128i below = _mm_setzero_si128();
    for (const Segment& v : table.inner)
        below = _mm_sub_epi32(below, _mm_castps_si128(_mm_cmplt_ps(_mm_load_ps(&v.in), a)));
    return below;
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

/// ballisticLookup() through one table, four values at a time, remembering the segment of the
/// last value.
template <std::size_t N>
class BallisticTableLookup
{
public:
    explicit BallisticTableLookup(const TableSegments<N>& segmentTable) noexcept : table(segmentTable)
    {
        remember(0);
    }

    /// ballisticLookup() of four reductions r.
    __m128 lookup4(__m128 r) noexcept
    {
        const __m128 finite = _mm_cmpeq_ps(_mm_sub_ps(r, r), _mm_setzero_ps());
        const __m128 usable = _mm_and_ps(finite, _mm_cmplt_ps(r, _mm_setzero_ps()));
        const int usableLanes = _mm_movemask_ps(usable);
        if (usableLanes == 0)
            return _mm_setzero_ps(); // a value that is not negative (or not finite) gives +0
        const __m128 a = negate(r);
        if (usableLanes == 15 && inside(a, start, end))
            return negate(_mm_add_ps(out, _mm_mul_ps(_mm_div_ps(_mm_sub_ps(a, in), inSpan), outSpan)));
        const __m128i index = segmentsNear(a, usable);
        const __m128 value = interpolateInSegments(table, a, index);
        if ((usableLanes & 8) != 0)
            remember(static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 0xff))));
        return _mm_and_ps(negate(value), usable);
    }

private:
    static constexpr std::size_t kSegments = N - 1;
    static constexpr std::size_t kWindow = kSegments < 4 ? kSegments : 4;

    /// True when every lane of a lies after `from` and at or before `to` (NaN lanes fail).
    static bool inside(__m128 a, __m128 from, __m128 to) noexcept
    {
        return _mm_movemask_ps(_mm_and_ps(_mm_cmplt_ps(from, a), _mm_cmple_ps(a, to))) == 15;
    }

    static __m128 edge(const Segment& e) noexcept { return _mm_load_ps(&e.in); }

    /// The segments of the usable lanes of a: counted in the window of segments around the
    /// remembered one when all of them lie in it, else over all inner points.
    __m128i segmentsNear(__m128 a, __m128 usable) const noexcept
    {
        const std::size_t first = std::min(segment > 0 ? segment - 1 : 0, kSegments - kWindow);
        const __m128 inWindow = _mm_and_ps(_mm_cmplt_ps(edge(table.edges[first]), a),
                                           _mm_cmple_ps(a, edge(table.edges[first + kWindow])));
        if ((_mm_movemask_ps(inWindow) | (~_mm_movemask_ps(usable) & 15)) != 15)
            return segmentsOf(table, a);
        __m128i below = _mm_set1_epi32(static_cast<std::int32_t>(first));
        for (std::size_t i = first + 1; i < first + kWindow; ++i)
            below = _mm_sub_epi32(below, _mm_castps_si128(_mm_cmplt_ps(edge(table.edges[i]), a)));
        return below;
    }

    void remember(std::size_t s) noexcept
    {
        segment = s;
        const __m128 v = _mm_load_ps(&table.segments[s].in);
        in = _mm_shuffle_ps(v, v, 0x00);
        out = _mm_shuffle_ps(v, v, 0x55);
        inSpan = _mm_shuffle_ps(v, v, 0xaa);
        outSpan = _mm_shuffle_ps(v, v, 0xff);
        start = edge(table.edges[s]);
        end = edge(table.edges[s + 1]);
    }

    const TableSegments<N>& table;
    std::size_t segment = 0;
    __m128 in, out, inSpan, outSpan, start, end; ///< the remembered segment in all four lanes
};

/// Calls run with the lookup of the ratio's table.
template <typename Run>
void withBallisticTable(float ratio, Run&& run) noexcept
{
    if (ratio == 2.0f)
        run(BallisticTableLookup<12>(kBallisticRatio2Segments));
    else if (ratio == 20.0f)
        run(BallisticTableLookup<9>(kBallisticRatio20Segments));
    else
        run(BallisticTableLookup<24>(kBallisticDefaultSegments));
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
        const __m128 inside = negate(interpolateInSegments(kConditionSegments, a, segmentsOf(kConditionSegments, a)));
        __m128 value = inside;
        const __m128 isBeyond = _mm_cmpgt_ps(a, _mm_set1_ps(last.in));
        if (_mm_movemask_ps(isBeyond) != 0) // reductions beyond the last point are rare
        {
            const __m128 beyond = negate(_mm_add_ps(_mm_set1_ps(last.out),
                                                    _mm_mul_ps(_mm_sub_ps(a, _mm_set1_ps(last.in)),
                                                               _mm_set1_ps(detail::kConditionSlopeBeyond))));
            value = _mm_or_ps(_mm_and_ps(isBeyond, beyond), _mm_andnot_ps(isBeyond, inside));
        }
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
    withBallisticTable(ratio,
                       [in, out, n, ratio](auto&& lookup)
                       {
                           const float* const from = in; // locals: the stores cannot alias them
                           float* const to = out;
                           int j = 0;
                           for (; j + 4 <= n; j += 4)
                               _mm_storeu_ps(to + j, lookup.lookup4(_mm_loadu_ps(from + j)));
                           for (; j < n; ++j)
                               to[j] = ballisticLookup(from[j], ratio);
                       });
}

void VrelGainReductionMap::mapAndDrawBlock(float* reduction, const float* target, float draw, float ratio,
                                           float* mapped, int n) noexcept
{
    withBallisticTable(ratio,
                       [reduction, target, draw, ratio, mapped, n](auto&& lookup)
                       {
                           float* const g = reduction; // locals: the stores cannot alias them
                           const float* const t = target;
                           float* const m = mapped;
                           auto drawnLookup = lookup; // the drawn values remember their own segment
                           const __m128 k = _mm_set1_ps(draw);
                           int j = 0;
                           for (; j + 4 <= n; j += 4)
                           {
                               const __m128 v = _mm_loadu_ps(g + j);
                               _mm_storeu_ps(m + j, lookup.lookup4(v));
                               const __m128 drawn = _mm_add_ps(v, _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(t + j), v), k));
                               _mm_storeu_ps(g + j, drawnLookup.lookup4(drawn));
                           }
                           for (; j < n; ++j)
                           {
                               const float v = g[j];
                               m[j] = ballisticLookup(v, ratio);
                               g[j] = ballisticLookup(v + (t[j] - v) * draw, ratio);
                           }
                       });
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp

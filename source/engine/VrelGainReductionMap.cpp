// The block forms of the gain-reduction curves, with the scalar forms' float operations per value
// so that the results are the scalar forms' bits. A value's segment is the count of inner points
// below it (the scalar search's segment); four values find theirs side by side and are
// interpolated in one vector. The conditioning map's input jumps from sample to sample with the
// peak level, so it counts over all points; where the processor has AVX2, eight values at a time
// find theirs through a grid instead (the same float operations, so the same bits). The ballistic
// tables' input is a smooth gain: they first check the segment of the previous value (two
// compares decide exactly whether it still applies to all four), then a window of four segments
// around it, and only then count over all points.
#include "engine/VrelGainReductionMap.h"

#include "dsp/CpuFeatures.h"

#include <algorithm>
#include <emmintrin.h>
#include <immintrin.h>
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

/// Four segments of a table side by side: lane i of each field belongs to value i.
struct Segments4
{
    __m128 in;
    __m128 out;
    __m128 inSpan;
    __m128 outSpan;
};

/// The segments `index` of a table, four side by side.
template <std::size_t N>
Segments4 segmentsAt(const TableSegments<N>& table, __m128i index) noexcept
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
    return { in, out, inSpan, outSpan };
}

/// The interpolation through a table at four magnitudes a in the segments of `index`.
template <std::size_t N>
__m128 interpolateInSegments(const TableSegments<N>& table, __m128 a, __m128i index) noexcept
{
    const Segments4 s = segmentsAt(table, index);
    return _mm_add_ps(s.out, _mm_mul_ps(_mm_div_ps(_mm_sub_ps(a, s.in), s.inSpan), s.outSpan));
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

/// Four values side by side (SSE2, every x86-64 processor).
namespace narrow
{
struct Lanes
{
    using Float = __m128;
    using Segments = Segments4;
    static constexpr int kWidth = 4;

    static Float load(const float* p) noexcept { return _mm_loadu_ps(p); }
    static void store(float* p, Float v) noexcept { _mm_storeu_ps(p, v); }
    static Float broadcast(float v) noexcept { return _mm_set1_ps(v); }
    static Float zero() noexcept { return _mm_setzero_ps(); }
    static Float add(Float x, Float y) noexcept { return _mm_add_ps(x, y); }
    static Float sub(Float x, Float y) noexcept { return _mm_sub_ps(x, y); }
    static Float mul(Float x, Float y) noexcept { return _mm_mul_ps(x, y); }
    static Float div(Float x, Float y) noexcept { return _mm_div_ps(x, y); }
    static Float less(Float x, Float y) noexcept { return _mm_cmplt_ps(x, y); }
    static Float greater(Float x, Float y) noexcept { return _mm_cmpgt_ps(x, y); }
    static Float bitAnd(Float x, Float y) noexcept { return _mm_and_ps(x, y); }
    static Float negate(Float x) noexcept { return dsp::negate(x); }
    static bool any(Float mask) noexcept { return _mm_movemask_ps(mask) != 0; }
    /// x where mask is set, else y.
    static Float select(Float mask, Float x, Float y) noexcept
    {
        return _mm_or_ps(_mm_and_ps(mask, x), _mm_andnot_ps(mask, y));
    }
    /// Each lane's segment counted over all inner points (an unusable a gives some valid one).
    static Segments conditionSegments(Float a) noexcept
    {
        return segmentsAt(kConditionSegments, segmentsOf(kConditionSegments, a));
    }
};

#include "engine/VrelGainReductionMapLanes.inc"
} // namespace narrow

// Eight values side by side (AVX2), chosen at run time where the processor has it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace wide
{
/// The conditioning segments in eight-entry tables that one permute reads. A magnitude a lies
/// in the cell trunc(a x kGridScale) (at most 7), and each breakpoint from the second point on
/// in a cell of its own: point k + 1 in cell k. The cells ascend with a, so the points before
/// a's cell are all below a and those after the next one all at or above it: a's segment is its
/// cell plus one when the point at the cell's end is below a (8, beyond the last point, for
/// the last cell).
struct ConditionGrid
{
    static constexpr float kGridScale = 0.28f;
    static constexpr std::size_t kCells = detail::kConditionPoints.size() - 1;
    alignas(32) std::array<float, kCells> cellEnd;
    alignas(32) std::array<float, kCells> in;
    alignas(32) std::array<float, kCells> out;
    alignas(32) std::array<float, kCells> inSpan;
    alignas(32) std::array<float, kCells> outSpan;
};

constexpr ConditionGrid conditionGridOf(const TableSegments<9>& table) noexcept
{
    ConditionGrid grid{};
    for (std::size_t c = 0; c < ConditionGrid::kCells; ++c)
    {
        grid.cellEnd[c] = detail::kConditionPoints[c + 1].in;
        grid.in[c] = table.segments[c].in;
        grid.out[c] = table.segments[c].out;
        grid.inSpan[c] = table.segments[c].inSpan;
        grid.outSpan[c] = table.segments[c].outSpan;
    }
    return grid;
}

/// True when every point from the second on falls in the cell before its own index.
constexpr bool eachPointHasItsOwnCell() noexcept
{
    for (std::size_t k = 1; k < detail::kConditionPoints.size(); ++k)
        if (static_cast<std::size_t>(detail::kConditionPoints[k].in * ConditionGrid::kGridScale) != k - 1)
            return false;
    return true;
}
static_assert(eachPointHasItsOwnCell());
static_assert(ConditionGrid::kCells == 8, "one permute reads eight entries");

constexpr ConditionGrid kConditionGrid = conditionGridOf(kConditionSegments);

struct Lanes
{
    using Float = __m256;
    static constexpr int kWidth = 8;

    /// Eight segments side by side.
    struct Segments
    {
        Float in;
        Float out;
        Float inSpan;
        Float outSpan;
    };

    static Float load(const float* p) noexcept { return _mm256_loadu_ps(p); }
    static void store(float* p, Float v) noexcept { _mm256_storeu_ps(p, v); }
    static Float broadcast(float v) noexcept { return _mm256_set1_ps(v); }
    static Float zero() noexcept { return _mm256_setzero_ps(); }
    static Float add(Float x, Float y) noexcept { return _mm256_add_ps(x, y); }
    static Float sub(Float x, Float y) noexcept { return _mm256_sub_ps(x, y); }
    static Float mul(Float x, Float y) noexcept { return _mm256_mul_ps(x, y); }
    static Float div(Float x, Float y) noexcept { return _mm256_div_ps(x, y); }
    static Float less(Float x, Float y) noexcept { return _mm256_cmp_ps(x, y, _CMP_LT_OQ); }
    static Float greater(Float x, Float y) noexcept { return _mm256_cmp_ps(x, y, _CMP_GT_OQ); }
    static Float bitAnd(Float x, Float y) noexcept { return _mm256_and_ps(x, y); }
    static Float negate(Float x) noexcept { return _mm256_xor_ps(x, _mm256_set1_ps(-0.0f)); }
    static bool any(Float mask) noexcept { return _mm256_movemask_ps(mask) != 0; }
    /// x where mask is set, else y.
    static Float select(Float mask, Float x, Float y) noexcept { return _mm256_blendv_ps(y, x, mask); }
    /// Each lane's segment found through its cell. Only the segment of a magnitude past the dead
    /// zone and not beyond the last point matters; any other lane (NaN included) reads some entry.
    static Segments conditionSegments(Float a) noexcept
    {
        const ConditionGrid& g = kConditionGrid;
        // min gives 7 for NaN; the permutes read only the low three bits of an index.
        const __m256i cell = _mm256_cvttps_epi32(
            _mm256_min_ps(_mm256_mul_ps(a, _mm256_set1_ps(ConditionGrid::kGridScale)), _mm256_set1_ps(7.0f)));
        const __m256 cellEnd = _mm256_permutevar8x32_ps(_mm256_load_ps(g.cellEnd.data()), cell);
        const __m256i index = _mm256_sub_epi32(cell, _mm256_castps_si256(less(cellEnd, a)));
        return { _mm256_permutevar8x32_ps(_mm256_load_ps(g.in.data()), index),
                 _mm256_permutevar8x32_ps(_mm256_load_ps(g.out.data()), index),
                 _mm256_permutevar8x32_ps(_mm256_load_ps(g.inSpan.data()), index),
                 _mm256_permutevar8x32_ps(_mm256_load_ps(g.outSpan.data()), index) };
    }
};

#include "engine/VrelGainReductionMapLanes.inc"
} // namespace wide
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
} // namespace

void VrelGainReductionMap::conditionBlock(const float* in, float scale, float factor, float* out,
                                          int n) noexcept
{
    int j = 0;
    if (n >= wide::Lanes::kWidth && tarvesh::dsp::wideVectorsAvailable())
        j = wide::conditionVectors(in, scale, factor, out, n);
    j += narrow::conditionVectors(in + j, scale, factor, out + j, n - j);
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

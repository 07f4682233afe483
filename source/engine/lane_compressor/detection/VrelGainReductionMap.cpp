// The block forms of the gain-reduction curves, with the scalar forms' float operations per value
// so that the results are the scalar forms' bits. A value's segment is the count of inner points
// below it (the scalar search's segment); a vector of values (four with SSE2, eight where the
// processor has AVX2) find theirs side by side and are interpolated together. The conditioning
// map's input jumps from sample to sample with the peak level, so four values count over all
// points and eight find theirs through a grid. The ballistic tables' input is a smooth gain:
// they first check the segment of the previous value (two compares decide exactly whether it
// still applies to the whole vector), then a window of as many segments as the vector has lanes
// around it, and only then count over all points.
#include "engine/lane_compressor/detection/VrelGainReductionMap.h"

#include "dsp/CpuFeatures.h"
#include "dsp/VectorLanes4.h"
#include "dsp/VectorLanes8.h"
#include "dsp/WideVectorRegion.h"

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <emmintrin.h>
#include <immintrin.h>
#include <limits>
#include <utility>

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
    /// Each field of the segments in a row of its own, padded to a whole window of eight.
    struct Fields
    {
        static constexpr std::size_t kSize = N - 1 < 8 ? 8 : N - 1;
        std::array<float, kSize> in;
        std::array<float, kSize> out;
        std::array<float, kSize> inSpan;
        std::array<float, kSize> outSpan;
    } fields;
    /// Each segment's fields and its edges' inputs, every one in eight lanes: a lookup that
    /// remembers a segment reads them from here instead of laying them out.
    struct alignas(32) Spread
    {
        static constexpr std::size_t kIn = 0, kOut = 8, kInSpan = 16, kOutSpan = 24, kStart = 32, kEnd = 40;
        std::array<float, 48> values;
    };
    std::array<Spread, N - 1> spread;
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
    for (std::size_t k = 0; k < t.segments.size(); ++k)
    {
        t.fields.in[k] = t.segments[k].in;
        t.fields.out[k] = t.segments[k].out;
        t.fields.inSpan[k] = t.segments[k].inSpan;
        t.fields.outSpan[k] = t.segments[k].outSpan;
    }
    for (std::size_t k = 0; k < t.segments.size(); ++k)
        for (std::size_t lane = 0; lane < 8; ++lane)
        {
            using Spread = typename TableSegments<N>::Spread;
            std::array<float, 48>& v = t.spread[k].values;
            v[Spread::kIn + lane] = t.segments[k].in;
            v[Spread::kOut + lane] = t.segments[k].out;
            v[Spread::kInSpan + lane] = t.segments[k].inSpan;
            v[Spread::kOutSpan + lane] = t.segments[k].outSpan;
            v[Spread::kStart + lane] = t.edges[k].in;
            v[Spread::kEnd + lane] = t.edges[k + 1].in;
        }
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
Segments4 gatherSegments4(const TableSegments<N>& table, __m128i index) noexcept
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

/// Calls run with the segments of the ratio's table.
template <typename Run>
void withBallisticTable(float ratio, Run&& run) noexcept
{
    if (ratio == 2.0f)
        run(kBallisticRatio2Segments);
    else if (ratio == 20.0f)
        run(kBallisticRatio20Segments);
    else
        run(kBallisticDefaultSegments);
}

/// The constants of a curve, thresholdDb to twiceWidth, as two vectors of four (the middle
/// one read twice).
struct CurveConstants
{
    __m128i low;
    __m128i high;
};

CurveConstants constantsOf(const VrelStaticCurveWrapper::Curve& c) noexcept
{
    using Curve = VrelStaticCurveWrapper::Curve;
    static_assert(offsetof(Curve, slopeMinusOne) == offsetof(Curve, thresholdDb) + 4 &&
                  offsetof(Curve, width) == offsetof(Curve, thresholdDb) + 8 &&
                  offsetof(Curve, halfWidth) == offsetof(Curve, thresholdDb) + 12 &&
                  offsetof(Curve, kneeTop) == offsetof(Curve, halfWidth) + 4 &&
                  offsetof(Curve, kneeBottom) == offsetof(Curve, halfWidth) + 8 &&
                  offsetof(Curve, twiceWidth) == offsetof(Curve, halfWidth) + 12,
                  "the constants lie side by side");
    const auto* base = reinterpret_cast<const char*>(&c);
    return { _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + offsetof(Curve, thresholdDb))),
             _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + offsetof(Curve, halfWidth))) };
}

/// True when two curves give the same gain for every level: both flat, or the same constants
/// (bit for bit). Out of line: inlined into the measuring kernels it costs their loops a register.
[[gnu::noinline]] bool sameCurveOf(const VrelStaticCurveWrapper::Curve& a,
                                   const VrelStaticCurveWrapper::Curve& b) noexcept
{
    if (a.flat || b.flat)
        return a.flat && b.flat;
    const CurveConstants x = constantsOf(a);
    const CurveConstants y = constantsOf(b);
    const __m128i equal = _mm_and_si128(_mm_cmpeq_epi32(x.low, y.low), _mm_cmpeq_epi32(x.high, y.high));
    return _mm_movemask_epi8(equal) == 0xffff;
}

/// Four values side by side (SSE2, every x86-64 processor).
namespace narrow
{
struct Lanes : tarvesh::dsp::VectorLanes4
{
    using Segments = Segments4;

    static Float negate(Float x) noexcept { return bitXor(x, splat(-0.0f)); }
    static bool any(Float m) noexcept { return signBits(m) != 0; }
    /// Four values from a 16-byte boundary (they fold into the operations that use them).
    static Float loadAligned(const float* p) noexcept { return _mm_load_ps(p); }
    /// True when every lane of a has the bits of the same lane of b.
    static bool sameBits(Float a, Float b) noexcept
    {
        return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_castps_si128(a), _mm_castps_si128(b))) == 0xffff;
    }
    /// x where mask is set, else y.
    static Float select(Float m, Float x, Float y) noexcept { return bitOr(bitAnd(m, x), bitAndNot(m, y)); }
    /// The input of e (stored four times) in every lane.
    static Float inputOf(const Segment& e) noexcept { return _mm_load_ps(&e.in); }
    static Int indexOf(int i) noexcept { return splatInt(i); }
    /// index plus one in the lanes where m is set.
    static Int countIf(Int index, Float m) noexcept { return _mm_sub_epi32(index, _mm_castps_si128(m)); }
    static int lastLane(Int index) noexcept { return _mm_cvtsi128_si32(_mm_shuffle_epi32(index, 0xff)); }
    template <std::size_t N>
    static Segments segmentsAt(const TableSegments<N>& table, Int index) noexcept
    {
        return gatherSegments4(table, index);
    }
    /// The window only narrows the search here: the segments are read by index alone.
    template <std::size_t N>
    static Segments segmentsInWindow(const TableSegments<N>& table, std::size_t, Int index) noexcept
    {
        return gatherSegments4(table, index);
    }
    /// Each lane's segment counted over all inner points (an unusable a gives some valid one).
    static Segments conditionSegments(Float a) noexcept
    {
        return gatherSegments4(kConditionSegments, segmentsOf(kConditionSegments, a));
    }
};

#include "engine/lane_compressor/detection/VrelStaticCurveKernels.inl"
#include "engine/lane_compressor/detection/VrelGainReductionMapLanes.inc"
} // namespace narrow

// Eight values side by side (AVX2), chosen at run time where the processor has it.
KBC_WIDE_VECTOR_REGION_BEGIN
namespace wide
{
/// The cells through which eight values find their conditioning segments. A magnitude a lies
/// in the cell trunc(a x kGridScale) (at most 7), and each point from the second on in a cell
/// of its own: point k + 1 in cell k. The cells ascend with a, so the points before a's cell
/// are all below a and those after the next one all at or above it: a's segment is its cell,
/// plus one when the point at the cell's end is below a (8, beyond the last point, for the last
/// cell).
struct ConditionGrid
{
    static constexpr float kGridScale = 0.28f;
    static constexpr std::size_t kCells = detail::kConditionPoints.size() - 1;
    std::array<float, kCells> cellEnd; ///< the point at the end of each cell
};

constexpr ConditionGrid conditionGridOf(const std::array<GainReductionPoint, ConditionGrid::kCells + 1>& points) noexcept
{
    ConditionGrid grid{};
    for (std::size_t c = 0; c < ConditionGrid::kCells; ++c)
        grid.cellEnd[c] = points[c + 1].in;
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

constexpr ConditionGrid kConditionGrid = conditionGridOf(detail::kConditionPoints);

struct Lanes : tarvesh::dsp::VectorLanes8
{
    /// Eight segments side by side.
    struct Segments
    {
        Float in;
        Float out;
        Float inSpan;
        Float outSpan;
    };

    static Float negate(Float x) noexcept { return bitXor(x, splat(-0.0f)); }
    static bool any(Float m) noexcept { return signBits(m) != 0; }
    /// Eight values from a 32-byte boundary.
    static Float loadAligned(const float* p) noexcept { return _mm256_load_ps(p); }
    /// True when every lane of a has the bits of the same lane of b.
    static bool sameBits(Float a, Float b) noexcept
    {
        return _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_castps_si256(a), _mm256_castps_si256(b))) == -1;
    }
    /// x where mask is set, else y.
    static Float select(Float m, Float x, Float y) noexcept { return _mm256_blendv_ps(y, x, m); }
    /// The input of e in every lane.
    static Float inputOf(const Segment& e) noexcept { return _mm256_broadcast_ss(&e.in); }
    static Int indexOf(int i) noexcept { return splatInt(i); }
    /// index plus one in the lanes where m is set.
    static Int countIf(Int index, Float m) noexcept { return _mm256_sub_epi32(index, _mm256_castps_si256(m)); }
    static int lastLane(Int index) noexcept
    {
        return _mm_cvtsi128_si32(_mm_shuffle_epi32(_mm256_extracti128_si256(index, 1), 0xff));
    }

    /// The segments `index` of a table, read four at a time.
    template <std::size_t N>
    static Segments segmentsAt(const TableSegments<N>& table, Int index) noexcept
    {
        const Segments4 low = gatherSegments4(table, _mm256_castsi256_si128(index));
        const Segments4 high = gatherSegments4(table, _mm256_extracti128_si256(index, 1));
        return { _mm256_set_m128(high.in, low.in), _mm256_set_m128(high.out, low.out),
                 _mm256_set_m128(high.inSpan, low.inSpan), _mm256_set_m128(high.outSpan, low.outSpan) };
    }

    /// The segments `index` of a table, all within the eight from `first` on: one permute a field.
    template <std::size_t N>
    static Segments segmentsInWindow(const TableSegments<N>& table, std::size_t first, Int index) noexcept
    {
        const Int at = _mm256_sub_epi32(index, _mm256_set1_epi32(static_cast<int>(first)));
        const auto& f = table.fields;
        return { _mm256_permutevar8x32_ps(_mm256_loadu_ps(f.in.data() + first), at),
                 _mm256_permutevar8x32_ps(_mm256_loadu_ps(f.out.data() + first), at),
                 _mm256_permutevar8x32_ps(_mm256_loadu_ps(f.inSpan.data() + first), at),
                 _mm256_permutevar8x32_ps(_mm256_loadu_ps(f.outSpan.data() + first), at) };
    }
    /// Each lane's segment found through its cell. Only the segment of a magnitude past the dead
    /// zone and not beyond the last point matters; any other lane (NaN included) reads some entry.
    static Segments conditionSegments(Float a) noexcept
    {
        // min gives 7 for NaN; the permutes read only the low three bits of an index.
        const __m256i cell = _mm256_cvttps_epi32(
            _mm256_min_ps(_mm256_mul_ps(a, _mm256_set1_ps(ConditionGrid::kGridScale)), _mm256_set1_ps(7.0f)));
        const __m256 cellEnd = _mm256_permutevar8x32_ps(_mm256_loadu_ps(kConditionGrid.cellEnd.data()), cell);
        return segmentsInWindow(kConditionSegments, 0, countIf(cell, less(cellEnd, a)));
    }
};

#include "engine/lane_compressor/detection/VrelStaticCurveKernels.inl"
#include "engine/lane_compressor/detection/VrelGainReductionMapLanes.inc"
} // namespace wide
KBC_WIDE_VECTOR_REGION_END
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
                       [in, out, n, ratio](const auto& table)
                       {
                           const float* const from = in; // locals: the stores cannot alias them
                           float* const to = out;
                           narrow::BallisticTableLookup lookup(table);
                           int j = 0;
                           for (; j + 4 <= n; j += 4)
                               _mm_storeu_ps(to + j, lookup.lookup(_mm_loadu_ps(from + j)));
                           for (; j < n; ++j)
                               to[j] = ballisticLookup(from[j], ratio);
                       });
}

void VrelGainReductionMap::mapAndDrawBlock(float* reduction, const float* target, float draw, float ratio,
                                           float* mapped, int n) noexcept
{
    SegmentHints hints;
    mapAndDrawBlock(reduction, target, draw, ratio, mapped, n, hints);
}

void VrelGainReductionMap::mapAndDrawBlock(float* reduction, const float* target, float draw, float ratio,
                                           float* mapped, int n, SegmentHints& hints) noexcept
{
    const MapAndDrawLane lane{ reduction, target, ratio, mapped, &hints };
    mapAndDrawLanes(&lane, 1, draw, n);
}

void VrelGainReductionMap::mapAndDrawLanes(const MapAndDrawLane* lanes, int count, float draw, int n) noexcept
{
    int done = 0;
    if (n >= wide::Lanes::kWidth && tarvesh::dsp::wideVectorsAvailable())
        done = wide::mapAndDrawLanesVectors(lanes, count, draw, n);
    if (done == n)
        return;
    for (int k = 0; k < count; ++k)
    {
        const MapAndDrawLane& lane = lanes[k];
        withBallisticTable(lane.ratio,
                           [&lane, draw, n, done](const auto& table)
                           {
                               float* const g = lane.reduction; // locals: the stores cannot alias them
                               const float* const t = lane.target;
                               float* const m = lane.mapped;
                               const float ratio = lane.ratio;
                               int j = done;
                               if (j + narrow::Lanes::kWidth <= n) // else no vector is left for it
                                   j += narrow::mapAndDrawVectors(table, g + j, t + j, draw, m + j, n - j,
                                                                  *lane.hints);
                               for (; j < n; ++j)
                               {
                                   const float v = g[j];
                                   m[j] = ballisticLookup(v, ratio);
                                   g[j] = ballisticLookup(v + (t[j] - v) * draw, ratio);
                               }
                           });
    }
}

namespace
{
/// measureLanes' steps for sample j of `count` lanes (two when linked, else one), the scalar forms.
void measureSample(const VrelGainReductionMap::MeasuredLane* lanes, int count,
                   const VrelGainReductionMap::MeasureRules& rules, int j) noexcept
{
    float staticGain[2] = {};
    float peakGain[2] = {};
    for (int l = 0; l < count; ++l)
    {
        const VrelGainReductionMap::MeasuredLane& lane = lanes[l];
        const float level = lane.levelDb[j] + rules.raiseDb;
        lane.levelDb[j] = level;
        const float magnitude = std::fabs(lane.feed[j]);
        const float peak = (magnitude > rules.silentMagnitude && magnitude <= FLT_MAX)
                               ? lane.peakLevelDb[j] + rules.raiseDb
                               : rules.floorDb;
        lane.peakLevelDb[j] = peak;
        staticGain[l] = lane.levelCurve.gainDb(level);
        peakGain[l] = lane.peakCurve.gainDb(peak);
    }
    if (count == 2)
    {
        staticGain[0] = staticGain[1] = std::min(staticGain[0], staticGain[1]);
        peakGain[0] = peakGain[1] = std::min(peakGain[0], peakGain[1]);
    }
    for (int l = 0; l < count; ++l)
    {
        const VrelGainReductionMap::MeasuredLane& lane = lanes[l];
        const float once = VrelGainReductionMap::condition(peakGain[l] * rules.scale * lane.factor);
        lane.staticReductionDb[j] = VrelGainReductionMap::condition(staticGain[l] * rules.scale * lane.factor);
        lane.peakReductionDb[j] = once;
        lane.peakReductionTwiceDb[j] = VrelGainReductionMap::condition(once * rules.scale * lane.factor);
    }
}

/// measureLanes for `count` lanes side by side from sample j on: the narrow vectors, then one
/// sample at a time.
template <int kCount>
void measureRest(const VrelGainReductionMap::MeasuredLane* lanes, const VrelGainReductionMap::MeasureRules& rules,
                 bool share, int j, int n) noexcept
{
    // The narrow kernel lays out its curves before its first vector: only when one is left.
    if (j + narrow::Lanes::kWidth <= n)
        j = narrow::measureVectors<kCount>(lanes, rules, share, j, n);
    for (; j < n; ++j)
        measureSample(lanes, kCount, rules, j);
}

/// True when the wide kernels run n values (at least one whole vector of them).
bool wideMeasure(int n) noexcept
{
    return n >= wide::Lanes::kWidth && tarvesh::dsp::wideVectorsAvailable();
}

/// measureLanes after the first `done` samples of lanes that are not linked (the wide vectors'
/// share), or of linked lanes from the first sample (done 0); out of line, so that the usual
/// block (done n) pays none of its set-up.
[[gnu::noinline]] void measureLanesFrom(const std::array<VrelGainReductionMap::MeasuredLane, 2>& lanes,
                                        const VrelGainReductionMap::MeasureRules& rules, int done, int n) noexcept
{
    if (rules.linked)
    {
        // Linked lanes with the same factor condition the same reductions.
        const bool share =
            std::bit_cast<std::uint32_t>(lanes[0].factor) == std::bit_cast<std::uint32_t>(lanes[1].factor);
        measureRest<2>(lanes.data(), rules, share, wideMeasure(n) ? wide::measureVectors<2>(lanes.data(), rules, share, 0, n) : 0, n);
        return;
    }
    for (const VrelGainReductionMap::MeasuredLane& lane : lanes)
        measureRest<1>(&lane, rules, false, done, n);
}
} // namespace

void VrelGainReductionMap::MeasuredLane::curvesWritten() noexcept
{
    curvesMatch = sameCurveOf(levelCurve, peakCurve) ? CurvesMatch::same : CurvesMatch::different;
    const auto spreadOf = [](const VrelStaticCurveWrapper::Curve& c, CurveSpread& to)
    {
        to.threshold.fill(c.thresholdDb);
        to.slope.fill(c.slopeMinusOne);
        to.half.fill(c.halfWidth);
        to.twice.fill(c.twiceWidth);
        to.top.fill(c.kneeTop);
        to.bottom.fill(c.kneeBottom);
        to.hardKnee = c.width == 0.0f;
    };
    spreadOf(levelCurve, spreads[0]);
    spreadOf(peakCurve, spreads[1]);
}

void VrelGainReductionMap::measureLanes(const std::array<MeasuredLane, 2>& lanes, const MeasureRules& rules,
                                        int n) noexcept
{
    measureLanePairs(&lanes, 1, rules, n);
}

void VrelGainReductionMap::measureLanePairs(const std::array<MeasuredLane, 2>* pairs, int count,
                                            const MeasureRules& rules, int n) noexcept
{
    // Usually lanes that are not linked, whose wide vectors (all of them in one call) do the
    // whole block.
    const int done = !rules.linked && wideMeasure(n) ? wide::measureEachVectors(pairs, count, rules, n) : 0;
    if (done == n)
        return;
    for (int p = 0; p < count; ++p)
        measureLanesFrom(pairs[p], rules, done, n);
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp

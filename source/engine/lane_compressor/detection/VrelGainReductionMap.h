#pragma once

#include "engine/lane_compressor/detection/VrelStaticCurveWrapper.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <xmmintrin.h>

namespace tarvesh::dunmeresaucebuscomp::detail
{
/// One (input reduction, output reduction) point of a gain-reduction curve, in positive dB.
struct GainReductionPoint
{
    float in;
    float out;
};

inline constexpr std::array<GainReductionPoint, 9> kConditionPoints{ { { 0.43f, 0.0f },
                                                                       { 1.7253f, 0.9323f },
                                                                       { 4.3157f, 4.2f },
                                                                       { 8.2006f, 8.05f },
                                                                       { 11.9787f, 11.65f },
                                                                       { 15.8427f, 15.05f },
                                                                       { 19.7252f, 19.4f },
                                                                       { 23.6046f, 22.3f },
                                                                       { 27.4926f, 24.2f } } };
inline constexpr std::array<GainReductionPoint, 12> kBallisticRatio2Table{ { { 0.0f, 0.0f },
                                                                             { 0.37065f, 1.60148f },
                                                                             { 1.05436f, 2.12941f },
                                                                             { 1.75164f, 2.78869f },
                                                                             { 2.96158f, 3.59186f },
                                                                             { 3.77158f, 4.5475f },
                                                                             { 4.92771f, 5.65617f },
                                                                             { 5.99881f, 6.91276f },
                                                                             { 7.02421f, 8.313f },
                                                                             { 8.00913f, 9.84711f },
                                                                             { 8.97987f, 11.49633f },
                                                                             { 9.93991f, 13.25803f } } };
inline constexpr std::array<GainReductionPoint, 9> kBallisticRatio20Table{ { { 0.0f, 0.0f },
                                                                             { 0.03286f, 0.0f },
                                                                             { 1.454f, 1.50017f },
                                                                             { 3.515f, 4.03298f },
                                                                             { 5.959f, 6.63268f },
                                                                             { 8.088f, 9.29063f },
                                                                             { 11.19432f, 11.8109f },
                                                                             { 13.2173f, 14.11289f },
                                                                             { 15.63677f, 16.258841f } } };
inline constexpr std::array<GainReductionPoint, 24> kBallisticDefaultTable{
    { { 0.0f, 0.0f },     { 0.5f, 0.5f },    { 1.084f, 1.625f }, { 2.828f, 3.645f }, { 4.978f, 5.797f },
      { 6.869f, 8.051f }, { 8.0f, 9.25f },   { 9.25f, 10.25f },  { 11.5f, 12.8f },   { 13.5f, 15.05f },
      { 15.0f, 16.8f },   { 16.0f, 17.76f }, { 17.5f, 19.3f },   { 17.9f, 19.55f },  { 18.3f, 19.55f },
      { 18.7f, 21.15f },  { 19.0f, 21.15f }, { 19.2f, 21.75f },  { 19.6f, 21.75f },  { 22.0f, 25.3f },
      { 30.0f, 32.1f },   { 33.0f, 35.65f }, { 36.0f, 39.3f },   { 50.0f, 53.3f } }
};
inline constexpr float kConditionSlopeBeyond = 0.4886837f;

/// The inner inputs of a table (points 1..N-2) padded with +inf to whole vectors of four.
template <std::size_t N>
struct GainReductionInnerInputs
{
    static constexpr std::size_t kVectors = (N - 2 + 3) / 4;
    alignas(16) std::array<float, 4 * kVectors> values;
};

template <std::size_t N>
constexpr GainReductionInnerInputs<N>
gainReductionInnerInputsOf(const std::array<GainReductionPoint, N>& table) noexcept
{
    GainReductionInnerInputs<N> inner{};
    for (std::size_t i = 0; i < inner.values.size(); ++i)
        inner.values[i] = i + 1 < N - 1 ? table[i + 1].in : std::numeric_limits<float>::infinity();
    return inner;
}

inline constexpr GainReductionInnerInputs<9> kConditionInner = gainReductionInnerInputsOf(kConditionPoints);
inline constexpr GainReductionInnerInputs<12> kBallisticRatio2Inner =
    gainReductionInnerInputsOf(kBallisticRatio2Table);
inline constexpr GainReductionInnerInputs<9> kBallisticRatio20Inner =
    gainReductionInnerInputsOf(kBallisticRatio20Table);
inline constexpr GainReductionInnerInputs<24> kBallisticDefaultInner =
    gainReductionInnerInputsOf(kBallisticDefaultTable);

/// The first k >= 1 whose input is >= a, or N - 1, for a finite a. The inputs ascend, so the
/// inner points below a form a prefix whose length is k - 1: vector compares find it without a
/// data-dependent loop.
template <std::size_t N>
std::size_t gainReductionSegmentEnd(const GainReductionInnerInputs<N>& inner, float a) noexcept
{
    const __m128 broadcast = _mm_set1_ps(a);
    std::uint32_t below = 0;
    for (std::size_t v = 0; v < GainReductionInnerInputs<N>::kVectors; ++v)
    {
        const __m128 inputs = _mm_load_ps(inner.values.data() + 4 * v);
        below |= static_cast<std::uint32_t>(_mm_movemask_ps(_mm_cmplt_ps(inputs, broadcast))) << (4 * v);
    }
    return 1 + static_cast<std::size_t>(std::countr_one(below));
}

/// start + (a - aStart) / (aEnd - aStart) x (bEnd - bStart) on the segment from p to q.
inline float interpolateGainReduction(const GainReductionPoint& p, const GainReductionPoint& q,
                                      float a) noexcept
{
    return p.out + (a - p.in) / (q.in - p.in) * (q.out - p.out);
}

/// Linear through the table from its first point on; the last segment is extended.
template <std::size_t N>
float lookupGainReduction(const std::array<GainReductionPoint, N>& table,
                          const GainReductionInnerInputs<N>& inner, float a) noexcept
{
    const std::size_t k = gainReductionSegmentEnd(inner, a);
    return interpolateGainReduction(table[k - 1], table[k], a);
}
} // namespace tarvesh::dunmeresaucebuscomp::detail

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// The measured gain-reduction curves of the band stage: the conditioning map that gives a
/// static reduction the console's dead zone and slope, and the ballistic tables chosen by ratio.
/// Reductions are in dB, 0 or negative. Stateless; any thread.
class VrelGainReductionMap
{
public:
    /// The conditioning map of a reduction r: 0 for a dead zone up to 0.43 dB, then piecewise
    /// linear through the measured points and 0.4886837 dB per dB beyond 27.4926 dB. A value that
    /// is not finite or not negative maps to 0.
    static float condition(float r) noexcept
    {
        using namespace detail;
        if (!(std::isfinite(r) && r < 0.0f))
            return 0.0f;
        const float a = -r;
        if (a <= kConditionPoints.front().in)
            return 0.0f;
        const GainReductionPoint& last = kConditionPoints.back();
        if (a > last.in)
            return -(last.out + (a - last.in) * kConditionSlopeBeyond);
        return -lookupGainReduction(kConditionPoints, kConditionInner, a);
    }

    /// out[j] = condition(in[j] x scale x factor) for n values, eight (AVX2) or four at a time,
    /// each finding its own segment (bit-identical to the scalar form whichever width runs; in
    /// and out may be the same array).
    static void conditionBlock(const float* in, float scale, float factor, float* out, int n) noexcept;

    /// out[j] = ballisticLookup(in[j], ratio) for n values, reusing the segment of the previous
    /// value while it still applies (bit-identical to the scalar form; in and out may be the same
    /// array).
    static void ballisticLookupBlock(const float* in, float ratio, float* out, int n) noexcept;

    /// In one pass over n values: mapped[j] = ballisticLookup(reduction[j], ratio), then reduction
    /// drawn towards target by the fraction draw and looked up in place:
    /// reduction[j] = ballisticLookup(reduction[j] + (target[j] - reduction[j]) x draw, ratio).
    /// Eight (AVX2) or four at a time; bit-identical to those steps one after the other whichever
    /// width runs; mapped must not overlap the others.
    static void mapAndDrawBlock(float* reduction, const float* target, float draw, float ratio, float* mapped,
                                int n) noexcept;

    /// Where a band's last mapped and drawn lookups ended in the ballistic table. A block that
    /// starts its searches there (its reductions move little from one block to the next) skips
    /// the full search of its first values; the results do not depend on it.
    struct SegmentHints
    {
        std::uint32_t mapped = 0;
        std::uint32_t drawn = 0;
    };

    /// mapAndDrawBlock, its searches starting at the hints and leaving them where they ended.
    static void mapAndDrawBlock(float* reduction, const float* target, float draw, float ratio, float* mapped,
                                int n, SegmentHints& hints) noexcept;

    /// The arrays, ratio and hints of one lane of mapAndDrawLanes.
    struct MapAndDrawLane
    {
        float* reduction = nullptr;
        const float* target = nullptr;
        float ratio = 1.0f;
        float* mapped = nullptr;
        SegmentHints* hints = nullptr;
    };

    /// mapAndDrawBlock(reduction, target, draw, ratio, mapped, n, *hints) of each of `count` lanes
    /// in turn, with one set-up for all of them. A lane's arrays must not overlap another's.
    static void mapAndDrawLanes(const MapAndDrawLane* lanes, int count, float draw, int n) noexcept;

    /// One lane of measureLanes: its two curves, its conditioning factor and its arrays of n
    /// values.
    struct MeasuredLane
    {
        VrelStaticCurveWrapper::Curve levelCurve{}; ///< the static curve of the level
        VrelStaticCurveWrapper::Curve peakCurve{};  ///< the static curve of the peak level
        float factor = 1.0f;                        ///< the conditioning factor
        const float* feed = nullptr;                ///< the detector feed, read
        float* levelDb = nullptr;                   ///< raised in place
        float* peakLevelDb = nullptr;               ///< raised in place, or the floor
        float* staticReductionDb = nullptr;         ///< written
        float* peakReductionDb = nullptr;           ///< written
        float* peakReductionTwiceDb = nullptr;      ///< written

        /// Whether the two curves give the same gain for every level, as last recorded.
        enum class CurvesMatch : std::uint8_t
        {
            unknown, ///< not recorded: measureLanes records a copy of the lane every call
            same,
            different
        };
        /// Code that writes levelCurve or peakCurve of a lane it measures block after block calls
        /// curvesWritten() afterwards, so that no block compares the curves or lays out their
        /// constants again.
        CurvesMatch curvesMatch = CurvesMatch::unknown;
        void curvesWritten() noexcept;

        /// A curve's constants, each in eight lanes, as the measuring kernels read them inside
        /// their loops: a lane measured block after block lays them out once, not every block.
        struct alignas(32) CurveSpread
        {
            std::array<float, 8> threshold{};
            std::array<float, 8> slope{};
            std::array<float, 8> half{};
            std::array<float, 8> twice{};
            std::array<float, 8> top{};
            std::array<float, 8> bottom{};
            bool hardKnee = false;
        };
        /// levelCurve's and peakCurve's spreads, laid out by curvesWritten(); read only while
        /// curvesMatch is recorded.
        std::array<CurveSpread, 2> spreads{};
    };

    /// The constants of measureLanes.
    struct MeasureRules
    {
        float raiseDb = 0.0f;         ///< added to every level
        float silentMagnitude = 0.0f; ///< a feed magnitude at or below it is not heard
        float floorDb = 0.0f;         ///< the peak level where the feed is not heard
        float scale = 1.0f;           ///< the conditioning scale, applied before the factor
        bool linked = false;          ///< both lanes take the deeper reduction before conditioning
    };

    /// The measuring steps of two lanes in one pass over n samples, each sample going through
    /// the float operations of these steps done array by array:
    /// levelDb += raiseDb; peakLevelDb = heard ? peakLevelDb + raiseDb : floorDb, where heard
    /// means a feed magnitude above silentMagnitude and at most the largest float;
    /// static = levelCurve.gainDb(levelDb); peak = peakCurve.gainDb(peakLevelDb); when linked
    /// both lanes take std::min of their static and of their peak gains;
    /// staticReductionDb = condition(static x scale x factor); peakReductionDb =
    /// condition(peak x scale x factor); peakReductionTwiceDb = condition(peakReductionDb x scale
    /// x factor). Eight (AVX2) or four at a time, bit-identical whichever width runs; where a
    /// lane's two curves are the same and a vector's peak levels have its levels' bits (a
    /// detector in Peak mode), the peak's curve and first conditioning are those of the level.
    /// The arrays must not overlap. Audio thread.
    static void measureLanes(const std::array<MeasuredLane, 2>& lanes, const MeasureRules& rules, int n) noexcept;

    /// measureLanes of each of `count` pairs of lanes (adjacent in memory), with one set-up for
    /// them all; a pair's arrays must not overlap another's. Audio thread.
    static void measureLanePairs(const std::array<MeasuredLane, 2>* pairs, int count, const MeasureRules& rules,
                                 int n) noexcept;

    /// The ballistic table of the ratio (exactly 2, exactly 20, or any other) looked up at r:
    /// linear between the points, the last segment extended beyond them. A value that is not
    /// finite or not negative gives 0.
    static float ballisticLookup(float r, float ratio) noexcept
    {
        using namespace detail;
        if (!(std::isfinite(r) && r < 0.0f))
            return 0.0f;
        const float a = -r;
        if (ratio == 2.0f)
            return -lookupGainReduction(kBallisticRatio2Table, kBallisticRatio2Inner, a);
        if (ratio == 20.0f)
            return -lookupGainReduction(kBallisticRatio20Table, kBallisticRatio20Inner, a);
        return -lookupGainReduction(kBallisticDefaultTable, kBallisticDefaultInner, a);
    }
};
} // namespace tarvesh::dunmeresaucebuscomp::dsp

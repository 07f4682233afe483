// Band compression, first half: detection, static curves, linking, conditioning and ballistics
// over whole blocks, and the plan of the per-sample band stage (VrelMultibandLaneCompressorStage).
#include "engine/lane_compressor/ballistics/VrelBallisticsLanes.h"
#include "engine/lane_compressor/detection/VrelGainReductionMap.h"
#include "engine/lane_compressor/VrelMultibandLaneCompressor.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
constexpr float kLevelOffsetDb = 5.68f;
constexpr float kFloorDb = -120.0f;
constexpr float kSilentMagnitude = 1.0e-6f;
constexpr float kConditionScale = 0.993f;
constexpr float kStaticDraw = 0.00556f;

using Compressor = VrelMultibandLaneCompressor;
using MeasuredLane = VrelGainReductionMap::MeasuredLane;

/// std::fill_n(to, n, value), four values a store (the compiler leaves the loop one by one).
void fillWith(float* to, int n, float value) noexcept
{
    const __m128 four = _mm_set1_ps(value);
    int j = 0;
    for (; j + 4 <= n; j += 4)
        _mm_storeu_ps(to + j, four);
    for (; j < n; ++j)
        to[j] = value;
}

/// std::memcmp(&a, &b, sizeof a) == 0 as two or three overlapping vector compares (a call to
/// memcmp costs more than the compare itself for these few bytes).
template <typename T>
bool sameBytes(const T& a, const T& b) noexcept
{
    constexpr std::size_t size = sizeof(T);
    static_assert(size >= 16 && size <= 48);
    const auto* x = reinterpret_cast<const char*>(&a);
    const auto* y = reinterpret_cast<const char*>(&b);
    const auto equalAt = [x, y](std::size_t at)
    {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + at)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + at)));
    };
    __m128i equal = _mm_and_si128(equalAt(0), equalAt(size - 16));
    if constexpr (size > 32)
        equal = _mm_and_si128(equal, equalAt(16));
    return _mm_movemask_epi8(equal) == 0xffff;
}

/// Copies four flags into four others, each set lying in adjacent bytes in the same order (one
/// word then, else one by one; the compiler knows which).
void copyFlags(const bool& from0, const bool& from1, const bool& from2, const bool& from3, bool& to0, bool& to1,
               bool& to2, bool& to3) noexcept
{
    if (&from1 == &from0 + 1 && &from2 == &from0 + 2 && &from3 == &from0 + 3 && &to1 == &to0 + 1 &&
        &to2 == &to0 + 2 && &to3 == &to0 + 3)
    {
        std::memcpy(&to0, &from0, 4);
        return;
    }
    to0 = from0;
    to1 = from1;
    to2 = from2;
    to3 = from3;
}

/// The measuring constants of the lane mode (0, Stereo Linked, links the lanes).
VrelGainReductionMap::MeasureRules measureRulesOf(std::uint8_t laneMode) noexcept
{
    return { kLevelOffsetDb, kSilentMagnitude, kFloorDb, kConditionScale, laneMode == 0 };
}

/// The block's plan of every lane of one band.
void finishBand(Compressor& c, int band) noexcept
{
    const auto b = static_cast<std::size_t>(band);
    for (std::size_t l = 0; l < Compressor::kLanes; ++l)
    {
        const Compressor::BandSettings& s = c.usableSettings[b][l];
        // The crest classes of the stage's one lane (what its getters give for lane 0).
        const VrelBallisticsWrapper::LaneState& crest = c.ballistics[b][l].laneState[0];

        const VrelLaneProgramAnalysis& analysis = c.programAnalysis[l];
        VrelBandStagePlan::Inputs inputs;
        inputs.attack = s.attack;
        inputs.release = s.release;
        inputs.ratio = s.ratio;
        inputs.thresholdDb = s.thresholdDb;
        inputs.makeupOffsetDb = s.makeupOffsetDb;
        copyFlags(analysis.analysed, analysis.mediumCrest, analysis.highCrest, analysis.lowCrest,
                  inputs.laneAnalysed, inputs.laneMediumCrest, inputs.laneHighCrest, inputs.laneLowCrest);
        copyFlags(crest.lowCrestSignal, crest.lowCrestProgram, crest.mediumCrestProgram, crest.highCrestProgram,
                  inputs.lowCrestSignal, inputs.lowCrestProgram, inputs.mediumCrestProgram, inputs.highCrestProgram);
        // A plan depends on its inputs and the rate's poles only.
        VrelBandStagePlan& plan = c.stagePlans[b][l];
        if (c.stagePlanKnown[b][l] && sameBytes(plan.keys, inputs))
            continue;
        plan = VrelBandStagePlan::of(inputs, { c.pole20kHz, c.pole30kHz, c.pole40kHz });
        c.bandLayout.stageJobsKnown = false; // the band stage's job lists follow the plans
        c.stagePlanKnown[b][l] = sameBytes(plan.keys, inputs);
    }
}

/// measureBands' steps one array at a time, for bands whose static curves glide: the level
/// offsets, the curves (advancing their smoothers sample by sample), the linking and the
/// conditioning, each as VrelGainReductionMap::measureLanes describes it.
void measureStepByStep(Compressor& c, int band, const std::array<MeasuredLane, Compressor::kLanes>& lanes,
                       const VrelGainReductionMap::MeasureRules& rules, int n) noexcept
{
    const auto b = static_cast<std::size_t>(band);
    for (std::size_t l = 0; l < Compressor::kLanes; ++l)
    {
        const MeasuredLane& lane = lanes[l];
        const float* feed = lane.feed;
        float* level = lane.levelDb;
        float* peak = lane.peakLevelDb;
        int j = 0;
        for (; j + 4 <= n; j += 4)
        {
            const __m128 offset = _mm_set1_ps(rules.raiseDb);
            _mm_storeu_ps(level + j, _mm_add_ps(_mm_loadu_ps(level + j), offset));
            // Neither comparison holds for NaN: an unusable feed gives the floor.
            const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_loadu_ps(feed + j));
            const __m128 heard = _mm_and_ps(_mm_cmpgt_ps(magnitude, _mm_set1_ps(rules.silentMagnitude)),
                                            _mm_cmple_ps(magnitude, _mm_set1_ps(FLT_MAX)));
            const __m128 raised = _mm_add_ps(_mm_loadu_ps(peak + j), offset);
            _mm_storeu_ps(peak + j, _mm_or_ps(_mm_and_ps(heard, raised),
                                              _mm_andnot_ps(heard, _mm_set1_ps(rules.floorDb))));
        }
        for (; j < n; ++j)
        {
            level[j] = level[j] + rules.raiseDb;
            const float magnitude = std::fabs(feed[j]);
            peak[j] = (magnitude > rules.silentMagnitude && magnitude <= FLT_MAX) ? peak[j] + rules.raiseDb
                                                                                   : rules.floorDb;
        }
        c.staticCurves[b][l].evaluateGains(level, lane.staticReductionDb, c.curveMakeupDb[b][l].data(), n);
        lane.peakCurve.gainsDb(peak, lane.peakReductionDb, n);
    }
    if (rules.linked)
    {
        for (const auto to : { &MeasuredLane::staticReductionDb, &MeasuredLane::peakReductionDb })
        {
            float* a = lanes[0].*to;
            float* d = lanes[1].*to;
            for (int j = 0; j < n; ++j)
            {
                const float deeper = std::min(a[j], d[j]);
                a[j] = deeper;
                d[j] = deeper;
            }
        }
    }
    for (const MeasuredLane& lane : lanes)
    {
        const auto condition = [&rules, &lane, n](const float* in, float* out)
        { VrelGainReductionMap::conditionBlock(in, rules.scale, lane.factor, out, n); };
        condition(lane.staticReductionDb, lane.staticReductionDb);
        condition(lane.peakReductionDb, lane.peakReductionDb);
        condition(lane.peakReductionDb, lane.peakReductionTwiceDb);
    }
}
} // namespace

void VrelMultibandLaneCompressor::compressBand(int band, int n) noexcept
{
    if (band < 0 || band >= kBands || n < 1 || n > maxBlockSize)
        return;
    refreshUsableSettings();
    compressBands(band, band + 1, n, false);
}

void VrelMultibandLaneCompressor::compressBands(int first, int last, int n, bool fromDry) noexcept
{
    // The bands are independent: measuring all of them first lets the detectors, the ballistics,
    // and then the band stage's recursive filters, of every band and lane run side by side.
    if (bandLayout.owner != this)
        layOutBands();
    BandLayout& layout = bandLayout;
    for (int b = first; b < last; ++b)
        detectors[static_cast<std::size_t>(b)].exactLevels = useExactTranscendentals;
    VrelDetectorWrapper::processLevelsTogether(layout.detectorJobs.data() + first, last - first, n,
                                               layout.detectorBatch);
    measureBands(first, last, n);

    // The ballistics, then the mapped reduction and the ballistic reduction drawn towards the
    // static one, of every band and lane (the layout holds the usable ratios).
    static_assert(kBands * kLanes <= VrelBallisticsLanes::kMaxSignals);
    const int begin = first * kLanes;
    const int count = (last - first) * kLanes;
    VrelBallisticsLanes::advance(layout.ballisticsSignals.data() + begin, count, n, &ballisticsConstants,
                                 layout.signalsStamp);
    VrelGainReductionMap::mapAndDrawLanes(layout.mapLanes.data() + begin, count, kStaticDraw, n);
    for (int b = first; b < last; ++b)
        finishBand(*this, b);
    shapeBands(first, last, n, fromDry);
}

void VrelMultibandLaneCompressor::measureBands(int first, int last, int n) noexcept
{
    // The detector's level and the peak level 5.68 dB up, the static curves (the same curve
    // evaluated directly on the peak level), Stereo Linked's deeper reduction and the
    // conditioning: one pass over the block for the bands whose curves are settled, all of
    // them in one call when every band's are (the usual block).
    const VrelGainReductionMap::MeasureRules rules = measureRulesOf(laneMode);
    std::array<bool, kBands> bandSettled{};
    bool allSettled = true;
    for (int band = first; band < last; ++band)
    {
        const auto b = static_cast<std::size_t>(band);
        std::array<MeasuredLane, kLanes>& lanes = measuredLanes[b];
        bool settled = true;
        for (std::size_t l = 0; l < kLanes; ++l)
        {
            const BandSettings& s = usableSettings[b][l];
            MeasuredLane& lane = lanes[l]; // its arrays laid out by layOutBands

            // Settings the resting curve and the ballistics already hold: setting them again
            // would change nothing, the curve stays at rest and the lane keeps its curves and
            // factor.
            RestingMeasure& resting = restingMeasures[b][l];
            if (resting.known && sameBytes(resting.settings, s))
                continue;

            VrelStaticCurveWrapper& curve = staticCurves[b][l];
            curve.setParams({ s.thresholdDb, s.ratio, s.kneeDb, s.makeupDb, s.autoMakeup });
            float makeupDb = 0.0f;
            const bool laneSettled = curve.settledCurve(lane.levelCurve, makeupDb);
            settled = laneSettled && settled;
            lane.peakCurve = VrelStaticCurveWrapper::Curve::of(s.thresholdDb, s.ratio, s.kneeDb);
            lane.curvesWritten();
            lane.factor = VrelBandStagePlan::conditionFactorOf(s.ratio);
            ballistics[b][l].setParams({ s.attack, s.release });
            resting.known = laneSettled;
            if (laneSettled)
            {
                resting.settings = s;
                resting.makeupDb = makeupDb;
                resting.makeupFilled = 0;
            }
        }
        bandSettled[b] = settled;
        allSettled = allSettled && settled;
        if (!settled)
        {
            // The gliding curves write every lane's makeup.
            for (std::size_t l = 0; l < kLanes; ++l)
                restingMeasures[b][l].makeupFilled = 0;
            measureStepByStep(*this, band, lanes, rules, n);
            continue;
        }
        // Every lane rests here: its makeup holds still, and the values the last blocks filled
        // in need no second fill.
        for (std::size_t l = 0; l < kLanes; ++l)
        {
            RestingMeasure& resting = restingMeasures[b][l];
            if (resting.makeupFilled >= n)
                continue;
            fillWith(curveMakeupDb[b][l].data(), n, resting.makeupDb);
            resting.makeupFilled = n;
        }
    }
    if (allSettled)
    {
        VrelGainReductionMap::measureLanePairs(&measuredLanes[static_cast<std::size_t>(first)], last - first, rules,
                                               n);
        return;
    }
    for (int band = first; band < last; ++band)
        if (bandSettled[static_cast<std::size_t>(band)])
            VrelGainReductionMap::measureLanes(measuredLanes[static_cast<std::size_t>(band)], rules, n);
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp

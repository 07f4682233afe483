// Band compression, first half: detection, static curves, linking, conditioning and ballistics
// over whole blocks, and the plan of the per-sample band stage (VrelMultibandLaneCompressorStage).
#include "engine/lane_compressor/ballistics/VrelBallisticsLanes.h"
#include "engine/lane_compressor/detection/VrelGainReductionMap.h"
#include "engine/lane_compressor/VrelMultibandLaneCompressor.h"

#include <algorithm>
#include <array>
#include <bit>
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

/// Four flags as one word, byte k from flag k (one load where they lie in adjacent bytes in that
/// order; the compiler knows whether they do).
std::uint32_t flagsWord(const bool& f0, const bool& f1, const bool& f2, const bool& f3) noexcept
{
    bool flags[4];
    copyFlags(f0, f1, f2, f3, flags[0], flags[1], flags[2], flags[3]);
    std::uint32_t word = 0;
    std::memcpy(&word, flags, sizeof word);
    return word;
}

/// The bits of a float.
std::uint32_t bitsOf(float v) noexcept
{
    return std::bit_cast<std::uint32_t>(v);
}

/// Whether a plan's keys are the inputs makePlan would give it, compared where each input lies
/// (building the inputs first costs more than comparing them). Every input is compared: a new
/// one must be added here as in makePlan.
static_assert(sizeof(VrelBandStagePlan::Inputs) == 5 * 4 + 8, "keysHold and makePlan name every plan input");
bool keysHold(const VrelBandStagePlan::Inputs& k, const Compressor::BandSettings& s,
              const VrelLaneProgramAnalysis& analysis, const VrelBallisticsWrapper::LaneState& crest) noexcept
{
    std::uint32_t differ = (static_cast<std::uint32_t>(k.attack) ^ s.attack) |
                           (static_cast<std::uint32_t>(k.release) ^ s.release) | (bitsOf(k.ratio) ^ bitsOf(s.ratio)) |
                           (bitsOf(k.thresholdDb) ^ bitsOf(s.thresholdDb)) |
                           (bitsOf(k.makeupOffsetDb) ^ bitsOf(s.makeupOffsetDb));
    differ |= flagsWord(k.laneAnalysed, k.laneMediumCrest, k.laneHighCrest, k.laneLowCrest) ^
              flagsWord(analysis.analysed, analysis.mediumCrest, analysis.highCrest, analysis.lowCrest);
    differ |= flagsWord(k.lowCrestSignal, k.lowCrestProgram, k.mediumCrestProgram, k.highCrestProgram) ^
              flagsWord(crest.lowCrestSignal, crest.lowCrestProgram, crest.mediumCrestProgram, crest.highCrestProgram);
    return differ == 0;
}

/// The measuring constants, unlinked and linked: read in place, not built every block.
constexpr std::array<VrelGainReductionMap::MeasureRules, 2> kMeasureRules{
    { { kLevelOffsetDb, kSilentMagnitude, kFloorDb, kConditionScale, false },
      { kLevelOffsetDb, kSilentMagnitude, kFloorDb, kConditionScale, true } }
};

/// The measuring constants of the lane mode (0, Stereo Linked, links the lanes).
const VrelGainReductionMap::MeasureRules& measureRulesOf(std::uint8_t laneMode) noexcept
{
    return kMeasureRules[laneMode == 0 ? 1 : 0];
}

/// True when every lane of bands first..last - 1 rests at the settings it rested at, with its
/// makeup already filled in for n samples: the block then has nothing to set or fill (every lane
/// looked at, no branch per lane).
bool everyLaneResting(const Compressor& c, int first, int last, int n) noexcept
{
    bool resting = true;
    for (auto b = static_cast<std::size_t>(first); b < static_cast<std::size_t>(last); ++b)
        for (std::size_t l = 0; l < Compressor::kLanes; ++l)
        {
            const Compressor::RestingMeasure& r = c.restingMeasures[b][l];
            const bool same = sameBytes(r.settings, c.usableSettings[b][l]);
            const bool filled = r.makeupFilled >= n;
            resting = resting && r.known && filled && same;
        }
    return resting;
}

/// Makes band b, lane l's plan for the block's inputs (out of line: the usual block keeps every
/// plan).
[[gnu::noinline]] void makePlan(Compressor& c, std::size_t b, std::size_t l) noexcept
{
    const Compressor::BandSettings& s = c.usableSettings[b][l];
    const VrelBallisticsWrapper::LaneState& crest = c.ballistics[b][l].laneState[0];
    const VrelLaneProgramAnalysis& analysis = c.programAnalysis[l];
    VrelBandStagePlan::Inputs inputs;
    inputs.attack = s.attack;
    inputs.release = s.release;
    inputs.ratio = s.ratio;
    inputs.thresholdDb = s.thresholdDb;
    inputs.makeupOffsetDb = s.makeupOffsetDb;
    copyFlags(analysis.analysed, analysis.mediumCrest, analysis.highCrest, analysis.lowCrest, inputs.laneAnalysed,
              inputs.laneMediumCrest, inputs.laneHighCrest, inputs.laneLowCrest);
    copyFlags(crest.lowCrestSignal, crest.lowCrestProgram, crest.mediumCrestProgram, crest.highCrestProgram,
              inputs.lowCrestSignal, inputs.lowCrestProgram, inputs.mediumCrestProgram, inputs.highCrestProgram);
    VrelBandStagePlan& plan = c.stagePlans[b][l];
    plan = VrelBandStagePlan::of(inputs, { c.pole20kHz, c.pole30kHz, c.pole40kHz });
    c.bandLayout.stageJobsKnown = false; // the band stage's job lists follow the plans
    c.stagePlanKnown[b][l] = sameBytes(plan.keys, inputs);
}

/// The block's plan of every lane of bands first..last - 1. A plan depends on its inputs and the
/// rate's poles only: a plan made for the same inputs stays.
void finishBands(Compressor& c, int first, int last) noexcept
{
    for (auto b = static_cast<std::size_t>(first); b < static_cast<std::size_t>(last); ++b)
    {
#pragma GCC unroll 2
        for (std::size_t l = 0; l < Compressor::kLanes; ++l)
        {
            // The crest classes of the stage's one lane (what its getters give for lane 0).
            if (!c.stagePlanKnown[b][l] || !keysHold(c.stagePlans[b][l].keys, c.usableSettings[b][l],
                                                     c.programAnalysis[l], c.ballistics[b][l].laneState[0]))
                makePlan(c, b, l);
        }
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

/// measureBands for a block in which some lane sets its curves or fills its makeup: each lane's
/// settings taken where they changed, then one pass over the block for the bands whose curves
/// are settled, and step by step for those that glide.
[[gnu::noinline]] void measureSettlingBands(Compressor& c, int first, int last, int n) noexcept
{
    using BandSettings = Compressor::BandSettings;
    using RestingMeasure = Compressor::RestingMeasure;
    constexpr std::size_t kLanes = Compressor::kLanes;
    constexpr std::size_t kBands = Compressor::kBands;
    const VrelGainReductionMap::MeasureRules& rules = measureRulesOf(c.laneMode);
    std::array<bool, kBands> bandSettled{};
    bool allSettled = true;
    for (int band = first; band < last; ++band)
    {
        const auto b = static_cast<std::size_t>(band);
        std::array<MeasuredLane, kLanes>& lanes = c.measuredLanes[b];
        bool settled = true;
        for (std::size_t l = 0; l < kLanes; ++l)
        {
            const BandSettings& s = c.usableSettings[b][l];
            MeasuredLane& lane = lanes[l]; // its arrays laid out by layOutBands

            // Settings the resting curve and the ballistics already hold: setting them again
            // would change nothing, the curve stays at rest and the lane keeps its curves and
            // factor.
            RestingMeasure& resting = c.restingMeasures[b][l];
            if (resting.known && sameBytes(resting.settings, s))
                continue;

            VrelStaticCurveWrapper& curve = c.staticCurves[b][l];
            curve.setParams({ s.thresholdDb, s.ratio, s.kneeDb, s.makeupDb, s.autoMakeup });
            float makeupDb = 0.0f;
            const bool laneSettled = curve.settledCurve(lane.levelCurve, makeupDb);
            settled = laneSettled && settled;
            lane.peakCurve = VrelStaticCurveWrapper::Curve::of(s.thresholdDb, s.ratio, s.kneeDb);
            lane.curvesWritten();
            lane.factor = VrelBandStagePlan::conditionFactorOf(s.ratio);
            c.ballistics[b][l].setParams({ s.attack, s.release });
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
                c.restingMeasures[b][l].makeupFilled = 0;
            measureStepByStep(c, band, lanes, rules, n);
            continue;
        }
        // Every lane rests here: its makeup holds still, and the values the last blocks filled
        // in need no second fill.
        for (std::size_t l = 0; l < kLanes; ++l)
        {
            RestingMeasure& resting = c.restingMeasures[b][l];
            if (resting.makeupFilled >= n)
                continue;
            fillWith(c.curveMakeupDb[b][l].data(), n, resting.makeupDb);
            resting.makeupFilled = n;
        }
    }
    if (allSettled)
    {
        VrelGainReductionMap::measureLanePairs(&c.measuredLanes[static_cast<std::size_t>(first)], last - first, rules,
                                               n);
        return;
    }
    for (int band = first; band < last; ++band)
        if (bandSettled[static_cast<std::size_t>(band)])
            VrelGainReductionMap::measureLanes(c.measuredLanes[static_cast<std::size_t>(band)], rules, n);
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
    if (bandLayout.owner.compressor != this)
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
    finishBands(*this, first, last);
    shapeBands(first, last, n, fromDry);
}

void VrelMultibandLaneCompressor::measureBands(int first, int last, int n) noexcept
{
    // The detector's level and the peak level 5.68 dB up, the static curves (the same curve
    // evaluated directly on the peak level), Stereo Linked's deeper reduction and the
    // conditioning: one pass over the block for every band when all lanes rest as they did
    // (the usual block).
    if (!everyLaneResting(*this, first, last, n)) [[unlikely]]
    {
        measureSettlingBands(*this, first, last, n);
        return;
    }
    VrelGainReductionMap::measureLanePairs(&measuredLanes[static_cast<std::size_t>(first)], last - first,
                                           measureRulesOf(laneMode), n);
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp

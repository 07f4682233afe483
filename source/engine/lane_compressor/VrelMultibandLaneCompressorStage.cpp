// Band compression, second half: the band stage. Each step runs over the whole block for every
// band and lane before the next starts (the steps feed forward: no later step of a sample feeds
// an earlier step of a later sample), so the recursive filters of all bands and lanes run side by
// side and the gains convert to dB a block at a time. Per sample and lane the order of the float
// operations is the straightforward chain's: character adjustment, frequency-dependent gain,
// console VCA, level, edge and tone details, makeup, level offset, ceiling, pump, output smoothing.
#include "dsp/CpuFeatures.h"
#include "dsp/VectorWidth.h"
#include "dsp/WideVectorRegion.h"
#include "engine/lane_compressor/band_stage/VrelBandStageCharacter.h"
#include "engine/lane_compressor/band_stage/VrelGainSplit.h"
#include "engine/lane_compressor/VrelMultibandLaneCompressor.h"
#include "engine/lane_compressor/band_stage/VrelOnePoleLanes.h"
#include "engine/lane_compressor/band_stage/VrelSectionCascades.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <utility>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using M = VrelLaneCompressorMath;
using Plan = VrelBandStagePlan;
using Character = VrelBandStageCharacter;

constexpr float kHoldDepthDb = -0.25f;

float finiteOrZero(float v) noexcept
{
    return std::isfinite(v) ? v : 0.0f;
}

/// True when a block's samples take the VCA's Plain region, no level detail and the edge
/// detail: each sample's shaping then depends on no other sample.
bool plainShaping(const Plan& p) noexcept
{
    return p.region == VrelConsoleVcaShaper::Region::Plain && !p.auto10 && !p.levelDetailR0 && !p.fastMedium;
}

/// The hold count after n reductions g (dB), from count: each sample below the hold depth
/// counts one up to limit, any other sample restarts it at 0.
int holdCountAfter(const float* g, int n, int count, int limit) noexcept
{
    int below = 0; // samples below the hold depth at the end of the block
    // Eight, then four at a time while all are below (a NaN is not), then one by one.
    const __m128 depth = _mm_set1_ps(kHoldDepthDb);
    const auto belowAt = [g, n, depth](int from) { return _mm_cmplt_ps(_mm_loadu_ps(g + n - 4 - from), depth); };
    while (below + 8 <= n && _mm_movemask_ps(_mm_and_ps(belowAt(below), belowAt(below + 4))) == 0xf)
        below += 8;
    while (below + 4 <= n && _mm_movemask_ps(belowAt(below)) == 0xf)
        below += 4;
    while (below < n && g[n - 1 - below] < kHoldDepthDb)
        ++below;
    const int start = below == n ? count : 0;
    return std::min(start + below, limit);
}

/// The edge detail's output u from the band v and the edge one-pole's state e; 0 where v is not
/// finite. g is the ballistic reduction (dB) the deep blend follows.
float blendEdge(const Plan& p, float g, float v, float e) noexcept
{
    if (!std::isfinite(v))
        return 0.0f;
    float blend = p.edgeBlend;
    if (p.edgeDeepBlend && g < 0.0f)
        blend = 0.75f * M::clamp01((-g - 9.0f) * 0.5f);
    return v + (e - v) * blend;
}

/// blendEdge of n samples into u, times makeup and then offset where kGains (as applyGains
/// multiplies), W at a time with the same float operations per sample, the last n mod W one by
/// one. One implementation for both widths (see tarvesh::dsp::VectorWidth).
template <int W, bool kDeep, bool kGains>
[[gnu::always_inline]] inline void blendEdgeSamples(const Plan& p, const float* g, const float* v, const float* e,
                                                    float* u, int n, float makeup, float offset) noexcept
{
    using Float = typename tarvesh::dsp::VectorWidth<W>::Float;
    const Float zero{};
    const Float one = zero + 1.0f;
    const Float fixed = zero + p.edgeBlend;
    int j = 0;
    for (; j + W <= n; j += W)
    {
        Float gv;
        Float vv;
        Float ev;
        std::memcpy(&gv, g + j, sizeof gv);
        std::memcpy(&vv, v + j, sizeof vv);
        std::memcpy(&ev, e + j, sizeof ev);
        Float blend = fixed;
        if constexpr (kDeep)
        {
            // M::clamp01 by the same compares (a NaN stays NaN).
            const Float r = (-gv - 9.0f) * 0.5f;
            const Float deep = 0.75f * (r < zero ? zero : (r > one ? one : r));
            blend = gv < zero ? deep : fixed;
        }
        const Float blended = vv + (ev - vv) * blend;
        Float out = (vv - vv) == zero ? blended : zero;
        if constexpr (kGains)
            out = out * makeup * offset;
        std::memcpy(u + j, &out, sizeof out);
    }
    for (; j < n; ++j)
    {
        const float t = blendEdge(p, g[j], v[j], e[j]);
        u[j] = kGains ? t * makeup * offset : t;
    }
}

template <int W>
[[gnu::always_inline]] inline void blendEdgeOfKind(const Plan& p, const float* g, const float* v, const float* e,
                                                   float* u, int n, bool gains, float makeup, float offset) noexcept
{
    if (p.edgeDeepBlend)
    {
        if (gains)
            blendEdgeSamples<W, true, true>(p, g, v, e, u, n, makeup, offset);
        else
            blendEdgeSamples<W, true, false>(p, g, v, e, u, n, makeup, offset);
    }
    else
    {
        if (gains)
            blendEdgeSamples<W, false, true>(p, g, v, e, u, n, makeup, offset);
        else
            blendEdgeSamples<W, false, false>(p, g, v, e, u, n, makeup, offset);
    }
}

/// True when one step of the level offset from offsetDb gives the same bits back: the step
/// depends only on its state, so the offset then holds still for the whole block.
bool offsetHolds(float offsetDb, float targetDb, float coefficient) noexcept
{
    return std::bit_cast<std::uint32_t>(M::follow(offsetDb, targetDb, coefficient, 0.0f)) ==
           std::bit_cast<std::uint32_t>(offsetDb);
}

/// True when the makeup offset + curveMakeup[j] (dB) compares equal for every j of n (never with
/// a NaN): the makeup gain is then one value for the whole block.
bool makeupHolds(float makeupOffset, const float* curveMakeup, int n) noexcept
{
    const float first = makeupOffset + curveMakeup[0];
    const __m128 offset = _mm_set1_ps(makeupOffset);
    const __m128 firstDb = _mm_set1_ps(first);
    __m128 equal = _mm_cmpeq_ps(firstDb, firstDb);
    int j = 0;
    for (; j + 4 <= n; j += 4)
        equal = _mm_and_ps(equal, _mm_cmpeq_ps(_mm_add_ps(offset, _mm_loadu_ps(curveMakeup + j)), firstDb));
    bool holds = _mm_movemask_ps(equal) == 15;
    for (; j < n; ++j)
        holds = holds && makeupOffset + curveMakeup[j] == first;
    return holds;
}

/// u x makeup x offset of n samples in place, the two products in that order.
void applyGains(float* audio, int n, float makeup, float offset) noexcept
{
    const __m128 m = _mm_set1_ps(makeup);
    const __m128 o = _mm_set1_ps(offset);
    int j = 0;
    for (; j + 4 <= n; j += 4)
        _mm_storeu_ps(audio + j, _mm_mul_ps(_mm_mul_ps(_mm_loadu_ps(audio + j), m), o));
    for (; j < n; ++j)
        audio[j] = audio[j] * makeup * offset;
}

/// The sums over j of max(-g[j], 0) in double of `count` signals, each added in sample order,
/// over n into *means[i]; the signals run in pairs side by side (a missing one repeats the first
/// in the spare lane).
template <int Pairs>
void meanReductions(const float* const* g, int count, int n, float* const* means) noexcept
{
    // The signals as given when they fill every pair, else with the first in the spare lane.
    std::array<const float*, 2 * Pairs> padded{};
    const float* const* in = g;
    if (count < 2 * Pairs)
    {
        for (int i = 0; i < 2 * Pairs; ++i)
            padded[static_cast<std::size_t>(i)] = g[i < count ? i : 0];
        in = padded.data();
    }
    __m128d acc[Pairs];
    for (__m128d& a : acc)
        a = _mm_setzero_pd();
    const __m128 zero = _mm_setzero_ps();
    const __m128 sign = _mm_set1_ps(-0.0f);
    // std::max(-g, 0.0f) is (-g < 0) ? 0 : -g, which _mm_max_ps(0, -g) computes, NaN and -0 included.
    const auto reduction = [&](const float* v, int j)
    { return _mm_max_ps(zero, _mm_xor_ps(_mm_loadu_ps(v + j), sign)); };
    int j = 0;
    for (; j + 4 <= n; j += 4)
    {
        for (std::size_t k = 0; k < Pairs; ++k)
        {
            const __m128 a = reduction(in[2 * k], j);
            const __m128 b = reduction(in[2 * k + 1], j);
            const __m128 lo = _mm_unpacklo_ps(a, b);
            const __m128 hi = _mm_unpackhi_ps(a, b);
            acc[k] = _mm_add_pd(acc[k], _mm_cvtps_pd(lo));
            acc[k] = _mm_add_pd(acc[k], _mm_cvtps_pd(_mm_movehl_ps(lo, lo)));
            acc[k] = _mm_add_pd(acc[k], _mm_cvtps_pd(hi));
            acc[k] = _mm_add_pd(acc[k], _mm_cvtps_pd(_mm_movehl_ps(hi, hi)));
        }
    }
    std::array<double, 2 * Pairs> out{};
    for (std::size_t k = 0; k < Pairs; ++k)
    {
        _mm_storel_pd(&out[2 * k], acc[k]);
        _mm_storeh_pd(&out[2 * k + 1], acc[k]);
    }
    for (; j < n; ++j)
        for (std::size_t i = 0; i < 2 * Pairs; ++i)
            out[i] += static_cast<double>(std::max(-in[i][j], 0.0f));
    for (int i = 0; i < count; ++i)
        *means[i] = static_cast<float>(out[static_cast<std::size_t>(i)] / static_cast<double>(n));
}

/// One band and lane's edge blend (the products of its gains as applyGains's).
using EdgeBlendJob = VrelMultibandLaneCompressor::EdgeBlendJob;

template <int W>
[[gnu::always_inline]] inline void blendEdgeJobs(const EdgeBlendJob* jobs, int count, int n) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const EdgeBlendJob& job = jobs[i];
        blendEdgeOfKind<W>(*job.plan, job.g, job.v, job.e, job.u, n, job.gains, job.makeup, job.offset);
    }
}

/// The AVX2 form, only called where wideVectorsAvailable says the machine has AVX2.
KBC_WIDE_VECTOR_REGION_BEGIN
void blendEdgeWide(const EdgeBlendJob* jobs, int count, int n) noexcept
{
    blendEdgeJobs<8>(jobs, count, n);
}
KBC_WIDE_VECTOR_REGION_END

/// Every job's edge blend, one after the other, with one choice of vector width.
void blendEdgeBlocks(const EdgeBlendJob* jobs, int count, int n) noexcept
{
    if (tarvesh::dsp::wideVectorsAvailable())
        blendEdgeWide(jobs, count, n);
    else
        blendEdgeJobs<4>(jobs, count, n);
}

/// The makeup and level offset gains of a band and lane whose block has only those two, each
/// one value (hold). The edge blend applies them where it runs (every band and lane without the
/// transient detail).
struct FixedGains
{
    bool hold = false;
    float makeup = 1.0f;
    float offset = 1.0f;
};

/// The weight of the detail the low-pass takes out when the band is put back together.
constexpr float kDetailWeight = 0.047f;

/// Sample j of the shaped band x': its low part plus its low-passed detail plus the rest of its
/// detail, weighted.
float shapedBandAt(const float* low, const float* filtered, const float* detail, int j) noexcept
{
    const float d = detail[j];
    const float dl = filtered[j];
    return low[j] + dl + kDetailWeight * (d - dl);
}

/// The band stage's general per-sample shaping of one band and lane (any VCA region, level
/// detail, edge and transient detail), for blocks that plainShaping does not take: the shaped band
/// x' replaces the low part, the edge input the detail, and (with the transient detail) the result
/// u the band's audio.
void shapeSamples(const VrelMultibandLaneCompressor& compressor, const Plan& p, const float* ballistic,
                  VrelMultibandLaneCompressor::StageBuffers& work, float* audio, const float* peakLevel,
                  const float* detectorLevel, VrelMultibandLaneCompressor::BandStageState& state, int n) noexcept
{
    float* low = work.low.data();
    float* edgeInput = work.detail.data(); // the detail is used up
    const float* detailFiltered = work.gainB.data();
    for (int j = 0; j < n; ++j)
        low[j] = shapedBandAt(low, detailFiltered, edgeInput, j);
    const float* shapedIn = low;
    const float* pkIn = work.peakReduction.data();
    const int attack = p.keys.attack;
    const float ratio = p.keys.ratio;
    const int holdSamples = compressor.holdSamples;
    const float pole1kHz = compressor.pole1kHz;
    const float pole2500Hz = compressor.pole2500Hz;
    const VrelConsoleVcaShaper& vca = compressor.vca;
    VrelMultibandLaneCompressor::BandStageState st = state;
    for (int j = 0; j < n; ++j)
    {
        const float g = ballistic[j];
        const float shaped = shapedIn[j];
        const float crest = peakLevel[j] - detectorLevel[j];
        st.holdCount = g < kHoldDepthDb ? std::min(st.holdCount + 1, holdSamples) : 0;
        const bool held = st.holdCount >= holdSamples;
        const float y =
            vca.shape(shaped, g, pkIn[j], crest, ratio, attack, p.region, p.keys.lowCrestProgram,
                      p.keys.mediumCrestProgram, held, st.vcaGain, st.vcaEnvelope, st.vcaRecovery);

        // Level detail.
        float v = y;
        if (p.auto10)
        {
            if (p.keys.thresholdDb > -15.0f && (p.lowRatio || p.about4))
            {
                const float magnitude = std::fabs(y);
                const float w = M::clamp01((crest - 0.9f) / 0.3f) * M::clamp01((magnitude - 0.1f) / 0.1f);
                const float depth = std::max(M::clamp01((magnitude - 0.2f) / 0.15f), w);
                const float reduction = std::max(-g, 0.0f);
                const float exponent = p.lowRatio ? 0.42f * depth * M::clamp01((reduction - 1.0f) / 1.5f)
                                                  : (reduction > 0.5f ? 0.64f : -0.82f) * depth;
                v = y * M::decibelsToGain(exponent);
            }
        }
        else if (p.levelDetailR0)
        {
            const float pr = M::clamp01((crest - 0.9f) / 0.3f);
            const float a = -11.1f * M::clamp01(std::max(-g, 0.0f) / 0.2f);
            v = y + 5.27e-4f * (y * M::decibelsToGain((1.0f - pr) * a) - y);
        }

        // Edge and transient detail. The edge one-pole and its blend run after this loop,
        // for all bands and lanes side by side; a non-finite v clears the transient state here
        // (v - shaped is not finite) and the edge state there.
        if (!p.fastMedium)
        {
            st.transientState = finiteOrZero(v - shaped);
            edgeInput[j] = v;
            continue;
        }
        float u = 0.0f;
        if (!std::isfinite(v))
        {
            st.transientState = 0.0f;
            st.edgeState = 0.0f;
        }
        else
        {
            const bool attack1ms = attack == 2;
            const float c = attack1ms ? pole1kHz : pole2500Hz;
            const float slope = (1.0f - c) * (v - shaped) + c * st.transientState;
            const float body =
                attack1ms ? (v - shaped - slope) * 0.18f + 0.6f * slope
                          : (attack == 1 ? 0.43f * slope : 0.32f * slope) + 0.41f * (v - shaped - slope);
            const float T = attack1ms ? 0.12589253f : 0.07943282f;
            const float W = attack1ms ? 0.0627968f : 0.039622106f;
            st.transientState = finiteOrZero(slope);
            float k1 = M::smoothstep((T - std::fabs(shaped)) / W);
            float k3 = M::smoothstep((-g - 14.0f) * 0.25f);
            if (attack1ms && p.keys.thresholdDb <= -25.0f)
            {
                k1 = k1 * M::smoothstep((-g - 2.0f) / 3.0f);
                k3 = std::max(k1, k3);
            }
            u = v + (shaped + body - v) * k3;
        }
        audio[j] = u;
    }
    state = st;
}

/// The character's kept choices of `count` signals from records: the short-release rows, the
/// signals that only pass their reductions on, and the split's reductions (one that the
/// character or the slow smoothing writes lies in the signal's stage buffers).
void layOutCharacter(VrelMultibandLaneCompressor::BandLayout& layout,
                     const VrelMultibandLaneCompressor::SignalRecord* records, int count, int first) noexcept
{
    int shortRows = 0;
    for (int i = 0; i < count; ++i)
    {
        const VrelMultibandLaneCompressor::SignalRecord& r = records[i];
        const Plan& p = *r.plan;
        float* reductionA = r.work->gainA.data();
        float* reductionB = r.work->gainB.data();
        const bool shortRelease = p.keys.release == 0;
        if (shortRelease)
        {
            layout.shortReleaseRows[static_cast<std::size_t>(shortRows++)] = { r.ballistic, reductionA, &p };
            layout.shortReleaseRows[static_cast<std::size_t>(shortRows++)] = { r.mapped, reductionB, &p };
        }
        const bool adjusted = shortRelease || p.auto10;
        layout.passingSignals[static_cast<std::size_t>(first + i)] = !adjusted && !p.slow;
        const bool written = adjusted || p.slow;
        layout.splitSignals[static_cast<std::size_t>(i)] = { written ? reductionA : r.ballistic,
                                                             written ? reductionB : r.mapped, reductionA,
                                                             r.work->low.data(), r.work->detail.data() };
    }
    layout.shortReleaseCount = shortRows;
}

/// The shaping's kept choices of `count` signals from records (signal `first` the first): the
/// lists of signals by the steps they take, the plain shaping's, edge one-pole's and edge
/// blend's jobs, and where the means and the output smoothing go.
void layOutShaping(VrelMultibandLaneCompressor::BandLayout& layout,
                   const VrelMultibandLaneCompressor::SignalRecord* records, int count, int first) noexcept
{
    using List = VrelMultibandLaneCompressor::BandLayout::StageSignalList;
    const auto add = [](List& list, int i) { list.at[static_cast<std::size_t>(list.count++)] = static_cast<std::uint8_t>(i); };
    for (List* list : { &layout.plainList, &layout.generalList, &layout.gainsOnlyList, &layout.otherList,
                        &layout.untonedList, &layout.tonedList })
        list->count = 0;
    int edgeCount = 0;
    for (int i = 0; i < count; ++i)
    {
        const VrelMultibandLaneCompressor::SignalRecord& r = records[i];
        const Plan& p = *r.plan;
        VrelMultibandLaneCompressor::BandStageState& state = *r.state;
        VrelMultibandLaneCompressor::StageBuffers& work = *r.work;
        float* edgeInput = work.detail.data(); // the detail is used up
        const auto signal = static_cast<std::size_t>(first + i);
        if (plainShaping(p))
        {
            const auto at = static_cast<std::size_t>(layout.plainList.count);
            layout.plainJobs[at] = { work.low.data(), work.gainB.data(), edgeInput,      r.ballistic,
                                     p.keys.lowCrestProgram, edgeInput, &state.vcaGain, &state.vcaRecovery };
            layout.plainStates[at] = &state;
            add(layout.plainList, i);
        }
        else
        {
            add(layout.generalList, i);
        }
        add(!p.toneActive && !p.ceilingOn && !p.pumpOn ? layout.gainsOnlyList : layout.otherList, i);
        add(p.toneActive ? layout.tonedList : layout.untonedList, i);
        layout.blendOf[signal] = -1;
        if (!p.fastMedium)
        {
            // The edge one-pole's states replace the shaped band, which is used up by then.
            const auto at = static_cast<std::size_t>(edgeCount++);
            layout.edgeJobs[at] = { edgeInput, work.low.data(), p.edgePole, &state.edgeState };
            layout.blendJobs[at] = { &p, r.ballistic, edgeInput, work.low.data(), r.audio, false, 1.0f, 1.0f };
            layout.blendOf[signal] = static_cast<std::int8_t>(at);
        }
        layout.reductionOutputs[signal] = r.gainReductionDb;
        layout.smoothingCascades[signal].output = p.smoothedOutput ? r.audio : work.filtered.data();
    }
    layout.edgeJobCount = edgeCount;
}
} // namespace

void VrelMultibandLaneCompressor::shapeBands(int first, int last, int n, bool fromDry) noexcept
{
    const int count = (last - first) * kLanes; // signals: every lane of every band
    BandLayout& layout = bandLayout;               // laid out by compressBands
    const int begin = first * kLanes;
    SignalRecord* const records = layout.signals.data() + begin;

    // The band stage's kept job lists and per-signal choices hold while the plans do.
    const bool jobsKnown =
        layout.stageJobsKnown && layout.stageJobsFirst == first && layout.stageJobsLast == last;
    if (!jobsKnown)
    {
        layOutCharacter(layout, records, count, begin);
        layOutShaping(layout, records, count, begin);
        layout.signalsWritten(); // the edge jobs and the smoothing's outputs
    }

    // The character's reductions gA and gB, then the band at each gain. Release code 0 adjusts
    // each reduction on its own first, every such row in one call; reductions that pass
    // unchanged are read where they are, not copied.
    if (layout.shortReleaseCount > 0)
        Character::adjustForShortReleaseRows(layout.shortReleaseRows.data(), layout.shortReleaseCount, n);
    for (int i = 0; i < count; ++i)
    {
        const SignalRecord& r = records[i];
        BandStageState& st = *r.state;
        const float* ballistic = r.ballistic;
        const float* mapped = r.mapped;
        if (layout.passingSignals[static_cast<std::size_t>(begin + i)])
        {
            const float finalReduction = ballistic[n - 1];
            st.characterState = finalReduction;
            st.slowGainA = finalReduction;
            st.slowGainB = mapped[n - 1];
            continue;
        }
        const Plan& p = *r.plan;
        StageBuffers& work = *r.work;
        float* reductionA = work.gainA.data();
        float* reductionB = work.gainB.data();

        // Character adjustment (release code 0's done above), then the 50 ms smoothing of attack
        // 10 ms with a high ratio.
        const float* characterA = ballistic;
        const float* characterB = mapped;
        if (p.keys.release == 0)
        {
            characterA = reductionA;
            characterB = reductionB;
            if (p.keys.attack == 4 && p.highRatio)
            {
                for (int j = 0; j < n; ++j)
                {
                    st.characterState = M::follow(st.characterState, reductionA[j], coefficient50ms, 0.0f);
                    reductionA[j] = st.characterState;
                    reductionB[j] = st.characterState;
                }
            }
            else
            {
                st.characterState = reductionA[n - 1];
            }
        }
        else if (!p.auto10)
        {
            st.characterState = ballistic[n - 1];
        }
        else
        {
            for (int j = 0; j < n; ++j)
            {
                reductionA[j] = Character::adjustForAuto10(ballistic[j], p);
                reductionB[j] = Character::adjustForAuto10(mapped[j], p);
            }
            characterA = reductionA;
            characterB = reductionB;
            st.characterState = reductionA[n - 1];
        }

        // Slow smoothing.
        if (p.slow)
        {
            for (int j = 0; j < n; ++j)
            {
                st.slowGainA = M::follow(st.slowGainA, characterA[j], coefficient1s, 0.0f);
                st.slowGainB = M::follow(st.slowGainB, characterB[j], coefficient1s, 0.0f);
                reductionA[j] = st.slowGainA;
                reductionB[j] = st.slowGainB;
            }
        }
        else
        {
            st.slowGainA = characterA[n - 1];
            st.slowGainB = characterB[n - 1];
        }
    }
    // The band at gain gB (low) and the difference the detail low-pass filters (detail), the gains
    // converted on the way. This is the band's one read of its input: every later step writes the
    // band's audio before reading it.
    const float* const* inputs = (fromDry ? layout.dryInputs.data() : layout.audioInputs.data()) + begin;
    VrelGainSplit::run(layout.splitSignals.data(), inputs, count, n, useExactTranscendentals);

    // The detail low-pass of every band and lane (it writes over gB's reductions, which are used up).
    VrelSectionCascades::run(layout.detailCascades.data() + begin, count, n, &keptDetailCascades,
                             layout.signalsStamp);

    // The shaped band x' (low + dl + 0.047 (d - dl)), hold, console VCA, level detail, edge and
    // transient detail; the result u replaces the band's audio. Each step walks only the bands
    // and lanes that take it, from the kept lists. The plain shaping's shaped band at the last sample (for the final transient state) and hold
    // counts: no sample depends on another, so the samples are put together and shaped in one
    // pass below, several at a time, over the detail (used up sample by sample); the hold count
    // and transient state only need their final values.
    VrelConsoleVcaShaper::PlainMixJob* const plainJobs = layout.plainJobs.data();
    const int plainCount = layout.plainList.count;
    std::array<float, kBands * kLanes> lastShaped;
    for (int k = 0; k < plainCount; ++k)
    {
        const auto at = static_cast<std::size_t>(k);
        const VrelConsoleVcaShaper::PlainMixJob& job = plainJobs[k];
        lastShaped[at] = shapedBandAt(job.low, job.filtered, job.detail, n - 1);
        BandStageState& state = *layout.plainStates[at];
        state.holdCount = holdCountAfter(job.g, n, state.holdCount, holdSamples);
    }
    for (int k = 0; k < layout.generalList.count; ++k)
    {
        const SignalRecord& r = records[layout.generalList.at[static_cast<std::size_t>(k)]];
        shapeSamples(*this, *r.plan, r.ballistic, *r.work, r.audio, r.peakLevel, r.detectorLevel, *r.state, n);
    }

    // The bands and lanes whose makeup and level offset are each one gain for the block (no tone
    // filter, ceiling or pump comes between them and the edge blend); the others take them in
    // the per-sample pass below.
    EdgeBlendJob* const blendJobs = layout.blendJobs.data();
    std::array<std::uint8_t, kBands * kLanes> unheld = layout.otherList.at; // the signals whose gains do not hold
    int unheldCount = layout.otherList.count;
    const bool heldKnown = layout.heldGains.held;
    BandLayout::HeldGainsBlock& kept = layout.heldGains.record;
    const int gainsOnlyCount = layout.gainsOnlyList.count;
    // Every signal held last block: while every makeup stays, all hold again with their gains.
    bool allHeldAgain = heldKnown && kept.allHeld;
    if (allHeldAgain)
    {
        for (int k = 0; k < gainsOnlyCount; ++k)
        {
            const BandLayout::HeldCheck& check = kept.checks[static_cast<std::size_t>(k)];
            const RestingMeasure& resting = *check.resting;
            if (!resting.known || resting.makeupFilled < n ||
                std::bit_cast<std::uint32_t>(check.curveMakeup[0]) != check.makeupBits)
            {
                allHeldAgain = false;
                break;
            }
        }
    }
    if (allHeldAgain)
    {
        for (int k = 0; k < kept.applyCount; ++k)
        {
            const BandLayout::HeldApply& apply = kept.applies[static_cast<std::size_t>(k)];
            applyGains(apply.audio, n, apply.makeup, apply.offset);
        }
    }
    bool allHeld = true;
    int applyCount = 0;
    for (int k = 0; k < (allHeldAgain ? 0 : gainsOnlyCount); ++k)
    {
        const int i = layout.gainsOnlyList.at[static_cast<std::size_t>(k)];
        const SignalRecord& r = records[i];
        BandLayout::HeldGains& record = kept.signals[static_cast<std::size_t>(begin + i)];
        const int blendAt = layout.blendOf[static_cast<std::size_t>(begin + i)];
        const float* curveMakeup = r.curveMakeup;
        // A resting curve filled the block's makeup with one value (measureBands). Held last block
        // with the same plan, level offset (nothing writes it unmarked) and that makeup: the gains,
        // the blend job's gains and the state words the hold clears are as the last block left them.
        const RestingMeasure& resting = *r.resting;
        const bool restingFilled = resting.known && resting.makeupFilled >= n;
        const bool sameMakeup = restingFilled && std::bit_cast<std::uint32_t>(curveMakeup[0]) == record.makeupBits;
        kept.checks[static_cast<std::size_t>(k)] = { r.resting, curveMakeup, record.makeupBits };
        if (heldKnown && record.held && sameMakeup)
        {
            if (blendAt < 0)
            {
                applyGains(r.audio, n, record.makeup, record.offset);
                kept.applies[static_cast<std::size_t>(applyCount++)] = { r.audio, record.makeup, record.offset };
            }
            continue;
        }
        const Plan& p = *r.plan;
        BandStageState& state = *r.state;
        // The sum of a resting curve's makeup with the offset then holds unless it is NaN, with no
        // need to look at every sample.
        const float restingSum = p.keys.makeupOffsetDb + curveMakeup[0];
        FixedGains gains;
        gains.hold = offsetHolds(state.offsetDb, p.offsetTargetDb, coefficient20ms) &&
                     (restingFilled ? restingSum == restingSum : makeupHolds(p.keys.makeupOffsetDb, curveMakeup, n));
        if (gains.hold)
        {
            StageGainCaches& caches = *r.caches;
            gains.makeup = caches.makeup.get(p.keys.makeupOffsetDb + curveMakeup[0]);
            gains.offset = caches.offset.get(state.offsetDb);
            // Only the two gains remain, each one value for the block (applied with the edge
            // blend where that runs).
            if (p.fastMedium)
                applyGains(r.audio, n, gains.makeup, gains.offset);
            state.ceilingEnvelope = 0.0f;
            state.ceilingGain = 1.0f;
            state.pumpActive = false;
            state.pumpDecay = 0.0f;
            state.pumpDb = 0.0f;
        }
        else
        {
            unheld[static_cast<std::size_t>(unheldCount++)] = static_cast<std::uint8_t>(i);
        }
        if (blendAt >= 0)
        {
            EdgeBlendJob& blend = blendJobs[blendAt];
            blend.gains = gains.hold;
            blend.makeup = gains.makeup;
            blend.offset = gains.offset;
        }
        record = { gains.hold, std::bit_cast<std::uint32_t>(curveMakeup[0]), gains.makeup, gains.offset };
        kept.checks[static_cast<std::size_t>(k)].makeupBits = record.makeupBits;
        allHeld = allHeld && gains.hold;
        if (gains.hold && blendAt < 0)
            kept.applies[static_cast<std::size_t>(applyCount++)] = { r.audio, gains.makeup, gains.offset };
    }
    if (!allHeldAgain)
    {
        kept.allHeld = allHeld;
        kept.applyCount = applyCount;
    }
    layout.heldGains.held = true; // every signal of gainsOnlyList has its record now

    // The tone filters: cleared where the plan takes none, else designed and laid out. With the
    // record held, the last block cleared the untoned ones and nothing has written them since.
    if (!heldKnown)
        for (int k = 0; k < layout.untonedList.count; ++k)
        {
            const SignalRecord& r = records[layout.untonedList.at[static_cast<std::size_t>(k)]];
            r.tone->clearState();
            r.state->toneBlend = 0.0f;
        }
    VrelSectionCascades::Signal* const tones = layout.toneJobs.data();
    const int toneCount = layout.tonedList.count;
    for (int k = 0; k < toneCount; ++k)
    {
        const SignalRecord& r = records[layout.tonedList.at[static_cast<std::size_t>(k)]];
        const Plan& p = *r.plan;
        VrelToneFilter& tone = *r.tone;
        tone.design(p.toneCutoffHz, p.toneSections, sampleRate);
        tones[k] = { r.audio, r.work->filtered.data(), tone.coefficients.data(), tone.stateForProcessing(),
                     tone.toneSections };
    }

    layout.stageJobsKnown = true;
    layout.stageJobsFirst = first;
    layout.stageJobsLast = last;

    // The plain shaping of all the bands and lanes that take it, one after the other, and the
    // final transient state each leaves (the detail now holds the shaped samples).
    VrelConsoleVcaShaper::shapePlainMixBlocks(plainJobs, plainCount, kDetailWeight, n);
    for (int k = 0; k < plainCount; ++k)
    {
        const auto at = static_cast<std::size_t>(k);
        layout.plainStates[at]->transientState = finiteOrZero(plainJobs[at].y[n - 1] - lastShaped[at]);
    }

    // The edge one-pole of the bands and lanes that use it, then its blend, with the fixed gains
    // where they hold; then the tone filters.
    const int edgeCount = layout.edgeJobCount;
    VrelOnePoleLanes::run(layout.edgeJobs.data(), edgeCount, n, &keptEdgeLanes, layout.signalsStamp);
    blendEdgeBlocks(blendJobs, edgeCount, n);
    if (toneCount > 0)
        VrelSectionCascades::run(tones, toneCount, n);

    // Tone blend, makeup, level offset, ceiling and pump of the bands and lanes whose gains do not
    // hold; the result t replaces the band's audio.
    for (int k = 0; k < unheldCount; ++k)
    {
        const SignalRecord& r = records[unheld[static_cast<std::size_t>(k)]];
        const Plan& p = *r.plan;
        BandStageState st = *r.state;
        const float* filtered = r.work->filtered.data();
        const float* curveMakeup = r.curveMakeup;
        float* audio = r.audio;
        const float makeupOffset = p.keys.makeupOffsetDb;
        StageGainCaches caches = *r.caches;
        for (int j = 0; j < n; ++j)
        {
            float u = audio[j];
            if (p.toneActive)
            {
                st.toneBlend =
                    p.toneForced ? 1.0f : M::follow(st.toneBlend, p.toneTarget, coefficient5ms, 0.0f);
                u = u + (filtered[j] - u) * st.toneBlend;
            }

            // Makeup and level offset.
            float t = u * caches.makeup.get(makeupOffset + curveMakeup[j]);
            st.offsetDb = M::follow(st.offsetDb, p.offsetTargetDb, coefficient20ms, 0.0f);
            t = t * caches.offset.get(st.offsetDb);

            // Ceiling.
            if (p.ceilingOn)
            {
                const float decayed = st.ceilingEnvelope * decay300ms;
                const float magnitude = std::fabs(t);
                st.ceilingEnvelope = finiteOrZero(decayed > magnitude ? decayed : magnitude);
                const float level =
                    st.ceilingEnvelope < 1.0e-12f ? 0.0f : M::gainToDecibels(st.ceilingEnvelope) + 19.0f;
                const float target = M::decibelsToGain(3.8f - std::max(level, 0.0f));
                st.ceilingGain =
                    M::follow(st.ceilingGain, target,
                              target < st.ceilingGain ? coefficient10us : coefficient300ms, 1.0f);
                t = t * st.ceilingGain;
            }
            else
            {
                st.ceilingEnvelope = 0.0f;
                st.ceilingGain = 1.0f;
            }

            // Pump: a +3 dB step that sinks towards -2 dB.
            if (p.pumpOn)
            {
                float decayValue = st.pumpDecay;
                float target = 5.0f * st.pumpDecay - 2.0f;
                if (!st.pumpActive)
                {
                    st.pumpActive = true;
                    target = 3.0f;
                    decayValue = 1.0f;
                }
                st.pumpDb = M::follow(st.pumpDb, target, coefficient1ms, 0.0f);
                st.pumpDecay = decay300ms * decayValue;
                t = t * caches.pump.get(st.pumpDb);
            }
            else
            {
                st.pumpActive = false;
                st.pumpDecay = 0.0f;
                st.pumpDb = 0.0f;
            }
            audio[j] = t;
        }
        *r.state = st;
        *r.caches = caches;
    }

    // The block's mean reduction, the sums of all bands and lanes side by side, and the output
    // smoothing: the low-pass runs on every band; its output replaces the band only where the
    // plan says so (elsewhere it goes to a scratch buffer).
    const float* const* reductions = layout.ballisticReductions.data() + begin;
    float* const* means = layout.reductionOutputs.data() + begin;
    const int pairs = (count + 1) / 2;
    if (pairs == 3)
        meanReductions<3>(reductions, count, n, means);
    else if (pairs == 2)
        meanReductions<2>(reductions, count, n, means);
    else if (pairs == 1)
        meanReductions<1>(reductions, count, n, means);
    VrelSectionCascades::Signal* smoothing = layout.smoothingCascades.data() + begin;
    VrelSectionCascades::run(smoothing, count, n, &keptSmoothingCascades, layout.signalsStamp);
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp

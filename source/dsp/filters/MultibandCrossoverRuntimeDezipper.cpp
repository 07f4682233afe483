#include "dsp/filters/MultibandCrossoverRuntimeDezipper.h"

#include "dsp/CpuFeatures.h"
#include "dsp/VectorWidth.h"
#include "dsp/WideVectorRegion.h"
#include "dsp/filters/BiquadLanes.h"
#include "dsp/filters/BufferOverlap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <immintrin.h>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <new>
#include <numbers>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tarvesh::filters
{
namespace
{
constexpr float kLowestEdgeHz = 20.0f;
constexpr float kMinEdgeGapHz = 1.0f;
constexpr double kMinSampleRate = 8000.0;
constexpr int kMaxBlockLimit = 65536;

float clampFloat(float v, float lo, float hi) noexcept
{
    return v < lo ? lo : (v > hi ? hi : v);
}

/// Pulls a pair closer than 1 Hz apart to a 1 Hz wide pair around its midpoint, kept inside
/// [20, ceiling].
void spreadAroundCentre(float& lowHz, float& highHz, float ceiling) noexcept
{
    const float centre = clampFloat((lowHz + highHz) / 2.0f, kLowestEdgeHz + 0.5f, ceiling - 0.5f);
    lowHz = centre - 0.5f;
    highHz = centre + 0.5f;
}

/// The twelve sections of a three-band crossover.
template <typename Crossover>
auto sectionsOf(Crossover& c) noexcept
{
    using Section = std::conditional_t<std::is_const_v<Crossover>, const Biquad, Biquad>;
    return std::array<Section*, 12>{ &c.lowMidSplit.lowPass1,     &c.lowMidSplit.lowPass2,
                                     &c.lowMidSplit.highPass1,    &c.lowMidSplit.highPass2,
                                     &c.midHighSplit.lowPass1,    &c.midHighSplit.lowPass2,
                                     &c.midHighSplit.highPass1,   &c.midHighSplit.highPass2,
                                     &c.lowBandAllPass.lowPass1,  &c.lowBandAllPass.lowPass2,
                                     &c.lowBandAllPass.highPass1, &c.lowBandAllPass.highPass2 };
}

/// The same sections as read-only pointers (what BiquadLanesOf::load takes).
template <std::size_t N>
[[gnu::always_inline]] inline std::array<const Biquad*, N> readOnly(const std::array<Biquad*, N>& sections) noexcept
{
    std::array<const Biquad*, N> out;
    for (std::size_t k = 0; k < N; ++k)
        out[k] = sections[k];
    return out;
}

/// Sections of one four-lane step each, in the order the steps run.
template <std::size_t Steps>
using SectionGroups = std::array<std::array<Biquad*, 4>, Steps>;

/// A channel's mid/high split and low-band all-pass as two steps (first sections, then second
/// sections); lanes: the mid/high split's low and high sides, the all-pass's low and high sides.
SectionGroups<2> bandGroupsOf(LinkwitzRiley4ThreeBandCrossover& c) noexcept
{
    return { { { &c.midHighSplit.lowPass1, &c.midHighSplit.highPass1, &c.lowBandAllPass.lowPass1,
                 &c.lowBandAllPass.highPass1 },
               { &c.midHighSplit.lowPass2, &c.midHighSplit.highPass2, &c.lowBandAllPass.lowPass2,
                 &c.lowBandAllPass.highPass2 } } };
}

template <std::size_t Steps>
[[gnu::always_inline]] inline void loadLanes(std::array<BiquadLanes, Steps>& lanes,
                                             const SectionGroups<Steps>& groups) noexcept
{
    for (std::size_t g = 0; g < Steps; ++g)
        lanes[g].load(readOnly(groups[g]));
}

template <std::size_t Steps>
void storeLanes(const std::array<BiquadLanes, Steps>& lanes, const SectionGroups<Steps>& groups) noexcept
{
    for (std::size_t g = 0; g < Steps; ++g)
        lanes[g].storeState(groups[g]);
}

using Target = MultibandCrossoverRuntimeDezipper::Target;

/// The six frequencies of a target (the two edges, then the range policy's four words) lie side
/// by side after the mode, so their bits compare as one run of bytes (no padding among them).
constexpr std::size_t kTargetWordsAt = offsetof(Target, lowMidHz);
constexpr std::size_t kTargetWordBytes = 6 * sizeof(float);
static_assert(std::is_standard_layout_v<Target> && offsetof(Target, midHighHz) == kTargetWordsAt + 4 &&
              offsetof(Target, range) == kTargetWordsAt + 8 && sizeof(Target) == kTargetWordsAt + kTargetWordBytes &&
              sizeof(MultibandCrossoverRuntimeDezipper::RangePolicy) == 4 * sizeof(float));

/// True when a and b hold the same mode and the same bits in every frequency.
[[gnu::always_inline]] inline bool sameTargetBits(const Target& a, const Target& b) noexcept
{
    return a.mode == b.mode && std::memcmp(reinterpret_cast<const unsigned char*>(&a) + kTargetWordsAt,
                                           reinterpret_cast<const unsigned char*>(&b) + kTargetWordsAt,
                                           kTargetWordBytes) == 0;
}

/// True when the modes differ or a frequency moved by 0.01 Hz or more.
[[gnu::always_inline]] inline bool targetMoved(const Target& a, const Target& b) noexcept
{
    return a.mode != b.mode || std::fabs(a.lowMidHz - b.lowMidHz) >= 0.01f ||
           std::fabs(a.midHighHz - b.midHighHz) >= 0.01f;
}

/// True when a and b name the same buffers and length: the words compared without a branch each.
[[gnu::always_inline]] inline bool sameBuffers(const MultibandCrossoverRuntimeDezipper::Block& a,
                                               const MultibandCrossoverRuntimeDezipper::Block& b) noexcept
{
    const auto apart = [](const float* x, const float* y) __attribute__((always_inline))
    { return reinterpret_cast<std::uintptr_t>(x) ^ reinterpret_cast<std::uintptr_t>(y); };
    const std::uintptr_t differ = apart(a.input0, b.input0) | apart(a.input1, b.input1) | apart(a.low0, b.low0) |
                                  apart(a.mid0, b.mid0) | apart(a.high0, b.high0) | apart(a.low1, b.low1) |
                                  apart(a.mid1, b.mid1) | apart(a.high1, b.high1) |
                                  static_cast<std::uintptr_t>(static_cast<unsigned>(a.numSamples ^ b.numSamples));
    return differ == 0;
}

/// True when an output of the block overlaps an input (a split in place). Every pointer is set
/// and numSamples is at least 1: two ranges of n floats overlap exactly when their starts lie
/// less than n floats apart, one unsigned compare of the shifted difference.
bool splitsInPlace(const MultibandCrossoverRuntimeDezipper::Block& block) noexcept
{
    const auto bytes = static_cast<std::uintptr_t>(block.numSamples) * sizeof(float);
    const auto overlap = [bytes](const float* a, const float* b)
    {
        const std::uintptr_t apart = reinterpret_cast<std::uintptr_t>(a) - reinterpret_cast<std::uintptr_t>(b);
        return apart + (bytes - 1) < 2 * bytes - 1;
    };
    bool any = false;
    for (const float* output : { block.low0, block.mid0, block.high0, block.low1, block.mid1, block.high1 })
        any = any || overlap(output, block.input0) || overlap(output, block.input1);
    return any;
}

/// One sample of a steady split through step: lanes[0] and lanes[1] split the channels' inputs
/// (lanes: channel 0's low and high sides, then channel 1's), lanes[2] and lanes[3] give channel
/// 0's mid, high and the low band's two all-pass sides, lanes[4] and lanes[5] channel 1's. With
/// four steps the channels agree: lanes 2 and 3 of the split repeat lanes 0 and 1 (same input,
/// state and coefficients, so storing them writes the same words again) and channel 1 takes
/// channel 0's bands. look sees every section input after the first. Always inlined: as a call
/// it costs the split about 6 %.
template <std::size_t Steps, typename Step, typename Look>
[[gnu::always_inline]] inline std::pair<BiquadLanes::Float4, BiquadLanes::Float4>
bandsOfSample(std::array<BiquadLanes, Steps>& lanes, Step&& step, Look&& look, float x0, float x1) noexcept
{
    static_assert(Steps == 4 || Steps == 6);
    using Float4 = BiquadLanes::Float4;
    if constexpr (Steps == 4)
        x1 = x0;
    const Float4 first = step(lanes[0], Float4{ x0, x0, x1, x1 });
    look(first);
    const Float4 split = step(lanes[1], first);
    look(split);
    const Float4 sides0 = step(lanes[2], __builtin_shufflevector(split, split, 1, 1, 0, 0));
    if constexpr (Steps == 4)
    {
        look(sides0);
        const Float4 bands = step(lanes[3], sides0);
        return { bands, bands };
    }
    else
    {
        const Float4 sides1 = step(lanes[4], __builtin_shufflevector(split, split, 3, 3, 2, 2));
        look(sides0);
        look(sides1);
        return { step(lanes[3], sides0), step(lanes[5], sides1) };
    }
}

/// Splits a block over the loaded steps (see bandsOfSample) sample by sample or, when chunked
/// (no output is an input), four samples at a time with vector loads and stores. Samples (or
/// chunks) whose inputs hold a +0 or -0 run through zeroStep, the others through signalStep and
/// watch.
template <std::size_t Steps, typename SignalStep, typename ZeroStep, typename Watch>
void splitSamples(const MultibandCrossoverRuntimeDezipper::Block& block, bool chunked, SignalStep&& signalStep,
                  ZeroStep&& zeroStep, Watch&& watch, std::array<BiquadLanes, Steps>& lanes) noexcept
{
    const auto bandsOf = [&lanes](auto&& step, auto&& look, float x0, float x1) __attribute__((always_inline))
    { return bandsOfSample(lanes, step, look, x0, x1); };
    using Float4 = BiquadLanes::Float4;
    using Mask4 = BiquadLanes::Mask4;
    const auto load = [](const float* at)
    {
        Float4 v;
        std::memcpy(&v, at, sizeof v);
        return v;
    };
    const auto store = [](float* at, Float4 v) { std::memcpy(at, &v, sizeof v); };
    // Four samples' band vectors turned into one vector per band; low is the sum of the sides.
    const auto storeBands = [&store](const std::array<Float4, 4>& b, float* low, float* mid, float* high,
                                     int k) __attribute__((always_inline))
    {
        const Float4 t0 = __builtin_shufflevector(b[0], b[1], 0, 4, 1, 5);
        const Float4 t1 = __builtin_shufflevector(b[2], b[3], 0, 4, 1, 5);
        const Float4 t2 = __builtin_shufflevector(b[0], b[1], 2, 6, 3, 7);
        const Float4 t3 = __builtin_shufflevector(b[2], b[3], 2, 6, 3, 7);
        store(mid + k, __builtin_shufflevector(t0, t1, 0, 1, 4, 5));
        store(high + k, __builtin_shufflevector(t0, t1, 2, 3, 6, 7));
        store(low + k, __builtin_shufflevector(t2, t3, 0, 1, 4, 5) + __builtin_shufflevector(t2, t3, 2, 3, 6, 7));
    };
    const auto ignore = [](Float4) {};
    const auto chunk = [&](auto&& step, auto&& look, Float4 in0, Float4 in1, int k) __attribute__((always_inline))
    {
        std::array<Float4, 4> bands0;
        std::array<Float4, 4> bands1;
        std::tie(bands0[0], bands1[0]) = bandsOf(step, look, in0[0], in1[0]);
        std::tie(bands0[1], bands1[1]) = bandsOf(step, look, in0[1], in1[1]);
        std::tie(bands0[2], bands1[2]) = bandsOf(step, look, in0[2], in1[2]);
        std::tie(bands0[3], bands1[3]) = bandsOf(step, look, in0[3], in1[3]);
        storeBands(bands0, block.low0, block.mid0, block.high0, k);
        storeBands(bands1, block.low1, block.mid1, block.high1, k);
    };
    const int n = block.numSamples;
    int k = 0;
    if (chunked)
    {
        for (; k + 4 <= n; k += 4)
        {
            const Float4 in0 = load(block.input0 + k);
            const Float4 in1 = load(block.input1 + k);
            const Mask4 zero = (in0 == Float4{}) | (in1 == Float4{});
            if ((zero[0] | zero[1] | zero[2] | zero[3]) == 0)
                chunk(signalStep, watch, in0, in1, k);
            else
                chunk(zeroStep, ignore, in0, in1, k);
        }
    }
    for (; k < n; ++k)
    {
        const float x0 = block.input0[k];
        const float x1 = block.input1[k];
        const auto [bands0, bands1] =
            x0 != 0.0f && x1 != 0.0f ? bandsOf(signalStep, watch, x0, x1) : bandsOf(zeroStep, ignore, x0, x1);
        block.low0[k] = bands0[2] + bands0[3];
        block.mid0[k] = bands0[0];
        block.high0[k] = bands0[1];
        block.low1[k] = bands1[2] + bands1[3];
        block.mid1[k] = bands1[0];
        block.high1[k] = bands1[1];
    }
}

/// Which steps a pass of a split takes (see runPasses).
enum class Pass
{
    Watched,   ///< unguarded; on samples with non-zero inputs without the silence test, watched
    Unguarded, ///< unguarded with the silence test
    Guarded,   ///< the sections' own step
};

/// Calls split(signalStep, zeroStep, watch) with the steps of pass: step(lanes, x, y) puts one
/// sample x of the lanes' sections into y; watch(x) sees a section input of a signalStep.
/// Returns false when the watched pass met a zero (always true for the other passes). Mask is
/// the lanes' mask type.
template <typename Mask, typename Split>
[[gnu::always_inline]] inline bool withStepsOf(Pass pass, Split&& split) noexcept
{
    const auto unguarded = [](auto& sections, const auto& x, auto& y) __attribute__((always_inline))
    { sections.stepUnguarded(x, y); };
    const auto ignore = [](const auto&) __attribute__((always_inline)) {};
    if (pass == Pass::Watched)
    {
        Mask zeroMet{};
        const auto onSignal = [](auto& sections, const auto& x, auto& y) __attribute__((always_inline))
        { sections.stepUnguardedOnSignal(x, y); };
        const auto watch = [&zeroMet](const auto& x) __attribute__((always_inline))
        { zeroMet |= x == std::remove_cvref_t<decltype(x)>{}; };
        split(onSignal, unguarded, watch);
        return !tarvesh::dsp::VectorWidth<static_cast<int>(sizeof(Mask) / sizeof(std::int32_t))>::any(zeroMet);
    }
    if (pass == Pass::Unguarded)
    {
        split(unguarded, unguarded, ignore);
        return true;
    }
    const auto guarded = [](auto& sections, const auto& x, auto& y) __attribute__((always_inline))
    { sections.step(x, y); };
    split(guarded, guarded, ignore);
    return true;
}

/// True when every state word of every lane of every step is finite, by one test. The steps
/// are summed unrolled: a loop leaves the state words to be read back from memory.
template <typename LaneArray>
[[gnu::always_inline]] inline bool allFinite(const LaneArray& lanes) noexcept
{
    using Lanes = typename LaneArray::value_type;
    typename Lanes::Float sum{};
    [&]<std::size_t... G>(std::index_sequence<G...>) __attribute__((always_inline))
    { (lanes[G].addStateDifferences(sum), ...); }(std::make_index_sequence<std::tuple_size_v<LaneArray>>{});
    return Lanes::finiteSum(sum);
}

/// Splits a block over the steps in lanes, as load(lanes) gives them (the caller loads them
/// first), with split(lanes, pass) (see withStepsOf).
/// The first pass leaves out the sections' guard against non-finite values; on samples with
/// non-zero inputs it also leaves out the sections' silence test, watching every section input
/// for a zero instead: with none, the test would have passed everywhere. When a section met a
/// zero there, the block runs again from the loaded state with the silence test but still
/// unguarded; when that (or the first pass) leaves a non-finite state word (it stays once
/// there), the block runs once more with the guard. store(lanes) gets the guarded result
/// either way. The sections are loaded again for a repeated pass rather than kept in a copy:
/// nothing writes them before store.
template <typename LaneArray, typename Load, typename Split, typename Store>
[[gnu::always_inline]] inline void runPasses(LaneArray& lanes, Load&& load, Split&& split, Store&& store) noexcept
{
    const bool signalOnly = split(lanes, Pass::Watched);
    if (signalOnly && allFinite(lanes))
    {
        store(lanes);
        return;
    }
    if (!signalOnly)
    {
        load(lanes);
        split(lanes, Pass::Unguarded);
        if (allFinite(lanes))
        {
            store(lanes);
            return;
        }
    }
    load(lanes);
    split(lanes, Pass::Guarded);
    store(lanes);
}

/// The passes of runPasses over four-lane steps, sample by sample or four samples at a time
/// (see splitSamples). A split in place cannot be repeated and runs guarded at once, one
/// sample at a time (an output may be an input).
template <std::size_t Steps>
void runSteadySteps(const SectionGroups<Steps>& groups,
                    const MultibandCrossoverRuntimeDezipper::Block& block) noexcept
{
    using Float4 = BiquadLanes::Float4;
    const bool inPlace = splitsInPlace(block);
    const auto split = [&block, inPlace](std::array<BiquadLanes, Steps>& lanes, Pass pass)
    {
        return withStepsOf<BiquadLanes::Mask4>(
            inPlace ? Pass::Guarded : pass,
            [&](auto&& signalStep, auto&& zeroStep, auto&& watch)
            {
                // bandsOfSample's steps return their result.
                const auto byValue = [](auto& step)
                {
                    return [&step](BiquadLanes& sections, Float4 x) __attribute__((always_inline))
                    {
                        Float4 y;
                        step(sections, x, y);
                        return y;
                    };
                };
                splitSamples(block, !inPlace, byValue(signalStep), byValue(zeroStep), watch, lanes);
            });
    };
    std::array<BiquadLanes, Steps> lanes;
    loadLanes(lanes, groups);
    runPasses(lanes, [&groups](auto& loaded) { loadLanes(loaded, groups); }, split,
              [&groups](const auto& stepped) { storeLanes(stepped, groups); });
}

/// processSteady's split over four-lane steps (see there). Its own function: the wide split,
/// the common one, then runs without this one's stack frame.
[[gnu::noinline]] void runNarrowSteadySteps(LinkwitzRiley4ThreeBandCrossover& c0, LinkwitzRiley4ThreeBandCrossover& c1,
                                            const MultibandCrossoverRuntimeDezipper::Block& block) noexcept
{
    const SectionGroups<2> sections0 = bandGroupsOf(c0);
    const SectionGroups<2> sections1 = bandGroupsOf(c1);
    const SectionGroups<6> groups{ { { &c0.lowMidSplit.lowPass1, &c0.lowMidSplit.highPass1,
                                       &c1.lowMidSplit.lowPass1, &c1.lowMidSplit.highPass1 },
                                     { &c0.lowMidSplit.lowPass2, &c0.lowMidSplit.highPass2,
                                       &c1.lowMidSplit.lowPass2, &c1.lowMidSplit.highPass2 },
                                     sections0[0],
                                     sections0[1],
                                     sections1[0],
                                     sections1[1] } };
    runSteadySteps(groups, block);
}

KBC_WIDE_VECTOR_REGION_BEGIN

using Lanes8 = BiquadLanesOf<8>;
using Float8 = Lanes8::Float;

/// The six four-lane steps of a split of two distinct channels (see processSteady) as three
/// eight-lane steps: the low/mid split's first sections beside its second sections, then the
/// mid/high split and all-pass of channel 0 beside those of channel 1, first and second
/// sections. The first step is a two-stage pipeline (see SectionPipeline): at step j its first
/// half filters sample j, its second half what the first half gave at step j - 1; the other
/// two steps follow that second half. Every lane performs the float operations of its
/// four-lane step on the same values in the same order.
using WideSteps = std::array<Lanes8, 3>;

/// The section of each lane of wide step G (see WideSteps), for channels c0 and c1.
template <std::size_t G>
[[gnu::always_inline]] inline std::array<Biquad*, 8> wideSectionsOf(LinkwitzRiley4ThreeBandCrossover& c0,
                                                                    LinkwitzRiley4ThreeBandCrossover& c1) noexcept
{
    static_assert(G < 3);
    if constexpr (G == 0)
        return { &c0.lowMidSplit.lowPass1, &c0.lowMidSplit.highPass1, &c1.lowMidSplit.lowPass1,
                 &c1.lowMidSplit.highPass1, &c0.lowMidSplit.lowPass2, &c0.lowMidSplit.highPass2,
                 &c1.lowMidSplit.lowPass2, &c1.lowMidSplit.highPass2 };
    else if constexpr (G == 1)
        return { &c0.midHighSplit.lowPass1, &c0.midHighSplit.highPass1, &c0.lowBandAllPass.lowPass1,
                 &c0.lowBandAllPass.highPass1, &c1.midHighSplit.lowPass1, &c1.midHighSplit.highPass1,
                 &c1.lowBandAllPass.lowPass1, &c1.lowBandAllPass.highPass1 };
    else
        return { &c0.midHighSplit.lowPass2, &c0.midHighSplit.highPass2, &c0.lowBandAllPass.lowPass2,
                 &c0.lowBandAllPass.highPass2, &c1.midHighSplit.lowPass2, &c1.midHighSplit.highPass2,
                 &c1.lowBandAllPass.lowPass2, &c1.lowBandAllPass.highPass2 };
}

/// Writes the state words of step's lanes into sections: the interleaved words of two lanes
/// go as the low and high pair of one 128-bit half, with a low and a high 64-bit store each
/// (no shuffle per pair).
[[gnu::always_inline]] inline void storeWideState(const Lanes8& step, const std::array<Biquad*, 8>& sections) noexcept
{
    const Float8 front = __builtin_shufflevector(step.z1, step.z2, 0, 8, 1, 9, 4, 12, 5, 13);
    const Float8 back = __builtin_shufflevector(step.z1, step.z2, 2, 10, 3, 11, 6, 14, 7, 15);
    const auto put = [](Biquad* first, Biquad* second, __m128 pairs) __attribute__((always_inline))
    {
        static_assert(offsetof(Biquad, z2) == offsetof(Biquad, z1) + sizeof(float));
        _mm_storel_pi(reinterpret_cast<__m64*>(reinterpret_cast<unsigned char*>(first) + offsetof(Biquad, z1)), pairs);
        _mm_storeh_pi(reinterpret_cast<__m64*>(reinterpret_cast<unsigned char*>(second) + offsetof(Biquad, z1)), pairs);
    };
    put(sections[0], sections[1], __builtin_shufflevector(front, front, 0, 1, 2, 3));
    put(sections[2], sections[3], __builtin_shufflevector(back, back, 0, 1, 2, 3));
    put(sections[4], sections[5], __builtin_shufflevector(front, front, 4, 5, 6, 7));
    put(sections[6], sections[7], __builtin_shufflevector(back, back, 4, 5, 6, 7));
}

Float8 joined(BiquadLanes::Float4 low, BiquadLanes::Float4 high) noexcept
{
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}

BiquadLanes::Float4 lowHalf(Float8 v) noexcept
{
    return __builtin_shufflevector(v, v, 0, 1, 2, 3);
}

/// One pass of a split of a block that writes no input over the wide steps (see WideSteps),
/// four steps at a time with vector loads and stores. Steps whose new inputs hold a +0 or -0
/// run through zeroStep, the others through signalStep and watch; the first and last step of
/// the block, in which one half of the first step holds no sample, run through zeroStep and
/// keep that half's state.
template <typename SignalStep, typename ZeroStep, typename Watch>
[[gnu::always_inline]] inline void splitWide(const MultibandCrossoverRuntimeDezipper::Block& block,
                                             SignalStep&& signalStep, ZeroStep&& zeroStep, Watch&& watch,
                                             WideSteps& lanes) noexcept
{
    using Float4 = BiquadLanes::Float4;
    using Mask8 = Lanes8::Mask;
    using Mask4 = BiquadLanes::Mask4;
    const int n = block.numSamples;
    Float8 first{};
    // The steps after the first of a sample whose split the first step gave; returns its bands.
    const auto bandsOf = [&](auto&& step, auto&& look) __attribute__((always_inline))
    {
        const Float8 sides = __builtin_shufflevector(first, first, 5, 5, 4, 4, 7, 7, 6, 6);
        look(sides);
        Float8 mid;
        step(lanes[1], sides, mid);
        look(mid);
        Float8 bands;
        step(lanes[2], mid, bands);
        return bands;
    };
    const auto firstStep = [&](auto&& step, auto&& look, Float4 in) __attribute__((always_inline))
    {
        const Float8 x = joined(in, lowHalf(first));
        look(x);
        step(lanes[0], x, first);
    };
    const auto ignore = [](const Float8&) __attribute__((always_inline)) {};
    // An edge step: only the half of the first step in `active` keeps its new state.
    const auto edgeStep = [&](Float4 in, Mask8 active) __attribute__((always_inline))
    {
        const Float8 z1 = lanes[0].z1;
        const Float8 z2 = lanes[0].z2;
        firstStep(zeroStep, ignore, in);
        lanes[0].z1 = (Float8)(((Mask8)lanes[0].z1 & active) | ((Mask8)z1 & ~active));
        lanes[0].z2 = (Float8)(((Mask8)lanes[0].z2 & active) | ((Mask8)z2 & ~active));
    };
    const auto storeSample = [&block](Float8 b, int k) __attribute__((always_inline))
    {
        block.low0[k] = b[2] + b[3];
        block.mid0[k] = b[0];
        block.high0[k] = b[1];
        block.low1[k] = b[6] + b[7];
        block.mid1[k] = b[4];
        block.high1[k] = b[5];
    };
    const auto store = [](float* at, Float4 v) __attribute__((always_inline)) { std::memcpy(at, &v, sizeof v); };
    // Four samples' band vectors turned into one vector per band and channel; low is the sum
    // of the sides.
    const auto storeBands = [&](const std::array<Float8, 4>& b, int k) __attribute__((always_inline))
    {
        const Float8 t0 = __builtin_shufflevector(b[0], b[1], 0, 8, 1, 9, 4, 12, 5, 13);
        const Float8 t1 = __builtin_shufflevector(b[2], b[3], 0, 8, 1, 9, 4, 12, 5, 13);
        const Float8 t2 = __builtin_shufflevector(b[0], b[1], 2, 10, 3, 11, 6, 14, 7, 15);
        const Float8 t3 = __builtin_shufflevector(b[2], b[3], 2, 10, 3, 11, 6, 14, 7, 15);
        const Float8 mid = __builtin_shufflevector(t0, t1, 0, 1, 8, 9, 4, 5, 12, 13);
        const Float8 high = __builtin_shufflevector(t0, t1, 2, 3, 10, 11, 6, 7, 14, 15);
        const Float8 low = __builtin_shufflevector(t2, t3, 0, 1, 8, 9, 4, 5, 12, 13) +
                           __builtin_shufflevector(t2, t3, 2, 3, 10, 11, 6, 7, 14, 15);
        store(block.low0 + k, lowHalf(low));
        store(block.mid0 + k, lowHalf(mid));
        store(block.high0 + k, lowHalf(high));
        // An extracting store takes no shuffle.
        _mm_storeu_ps(block.low1 + k, _mm256_extractf128_ps(low, 1));
        _mm_storeu_ps(block.mid1 + k, _mm256_extractf128_ps(mid, 1));
        _mm_storeu_ps(block.high1 + k, _mm256_extractf128_ps(high, 1));
    };
    const auto load = [](const float* at) __attribute__((always_inline))
    {
        Float4 v;
        std::memcpy(&v, at, sizeof v);
        return v;
    };
    // Each sample's pair of inputs as { x0, x0, x1, x1 }, by in-lane shuffles.
    const auto pairsOf = [](Float4 in0, Float4 in1) __attribute__((always_inline))
    {
        const Float4 front = __builtin_shufflevector(in0, in1, 0, 4, 1, 5);
        const Float4 back = __builtin_shufflevector(in0, in1, 2, 6, 3, 7);
        return std::array<Float4, 4>{ __builtin_shufflevector(front, front, 0, 0, 1, 1),
                                      __builtin_shufflevector(front, front, 2, 2, 3, 3),
                                      __builtin_shufflevector(back, back, 0, 0, 1, 1),
                                      __builtin_shufflevector(back, back, 2, 2, 3, 3) };
    };
    const auto chunk = [&](auto&& step, auto&& look, Float4 in0, Float4 in1, int j) __attribute__((always_inline))
    {
        const std::array<Float4, 4> pairs = pairsOf(in0, in1);
        std::array<Float8, 4> bands;
        for (std::size_t i = 0; i < 4; ++i)
        {
            firstStep(step, look, pairs[i]);
            bands[i] = bandsOf(step, look);
        }
        storeBands(bands, j - 1);
    };
    // chunk for inputs that hold no zero, through signalStep. Every other section input is an
    // output of the first step (its low half feeds the first step's high half at the next
    // sample, its high half the second step) or of the second step, so watching those outputs,
    // and the first step's input at the first sample, watches every section input with fewer
    // compares. signalSamples takes the chunk's first `samples` pairs.
    const auto signalSamples = [&](const std::array<Float4, 4>& pairs, std::size_t samples,
                                   std::array<Float8, 4>& bands) __attribute__((always_inline))
    {
        watch(joined(pairs[0], lowHalf(first)));
        for (std::size_t i = 0; i < samples; ++i)
        {
            signalStep(lanes[0], joined(pairs[i], lowHalf(first)), first);
            watch(first);
            Float8 mid;
            signalStep(lanes[1], __builtin_shufflevector(first, first, 5, 5, 4, 4, 7, 7, 6, 6), mid);
            watch(mid);
            signalStep(lanes[2], mid, bands[i]);
        }
    };
    const auto signalChunk = [&](Float4 in0, Float4 in1, int j) __attribute__((always_inline))
    {
        std::array<Float8, 4> bands;
        signalSamples(pairsOf(in0, in1), 4, bands);
        storeBands(bands, j - 1);
    };

    const Mask8 firstHalf{ -1, -1, -1, -1, 0, 0, 0, 0 };
    edgeStep(Float4{ block.input0[0], block.input0[0], block.input1[0], block.input1[0] }, firstHalf);
    // With n a multiple of four, the last three samples and the last step (which takes no new
    // sample) make one more chunk of four steps; the last step runs through zeroStep.
    const bool lastChunkHoldsEdge = n % 4 == 0;
    const int lastSampleStep = lastChunkHoldsEdge ? n - 3 : n;
    int j = 1;
    for (; j + 4 <= lastSampleStep; j += 4)
    {
        const Float4 in0 = load(block.input0 + j);
        const Float4 in1 = load(block.input1 + j);
        if (!tarvesh::dsp::VectorWidth<4>::any((in0 == Float4{}) | (in1 == Float4{})))
            signalChunk(in0, in1, j);
        else
            chunk(zeroStep, ignore, in0, in1, j);
    }
    if (lastChunkHoldsEdge)
    {
        // Inputs n - 3, n - 2, n - 1 and a zero.
        const Float4 in0 = __builtin_shufflevector(load(block.input0 + n - 4), Float4{}, 1, 2, 3, 4);
        const Float4 in1 = __builtin_shufflevector(load(block.input1 + n - 4), Float4{}, 1, 2, 3, 4);
        const std::array<Float4, 4> pairs = pairsOf(in0, in1);
        std::array<Float8, 4> bands;
        const Mask4 samplesHeld{ -1, -1, -1, 0 };
        if (!tarvesh::dsp::VectorWidth<4>::any(((in0 == Float4{}) | (in1 == Float4{})) & samplesHeld))
        {
            signalSamples(pairs, 3, bands);
        }
        else
        {
            for (std::size_t i = 0; i < 3; ++i)
            {
                firstStep(zeroStep, ignore, pairs[i]);
                bands[i] = bandsOf(zeroStep, ignore);
            }
        }
        edgeStep(pairs[3], ~firstHalf);
        bands[3] = bandsOf(zeroStep, ignore);
        storeBands(bands, n - 4);
        return;
    }
    for (; j < n; ++j)
    {
        const float x0 = block.input0[j];
        const float x1 = block.input1[j];
        if (x0 != 0.0f && x1 != 0.0f)
        {
            firstStep(signalStep, watch, Float4{ x0, x0, x1, x1 });
            storeSample(bandsOf(signalStep, watch), j - 1);
        }
        else
        {
            firstStep(zeroStep, ignore, Float4{ x0, x0, x1, x1 });
            storeSample(bandsOf(zeroStep, ignore), j - 1);
        }
    }
    edgeStep(Float4{}, ~firstHalf);
    storeSample(bandsOf(zeroStep, ignore), n - 1);
}

/// The passes of runPasses over the wide steps of channels c0 and c1 (see WideSteps), for a
/// split that writes no input. kept holds room for the steps from block to block; held: it
/// holds the sections as they are (the last block's steps, nothing written since), so they
/// need no second load.
void runWideSteadySteps(LinkwitzRiley4ThreeBandCrossover& c0, LinkwitzRiley4ThreeBandCrossover& c1,
                        const MultibandCrossoverRuntimeDezipper::Block& block, unsigned char* kept,
                        bool held) noexcept
{
    static_assert(sizeof(WideSteps) == MultibandCrossoverRuntimeDezipper::kKeptStepBytes &&
                  alignof(WideSteps) <= 32);
    // The section addresses are worked out where they are used: fixed offsets from c0 and c1.
    const auto load = [&c0, &c1](WideSteps& lanes) __attribute__((always_inline))
    {
        lanes[0].load(readOnly(wideSectionsOf<0>(c0, c1)));
        lanes[1].load(readOnly(wideSectionsOf<1>(c0, c1)));
        lanes[2].load(readOnly(wideSectionsOf<2>(c0, c1)));
    };
    // The repeated passes' loads, rare, as a call: runPasses, compiled for any processor, may
    // not take AVX2 code inline.
    const auto loadAgain = [&load](WideSteps& lanes) { load(lanes); };
    const auto split = [&block](WideSteps& lanes, Pass pass)
    {
        return withStepsOf<Lanes8::Mask>(pass, [&](auto&& signalStep, auto&& zeroStep, auto&& watch)
                                         { splitWide(block, signalStep, zeroStep, watch, lanes); });
    };
    const auto store = [&c0, &c1](const WideSteps& lanes)
    {
        storeWideState(lanes[0], wideSectionsOf<0>(c0, c1));
        storeWideState(lanes[1], wideSectionsOf<1>(c0, c1));
        storeWideState(lanes[2], wideSectionsOf<2>(c0, c1));
    };
    // The first load inline: the sections go straight to where the split reads them. The
    // steps start as a copy of kept (vector by vector, not as a block of bytes) or of the
    // sections, never zeroed first.
    const auto copyOf = [](const Lanes8& s) __attribute__((always_inline))
    { return Lanes8{ s.b0, s.b1, s.b2, s.a1, s.a2, s.offset, s.z1, s.z2 }; };
    const auto initial = [&]() __attribute__((always_inline))
    {
        if (held)
        {
            const WideSteps& from = *std::launder(reinterpret_cast<const WideSteps*>(kept));
            return WideSteps{ copyOf(from[0]), copyOf(from[1]), copyOf(from[2]) };
        }
        WideSteps loaded;
        load(loaded);
        return loaded;
    };
    WideSteps lanes = initial();
    runPasses(lanes, loadAgain, split, store);
    if (held)
    {
        // Only the state words moved.
        WideSteps& steps = *std::launder(reinterpret_cast<WideSteps*>(kept));
        for (std::size_t g = 0; g < steps.size(); ++g)
        {
            steps[g].z1 = lanes[g].z1;
            steps[g].z2 = lanes[g].z2;
        }
    }
    else
    {
        new (kept) WideSteps(lanes);
    }
}

KBC_WIDE_VECTOR_REGION_END

} // namespace

void MultibandCrossoverRuntimeDezipper::prepare(double newSampleRate, int newMaxBlockSize,
                                                const Target& initialTarget) noexcept
{
    sampleRate = std::isfinite(newSampleRate)
                     ? (newSampleRate < kMinSampleRate ? kMinSampleRate : newSampleRate)
                     : 48000.0;
    maxBlockSize =
        newMaxBlockSize < 0 ? 0 : (newMaxBlockSize > kMaxBlockLimit ? kMaxBlockLimit : newMaxBlockSize);
    rampSamples = computeRampSamples(sampleRate);
    rampPosition = rampSamples;
    ramping = false;
    prepared = true;
    lastRequestTaken = false;
    checkedBlock.held = false;
    target = sanitizeTarget(sampleRate, initialTarget);
    configureCrossovers(target);
}

void MultibandCrossoverRuntimeDezipper::reset() noexcept
{
    configureCrossovers(target);
    ramping = false;
    rampPosition = rampSamples;
}

bool MultibandCrossoverRuntimeDezipper::blockUsable(const Block& block) const noexcept
{
    return prepared && block.numSamples >= 1 && block.numSamples <= maxBlockSize && block.input0 != nullptr &&
           block.input1 != nullptr && block.low0 != nullptr && block.mid0 != nullptr && block.high0 != nullptr &&
           block.low1 != nullptr && block.mid1 != nullptr && block.high1 != nullptr;
}

void MultibandCrossoverRuntimeDezipper::processBlock(const Target& request, const Block& block) noexcept
{
    // The buffers are mostly the same from block to block: the same ones passed the checks.
    if (!checkedBlock.held || !sameBuffers(block, checkedBlock.record.block))
    {
        if (!blockUsable(block))
            return;
        checkedBlock.record = { block, splitsInPlace(block) };
        checkedBlock.held = true;
    }
    assert(assertBlockContract(block));

    // The sanitized target is a function of the request and the rate alone: a request equal to
    // the last one bit for bit reuses its result, and the target already took that result (or
    // lies within 0.01 Hz of it), since nothing else wrote the target since.
    if (!lastRequestTaken || !sameTargetBits(request, lastRequest))
    {
        const Target sanitized = sanitizeTarget(sampleRate, request);
        if (targetMoved(sanitized, target))
            beginRetune(sanitized);
        lastRequest = request;
        lastRequestTaken = true;
    }

    if (ramping)
    {
        processGlide(block);
        recombineForMode(target.mode, block);
        promoteIfFinished();
    }
    else
    {
        if (channelsAgree(block))
            processSteadyShared(block);
        else
            processSteady(block);
        recombineForMode(target.mode, block);
    }
}

bool MultibandCrossoverRuntimeDezipper::channelsAgree(const Block& block) const noexcept
{
    // Channels of a stereo signal mostly differ at their first sample already: one word
    // compare answers before the call to memcmp.
    const std::size_t bytes = static_cast<std::size_t>(block.numSamples) * sizeof(float);
    if (block.input0 != block.input1 &&
        (std::bit_cast<std::uint32_t>(block.input0[0]) != std::bit_cast<std::uint32_t>(block.input1[0]) ||
         std::memcmp(block.input0, block.input1, bytes) != 0))
        return false;
    const auto a = sectionsOf(channel0Crossover);
    const auto b = sectionsOf(channel1Crossover);
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        // Everything a step reads, compared bit for bit.
        const float wordsA[] = { a[i]->b0, a[i]->b1, a[i]->b2, a[i]->a1, a[i]->a2, a[i]->denormalOffset,
                                 a[i]->z1, a[i]->z2 };
        const float wordsB[] = { b[i]->b0, b[i]->b1, b[i]->b2, b[i]->a1, b[i]->a2, b[i]->denormalOffset,
                                 b[i]->z1, b[i]->z2 };
        if (std::memcmp(wordsA, wordsB, sizeof wordsA) != 0)
            return false;
    }
    return true;
}

void MultibandCrossoverRuntimeDezipper::processSteadyShared(const Block& block) noexcept
{
    crossoversWritten();
    // Both channels hold the same samples, coefficients and state, so channel 1 would compute
    // exactly what channel 0 computes: split channel 0 once, give both channels its bands and
    // its state. The 12 sections run as four steps: the low/mid split's first and second
    // sections, then the first and second sections of the mid/high split and the all-pass.
    LinkwitzRiley4ThreeBandCrossover& c0 = channel0Crossover;
    const SectionGroups<2> sections = bandGroupsOf(c0);
    const SectionGroups<4> groups{ { { &c0.lowMidSplit.lowPass1, &c0.lowMidSplit.highPass1,
                                       &c0.lowMidSplit.lowPass1, &c0.lowMidSplit.highPass1 },
                                     { &c0.lowMidSplit.lowPass2, &c0.lowMidSplit.highPass2,
                                       &c0.lowMidSplit.lowPass2, &c0.lowMidSplit.highPass2 },
                                     sections[0],
                                     sections[1] } };
    runSteadySteps(groups, block);

    const auto from = sectionsOf(channel0Crossover);
    const auto to = sectionsOf(channel1Crossover);
    for (std::size_t i = 0; i < from.size(); ++i)
    {
        to[i]->z1 = from[i]->z1;
        to[i]->z2 = from[i]->z2;
    }
}

void MultibandCrossoverRuntimeDezipper::processGlide(const Block& block) noexcept
{
    crossoversWritten();
    const float rampLength = static_cast<float>(rampSamples);
    // Every sample of a block follows the same glide, so a position equal to the previous one
    // would redesign the same coefficients (it happens once the glide has reached its end).
    float appliedGain = std::numeric_limits<float>::quiet_NaN();
    for (int k = 0; k < block.numSamples; ++k)
    {
        const float position = clampFloat(static_cast<float>(rampPosition + 1) / rampLength, 0.0f, 1.0f);
        const float gain = halfCosineToGain(position);
        if (!(gain == appliedGain))
        {
            applyInterpolation(gain);
            appliedGain = gain;
        }
        const float x0 = block.input0[k];
        const float x1 = block.input1[k];
        channel0Crossover.processSample(x0, block.low0[k], block.mid0[k], block.high0[k]);
        channel1Crossover.processSample(x1, block.low1[k], block.mid1[k], block.high1[k]);
        if (rampPosition < rampSamples)
            ++rampPosition;
    }
}

void MultibandCrossoverRuntimeDezipper::processSteady(const Block& block) noexcept
{
    // The 24 sections of both channels run as six four-lane steps per sample, in the order of
    // the three-band split: the low/mid split's first and second sections of both channels,
    // then for each channel the first and second sections of the mid/high split and of the
    // low band's all-pass. Same float operations per section, so the same bits.
    if (dsp::wideVectorsAvailable() && !checkedBlock.record.splitsInPlace)
    {
        runWideSteadySteps(channel0Crossover, channel1Crossover, block, keptSteps.record.vectors, keptSteps.held);
        keptSteps.held = true;
    }
    else
    {
        crossoversWritten();
        runNarrowSteadySteps(channel0Crossover, channel1Crossover, block);
    }
}

void MultibandCrossoverRuntimeDezipper::recombineForMode(Mode mode, const Block& block) noexcept
{
    if (mode == Mode::ThreeBand)
        return; // bands unchanged
    const int n = block.numSamples;
    for (int channel = 0; channel < 2; ++channel)
    {
        float* low = channel == 0 ? block.low0 : block.low1;
        float* mid = channel == 0 ? block.mid0 : block.mid1;
        float* high = channel == 0 ? block.high0 : block.high1;
        switch (mode)
        {
        case Mode::ThreeBand:
            break;
        case Mode::LowMid:
            for (int k = 0; k < n; ++k)
                mid[k] = mid[k] + high[k];
            zero(high, n);
            break;
        case Mode::MidHigh:
            for (int k = 0; k < n; ++k)
                mid[k] = mid[k] + low[k];
            zero(low, n);
            break;
        case Mode::SumToLow:
            for (int k = 0; k < n; ++k)
                low[k] = low[k] + mid[k] + high[k];
            zero(mid, n);
            zero(high, n);
            break;
        case Mode::SumToHigh:
            for (int k = 0; k < n; ++k)
                high[k] = high[k] + low[k] + mid[k];
            zero(low, n);
            zero(mid, n);
            break;
        case Mode::MidOnly:
        case Mode::SumToMid:
        default:
            for (int k = 0; k < n; ++k)
                mid[k] = mid[k] + low[k] + high[k];
            zero(low, n);
            zero(high, n);
            break;
        }
    }
}

int MultibandCrossoverRuntimeDezipper::computeRampSamples(double rate) noexcept
{
    if (!std::isfinite(rate))
        return 960;
    if (rate < kMinSampleRate)
        return 160;
    // Clamped in float before the conversion, so a huge rate cannot overflow the int.
    const float samples = std::floor(static_cast<float>(rate) * 0.02f + 0.5f);
    return static_cast<int>(clampFloat(samples, 64.0f, 4096.0f));
}

float MultibandCrossoverRuntimeDezipper::effectiveMaxHz(double rate) noexcept
{
    if (!std::isfinite(rate))
        return 20000.0f;
    if (rate < kMinSampleRate)
        return 3600.0f;
    const float ceiling = 0.45f * static_cast<float>(rate);
    if (ceiling < 20000.0f)
        return ceiling < 21.0f ? 21.0f : ceiling;
    return 20000.0f;
}

MultibandCrossoverRuntimeDezipper::RangePolicy
MultibandCrossoverRuntimeDezipper::sanitizeRangePolicy(double rate, const RangePolicy& policy) noexcept
{
    const float ceiling = effectiveMaxHz(rate);
    RangePolicy out;
    out.minHz = std::isfinite(policy.minHz) ? (policy.minHz < kLowestEdgeHz ? kLowestEdgeHz : policy.minHz)
                                            : kLowestEdgeHz;
    out.maxHz = std::isfinite(policy.maxHz) ? (policy.maxHz < kLowestEdgeHz ? kLowestEdgeHz : policy.maxHz)
                                            : 20000.0f;
    out.minHz = out.minHz > ceiling ? ceiling : out.minHz;
    out.maxHz = out.maxHz > ceiling ? ceiling : out.maxHz;
    if (out.minHz > out.maxHz)
        std::swap(out.minHz, out.maxHz);

    const float lowMid = finiteOr(policy.defaultLowMidHz, 250.0f);
    const float midHigh = finiteOr(policy.defaultMidHighHz, 2500.0f);
    out.defaultLowMidHz = clampFloat(clampFloat(lowMid, out.minHz, out.maxHz), kLowestEdgeHz, ceiling);
    out.defaultMidHighHz = clampFloat(clampFloat(midHigh, out.minHz, out.maxHz), kLowestEdgeHz, ceiling);
    if (out.defaultLowMidHz + kMinEdgeGapHz > out.defaultMidHighHz)
        spreadAroundCentre(out.defaultLowMidHz, out.defaultMidHighHz, ceiling);
    return out;
}

MultibandCrossoverRuntimeDezipper::Target
MultibandCrossoverRuntimeDezipper::sanitizeTarget(double rate, const Target& t) noexcept
{
    const float ceiling = effectiveMaxHz(rate);
    Target out;
    out.mode = modeValid(t.mode) ? t.mode : Mode::MidOnly;
    out.range = sanitizeRangePolicy(rate, t.range);
    float lowMid = finiteOr(t.lowMidHz, out.range.defaultLowMidHz);
    float midHigh = finiteOr(t.midHighHz, out.range.defaultMidHighHz);
    lowMid = clampFloat(clampFloat(lowMid, out.range.minHz, out.range.maxHz), kLowestEdgeHz, ceiling);
    midHigh = clampFloat(clampFloat(midHigh, out.range.minHz, out.range.maxHz), kLowestEdgeHz, ceiling);
    // A reversed or too close pair collapses to a 1 Hz wide pair rather than being swapped.
    if (!(lowMid + kMinEdgeGapHz <= midHigh))
    {
        if (lowMid <= kLowestEdgeHz)
        {
            lowMid = kLowestEdgeHz;
            midHigh = kLowestEdgeHz + kMinEdgeGapHz;
        }
        else if (midHigh >= ceiling)
        {
            lowMid = ceiling - kMinEdgeGapHz;
            midHigh = ceiling;
        }
        else
        {
            spreadAroundCentre(lowMid, midHigh, ceiling);
        }
    }
    out.lowMidHz = lowMid;
    out.midHighHz = midHigh;
    return out;
}

MultibandCrossoverRuntimeDezipper::Edges
MultibandCrossoverRuntimeDezipper::effectiveCutoffs(const Target& t) const noexcept
{
    const float ceiling = effectiveMaxHz(sampleRate);
    switch (t.mode)
    {
    case Mode::LowMid:
        return { t.lowMidHz, ceiling };
    case Mode::MidHigh:
        return { kLowestEdgeHz, t.midHighHz };
    case Mode::ThreeBand:
        return { t.lowMidHz, t.midHighHz };
    case Mode::SumToLow:
        return { ceiling, ceiling };
    case Mode::SumToHigh:
        return { kLowestEdgeHz, kLowestEdgeHz };
    case Mode::MidOnly:
    case Mode::SumToMid:
    default:
        return { kLowestEdgeHz, ceiling };
    }
}

void MultibandCrossoverRuntimeDezipper::configureCrossovers(const Target& t) noexcept
{
    crossoversWritten();
    const Edges edges = effectiveCutoffs(t);
    const double rate = std::isfinite(sampleRate) ? sampleRate : 48000.0;
    const LinkwitzRiley4ThreeBandCrossover::Spec spec{ rate, edges.lowMidHz, edges.midHighHz };
    channel0Crossover.prepare(spec);
    channel1Crossover.prepare(spec);
}

void MultibandCrossoverRuntimeDezipper::beginRetune(const Target& newTarget) noexcept
{
    crossoversWritten();
    const Edges edges = effectiveCutoffs(newTarget);
    for (LinkwitzRiley4ThreeBandCrossover* crossover : { &channel0Crossover, &channel1Crossover })
    {
        crossover->latchRampStart();
        crossover->setTargetCutoffs(edges.lowMidHz, edges.midHighHz);
    }
    target = newTarget;
    targetWritten();
    rampPosition = 0;
    ramping = true;
}

bool MultibandCrossoverRuntimeDezipper::sameBits(const Target& a, const Target& b) noexcept
{
    return sameTargetBits(a, b);
}

bool MultibandCrossoverRuntimeDezipper::targetChanged(const Target& a, const Target& b) noexcept
{
    return targetMoved(a, b);
}

void MultibandCrossoverRuntimeDezipper::applyInterpolation(float position) noexcept
{
    crossoversWritten();
    channel0Crossover.interpolate(position);
    // Both channels normally glide alike: one set of designs serves both.
    if (channel1Crossover.hasSameGlideAs(channel0Crossover))
        channel1Crossover.adoptGlideOf(channel0Crossover);
    else
        channel1Crossover.interpolate(position);
}

void MultibandCrossoverRuntimeDezipper::promoteIfFinished() noexcept
{
    if (!ramping || rampPosition < rampSamples)
        return;
    crossoversWritten();
    channel0Crossover.snapToTarget();
    channel1Crossover.snapToTarget();
    ramping = false;
    rampPosition = rampSamples;
}

float MultibandCrossoverRuntimeDezipper::halfCosineToGain(float x) noexcept
{
    if (!(x >= 0.0f))
        return 0.0f; // also NaN
    if (x > 1.0f)
        return 1.0f;
    return 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * x);
}

float MultibandCrossoverRuntimeDezipper::finiteOr(float value, float fallback) noexcept
{
    return std::isfinite(value) ? value : fallback;
}

float MultibandCrossoverRuntimeDezipper::rampPhase() const noexcept
{
    if (!ramping)
        return 1.0f;
    return clampFloat(static_cast<float>(rampPosition) / static_cast<float>(rampSamples), 0.0f, 1.0f);
}

void MultibandCrossoverRuntimeDezipper::zero(float* data, int n) noexcept
{
    if (data == nullptr || n <= 0)
        return;
    std::memset(data, 0, static_cast<std::size_t>(n) * sizeof(float));
}

void MultibandCrossoverRuntimeDezipper::copy(const float* src, float* dst, int n) noexcept
{
    if (src == nullptr || dst == nullptr || n <= 0)
        return;
    std::memmove(dst, src, static_cast<std::size_t>(n) * sizeof(float));
}

bool MultibandCrossoverRuntimeDezipper::assertBlockContract(const Block& block) const noexcept
{
    const int n = block.numSamples;
    const float* outputs[] = { block.low0, block.mid0, block.high0, block.low1, block.mid1, block.high1 };
    for (std::size_t i = 0; i < std::size(outputs); ++i)
        for (std::size_t j = i + 1; j < std::size(outputs); ++j)
            if (!assertNoOverlap(outputs[i], outputs[j], n))
                return false;
    return true;
}

bool MultibandCrossoverRuntimeDezipper::assertNoOverlap(const float* a, const float* b, int n) noexcept
{
    return !rangesOverlap(a, b, n);
}

bool MultibandCrossoverRuntimeDezipper::assertNoOverlapMutable(float* a, float* b, int n) noexcept
{
    return !rangesOverlap(a, b, n);
}
} // namespace tarvesh::filters

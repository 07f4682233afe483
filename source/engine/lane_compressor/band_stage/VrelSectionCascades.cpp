#include "engine/lane_compressor/band_stage/VrelSectionCascades.h"

#include "dsp/CpuFeatures.h"
#include "dsp/WideVectorRegion.h"
#include "dsp/filters/BiquadLanes.h"
#include "dsp/filters/SectionPipeline.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>
#include <limits>
#include <utility>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using Lanes = tarvesh::filters::BiquadLanes;
using Float4 = Lanes::Float4;
using Mask4 = Lanes::Mask4;
using Signal = VrelSectionCascades::Signal;
using Coefficients = VrelSectionCascades::Coefficients;
using SectionState = VrelSectionCascades::SectionState;
using Slots = VrelSectionCascades::Slots;

constexpr int kWidth = 4;
constexpr int kMaxGroups = 2; // vector groups run side by side in one sample loop
constexpr int kChunk = 128;   // samples run without the sections' guard before the state is checked

/// Four signals of a group; a group with fewer repeats its first signal in the spare lanes.
/// A repeated lane computes exactly what its original computes, so writing its (equal) output
/// to the original's array changes nothing, and its state is never stored.
std::array<Signal, kWidth> lanesOf(const Signal* signals, int count) noexcept
{
    std::array<Signal, kWidth> lanes{};
    for (int lane = 0; lane < kWidth; ++lane)
    {
        Signal s = signals[lane < count ? lane : 0];
        s.sections = std::clamp(s.sections, 0, VrelSectionCascades::kMaxSections);
        lanes[static_cast<std::size_t>(lane)] = s;
    }
    return lanes;
}

/// Loads section k of every lane; a lane whose cascade is shorter gets the identity with zero
/// state (its result is never used or stored).
Lanes sectionOf(const std::array<Signal, kWidth>& lanes, int k) noexcept
{
    Lanes section;
    for (int lane = 0; lane < kWidth; ++lane)
    {
        const Signal& s = lanes[static_cast<std::size_t>(lane)];
        if (k < s.sections)
            section.loadLane(lane, s.coefficients[k], s.state[k].z1, s.state[k].z2);
        else
            section.loadLane(lane, VrelSectionCascades::Coefficients{}, 0.0f, 0.0f);
    }
    return section;
}

/// Up to two groups of four signals, their sections loaded side by side.
struct Batch
{
    int groups = 0;
    int deepest = 0;
    bool equalDepth = true;
    std::array<int, kMaxGroups> counts{};
    std::array<std::array<Signal, kWidth>, kMaxGroups> lanes{};
    std::array<std::array<Lanes, VrelSectionCascades::kMaxSections>, kMaxGroups> sections{};
    /// Set in the lanes whose cascade reaches section k (mixed depths only).
    std::array<std::array<Mask4, VrelSectionCascades::kMaxSections>, kMaxGroups> active{};

    Batch(const Signal* signals, int count) noexcept
    {
        groups = (count + kWidth - 1) / kWidth;
        for (int g = 0; g < groups; ++g)
        {
            const auto at = static_cast<std::size_t>(g);
            counts[at] = std::min(kWidth, count - kWidth * g);
            lanes[at] = lanesOf(signals + kWidth * g, counts[at]);
            for (const Signal& s : lanes[at])
            {
                deepest = std::max(deepest, s.sections);
                equalDepth = equalDepth && s.sections == lanes[0][0].sections;
            }
        }
        for (int g = 0; g < groups; ++g)
        {
            const auto at = static_cast<std::size_t>(g);
            for (int k = 0; k < deepest; ++k)
            {
                const auto section = static_cast<std::size_t>(k);
                sections[at][section] = sectionOf(lanes[at], k);
                for (int lane = 0; lane < kWidth; ++lane)
                    active[at][section][lane] = k < lanes[at][static_cast<std::size_t>(lane)].sections ? -1 : 0;
            }
        }
    }

    bool stateFinite() const noexcept
    {
        Float4 sum{};
        for (int g = 0; g < groups; ++g)
            for (int k = 0; k < deepest; ++k)
                sections[static_cast<std::size_t>(g)][static_cast<std::size_t>(k)].addStateDifferences(sum);
        return Lanes::finiteSum(sum);
    }

    void store() const noexcept
    {
        for (int g = 0; g < groups; ++g)
        {
            const auto at = static_cast<std::size_t>(g);
            for (int lane = 0; lane < counts[at]; ++lane)
            {
                const Signal& s = lanes[at][static_cast<std::size_t>(lane)];
                for (int k = 0; k < s.sections; ++k)
                {
                    s.state[k].z1 = sections[at][static_cast<std::size_t>(k)].z1[lane];
                    s.state[k].z2 = sections[at][static_cast<std::size_t>(k)].z2[lane];
                }
            }
        }
    }
};

/// The state words of a batch, to return to when an unguarded stretch met a non-finite value.
struct SavedState
{
    std::array<std::array<Float4, VrelSectionCascades::kMaxSections>, kMaxGroups> z1;
    std::array<std::array<Float4, VrelSectionCascades::kMaxSections>, kMaxGroups> z2;

    void save(const Batch& b) noexcept
    {
        for (int g = 0; g < b.groups; ++g)
            for (int k = 0; k < b.deepest; ++k)
            {
                const auto at = static_cast<std::size_t>(g);
                const auto section = static_cast<std::size_t>(k);
                z1[at][section] = b.sections[at][section].z1;
                z2[at][section] = b.sections[at][section].z2;
            }
    }

    void restore(Batch& b) const noexcept
    {
        for (int g = 0; g < b.groups; ++g)
            for (int k = 0; k < b.deepest; ++k)
            {
                const auto at = static_cast<std::size_t>(g);
                const auto section = static_cast<std::size_t>(k);
                b.sections[at][section].z1 = z1[at][section];
                b.sections[at][section].z2 = z2[at][section];
            }
    }
};

template <bool kGuarded>
Float4 stepSection(Lanes& section, Float4 x) noexcept
{
    return kGuarded ? section.stepWithoutOffset(x) : section.stepWithoutOffsetUnguarded(x);
}

/// Samples [from, from + count) of every group, the inputs already gathered lane by lane. Depth
/// is the sections count of equal cascades (kept in registers), or 0 for mixed depths (a lane
/// whose cascade has ended keeps its value through the remaining sections).
template <bool kGuarded, int Depth, int Groups>
void runStretch(Batch& b, const std::array<std::array<Float4, kChunk>, kMaxGroups>& in, int from,
                int count) noexcept
{
    std::array<std::array<Lanes, (Depth > 0 ? Depth : 1)>, Groups> local;
    if constexpr (Depth > 0)
        for (std::size_t g = 0; g < Groups; ++g)
            for (std::size_t k = 0; k < Depth; ++k)
                local[g][k] = b.sections[g][k];
    for (int j = 0; j < count; ++j)
    {
        for (std::size_t g = 0; g < Groups; ++g)
        {
            Float4 x = in[g][static_cast<std::size_t>(j)];
            if constexpr (Depth > 0)
            {
                for (Lanes& section : local[g])
                    x = stepSection<kGuarded>(section, x);
            }
            else
            {
                for (int k = 0; k < b.deepest; ++k)
                {
                    const auto at = static_cast<std::size_t>(k);
                    const Float4 y = stepSection<kGuarded>(b.sections[g][at], x);
                    x = std::bit_cast<Float4>((std::bit_cast<Mask4>(y) & b.active[g][at]) |
                                              (std::bit_cast<Mask4>(x) & ~b.active[g][at]));
                }
            }
            const std::array<Signal, kWidth>& lanes = b.lanes[g];
            const int at = from + j;
            lanes[0].output[at] = x[0];
            lanes[1].output[at] = x[1];
            lanes[2].output[at] = x[2];
            lanes[3].output[at] = x[3];
        }
    }
    if constexpr (Depth > 0)
        for (std::size_t g = 0; g < Groups; ++g)
            for (std::size_t k = 0; k < Depth; ++k)
                b.sections[g][k] = local[g][k];
}

template <bool kGuarded>
void runStretchOf(Batch& b, const std::array<std::array<Float4, kChunk>, kMaxGroups>& in, int from,
                  int count) noexcept
{
    const int depth = b.equalDepth ? b.deepest : 0;
    if (b.groups == 2 && depth == 4)
        runStretch<kGuarded, 4, 2>(b, in, from, count);
    else if (b.groups == 2 && depth == 2)
        runStretch<kGuarded, 2, 2>(b, in, from, count);
    else if (b.groups == 1 && depth == 4)
        runStretch<kGuarded, 4, 1>(b, in, from, count);
    else if (b.groups == 1 && depth == 2)
        runStretch<kGuarded, 2, 1>(b, in, from, count);
    else if (b.groups == 2)
        runStretch<kGuarded, 0, 2>(b, in, from, count);
    else
        runStretch<kGuarded, 0, 1>(b, in, from, count);
}

/// Up to eight signals in two groups run side by side, a stretch at a time: first without the
/// sections' guard against non-finite values; a stretch that leaves a non-finite state word
/// (it stays once there) met one and runs again from its start with the guard, so the result
/// is the guarded cascades' either way. The stretch's inputs are gathered first, so a signal
/// filtered in place can be repeated.
void runBatch(const Signal* signals, int count, int n) noexcept
{
    Batch b(signals, count);
    std::array<std::array<Float4, kChunk>, kMaxGroups> in;
    SavedState saved;
    for (int from = 0; from < n; from += kChunk)
    {
        const int stretch = std::min(kChunk, n - from);
        for (int g = 0; g < b.groups; ++g)
        {
            const std::array<Signal, kWidth>& lanes = b.lanes[static_cast<std::size_t>(g)];
            for (int j = 0; j < stretch; ++j)
            {
                const int at = from + j;
                in[static_cast<std::size_t>(g)][static_cast<std::size_t>(j)] =
                    Float4{ lanes[0].input[at], lanes[1].input[at], lanes[2].input[at], lanes[3].input[at] };
            }
        }
        saved.save(b);
        runStretchOf<false>(b, in, from, stretch);
        if (b.stateFinite())
            continue;
        saved.restore(b);
        runStretchOf<true>(b, in, from, stretch);
    }
    b.store();
}

inline const Coefficients* coefficientsOf(const Signal* s) noexcept
{
    return s->coefficients;
}

inline const Coefficients* coefficientsOf(const Coefficients* c) noexcept
{
    return c;
}

/// Lane L of section holds the coefficients of section L % Depth of the cascade
/// cascades[L / Depth] (a signal or its coefficients), with zero offset; each vector is built
/// whole from its lanes' values (not written lane by lane in memory, which a processor cannot
/// forward to the vector reads that follow). The state words are loaded apart.
template <int Depth, typename SectionLanes, typename Cascade, std::size_t... L>
[[gnu::always_inline]] inline void loadPipelinedCoefficients(SectionLanes& section, const Cascade* cascades,
                                                             std::index_sequence<L...>) noexcept
{
    using Vector = typename SectionLanes::Float;
    section.b0 = Vector{ coefficientsOf(cascades[L / Depth])[L % Depth].b0... };
    section.b1 = Vector{ coefficientsOf(cascades[L / Depth])[L % Depth].b1... };
    section.b2 = Vector{ coefficientsOf(cascades[L / Depth])[L % Depth].b2... };
    section.a1 = Vector{ coefficientsOf(cascades[L / Depth])[L % Depth].a1... };
    section.a2 = Vector{ coefficientsOf(cascades[L / Depth])[L % Depth].a2... };
    section.offset = Vector{};
}

/// loadPipelinedCoefficients for lanes whose cascades all use the coefficients c.
template <int Depth, typename SectionLanes, std::size_t... L>
[[gnu::always_inline]] inline void loadSharedCoefficients(SectionLanes& section, const Coefficients* c,
                                                          std::index_sequence<L...>) noexcept
{
    using Vector = typename SectionLanes::Float;
    section.b0 = Vector{ c[L % Depth].b0... };
    section.b1 = Vector{ c[L % Depth].b1... };
    section.b2 = Vector{ c[L % Depth].b2... };
    section.a1 = Vector{ c[L % Depth].a1... };
    section.a2 = Vector{ c[L % Depth].a2... };
    section.offset = Vector{};
}

/// True when every signal uses the first one's coefficients (the band stage's shared filters):
/// their vectors are then built once for all.
bool coefficientsShared(const Signal* signals, int count) noexcept
{
    bool shared = true;
    for (int s = 1; s < count; ++s)
        shared = shared && signals[s].coefficients == signals[0].coefficients;
    return shared;
}

bool coefficientsShared(const Slots& slots, int count) noexcept
{
    bool shared = true;
    for (int s = 1; s < count; ++s)
        shared = shared && slots.coefficients[static_cast<std::size_t>(s)] == slots.coefficients[0];
    return shared;
}

/// Puts 1..8 signals into the slots of a pipelined run, the spare slots repeating the first.
void fillSlots(Slots& slots, const Signal* signals, int count) noexcept
{
    for (int slot = 0; slot < 8; ++slot)
    {
        const Signal& s = signals[slot < count ? slot : 0];
        const auto at = static_cast<std::size_t>(slot);
        slots.inputs[at] = s.input;
        slots.outputs[at] = s.output;
        slots.states[at] = s.state;
        slots.coefficients[at] = s.coefficients;
    }
}

// A cascade's state words lie in memory as z1, z2 of section 0, z1, z2 of section 1, ...
static_assert(sizeof(VrelSectionCascades::SectionState) == 2 * sizeof(float));

float* stateWords(const Signal* s, int section) noexcept
{
    return &s->state[section].z1;
}

/// The state words of a four-lane pipelined vector (lane h * Depth + k: section k of
/// owners[h]), four pairs at a time: z1 from the even words, z2 from the odd ones.
template <int Depth>
void loadPipelinedState(Lanes& section, const Signal* const* owners) noexcept
{
    const __m128 first = _mm_loadu_ps(stateWords(owners[0], 0));
    const __m128 second = _mm_loadu_ps(Depth == kWidth ? stateWords(owners[0], 2) : stateWords(owners[1], 0));
    section.z1 = std::bit_cast<Float4>(_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
    section.z2 = std::bit_cast<Float4>(_mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
}

/// loadPipelinedState's inverse for the owners that are real signals (`real` of them, 1 or 2
/// for two-section cascades): the z1, z2 pairs interleaved back.
template <int Depth>
void storePipelinedState(const Lanes& section, const Signal* const* owners, int real) noexcept
{
    if (real < 1)
        return;
    const auto z1 = std::bit_cast<__m128>(section.z1);
    const auto z2 = std::bit_cast<__m128>(section.z2);
    _mm_storeu_ps(stateWords(owners[0], 0), _mm_unpacklo_ps(z1, z2));
    if (Depth == kWidth)
        _mm_storeu_ps(stateWords(owners[0], 2), _mm_unpackhi_ps(z1, z2));
    else if (real > 1)
        _mm_storeu_ps(stateWords(owners[1], 0), _mm_unpackhi_ps(z1, z2));
}

/// The lanes of a four-lane pipelined vector (section lane % Depth) that hold a sample at the
/// first steps (j = 0 .. Depth - 2: sections k <= j) and the last (j = n .. n + Depth - 2:
/// sections k > j - n) of a block of at least Depth - 1 samples.
template <int Depth>
constexpr std::array<Mask4, Depth - 1> edgeLanes(bool last) noexcept
{
    const auto holds = [last](int j, int lane) { return (last ? lane % Depth > j : lane % Depth <= j) ? -1 : 0; };
    std::array<Mask4, Depth - 1> masks{};
    for (int j = 0; j < Depth - 1; ++j)
        masks[static_cast<std::size_t>(j)] = Mask4{ holds(j, 0), holds(j, 1), holds(j, 2), holds(j, 3) };
    return masks;
}

/// Cascades of Depth (2 or 4) sections, pipelined: a vector holds 4 / Depth signals, section k
/// of a signal in its k-th lane. At step j the lane of section k filters sample j - k, taking
/// what the lane of section k - 1 gave at the step before, so a signal's sections share one
/// vector instruction and no lane is spare (but the second half of the last vector when an odd
/// count of two-section cascades leaves it empty: it repeats the first signal, computing exactly
/// what that signal's lanes compute, so writing its equal output changes nothing, and its state
/// is never stored). Each lane performs the unguarded section step's float operations on the
/// same values in the same order as the section-by-section cascade; lanes outside the block
/// (the first and last Depth - 1 steps) keep their state. Returns false, with no state stored,
/// when a state word ended non-finite (the guard's case was met: see
/// stepWithoutOffsetUnguarded); the outputs are then incomplete.
template <int Depth, int Vectors>
bool runPipelined(const Signal* signals, int count, int n) noexcept
{
    constexpr int kPerVector = kWidth / Depth;
    static_assert(Depth * kPerVector == kWidth);
    static constexpr std::array<Mask4, Depth - 1> kFirstSteps = edgeLanes<Depth>(false);
    static constexpr std::array<Mask4, Depth - 1> kLastSteps = edgeLanes<Depth>(true);
    // The signal of each run of Depth lanes; a spare run repeats signal 0.
    std::array<std::array<const Signal*, kPerVector>, Vectors> owner;
    std::array<Lanes, Vectors> sections;
    std::array<Float4, Vectors> y{};
    const bool shared = coefficientsShared(signals, count);
    Lanes common;
    if (shared)
        loadSharedCoefficients<Depth>(common, signals[0].coefficients, std::make_index_sequence<kWidth>{});
    for (std::size_t v = 0; v < Vectors; ++v)
    {
        for (int h = 0; h < kPerVector; ++h)
        {
            const int at = static_cast<int>(v) * kPerVector + h;
            owner[v][static_cast<std::size_t>(h)] = &signals[at < count ? at : 0];
        }
        Lanes& section = sections[v];
        if (shared)
            section.takeCoefficientsOf(common);
        else
            loadPipelinedCoefficients<Depth>(section, owner[v].data(), std::make_index_sequence<kWidth>{});
        loadPipelinedState<Depth>(section, owner[v].data());
    }

    // The inputs of a step: each cascade's new sample in its first lane, the last output of the
    // lane before in each other lane.
    Mask4 passed{};
    for (int lane = 0; lane < kWidth; ++lane)
        passed[lane] = lane % Depth == 0 ? 0 : -1;
    const auto inputOf = [&](std::size_t v, Float4 last, int j, bool inside) noexcept
    {
        const __m128 shifted = _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(std::bit_cast<__m128>(last)), 4));
        const auto sample = [&](int h) noexcept
        { return inside ? owner[v][static_cast<std::size_t>(h)]->input[j] : 0.0f; };
        if constexpr (Depth == kWidth)
            return std::bit_cast<Float4>(_mm_move_ss(shifted, _mm_set_ss(sample(0))));
        else
            return std::bit_cast<Float4>((std::bit_cast<Mask4>(shifted) & passed) |
                                         std::bit_cast<Mask4>(Float4{ sample(0), 0.0f, sample(1), 0.0f }));
    };
    const auto emit = [&owner, &y](std::size_t v, int at) noexcept
    {
        for (int h = 0; h < kPerVector; ++h)
            owner[v][static_cast<std::size_t>(h)]->output[at] = y[v][h * Depth + Depth - 1];
    };
    // A step at the block's edges: only the lanes set in active (those holding a sample of the
    // block) keep their new state.
    const auto activeEdgeStep = [&](int j, Mask4 active) __attribute__((always_inline))
    {
        for (std::size_t v = 0; v < Vectors; ++v)
        {
            Lanes& section = sections[v];
            const Float4 z1 = section.z1;
            const Float4 z2 = section.z2;
            y[v] = section.stepWithoutOffsetUnguarded(inputOf(v, y[v], j, j < n));
            section.z1 = std::bit_cast<Float4>((std::bit_cast<Mask4>(section.z1) & active) |
                                               (std::bit_cast<Mask4>(z1) & ~active));
            section.z2 = std::bit_cast<Float4>((std::bit_cast<Mask4>(section.z2) & active) |
                                               (std::bit_cast<Mask4>(z2) & ~active));
            if (j >= Depth - 1)
                emit(v, j - (Depth - 1));
        }
    };
    const auto edgeStep = [&](int j) noexcept
    {
        Mask4 active{};
        for (int lane = 0; lane < kWidth; ++lane)
            active[lane] = tarvesh::filters::SectionPipeline::holdsSample(j, lane % Depth, n) ? -1 : 0;
        activeEdgeStep(j, active);
    };

    const auto steadySteps = [&](int from, int to) noexcept
    {
        for (int j = from; j < to; ++j)
            for (std::size_t v = 0; v < Vectors; ++v)
            {
                y[v] = sections[v].stepWithoutOffsetUnguarded(inputOf(v, y[v], j, true));
                emit(v, j - (Depth - 1));
            }
    };
    if (n >= Depth - 1)
    {
        // The steps of SectionPipeline::run, with the lanes of the edge steps known beforehand:
        // at the first steps j the sections k <= j hold a sample, at the last (n + j) those
        // above j.
        for (int j = 0; j < Depth - 1; ++j)
            activeEdgeStep(j, kFirstSteps[static_cast<std::size_t>(j)]);
        steadySteps(Depth - 1, n);
        for (int j = 0; j < Depth - 1; ++j)
            activeEdgeStep(n + j, kLastSteps[static_cast<std::size_t>(j)]);
    }
    else
    {
        tarvesh::filters::SectionPipeline::run<Depth>(n, edgeStep, steadySteps);
    }

    // Finite state words are those whose difference with themselves is zero, in every lane.
    __m128 finite = _mm_castsi128_ps(_mm_set1_epi32(-1));
    for (const Lanes& section : sections)
    {
        const auto z1 = std::bit_cast<__m128>(section.z1);
        const auto z2 = std::bit_cast<__m128>(section.z2);
        finite = _mm_and_ps(finite, _mm_and_ps(_mm_cmpeq_ps(_mm_sub_ps(z1, z1), _mm_setzero_ps()),
                                               _mm_cmpeq_ps(_mm_sub_ps(z2, z2), _mm_setzero_ps())));
    }
    if (_mm_movemask_ps(finite) != 15)
        return false;
    for (std::size_t v = 0; v < Vectors; ++v)
        storePipelinedState<Depth>(sections[v], owner[v].data(), count - static_cast<int>(v) * kPerVector);
    return true;
}

KBC_WIDE_VECTOR_REGION_BEGIN

using Lanes8 = tarvesh::filters::BiquadLanesOf<8>;
using Float8 = Lanes8::Float;
using Mask8 = Lanes8::Mask;

/// The coefficients of eight pipelined lanes shared by every vector of a batch (the offset is
/// not used).
struct CoefficientVectors
{
    using Float = Float8;
    Float8 offset;
    Float8 b0;
    Float8 b1;
    Float8 b2;
    Float8 a1;
    Float8 a2;
};

/// runPipelined<Depth, ...> with 8 / Depth cascades in each eight-lane vector: the sections of
/// cascade h in lanes h * Depth .. h * Depth + Depth - 1 (spare cascades of the last vector
/// repeat the first signal, see runPipelined). Every lane performs the float operations of its
/// four-lane counterpart on the same values in the same order. The pointer tables lie in the
/// object; the sections and their last outputs are locals of run, each vector named by a
/// constant index, so that they stay in registers through the whole block.
template <int Depth, int Vectors>
struct WidePipeline
{
    static_assert(Depth == 2 || Depth == 4);
    static constexpr int kPer = 8 / Depth; ///< cascades per vector
    using Sections = std::array<Lanes8, Vectors>;
    using LastOutputs = std::array<Float8, Vectors>;

    const Slots& slots; ///< the cascades' arrays, slot v * kPer + h: cascade h of vector v

    explicit WidePipeline(const Slots& cascades) noexcept : slots(cascades) {}

    /// The n + Depth - 1 steps of filters::SectionPipeline::run<Depth> for a block of at least
    /// Depth - 1 samples (the edge steps' lanes known beforehand), then the state stored for the
    /// first count signals; false, storing nothing, when a state word ended non-finite. common:
    /// the coefficient vectors when every cascade uses the same coefficients, else null.
    [[gnu::always_inline]] bool run(int n, int count, const CoefficientVectors* common) const noexcept
    {
        return runVectors(n, count, common, std::make_index_sequence<Vectors>{});
    }

    template <std::size_t... V>
    [[gnu::always_inline]] bool runVectors(int n, int count, const CoefficientVectors* common,
                                           std::index_sequence<V...> vectors) const noexcept
    {
        Sections sections;
        LastOutputs y;
        (setUp(sections[V], y[V], V * kPer, common), ...);
        edgeSteps<false, 0>(sections, y, n, vectors);
        for (int j = Depth - 1; j < n; ++j)
            ((stepVector(sections[V], y[V], &slots.inputs[V * kPer], j, true),
              emit(y[V], &slots.outputs[V * kPer], j - (Depth - 1))),
             ...);
        edgeSteps<true, 0>(sections, y, n, vectors);
        return store(sections, count, vectors);
    }

    [[gnu::always_inline]] void setUp(Lanes8& section, Float8& y, std::size_t first,
                                      const CoefficientVectors* common) const noexcept
    {
        if (common != nullptr)
        {
            section.b0 = common->b0;
            section.b1 = common->b1;
            section.b2 = common->b2;
            section.a1 = common->a1;
            section.a2 = common->a2;
        }
        else
        {
            loadPipelinedCoefficients<Depth>(section, &slots.coefficients[first], std::make_index_sequence<8>{});
        }
        loadState(section, &slots.states[first]);
        y = Float8{};
    }

    /// The state words of the vector's cascades: z1 from the even words, z2 from the odd ones.
    /// Four sections: two cascades of eight words; the shuffle takes two words of each per 128
    /// bits, the permute puts each cascade's four together. Two sections: four cascades of four
    /// words, the first and third in one vector, the second and fourth in the other; the shuffle
    /// alone puts them in order.
    [[gnu::always_inline]] static void loadState(Lanes8& section, SectionState* const* states) noexcept
    {
        __m256 first;
        __m256 second;
        if constexpr (Depth == 4)
        {
            first = _mm256_loadu_ps(&states[0]->z1);
            second = _mm256_loadu_ps(&states[1]->z1);
        }
        else
        {
            first = joined(&states[0]->z1, &states[2]->z1);
            second = joined(&states[1]->z1, &states[3]->z1);
        }
        section.z1 = (Float8)inCascadeOrder(_mm256_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
        section.z2 = (Float8)inCascadeOrder(_mm256_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
    }

    /// Four words at low in lanes 0..3, four at high in lanes 4..7.
    [[gnu::always_inline]] static __m256 joined(const float* low, const float* high) noexcept
    {
        return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(low)), _mm_loadu_ps(high), 1);
    }

    /// Four sections: swaps the middle two pairs of lanes (its own inverse); two: nothing.
    [[gnu::always_inline]] static __m256 inCascadeOrder(__m256 v) noexcept
    {
        if constexpr (Depth == 4)
            return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(v), _MM_SHUFFLE(3, 1, 2, 0)));
        else
            return v;
    }

    /// One step of a vector of sections whose last outputs are y, for the cascades whose inputs are in:
    /// each cascade's new sample (0 outside the block) goes into its first lane, the last output
    /// of the lane before into each other lane.
    [[gnu::always_inline]] static void stepVector(Lanes8& section, Float8& y, const float* const* in, int j,
                                                  bool inside) noexcept
    {
        if constexpr (Depth == 4)
        {
            const float first = inside ? in[0][j] : 0.0f;
            const float second = inside ? in[1][j] : 0.0f;
            const Float8 samples{ first, 0.0f, 0.0f, 0.0f, second, 0.0f, 0.0f, 0.0f };
            const Float8 x = __builtin_shufflevector(y, samples, 8, 0, 1, 2, 12, 4, 5, 6);
            section.stepWithoutOffsetUnguarded(x, y);
        }
        else
        {
            const Float8 samples{ inside ? in[0][j] : 0.0f, 0.0f, inside ? in[1][j] : 0.0f, 0.0f,
                                  inside ? in[2][j] : 0.0f, 0.0f, inside ? in[3][j] : 0.0f, 0.0f };
            const Float8 x = __builtin_shufflevector(y, samples, 8, 0, 10, 2, 12, 4, 14, 6);
            section.stepWithoutOffsetUnguarded(x, y);
        }
    }

    /// Each cascade's last section's output (written out one by one: a loop over them is not
    /// unrolled).
    [[gnu::always_inline]] static void emit(const Float8& y, float* const* out, int at) noexcept
    {
        emitCascades(y, out, at, std::make_index_sequence<kPer>{});
    }

    template <std::size_t... H>
    [[gnu::always_inline]] static void emitCascades(const Float8& y, float* const* out, int at,
                                                    std::index_sequence<H...>) noexcept
    {
        ((out[H][at] = y[H * Depth + Depth - 1]), ...);
    }

    /// Bit L set for the lanes (section L % Depth) that hold a sample at edge step J of a
    /// block of at least Depth - 1 samples: at the first steps (j = J) the sections k <= J, at
    /// the last (j = n + J) those above J.
    template <int J, bool kLast>
    static constexpr int holdingLanes() noexcept
    {
        int bits = 0;
        for (int lane = 0; lane < 8; ++lane)
            if (kLast ? lane % Depth > J : lane % Depth <= J)
                bits |= 1 << lane;
        return bits;
    }

    /// A step at the block's edges of one vector: only the lanes that hold a sample keep their
    /// new state (see holdingLanes); the last steps emit the cascades' final outputs.
    template <int J, bool kLast>
    [[gnu::always_inline]] static void edgeStep(Lanes8& section, Float8& y, const float* const* in, float* const* out,
                                                int n) noexcept
    {
        constexpr int kActive = holdingLanes<J, kLast>();
        const Float8 z1 = section.z1;
        const Float8 z2 = section.z2;
        stepVector(section, y, in, J, !kLast);
        section.z1 = (Float8)_mm256_blend_ps((__m256)z1, (__m256)section.z1, kActive);
        section.z2 = (Float8)_mm256_blend_ps((__m256)z2, (__m256)section.z2, kActive);
        if (kLast)
            emit(y, out, n + J - (Depth - 1));
    }

    /// The first or last Depth - 1 edge steps (J from J on) of every vector.
    template <bool kLast, int J, std::size_t... V>
    [[gnu::always_inline]] void edgeSteps(Sections& sections, LastOutputs& y, int n,
                                          std::index_sequence<V...> vectors) const noexcept
    {
        if constexpr (J < Depth - 1)
        {
            (edgeStep<J, kLast>(sections[V], y[V], &slots.inputs[V * kPer], &slots.outputs[V * kPer], n), ...);
            edgeSteps<kLast, J + 1>(sections, y, n, vectors);
        }
    }

    /// Finite state words are those whose difference with themselves is zero, in every lane.
    [[gnu::always_inline]] static __m256 finiteLanes(const Lanes8& section) noexcept
    {
        const auto z1 = (__m256)section.z1;
        const auto z2 = (__m256)section.z2;
        const __m256 zero = _mm256_setzero_ps();
        return _mm256_and_ps(_mm256_cmp_ps(_mm256_sub_ps(z1, z1), zero, _CMP_EQ_OQ),
                             _mm256_cmp_ps(_mm256_sub_ps(z2, z2), zero, _CMP_EQ_OQ));
    }

    /// Stores the state of the first count signals; false, storing nothing, when a state word
    /// ended non-finite.
    template <std::size_t... V>
    [[gnu::always_inline]] bool store(const Sections& sections, int count, std::index_sequence<V...>) const noexcept
    {
        __m256 finite = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
        ((finite = _mm256_and_ps(finite, finiteLanes(sections[V]))), ...);
        if (_mm256_movemask_ps(finite) != 0xff)
            return false;
        (storeVector(sections[V], &slots.states[V * kPer], count - static_cast<int>(V * kPer)), ...);
        return true;
    }

    /// loadState's inverse for the first `real` cascades of the vector: each cascade's z1, z2
    /// pairs interleaved back.
    [[gnu::always_inline]] static void storeVector(const Lanes8& section, SectionState* const* states, int real) noexcept
    {
        const __m256 z1 = inCascadeOrder((__m256)section.z1);
        const __m256 z2 = inCascadeOrder((__m256)section.z2);
        const __m256 even = _mm256_unpacklo_ps(z1, z2);
        const __m256 odd = _mm256_unpackhi_ps(z1, z2);
        if constexpr (Depth == 4)
        {
            if (real > 0)
                _mm256_storeu_ps(&states[0]->z1, even);
            if (real > 1)
                _mm256_storeu_ps(&states[1]->z1, odd);
        }
        else
        {
            if (real > 0)
                _mm_storeu_ps(&states[0]->z1, _mm256_castps256_ps128(even));
            if (real > 1)
                _mm_storeu_ps(&states[1]->z1, _mm256_castps256_ps128(odd));
            if (real > 2)
                _mm_storeu_ps(&states[2]->z1, _mm256_extractf128_ps(even, 1));
            if (real > 3)
                _mm_storeu_ps(&states[3]->z1, _mm256_extractf128_ps(odd, 1));
        }
    }
};

/// runPipelined<Depth, ...> on eight-lane vectors (see WidePipeline) for a block of at least
/// Depth - 1 samples of the kept signals with their kept coefficient vectors. A function of its
/// own: sharing one with the runs that load their coefficients let the compiler take the first
/// steps' samples before knowing which run it makes, and spill them.
template <int Depth, int Vectors>
[[gnu::noinline]] bool runKeptPipelinedWide(const VrelSectionCascades::Kept& kept, int count, int n) noexcept
{
    const WidePipeline<Depth, Vectors> pipeline(kept.slots);
    CoefficientVectors common;
    std::memcpy(&common.b0, kept.vectors[0].data(), sizeof(Float8));
    std::memcpy(&common.b1, kept.vectors[1].data(), sizeof(Float8));
    std::memcpy(&common.b2, kept.vectors[2].data(), sizeof(Float8));
    std::memcpy(&common.a1, kept.vectors[3].data(), sizeof(Float8));
    std::memcpy(&common.a2, kept.vectors[4].data(), sizeof(Float8));
    return pipeline.run(n, count, &common);
}

/// runPipelinedWide<Depth, ...> on eight-lane vectors (see WidePipeline) for a block of at least
/// Depth - 1 samples of the count signals in slots.
template <int Depth, int Vectors>
bool runPipelinedWide(const Slots& slots, int count, int n) noexcept
{
    const WidePipeline<Depth, Vectors> pipeline(slots);
    CoefficientVectors common;
    if (!coefficientsShared(slots, count))
        return pipeline.run(n, count, nullptr);
    loadSharedCoefficients<Depth>(common, slots.coefficients[0], std::make_index_sequence<8>{});
    return pipeline.run(n, count, &common);
}

/// runPipelinedWide for signals not kept.
template <int Depth, int Vectors>
bool runPipelinedWide(const Signal* signals, int count, int n) noexcept
{
    Slots slots;
    fillSlots(slots, signals, count);
    return runPipelinedWide<Depth, Vectors>(slots, count, n);
}

/// True when an output of the 1..8 signals overlaps an input (arrays of n floats): four inputs
/// per instruction. Two arrays overlap when their starts lie less than n floats apart, that is
/// when out - in + (bytes - 1) < 2 bytes - 1 unsigned; with the sign bit flipped (added to the
/// output's start) the signed compare of AVX2 decides it.
bool outputsOverlapInputsWide(const Signal* signals, int count, int n) noexcept
{
    const auto start = [](const float* p) { return static_cast<long long>(reinterpret_cast<std::uintptr_t>(p)); };
    const auto inputAt = [&](int t) { return start(signals[t < count ? t : 0].input); };
    const __m256i firstInputs = _mm256_set_epi64x(inputAt(3), inputAt(2), inputAt(1), inputAt(0));
    const __m256i lastInputs = _mm256_set_epi64x(inputAt(7), inputAt(6), inputAt(5), inputAt(4));
    const auto bytes = static_cast<std::uint64_t>(n) * sizeof(float);
    constexpr std::uint64_t kSign = std::uint64_t{ 1 } << 63;
    const __m256i span = _mm256_set1_epi64x(static_cast<long long>((2 * bytes - 1) ^ kSign));
    __m256i overlap = _mm256_setzero_si256();
    for (int s = 0; s < count; ++s)
    {
        const auto from = static_cast<std::uint64_t>(start(signals[s].output)) + (bytes - 1);
        const __m256i out = _mm256_set1_epi64x(static_cast<long long>(from ^ kSign));
        const __m256i first = _mm256_cmpgt_epi64(span, _mm256_sub_epi64(out, firstInputs));
        const __m256i last = _mm256_cmpgt_epi64(span, _mm256_sub_epi64(out, lastInputs));
        overlap = _mm256_or_si256(overlap, _mm256_or_si256(first, last));
    }
    return _mm256_testz_si256(overlap, overlap) == 0;
}

// A signal's words: its four pointers, its section count and four bytes of padding (word 9).
static_assert(offsetof(Signal, input) == 0 && offsetof(Signal, output) == 8 && offsetof(Signal, coefficients) == 16 &&
              offsetof(Signal, state) == 24 && offsetof(Signal, sections) == 32 && sizeof(Signal) == 40);

/// The padding word of the signals in the 32-byte vectors of an array of them: vector v holds
/// one in lane 1, 3, 5 or 7 where v % 5 is 1, 2, 3 or 4, and none where it is 0.
alignas(32) constexpr std::array<std::array<int, 8>, 5> kSignalPadding{ { { 0, 0, 0, 0, 0, 0, 0, 0 },
                                                                          { 0, -1, 0, 0, 0, 0, 0, 0 },
                                                                          { 0, 0, 0, -1, 0, 0, 0, 0 },
                                                                          { 0, 0, 0, 0, 0, -1, 0, 0 },
                                                                          { 0, 0, 0, 0, 0, 0, 0, -1 } } };

/// Set in the words of the 32 bytes at byte `at` of two arrays of signals that are equal or
/// padding (row `padding` of kSignalPadding).
[[gnu::always_inline]] inline __m256i sameWordsWide(const Signal* a, const Signal* b, int at, std::size_t padding) noexcept
{
    const auto* x = reinterpret_cast<const __m256i*>(reinterpret_cast<const char*>(a) + at);
    const auto* y = reinterpret_cast<const __m256i*>(reinterpret_cast<const char*>(b) + at);
    return _mm256_or_si256(_mm256_cmpeq_epi32(_mm256_loadu_si256(x), _mm256_loadu_si256(y)),
                           _mm256_load_si256(reinterpret_cast<const __m256i*>(kSignalPadding[padding].data())));
}

/// True when Count signals at a and b hold the same words but their padding: the array's whole
/// 32-byte vectors, then its last 32 bytes (whose last word is padding).
template <int Count, std::size_t... V>
[[gnu::always_inline]] inline bool sameSignalsWide(const Signal* a, const Signal* b, std::index_sequence<V...>) noexcept
{
    constexpr int kBytes = Count * static_cast<int>(sizeof(Signal));
    __m256i same = sameWordsWide(a, b, kBytes - 32, 4);
    ((same = _mm256_and_si256(same, sameWordsWide(a, b, static_cast<int>(32 * V), V % 5))), ...);
    return _mm256_movemask_epi8(same) == -1;
}

template <int Count>
[[gnu::always_inline]] inline bool sameSignalsWide(const Signal* a, const Signal* b) noexcept
{
    return sameSignalsWide<Count>(a, b, std::make_index_sequence<Count * sizeof(Signal) / 32>{});
}

/// True when the count signals are those kept: the same arrays and section counts.
[[gnu::always_inline]] inline bool keptSignalsAreWide(const VrelSectionCascades::Kept& kept, const Signal* signals,
                                                      int count) noexcept
{
    if (count != kept.count)
        return false;
    const Signal* before = kept.signals.data();
    switch (count)
    {
    case 1: return sameSignalsWide<1>(signals, before);
    case 2: return sameSignalsWide<2>(signals, before);
    case 3: return sameSignalsWide<3>(signals, before);
    case 4: return sameSignalsWide<4>(signals, before);
    case 5: return sameSignalsWide<5>(signals, before);
    case 6: return sameSignalsWide<6>(signals, before);
    case 7: return sameSignalsWide<7>(signals, before);
    default: return sameSignalsWide<8>(signals, before);
    }
}

/// True when the coefficients of `depth` sections (2 or 4) at a and b hold the same bits: their
/// first 32 bytes, then the 48 bytes of four sections' rest or the 8 bytes of two.
[[gnu::always_inline]] inline bool sameCoefficientsWide(const Coefficients* a, const Coefficients* b, int depth) noexcept
{
    static_assert(sizeof(Coefficients) == 5 * sizeof(float));
    const auto bytesOf = [](const Coefficients* c, int at) { return reinterpret_cast<const char*>(c) + at; };
    const __m256i front = _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytesOf(a, 0))),
                                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytesOf(b, 0))));
    __m128i rest;
    if (depth == 4)
    {
        const __m256i middle =
            _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytesOf(a, 32))),
                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytesOf(b, 32))));
        const __m128i back = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytesOf(a, 64))),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytesOf(b, 64))));
        rest = _mm_and_si128(_mm_and_si128(_mm256_castsi256_si128(middle), _mm256_extracti128_si256(middle, 1)), back);
    }
    else
    {
        // Only the low eight bytes are loaded; the upper ones compare zero with zero.
        rest = _mm_cmpeq_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytesOf(a, 32))),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytesOf(b, 32))));
    }
    const __m128i all = _mm_and_si128(_mm_and_si128(_mm256_castsi256_si128(front), _mm256_extracti128_si256(front, 1)), rest);
    return _mm_movemask_epi8(all) == 0xffff;
}

/// Takes signals into kept: their depth when they suit the kept run (two or four sections each
/// with the same coefficients, enough of them for the wide kernels), else 0.
void keepWide(VrelSectionCascades::Kept& kept, const Signal* signals, int count) noexcept
{
    kept.count = count;
    for (int s = 0; s < count; ++s)
        kept.signals[static_cast<std::size_t>(s)] = signals[s];
    kept.overlapFreeUpTo = 0;
    kept.overlapFrom = std::numeric_limits<int>::max();
    fillSlots(kept.slots, signals, count);
    kept.coefficientsKept = false;
    const int depth = signals[0].sections;
    bool suits = (depth == 4 && count >= 5) || (depth == 2 && count >= 3);
    for (int s = 1; s < count; ++s)
        suits = suits && signals[s].sections == depth && signals[s].coefficients == signals[0].coefficients;
    kept.depth = suits ? depth : 0;
}

/// Makes kept's coefficient vectors those of its signals' shared coefficients, unless they are
/// already (compared word for word: the same array may be designed afresh).
[[gnu::always_inline]] inline void keepCoefficientsWide(VrelSectionCascades::Kept& kept) noexcept
{
    const Coefficients* c = kept.signals[0].coefficients;
    if (kept.coefficientsKept && sameCoefficientsWide(c, kept.coefficients.data(), kept.depth))
        return;
    for (int k = 0; k < kept.depth; ++k)
        kept.coefficients[static_cast<std::size_t>(k)] = c[k];
    for (int lane = 0; lane < 8; ++lane)
    {
        const Coefficients& section = c[lane % kept.depth];
        const auto at = static_cast<std::size_t>(lane);
        kept.vectors[0][at] = section.b0;
        kept.vectors[1][at] = section.b1;
        kept.vectors[2][at] = section.b2;
        kept.vectors[3][at] = section.a1;
        kept.vectors[4][at] = section.a2;
    }
    kept.coefficientsKept = true;
}

/// True when a block of n samples of kept's signals has an output overlapping an input; each
/// answer bounds those for other block lengths (longer blocks overlap more).
[[gnu::always_inline]] inline bool keptOutputsOverlapInputsWide(VrelSectionCascades::Kept& kept, int n) noexcept
{
    if (n <= kept.overlapFreeUpTo)
        return false;
    if (n >= kept.overlapFrom)
        return true;
    const bool overlap = outputsOverlapInputsWide(kept.signals.data(), kept.count, n);
    if (overlap)
        kept.overlapFrom = n;
    else
        kept.overlapFreeUpTo = n;
    return overlap;
}

/// The kept run of 1..8 signals on the wide kernels: false, doing nothing, when they do not suit it.
bool runKeptWide(VrelSectionCascades::Kept& kept, const Signal* signals, int count, int n,
                 std::uint64_t stamp) noexcept
{
    // Signals stamped as when they were last compared are still those kept.
    if (stamp == 0 || stamp != kept.stamp || signals != kept.stampedFrom || count != kept.count) [[unlikely]]
    {
        if (!keptSignalsAreWide(kept, signals, count))
            keepWide(kept, signals, count);
        kept.stampedFrom = signals;
        kept.stamp = stamp;
    }
    if (kept.depth == 0 || n < kept.depth - 1)
        return false;
    keepCoefficientsWide(kept);
    if (keptOutputsOverlapInputsWide(kept, n))
    {
        // What run does with such signals, without asking again.
        runBatch(signals, count, n);
        return true;
    }
    bool done = false;
    if (kept.depth == 4)
        done = count <= 6 ? runKeptPipelinedWide<4, 3>(kept, count, n)
                          : runKeptPipelinedWide<4, 4>(kept, count, n);
    else
        done = count <= 4 ? runKeptPipelinedWide<2, 1>(kept, count, n)
                          : runKeptPipelinedWide<2, 2>(kept, count, n);
    if (!done)
        runBatch(signals, count, n);
    return true;
}

/// runKeptWide, or the run of signals not kept where they do not suit it: the whole kept run in
/// one call, so that its caller holds nothing across it.
void runKeptWideOrPlain(VrelSectionCascades::Kept& kept, const Signal* signals, int count, int n,
                        std::uint64_t stamp) noexcept
{
    if (!runKeptWide(kept, signals, count, n, stamp))
        VrelSectionCascades::run(signals, count, n);
}
KBC_WIDE_VECTOR_REGION_END

/// The common section count of a batch that suits the pipelined run (2 or 4 sections each, and
/// no output overlapping any input, since a run that met a non-finite value starts again from
/// the inputs), else 0.
int pipelinedDepth(const Signal* signals, int count, int n) noexcept
{
    const int depth = signals[0].sections;
    if (depth != 2 && depth != 4)
        return 0;
    for (int s = 1; s < count; ++s)
        if (signals[s].sections != depth)
            return 0;
    if (tarvesh::dsp::wideVectorsAvailable())
        return outputsOverlapInputsWide(signals, count, n) ? 0 : depth;
    // Two arrays of n floats overlap when their starts lie less than n floats apart.
    const auto bytes = static_cast<std::uintptr_t>(n) * sizeof(float);
    bool overlap = false;
    for (int s = 0; s < count; ++s)
    {
        const auto out = reinterpret_cast<std::uintptr_t>(signals[s].output);
        for (int t = 0; t < count; ++t)
        {
            const auto in = reinterpret_cast<std::uintptr_t>(signals[t].input);
            overlap = overlap || (out < in + bytes && in < out + bytes);
        }
    }
    return overlap ? 0 : depth;
}

/// The pipelined run of a batch of 1..8 signals (see runPipelined).
bool runPipelinedBatch(const Signal* signals, int count, int n) noexcept
{
    const int depth = pipelinedDepth(signals, count, n);
    // Five or more four-section cascades fill three or four eight-lane vectors, three or more
    // two-section cascades one or two (the wide kernels take blocks of at least depth - 1).
    if (depth == 4 && count >= 5 && n >= 3 && tarvesh::dsp::wideVectorsAvailable())
        return count <= 6 ? runPipelinedWide<4, 3>(signals, count, n) : runPipelinedWide<4, 4>(signals, count, n);
    if (depth == 2 && count >= 3 && tarvesh::dsp::wideVectorsAvailable())
        return count <= 4 ? runPipelinedWide<2, 1>(signals, count, n) : runPipelinedWide<2, 2>(signals, count, n);
    if (depth == 4)
    {
        switch (count)
        {
        case 1: return runPipelined<4, 1>(signals, count, n);
        case 2: return runPipelined<4, 2>(signals, count, n);
        case 3: return runPipelined<4, 3>(signals, count, n);
        case 4: return runPipelined<4, 4>(signals, count, n);
        case 5: return runPipelined<4, 5>(signals, count, n);
        case 6: return runPipelined<4, 6>(signals, count, n);
        case 7: return runPipelined<4, 7>(signals, count, n);
        default: return runPipelined<4, 8>(signals, count, n);
        }
    }
    if (depth == 2)
    {
        switch ((count + 1) / 2)
        {
        case 1: return runPipelined<2, 1>(signals, count, n);
        case 2: return runPipelined<2, 2>(signals, count, n);
        case 3: return runPipelined<2, 3>(signals, count, n);
        default: return runPipelined<2, 4>(signals, count, n);
        }
    }
    return false;
}

} // namespace

void VrelSectionCascades::run(const Signal* signals, int count, int n, Kept* kept, std::uint64_t signalsStamp) noexcept
{
    if (kept != nullptr && n > 0 && count >= 1 && count <= Kept::kMaxSignals && tarvesh::dsp::wideVectorsAvailable())
        runKeptWideOrPlain(*kept, signals, count, n, signalsStamp);
    else
        run(signals, count, n);
}

void VrelSectionCascades::run(const Signal* signals, int count, int n) noexcept
{
    constexpr int kBatch = kWidth * kMaxGroups;
    for (int first = 0; first < count; first += kBatch)
    {
        const int batch = std::min(kBatch, count - first);
        if (n > 0 && runPipelinedBatch(signals + first, batch, n))
            continue;
        runBatch(signals + first, batch, n);
    }
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp

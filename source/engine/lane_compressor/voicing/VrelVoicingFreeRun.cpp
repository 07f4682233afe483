#include "engine/lane_compressor/voicing/VrelVoicingFreeRun.h"

#include "engine/lane_compressor/voicing/VrelVoicingSectionBank.h"

#include "dsp/CpuFeatures.h"
#include "dsp/VectorWidth.h"
#include "dsp/WideVectorRegion.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <utility>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using Bank = VrelVoicingSectionBank;
using LaneBlocks = std::array<VrelLaneOutputVoicing::LaneBlock, VrelLaneOutputVoicing::kLanes>;

using Image = VrelVoicingFreeRun::Image;
using LaneStates = std::array<VrelLaneOutputVoicing::LaneState, VrelLaneOutputVoicing::kLanes>;

/// The filters-only layout's groups two by two: the low-pass cascades side by side first (each
/// step feeds the next), then the shelves with the low sections, the peaks with the second low
/// sections and the plain sections with the air sections. Slots 0-3 of a pair come from the
/// first group, slots 4-7 from the second.
constexpr int kPairCount = VrelVoicingFreeRun::kPairCount;
constexpr std::array<std::pair<int, int>, kPairCount> kPairs{ {
    { Bank::FLimitA, Bank::FCascadeA },
    { Bank::FLimitA + 1, Bank::FCascadeA + 1 },
    { Bank::FLimitA + 2, Bank::FCascadeA + 2 },
    { Bank::FLimitA + 3, Bank::FCascadeA + 3 },
    { Bank::FLimitA + 4, Bank::FCascadeA + 4 },
    { Bank::FShelves, Bank::FLowA },
    { Bank::FPeaks, Bank::FLowB },
    { Bank::FPlain, Bank::FAir },
} };
static_assert(Bank::kFreeGroupCount == 2 * kPairCount);

/// The slots of the pairs read by the sample loop: the warm low-pass output (V3c of both lanes)
/// after the third pair, and the slots that take the samples themselves in the fourth and
/// seventh pair (V7 and V2, beside sections fed their predecessor).
constexpr int kWarmSlotA = 6;
constexpr int kWarmSlotB = 7;

/// The lane and section of every slot of every pair (lane -1 where empty), fixed by the
/// filters-only layout.
constexpr std::array<std::array<VrelVoicingBankImage::Source, 8>, kPairCount> kPairSources = []
{
    constexpr Bank::FreeRunSources groups = Bank::freeRunSources();
    std::array<std::array<VrelVoicingBankImage::Source, 8>, kPairCount> sources{};
    for (std::size_t p = 0; p < kPairCount; ++p)
        for (std::size_t slot = 0; slot < 4; ++slot)
        {
            sources[p][slot] = groups[static_cast<std::size_t>(kPairs[p].first)][slot];
            sources[p][4 + slot] = groups[static_cast<std::size_t>(kPairs[p].second)][slot];
        }
    return sources;
}();

static_assert(sizeof(VrelLaneCompressorMath::SectionState) == 2 * sizeof(float), "z1 and z2 side by side");

/// True when slot `Slot` of pair `P` holds a section.
template <std::size_t P, std::size_t Slot>
constexpr bool kHeld = kPairSources[P][Slot].lane >= 0;

/// The state words (z1, z2) of the section slot `Slot` of pair `P` holds, as one 64-bit word.
template <std::size_t P, std::size_t Slot>
[[gnu::always_inline]] inline const __m64* wordsOf(const LaneStates& lanes) noexcept
{
    constexpr VrelVoicingBankImage::Source source = kPairSources[P][Slot];
    return reinterpret_cast<const __m64*>(
        &lanes[static_cast<std::size_t>(source.lane)].sections[static_cast<std::size_t>(source.section)]);
}

template <std::size_t P, std::size_t Slot>
[[gnu::always_inline]] inline __m64* wordsOf(LaneStates& lanes) noexcept
{
    return const_cast<__m64*>(wordsOf<P, Slot>(static_cast<const LaneStates&>(lanes)));
}

/// Eight slots of every pair in 8 / W vectors of W floats; one implementation for both widths
/// (see tarvesh::dsp::VectorWidth). The coefficients are read from the image in place; only the
/// state words are the run's own.
template <int W>
struct Pairs
{
    using Vector = typename tarvesh::dsp::VectorWidth<W>::Float;
    using Mask = typename tarvesh::dsp::VectorWidth<W>::Mask;
    using Quad = typename tarvesh::dsp::VectorWidth<4>::Float;
    static constexpr int kParts = 8 / W;
    using Octet = Vector[kParts];
    using MaskOctet = Mask[kParts];

    struct State
    {
        Octet z1, z2;
    };

    std::array<State, kPairCount> state;
    const Image* image = nullptr;

    /// The image's word `word` of pair p, slots W k onwards, into v (a 256-bit vector is never
    /// returned: see tarvesh::dsp::VectorWidth).
    [[gnu::always_inline]] void coefficient(int p, int word, int k, Vector& v) const noexcept
    {
        std::memcpy(&v, image->steps[static_cast<std::size_t>(p)][static_cast<std::size_t>(word)].data() + W * k,
                    sizeof v);
    }

    /// Slots Slot and Slot + 1 of pair P as { z1, z2, z1, z2 } (zeros for an empty slot).
    template <std::size_t P, std::size_t Slot>
    [[gnu::always_inline]] static Quad quadOf(const LaneStates& lanes) noexcept
    {
        __m128 q = _mm_setzero_ps();
        if constexpr (kHeld<P, Slot>)
            // The words are only float-aligned: a load that asks no alignment (not through a double).
            q = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(wordsOf<P, Slot>(lanes))));
        if constexpr (kHeld<P, Slot + 1>)
            q = _mm_loadh_pi(q, wordsOf<P, Slot + 1>(lanes));
        return q;
    }

    template <std::size_t P>
    [[gnu::always_inline]] void loadPair(const LaneStates& lanes) noexcept
    {
        const Quad q0 = quadOf<P, 0>(lanes);
        const Quad q1 = quadOf<P, 2>(lanes);
        const Quad q2 = quadOf<P, 4>(lanes);
        const Quad q3 = quadOf<P, 6>(lanes);
        State& s = state[P];
        if constexpr (W == 8)
        {
            const Vector a = __builtin_shufflevector(q0, q2, 0, 1, 2, 3, 4, 5, 6, 7);
            const Vector b = __builtin_shufflevector(q1, q3, 0, 1, 2, 3, 4, 5, 6, 7);
            s.z1[0] = __builtin_shufflevector(a, b, 0, 2, 8, 10, 4, 6, 12, 14);
            s.z2[0] = __builtin_shufflevector(a, b, 1, 3, 9, 11, 5, 7, 13, 15);
        }
        else
        {
            s.z1[0] = __builtin_shufflevector(q0, q1, 0, 2, 4, 6);
            s.z2[0] = __builtin_shufflevector(q0, q1, 1, 3, 5, 7);
            s.z1[1] = __builtin_shufflevector(q2, q3, 0, 2, 4, 6);
            s.z2[1] = __builtin_shufflevector(q2, q3, 1, 3, 5, 7);
        }
    }

    /// Writes quad's two slots (see quadOf) back.
    template <std::size_t P, std::size_t Slot>
    [[gnu::always_inline]] static void putQuad(LaneStates& lanes, Quad q) noexcept
    {
        if constexpr (kHeld<P, Slot>)
            _mm_storel_pi(wordsOf<P, Slot>(lanes), q);
        if constexpr (kHeld<P, Slot + 1>)
            _mm_storeh_pi(wordsOf<P, Slot + 1>(lanes), q);
    }

    template <std::size_t P>
    [[gnu::always_inline]] void storePair(LaneStates& lanes) const noexcept
    {
        const State& s = state[P];
        if constexpr (W == 8)
        {
            const Vector a = __builtin_shufflevector(s.z1[0], s.z2[0], 0, 8, 1, 9, 4, 12, 5, 13);
            const Vector b = __builtin_shufflevector(s.z1[0], s.z2[0], 2, 10, 3, 11, 6, 14, 7, 15);
            putQuad<P, 0>(lanes, __builtin_shufflevector(a, a, 0, 1, 2, 3));
            putQuad<P, 2>(lanes, __builtin_shufflevector(b, b, 0, 1, 2, 3));
            putQuad<P, 4>(lanes, __builtin_shufflevector(a, a, 4, 5, 6, 7));
            putQuad<P, 6>(lanes, __builtin_shufflevector(b, b, 4, 5, 6, 7));
        }
        else
        {
            putQuad<P, 0>(lanes, __builtin_shufflevector(s.z1[0], s.z2[0], 0, 4, 1, 5));
            putQuad<P, 2>(lanes, __builtin_shufflevector(s.z1[0], s.z2[0], 2, 6, 3, 7));
            putQuad<P, 4>(lanes, __builtin_shufflevector(s.z1[1], s.z2[1], 0, 4, 1, 5));
            putQuad<P, 6>(lanes, __builtin_shufflevector(s.z1[1], s.z2[1], 2, 6, 3, 7));
        }
    }

    template <std::size_t... P>
    [[gnu::always_inline]] void loadPairs(const LaneStates& lanes, std::index_sequence<P...>) noexcept
    {
        (loadPair<P>(lanes), ...);
    }

    template <std::size_t... P>
    [[gnu::always_inline]] void storePairs(LaneStates& lanes, std::index_sequence<P...>) const noexcept
    {
        (storePair<P>(lanes), ...);
    }

    /// The lanes' state words in the slots that hold sections, zeros in the others.
    [[gnu::always_inline]] void load(const Image& from, const LaneStates& lanes) noexcept
    {
        image = &from;
        loadPairs(lanes, std::make_index_sequence<kPairCount>{});
    }

    /// Writes the state words of the slots that hold sections back into the lanes.
    [[gnu::always_inline]] void store(LaneStates& lanes) const noexcept
    {
        storePairs(lanes, std::make_index_sequence<kPairCount>{});
    }

    static constexpr std::size_t kFirstWords = VrelVoicingFreeRunWords::kFirstWords;
    static constexpr std::size_t kSecondWords = VrelVoicingFreeRunWords::kSecondWords;

    /// The state words a run kept (see VrelVoicingFreeRunState) instead of the lanes', as load
    /// gives them: keep left zeros in the slots that hold no section.
    [[gnu::always_inline]] void take(const Image& from, const VrelVoicingFreeRunState& kept) noexcept
    {
        image = &from;
        takePairs(kept, std::make_index_sequence<kPairCount>{});
    }

    template <std::size_t... P>
    [[gnu::always_inline]] void takePairs(const VrelVoicingFreeRunState& kept, std::index_sequence<P...>) noexcept
    {
        (takePair<P>(kept), ...);
    }

    /// Pair P's words one vector at a time, each straight where the run reads it.
    template <std::size_t P>
    [[gnu::always_inline]] void takePair(const VrelVoicingFreeRunState& kept) noexcept
    {
        for (int k = 0; k < kParts; ++k)
        {
            Vector z1, z2;
            std::memcpy(&z1, kept.record.words[P][kFirstWords].data() + W * k, sizeof z1);
            std::memcpy(&z2, kept.record.words[P][kSecondWords].data() + W * k, sizeof z2);
            state[P].z1[k] = z1;
            state[P].z2[k] = z2;
        }
    }

    /// Keeps the state words for the next run, zeros in the slots that hold no section.
    [[gnu::always_inline]] void keep(VrelVoicingFreeRunState& kept) const noexcept
    {
        keepPairs(kept, std::make_index_sequence<kPairCount>{});
        kept.held = true;
    }

    template <std::size_t... P>
    [[gnu::always_inline]] void keepPairs(VrelVoicingFreeRunState& kept, std::index_sequence<P...>) const noexcept
    {
        (keepPair<P>(kept), ...);
    }

    template <std::size_t P>
    [[gnu::always_inline]] void keepPair(VrelVoicingFreeRunState& kept) const noexcept
    {
        for (int k = 0; k < kParts; ++k)
        {
            Vector z1 = state[P].z1[k];
            Vector z2 = state[P].z2[k];
            if constexpr (!allHeld<P>())
            {
                Mask held{};
                for (int i = 0; i < W; ++i)
                    held[i] = kPairSources[P][static_cast<std::size_t>(W * k + i)].lane >= 0 ? -1 : 0;
                z1 = (Vector)((Mask)z1 & held);
                z2 = (Vector)((Mask)z2 & held);
            }
            std::memcpy(kept.record.words[P][kFirstWords].data() + W * k, &z1, sizeof(Vector));
            std::memcpy(kept.record.words[P][kSecondWords].data() + W * k, &z2, sizeof(Vector));
        }
    }

    /// True when every slot of pair P holds a section.
    template <std::size_t P>
    static constexpr bool allHeld() noexcept
    {
        for (const VrelVoicingBankImage::Source& source : kPairSources[P])
            if (source.lane < 0)
                return false;
        return true;
    }

    /// True when every state word of every slot (empty ones too) is finite, by their sums per
    /// vector slot: a non-finite word makes its sum infinite or NaN, so a finite sum (sum - sum
    /// is +0, not NaN) vouches for every word. Finite words summing past the float range give a
    /// false no, which only sends the block through the stages (the same bits, more work); the
    /// words plain samples leave in these filters lie far below that.
    [[gnu::always_inline]] bool stateFinite() const noexcept
    {
        Vector sum{};
        addWords(sum, std::make_index_sequence<kPairCount>{});
        const Vector zeroIfFinite = sum - sum;
        const Mask notFinite = zeroIfFinite != zeroIfFinite;
        return !tarvesh::dsp::VectorWidth<W>::any(notFinite);
    }

    template <std::size_t... P>
    [[gnu::always_inline]] void addWords(Vector& sum, std::index_sequence<P...>) const noexcept
    {
        (addWords(sum, state[P]), ...);
    }

    [[gnu::always_inline]] static void addWords(Vector& sum, const State& s) noexcept
    {
        for (int k = 0; k < kParts; ++k)
            sum += s.z1[k] + s.z2[k];
    }

    /// One sample through pair p: out may be in. kShared: b0 x serves for b2 x.
    template <bool kShared>
    [[gnu::always_inline]] void step(int p, const Octet& in, Octet& out) noexcept
    {
        State& s = state[static_cast<std::size_t>(p)];
        for (int k = 0; k < kParts; ++k)
        {
            Vector b0, b1, b2, a1, a2;
            coefficient(p, 0, k, b0);
            coefficient(p, 1, k, b1);
            coefficient(p, 2, k, b2);
            coefficient(p, 3, k, a1);
            coefficient(p, 4, k, a2);
            const Vector x = in[k];
            const Vector b0x = b0 * x;
            const Vector y = b0x + s.z1[k];
            s.z1[k] = b1 * x - a1 * y + s.z2[k];
            s.z2[k] = (kShared ? b0x : b2 * x) - a2 * y;
            out[k] = y;
        }
    }

    /// Zeroes the state words of the slots a silence reset of lane l clears.
    [[gnu::always_inline]] void clear(int l) noexcept
    {
        const auto& cleared = image->cleared[static_cast<std::size_t>(l)];
        for (int k = 0; k < image->clearedCount[static_cast<std::size_t>(l)]; ++k)
        {
            const auto [p, slot] = cleared[static_cast<std::size_t>(k)];
            State& s = state[static_cast<std::size_t>(p)];
            s.z1[slot / W][slot % W] = 0.0f;
            s.z2[slot / W][slot % W] = 0.0f;
        }
    }

    /// The samples a and b of both lanes as the pairs take them: {a, a, b, b} for the band-limit
    /// cascades, shelves and plain sections, {a, b, a, b} for the others.
    [[gnu::always_inline]] static void spread(float a, float b, Octet& in) noexcept
    {
        if constexpr (W == 8)
        {
            // Both samples broadcast, then one select: no chain of inserts.
            const Vector as{ a, a, a, a, a, a, a, a };
            const Vector bs{ b, b, b, b, b, b, b, b };
            const Mask takesB = Mask{ 0, 0, 1, 1, 0, 1, 0, 1 } != 0;
            in[0] = takesB ? bs : as;
        }
        else
        {
            in[0] = Vector{ a, a, b, b };
            in[1] = Vector{ a, b, a, b };
        }
    }

    /// Slots 6 and 7 of o replaced by those of in (the sections there take the samples).
    [[gnu::always_inline]] static void takeSamples(Octet& o, const Octet& in) noexcept
    {
        if constexpr (W == 8)
            o[0] = __builtin_shufflevector(o[0], in[0], 0, 1, 2, 3, 4, 5, 14, 15);
        else
            o[1] = __builtin_shufflevector(o[1], in[1], 0, 1, 6, 7);
    }

    /// The magnitude bits of the largest float below kPlainMagnitude.
    static constexpr std::int32_t kLastPlainBits =
        __builtin_bit_cast(std::int32_t, VrelVoicingFreeRun::kPlainMagnitude) - 1;

    /// Samples from..to of both lanes through every pair, no silence reset among them; unplain
    /// marks the slots where pair 2 gave an output not below kPlainMagnitude (or NaN).
    template <bool kShared>
    [[gnu::always_inline]] void runSamples(const LaneBlocks& block, int from, int to, MaskOctet& unplain) noexcept
    {
        const float* const y0 = block[0].samples;
        const float* const y1 = block[1].samples;
        for (int j = from; j < to; ++j)
        {
            // The coefficients stay where the image holds them, read by the steps that use them:
            // an opaque copy of the pointer per sample keeps the compiler from copying them all
            // to the stack before the loop (more vectors than registers).
            const Image* opaque = image;
            __asm__("" : "+r"(opaque));
            image = opaque;
            Octet in;
            spread(y0[j], y1[j], in);
            Octet o;
            step<kShared>(0, in, o);
            step<kShared>(1, o, o);
            step<kShared>(2, o, o);
            // A float's magnitude bits order like its magnitude, and a NaN's lie above every
            // other's.
            for (int k = 0; k < kParts; ++k)
                unplain[k] |= (__builtin_bit_cast(Mask, o[k]) & 0x7fffffff) > kLastPlainBits;
            takeSamples(o, in);
            step<kShared>(3, o, o);
            step<kShared>(4, o, o);
            step<false>(5, in, o);
            takeSamples(o, in);
            step<false>(6, o, o);
            step<false>(7, in, o);
        }
    }

    /// Samples from..to of both lanes through every pair, the slots a silence reset clears
    /// zeroed where it happened. Without kResets the block has none, and nothing indexes the
    /// state words at run time, so they need not live in memory between the steps.
    template <bool kShared, bool kResets>
    [[gnu::always_inline]] bool run(const LaneBlocks& block, int from, int to) noexcept
    {
        MaskOctet unplain{};
        int start = from;
        if constexpr (kResets)
        {
            for (int j = from; j < to; ++j)
            {
                const bool reset0 = block[0].anyReset && block[0].silenceReset[j] != 0;
                const bool reset1 = block[1].anyReset && block[1].silenceReset[j] != 0;
                if (!reset0 && !reset1)
                    continue;
                runSamples<kShared>(block, start, j, unplain);
                if (reset0)
                    clear(0);
                if (reset1)
                    clear(1);
                start = j;
            }
        }
        runSamples<kShared>(block, start, to, unplain);
        return (unplain[kWarmSlotA / W][kWarmSlotA % W] | unplain[kWarmSlotB / W][kWarmSlotB % W]) == 0;
    }
};

template <int W, bool kShared, bool kResets>
[[gnu::always_inline]] inline VrelVoicingFreeRun::Outcome runAt(const LaneBlocks& block, const Image& image,
                                                                 LaneStates& lanes, int from, int to,
                                                                 VrelVoicingFreeRunState* kept) noexcept
{
    Pairs<W> pairs;
    if (kept != nullptr && kept->held)
        pairs.take(image, *kept);
    else
        pairs.load(image, lanes);
    const bool plain = pairs.template run<kShared, kResets>(block, from, to);
    const bool finite = pairs.stateFinite();
    if (plain && finite)
    {
        pairs.store(lanes);
        // The lanes were left untouched otherwise, so what kept held still holds.
        if (kept != nullptr)
            pairs.keep(*kept);
    }
    return { plain, finite };
}

template <int W>
[[gnu::always_inline]] inline VrelVoicingFreeRun::Outcome runAt(const LaneBlocks& block, const Image& image,
                                                                 LaneStates& lanes, int from, int to,
                                                                 VrelVoicingFreeRunState* kept) noexcept
{
    // A block without silence resets (the common one) in its own form, whose state words can
    // stay in registers from the kept vectors through the samples.
    if (!block[0].anyReset && !block[1].anyReset)
        return image.shared ? runAt<W, true, false>(block, image, lanes, from, to, kept)
                            : runAt<W, false, false>(block, image, lanes, from, to, kept);
    return image.shared ? runAt<W, true, true>(block, image, lanes, from, to, kept)
                        : runAt<W, false, true>(block, image, lanes, from, to, kept);
}

// The AVX2 form, only called where wideVectorsAvailable says the machine has AVX2.
KBC_WIDE_VECTOR_REGION_BEGIN
VrelVoicingFreeRun::Outcome runWide(const LaneBlocks& block, const Image& image, LaneStates& lanes, int from,
                                    int to, VrelVoicingFreeRunState* kept) noexcept
{
    return runAt<8>(block, image, lanes, from, to, kept);
}
KBC_WIDE_VECTOR_REGION_END

// The same form built for AVX-512 (still 256-bit vectors: 32 registers keep more of the eight
// pairs' words in registers), only called where wideMaskVectorsAvailable says yes.
KBC_WIDE_MASK_VECTOR_REGION_BEGIN
namespace wide512
{
VrelVoicingFreeRun::Outcome run(const LaneBlocks& block, const Image& image, LaneStates& lanes, int from,
                                int to, VrelVoicingFreeRunState* kept) noexcept
{
    return runAt<8>(block, image, lanes, from, to, kept);
}
} // namespace wide512
KBC_WIDE_MASK_VECTOR_REGION_END
} // namespace

void VrelVoicingFreeRun::buildImage(const VrelVoicingBankImage& layout, Image& image) noexcept
{
    image = Image{};
    for (int p = 0; p < kPairCount; ++p)
    {
        auto& step = image.steps[static_cast<std::size_t>(p)];
        const auto [first, second] = kPairs[static_cast<std::size_t>(p)];
        for (int h = 0; h < 2; ++h)
        {
            const int group = h == 0 ? first : second;
            const tarvesh::filters::BiquadLanes& g = layout.groups[static_cast<std::size_t>(group)];
            for (int slot = 0; slot < 4; ++slot)
            {
                const auto at = static_cast<std::size_t>(4 * h + slot);
                step[0][at] = g.b0[slot];
                step[1][at] = g.b1[slot];
                step[2][at] = g.b2[slot];
                step[3][at] = g.a1[slot];
                step[4][at] = g.a2[slot];
                // The run fetches the state words at the places the filters-only layout gives.
                assert(layout.source[static_cast<std::size_t>(group)][static_cast<std::size_t>(slot)].lane ==
                       kPairSources[static_cast<std::size_t>(p)][at].lane);
                assert(layout.source[static_cast<std::size_t>(group)][static_cast<std::size_t>(slot)].section ==
                       kPairSources[static_cast<std::size_t>(p)][at].section);
            }
        }
    }
    for (std::size_t l = 0; l < image.cleared.size(); ++l)
    {
        const VrelVoicingBankImage::ResetList& list = layout.resets[l];
        for (int k = 0; k < list.count; ++k)
        {
            const auto [group, slot] = list.slots[static_cast<std::size_t>(k)];
            for (int p = 0; p < kPairCount; ++p)
            {
                const auto [first, second] = kPairs[static_cast<std::size_t>(p)];
                if (group == first || group == second)
                    image.cleared[l][static_cast<std::size_t>(image.clearedCount[l]++)] = {
                        p, group == first ? slot : 4 + slot
                    };
            }
        }
    }
    // b0 x serves for b2 x where every low-pass slot has b2 equal to b0 bit for bit.
    bool shared = true;
    for (int group = Bank::FLimitA; group < Bank::kFreeLowPassEnd; ++group)
    {
        const tarvesh::filters::BiquadLanes& g = layout.groups[static_cast<std::size_t>(group)];
        for (int slot = 0; slot < 4; ++slot)
            shared = shared && std::bit_cast<std::uint32_t>(g.b0[slot]) == std::bit_cast<std::uint32_t>(g.b2[slot]);
    }
    image.shared = shared;
}

VrelVoicingFreeRun::Outcome VrelVoicingFreeRun::run(const LaneBlocks& block, const Image& image, LaneStates& lanes,
                                                    int from, int to, bool wide, VrelVoicingFreeRunState* kept) noexcept
{
    if (wide && tarvesh::dsp::wideMaskVectorsAvailable())
        return wide512::run(block, image, lanes, from, to, kept);
    if (wide)
        return runWide(block, image, lanes, from, to, kept);
    return runAt<4>(block, image, lanes, from, to, kept);
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp

#include "engine/lane_compressor/voicing/VrelVoicingFreeRun.h"

#include "dsp/CpuFeatures.h"
#include "dsp/VectorWidth.h"
#include "dsp/WideVectorRegion.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using Bank = VrelVoicingSectionBank;
using LaneBlocks = std::array<VrelLaneOutputVoicing::LaneBlock, VrelLaneOutputVoicing::kLanes>;

/// The filters-only layout's groups two by two: the low-pass cascades side by side first (each
/// step feeds the next), then the shelves with the low sections, the peaks with the second low
/// sections and the plain sections with the air sections. Slots 0-3 of a pair come from the
/// first group, slots 4-7 from the second.
constexpr int kPairCount = 8;
constexpr int kLowPassPairs = 5; ///< the pairs holding only low-passes come first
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
static_assert(kPairs[kLowPassPairs - 1].second < Bank::kFreeLowPassEnd);
static_assert(Bank::kFreeGroupCount == 2 * kPairCount);

/// The slots of the pairs read by the sample loop: the warm low-pass output (V3c of both lanes)
/// after the third pair, and the slots that take the samples themselves in the fourth and
/// seventh pair (V7 and V2, beside sections fed their predecessor).
constexpr int kWarmSlotA = 6;
constexpr int kWarmSlotB = 7;

/// Eight slots of every pair in 8 / W vectors of W floats; one implementation for both widths
/// (see tarvesh::dsp::VectorWidth).
template <int W>
struct Pairs
{
    using Vector = typename tarvesh::dsp::VectorWidth<W>::Float;
    using Mask = typename tarvesh::dsp::VectorWidth<W>::Mask;
    static constexpr int kParts = 8 / W;
    using Octet = Vector[kParts];
    using MaskOctet = Mask[kParts];

    struct Step
    {
        Octet b0, b1, b2, a1, a2, z1, z2;
    };

    /// A slot a silence reset zeroes.
    struct ClearedSlot
    {
        int pair;
        int slot;
    };

    /// The slots a silence reset of a lane zeroes. Only the first count are written and read, so
    /// the others stay uninitialised rather than cleared as a block on every run.
    struct Resets
    {
        std::array<ClearedSlot, VrelLaneOutputVoicing::kSectionCount> at;
        int count = 0;
    };

    std::array<Step, kPairCount> steps;
    std::array<Resets, VrelLaneOutputVoicing::kLanes> resets;

    /// Copies four slots into half h (0 or 1) of an octet, or back out.
    template <typename Float4>
    [[gnu::always_inline]] static void put(Octet& o, int h, const Float4& v) noexcept
    {
        static_assert(sizeof(Float4) == 16);
        std::memcpy(reinterpret_cast<unsigned char*>(&o) + 16 * h, &v, 16);
    }
    template <typename Float4>
    [[gnu::always_inline]] static void get(const Octet& o, int h, Float4& v) noexcept
    {
        std::memcpy(&v, reinterpret_cast<const unsigned char*>(&o) + 16 * h, 16);
    }

    [[gnu::always_inline]] void load(Bank& bank) noexcept
    {
        for (int p = 0; p < kPairCount; ++p)
        {
            Step& s = steps[static_cast<std::size_t>(p)];
            const auto [first, second] = kPairs[static_cast<std::size_t>(p)];
            for (int h = 0; h < 2; ++h)
            {
                const Bank::Lanes& g = bank.group(h == 0 ? first : second);
                put(s.b0, h, g.b0);
                put(s.b1, h, g.b1);
                put(s.b2, h, g.b2);
                put(s.a1, h, g.a1);
                put(s.a2, h, g.a2);
                put(s.z1, h, g.z1);
                put(s.z2, h, g.z2);
            }
        }
        for (int l = 0; l < VrelLaneOutputVoicing::kLanes; ++l)
        {
            Resets& r = resets[static_cast<std::size_t>(l)];
            bank.forEachClearedSlot(l,
                                    [&r](int group, int slot)
                                    {
                                        for (int p = 0; p < kPairCount; ++p)
                                        {
                                            const auto [first, second] = kPairs[static_cast<std::size_t>(p)];
                                            if (group == first || group == second)
                                                r.at[static_cast<std::size_t>(r.count++)] = {
                                                    p, group == first ? slot : 4 + slot
                                                };
                                        }
                                    });
        }
    }

    [[gnu::always_inline]] void store(Bank& bank) const noexcept
    {
        for (int p = 0; p < kPairCount; ++p)
        {
            const Step& s = steps[static_cast<std::size_t>(p)];
            const auto [first, second] = kPairs[static_cast<std::size_t>(p)];
            for (int h = 0; h < 2; ++h)
            {
                Bank::Lanes& g = bank.group(h == 0 ? first : second);
                get(s.z1, h, g.z1);
                get(s.z2, h, g.z2);
            }
        }
    }

    /// One sample through pair p: out may be in. kShared: b0 x serves for b2 x.
    template <bool kShared>
    [[gnu::always_inline]] void step(int p, const Octet& in, Octet& out) noexcept
    {
        Step& s = steps[static_cast<std::size_t>(p)];
        for (int k = 0; k < kParts; ++k)
        {
            const Vector x = in[k];
            const Vector b0x = s.b0[k] * x;
            const Vector y = b0x + s.z1[k];
            s.z1[k] = s.b1[k] * x - s.a1[k] * y + s.z2[k];
            s.z2[k] = (kShared ? b0x : s.b2[k] * x) - s.a2[k] * y;
            out[k] = y;
        }
    }

    /// Zeroes the state words of the slots a silence reset of lane l clears.
    [[gnu::always_inline]] void clear(int l) noexcept
    {
        const Resets& r = resets[static_cast<std::size_t>(l)];
        for (int k = 0; k < r.count; ++k)
        {
            const auto [p, slot] = r.at[static_cast<std::size_t>(k)];
            Step& s = steps[static_cast<std::size_t>(p)];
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
    /// zeroed where it happened.
    template <bool kShared>
    [[gnu::always_inline]] bool run(const LaneBlocks& block, int from, int to) noexcept
    {
        MaskOctet unplain{};
        int start = from;
        if (block[0].anyReset || block[1].anyReset)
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

template <int W, bool kShared>
[[gnu::always_inline]] inline bool runAt(const LaneBlocks& block, Bank& bank, int from, int to) noexcept
{
    Pairs<W> pairs;
    pairs.load(bank);
    const bool plain = pairs.template run<kShared>(block, from, to);
    pairs.store(bank);
    return plain;
}

// The AVX2 forms, only called where wideVectorsAvailable says the machine has AVX2.
KBC_WIDE_VECTOR_REGION_BEGIN
bool runWideShared(const LaneBlocks& block, Bank& bank, int from, int to) noexcept
{
    return runAt<8, true>(block, bank, from, to);
}

bool runWideSeparate(const LaneBlocks& block, Bank& bank, int from, int to) noexcept
{
    return runAt<8, false>(block, bank, from, to);
}
KBC_WIDE_VECTOR_REGION_END

// The same forms built for AVX-512 (still 256-bit vectors: 32 registers keep more of the eight
// pairs' words in registers), only called where wideMaskVectorsAvailable says yes.
KBC_WIDE_MASK_VECTOR_REGION_BEGIN
namespace wide512
{
bool runShared(const LaneBlocks& block, Bank& bank, int from, int to) noexcept
{
    return runAt<8, true>(block, bank, from, to);
}

bool runSeparate(const LaneBlocks& block, Bank& bank, int from, int to) noexcept
{
    return runAt<8, false>(block, bank, from, to);
}
} // namespace wide512
KBC_WIDE_MASK_VECTOR_REGION_END
} // namespace

bool VrelVoicingFreeRun::run(const LaneBlocks& block, VrelVoicingSectionBank& bank, int from, int to, bool shared,
                             bool wide) noexcept
{
    if (wide && tarvesh::dsp::wideMaskVectorsAvailable())
        return shared ? wide512::runShared(block, bank, from, to) : wide512::runSeparate(block, bank, from, to);
    if (wide)
        return shared ? runWideShared(block, bank, from, to) : runWideSeparate(block, bank, from, to);
    return shared ? runAt<4, true>(block, bank, from, to) : runAt<4, false>(block, bank, from, to);
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp

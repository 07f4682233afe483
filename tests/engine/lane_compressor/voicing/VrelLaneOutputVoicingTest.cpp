#include "engine/lane_compressor/voicing/VrelLaneOutputVoicing.h"

#include "engine/lane_compressor/voicing/VrelVoicingFreeRun.h"
#include "support/EngineTestConstants.h"
#include "support/WideVectorRuns.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using Voicing = VrelLaneOutputVoicing;
using Keys = Voicing::Keys;

/// Noise with a silence reset, NaN, infinities, huge and subnormal values inside.
std::vector<float> hostileLane(std::uint32_t seed, int n)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        float x = static_cast<float>(static_cast<std::int32_t>(seed)) * (0.5f / 2147483648.0f);
        if (i == 300)
            x = std::numeric_limits<float>::quiet_NaN();
        if (i == 700)
            x = std::numeric_limits<float>::infinity();
        if (i > 900 && i < 905)
            x = 3.0e38f;
        if (i > 1100 && i < 1200)
            x = 1.0e-40f;
        v[static_cast<std::size_t>(i)] = x;
    }
    return v;
}

struct VoicedLanes
{
    std::array<std::vector<float>, 2> samples;
    Voicing voicing;
};

/// The silence resets of both lanes, one flag per sample.
using LaneResets = std::array<std::vector<std::uint8_t>, 2>;

/// Runs the voicing over both lanes with the given keys in blocks of `block` samples, lane l
/// reset where resets[l] marks it; beforeBlock sees the voicing before each block. The active
/// time counts from firstTime and restarts from it every 1500 samples.
template <typename BeforeBlock>
void runVoicingWithResets(VoicedLanes& run, const std::array<Keys, 2>& keys, int block, const LaneResets& resets,
                          BeforeBlock beforeBlock, int firstTime = 0)
{
    const int n = static_cast<int>(run.samples[0].size());
    std::vector<int> activeTime(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        activeTime[static_cast<std::size_t>(i)] = firstTime + i % 1500;
    for (int start = 0; start < n; start += block)
    {
        const int count = std::min(block, n - start);
        const auto at = static_cast<std::size_t>(start);
        std::array<Voicing::LaneBlock, 2> lanes{};
        for (std::size_t l = 0; l < 2; ++l)
        {
            const auto first = resets[l].begin() + static_cast<std::ptrdiff_t>(start);
            lanes[l] = { run.samples[l].data() + at, keys[l], activeTime.data() + at, resets[l].data() + at,
                         std::find(first, first + count, 1) != first + count };
        }
        beforeBlock(run.voicing);
        run.voicing.process(lanes, count);
    }
}

/// runVoicingWithResets with both lanes reset at sample 1500.
template <typename BeforeBlock>
void runVoicing(VoicedLanes& run, const std::array<Keys, 2>& keys, int block, BeforeBlock beforeBlock,
                int firstTime = 0)
{
    std::vector<std::uint8_t> reset(run.samples[0].size(), 0);
    if (reset.size() > 1500)
        reset[1500] = 1;
    runVoicingWithResets(run, keys, block, { reset, reset }, beforeBlock, firstTime);
}

void runVoicing(VoicedLanes& run, const std::array<Keys, 2>& keys, int block)
{
    runVoicing(run, keys, block, [](Voicing&) {});
}

/// Runs the voicing in blocks of 512 samples with its air blend weight set to -0 before each
/// block: the same weight, but not at rest as +0, so the chain skips no stage. Where each block
/// starts on a plain sample this gives the chain's bits (the weight is +0 after that sample).
void runInFull(VoicedLanes& run, const std::array<Keys, 2>& keys, int firstTime = 0)
{
    runVoicing(
        run, keys, 512,
        [](Voicing& v)
        {
            for (Voicing::LaneState& lane : v.lanes)
                lane.blendA = -0.0f;
        },
        firstTime);
}

/// Expects the same bits in every sample of two runs, and in every state word when asked.
void expectSameBits(const VoicedLanes& a, const VoicedLanes& b, std::size_t row, bool stateWords)
{
    for (std::size_t l = 0; l < 2; ++l)
    {
        for (std::size_t i = 0; i < a.samples[l].size(); ++i)
        {
            if (std::bit_cast<std::uint32_t>(a.samples[l][i]) != std::bit_cast<std::uint32_t>(b.samples[l][i]))
            {
                ADD_FAILURE() << "row " << row << " lane " << l << " sample " << i;
                return;
            }
        }
        for (std::size_t s = 0; s < Voicing::kSectionCount && stateWords; ++s)
        {
            const auto& x = a.voicing.lanes[l].sections[s];
            const auto& y = b.voicing.lanes[l].sections[s];
            EXPECT_EQ(std::bit_cast<std::uint32_t>(x.z1), std::bit_cast<std::uint32_t>(y.z1))
                << "row " << row << " section " << s;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(x.z2), std::bit_cast<std::uint32_t>(y.z2))
                << "row " << row << " section " << s;
        }
    }
}

TEST(VrelLaneOutputVoicing, WholeBlocksAndSingleSamplesGiveTheSameBitsThroughHostileInput)
{
    // The chain runs its filters without their non-finite guard and repeats a stretch with it
    // when a non-finite value got in; where that happens must not change a single bit. Each row
    // keys other paths of the chain (lane A and lane B differ).
    const std::array<std::array<Keys, 2>, 5> rows{ {
        { Keys{ 0, 6, 20.0f, -30.0f, 0.0f, true, true, false, false },
          Keys{ 0, 6, 20.0f, -30.0f, 0.0f, true, false, false, true } },
        { Keys{ 4, 6, 4.0f, -12.0f, 0.0f, true, true, false, false },
          Keys{ 5, 0, 2.0f, -20.0f, 1.0f, true, false, true, false } },
        { Keys{ 5, 2, 20.0f, -20.0f, 0.0f, true, true, false, false },
          Keys{ 0, 2, 20.0f, -20.0f, 0.0f, true, false, false, true } },
        { Keys{ 2, 3, 4.0f, -20.0f, 0.0f, true, true, false, false },
          Keys{ 1, 3, 4.0f, -20.0f, 0.0f, true, false, true, false } },
        { Keys{ 2, 0, 4.0f, -20.0f, 0.0f, true, true, false, false },
          Keys{ 4, 0, 4.0f, -10.0f, 0.0f, true, false, false, true } },
    } };
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        VoicedLanes whole;
        VoicedLanes single;
        for (VoicedLanes* run : { &whole, &single })
        {
            run->voicing.prepare(kRate);
            run->samples = { hostileLane(5, 2000), hostileLane(6, 2000) };
        }
        runVoicing(whole, rows[r], 512);
        runVoicing(single, rows[r], 1);
        for (std::size_t l = 0; l < 2; ++l)
        {
            for (std::size_t i = 0; i < whole.samples[l].size(); ++i)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(whole.samples[l][i]),
                          std::bit_cast<std::uint32_t>(single.samples[l][i]))
                    << "row " << r << " lane " << l << " sample " << i;
            for (std::size_t s = 0; s < Voicing::kSectionCount; ++s)
            {
                const auto& a = whole.voicing.lanes[l].sections[s];
                const auto& b = single.voicing.lanes[l].sections[s];
                EXPECT_EQ(std::bit_cast<std::uint32_t>(a.z1), std::bit_cast<std::uint32_t>(b.z1));
                EXPECT_TRUE(std::isfinite(a.z1) && std::isfinite(a.z2)) << "row " << r << " section " << s;
            }
            // After the hostile stretch the lanes carry finite audio again.
            for (std::size_t i = 1300; i < whole.samples[l].size(); ++i)
                ASSERT_TRUE(std::isfinite(whole.samples[l][i])) << "row " << r << " sample " << i;
        }
    }
}
TEST(VrelLaneOutputVoicing, StagesThatLeaveALaneUnchangedOnlyAdvanceTheirFiltersBitForBit)
{
    // Where keys key no path, or only the later stages, the chain runs only the filters of the
    // stages that leave the samples unchanged, where the samples allow. A reference whose air
    // blend weight rests at -0 (the same weight, but not at rest as +0) runs the whole chain;
    // both must agree bit for bit, around -0 samples and huge and non-finite values too. Each
    // block starts on a plain sample, so the -0 weight changes nothing there. Each row pairs
    // other settings on the two lanes; one gives a low-pass section a b2 unlike its b0.
    struct Row
    {
        std::array<Keys, 2> keys;
        bool unevenLowPass;
        bool unkeyed;
        int firstTime = 0;
    };
    // Active times from 7000 samples on: the warm low-pass fades out at 150 ms (7200 samples).
    constexpr int kLate = 7000;
    const std::array<Row, 12> rows{ {
        { { Keys{}, Keys{ 1, 2, 2.0f, -10.0f, 0.0f, false, false, false, false } }, false, true },
        { { Keys{ 0, 6, 20.0f, -30.0f, 0.0f, true, false, false, false },
            Keys{ 4, 6, 2.0f, -12.0f, 0.0f, true, true, false, false } },
          false, true },
        { { Keys{}, Keys{ 3, 1, 8.0f, -40.0f, 3.0f, true, false, true, false } }, true, true },
        // Short-attack paths beside bright paths.
        { { Keys{ 1, 0, 4.0f, -18.0f, 0.0f, true, true, false, false },
            Keys{ 5, 2, 20.0f, -12.0f, 0.0f, true, false, false, true } },
          false, false },
        // Band-limit paths beside short-attack paths with another index.
        { { Keys{ 2, 3, 4.0f, -20.0f, 0.0f, true, true, false, false },
            Keys{ 4, 0, 4.0f, -10.0f, 0.0f, true, false, false, true } },
          false, false },
        { { Keys{ 1, 3, 4.0f, -20.0f, 0.0f, true, false, true, false },
            Keys{ 0, 2, 20.0f, -20.0f, 0.0f, true, true, false, false } },
          true, false },
        { { Keys{ 2, 0, 4.0f, -20.0f, 0.0f, true, false, true, false },
            Keys{ 2, 0, 4.0f, -20.0f, 0.0f, true, false, false, true } },
          false, false },
        // Crest ceilings with the warm low-pass and air cut at a zero weight, and one with an
        // audible air cut (the first stages then run in full).
        { { Keys{ 4, 6, 4.0f, -8.0f, 0.0f, true, true, false, false },
            Keys{ 4, 6, 4.0f, -5.0f, 0.0f, true, false, false, true } },
          false, false },
        { { Keys{ 4, 6, 4.0f, -8.0f, 0.0f, true, true, false, false },
            Keys{ 4, 6, 4.0f, -12.0f, 0.0f, false, false, true, false } },
          false, false },
        // An audible air cut or low gain once the warm low-pass has faded out: only the first
        // three stages leave the lanes unchanged.
        { { Keys{ 4, 6, 4.0f, -12.0f, 0.0f, false, false, false, true },
            Keys{ 5, 0, 2.0f, -20.0f, 0.0f, true, false, true, false } },
          false, false, kLate },
        { { Keys{ 5, 0, 2.0f, -20.0f, 0.0f, true, false, false, true },
            Keys{ 4, 6, 4.0f, -13.0f, 0.0f, true, true, false, false } },
          true, false, kLate },
        { { Keys{ 4, 6, 4.0f, -11.0f, 0.0f, false, false, true, false },
            Keys{ 1, 0, 4.0f, -18.0f, 0.0f, true, true, false, false } },
          false, false, kLate },
    } };
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        VoicedLanes shortcut;
        VoicedLanes reference;
        for (VoicedLanes* run : { &shortcut, &reference })
        {
            run->voicing.prepare(kRate);
            if (rows[r].unevenLowPass)
                run->voicing.bank[Voicing::V15a + 2].b2 *= 0.5f;
            run->samples = { hostileLane(7 + static_cast<std::uint32_t>(r), 2560), hostileLane(8, 2560) };
            for (std::vector<float>& lane : run->samples)
            {
                for (std::size_t i = 1300; i < 1310; ++i)
                    lane[i] = -0.0f;
                for (std::size_t i = 0; i < lane.size(); i += 512)
                    lane[i] = 0.25f;
            }
        }
        runVoicing(shortcut, rows[r].keys, 512, [](Voicing&) {}, rows[r].firstTime);
        runInFull(reference, rows[r].keys, rows[r].firstTime);
        expectSameBits(shortcut, reference, r, true);
        // The chain's blends by a zero weight turn this -0 sample into +0, which merely passing
        // the samples through would not.
        if (rows[r].unkeyed)
        {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(shortcut.samples[0][1305]), 0u);
        }
    }
}

TEST(VrelLaneOutputVoicing, AWarmLowPassOutputTooLargeToScaleRunsTheWholeChain)
{
    // A finite but huge state in the last warm low-pass section (left by an earlier hostile
    // stretch) gives an output whose scaling by 1.5399265 overflows; the zero-weight blend then
    // yields NaN in the whole chain, and skipping the blend must not hide that. Unkeyed lanes,
    // lanes keyed only in their later stages, and lanes whose low gain moves from the fourth
    // stage on (the skipped attempt must not leave it moved; a later ceiling clamps the NaN).
    struct Row
    {
        std::array<Keys, 2> keys;
        bool nanOut;
    };
    const std::array<Row, 3> rows{ {
        { { Keys{}, Keys{} }, true },
        { { Keys{ 1, 0, 4.0f, -18.0f, 0.0f, true, true, false, false },
            Keys{ 1, 3, 4.0f, -20.0f, 0.0f, true, false, true, false } },
          true },
        { { Keys{ 5, 0, 2.0f, -20.0f, 0.0f, true, false, false, true },
            Keys{ 5, 0, 2.0f, -20.0f, 0.0f, true, false, false, true } },
          false },
    } };
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        VoicedLanes shortcut;
        VoicedLanes reference;
        for (VoicedLanes* run : { &shortcut, &reference })
        {
            run->voicing.prepare(kRate);
            run->voicing.lanes[0].sections[Voicing::V3c] = { 2.3e38f, -3.0e38f };
            run->samples = { std::vector<float>(2000, 0.25f), std::vector<float>(2000, -0.25f) };
        }
        runVoicing(shortcut, rows[r].keys, 512);
        runInFull(reference, rows[r].keys);
        EXPECT_EQ(std::isnan(reference.samples[0][0]), rows[r].nanOut) << "row " << r;
        expectSameBits(shortcut, reference, r, false);
    }
}

TEST(VrelLaneOutputVoicing, APlanAndBankLayoutsKeptWhileUnchangedGiveTheBitsOfOnesWorkedOutEveryBlock)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Keys that switch paths on and off, with hostile values; several repeat so the plan is kept
    // over some blocks and replaced over others.
    const std::array<Keys, 12> table{ {
        Keys{ 0, 6, 20.0f, -30.0f, 0.0f, true, true, false, false },
        Keys{ 0, 6, 20.0f, -30.0f, 0.0f, true, false, false, true },
        Keys{ 4, 6, 4.0f, -12.0f, 0.0f, true, true, false, false },
        Keys{ 5, 0, 2.0f, -20.0f, 1.0f, true, false, true, false },
        Keys{ 5, 2, 20.0f, -20.0f, 0.0f, true, true, false, false },
        Keys{ 2, 3, 4.0f, -20.0f, 0.0f, true, false, true, false },
        Keys{ 4, 0, 4.0f, -10.0f, 0.0f, true, false, false, true },
        Keys{ 4, 6, 4.0f, -0.0f, 0.0f, false, false, false, false },
        Keys{ 4, 6, 4.0f, 0.0f, 0.0f, false, false, false, false },
        Keys{ 1, 5, kNaN, kNaN, kNaN, true, false, true, true },
        Keys{ 5, 0, 4.0f, -kInf, kInf, true, true, true, true },
        Keys{ 0, 6, 1.0e30f, 1.0e-40f, -1.0e30f, true, true, false, true },
    } };
    const std::array<int, 16> order{ 0, 0, 1, 2, 2, 2, 3, 4, 5, 7, 8, 8, 9, 9, 10, 11 };
    constexpr int kBlock = 96;
    constexpr int n = 3000;
    VoicedLanes kept{ { hostileLane(7u, n), hostileLane(8u, n) }, {} };
    VoicedLanes fresh = kept;
    kept.voicing.prepare(kRate);
    fresh.voicing.prepare(kRate);
    std::vector<int> activeTime(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        activeTime[static_cast<std::size_t>(i)] = i % 1500;
    const std::vector<std::uint8_t> reset(static_cast<std::size_t>(n), 0);
    for (int start = 0, b = 0; start < n; start += kBlock, ++b)
    {
        const int count = std::min(kBlock, n - start);
        const auto at = static_cast<std::size_t>(start);
        const Keys& first = table[static_cast<std::size_t>(order[static_cast<std::size_t>(b) % order.size()])];
        const Keys& second =
            table[static_cast<std::size_t>(order[static_cast<std::size_t>(b * 5 + 3) % order.size()])];
        for (VoicedLanes* run : { &kept, &fresh })
        {
            std::array<Voicing::LaneBlock, 2> lanes{};
            lanes[0] = { run->samples[0].data() + at, first, activeTime.data() + at, reset.data() + at, false };
            lanes[1] = { run->samples[1].data() + at, second, activeTime.data() + at, reset.data() + at, false };
            // Keys that match no block make the plan be worked out again, and the bank is laid
            // out again too.
            if (run == &fresh)
            {
                fresh.voicing.planKeys.fill(Keys{ -1, -1, 0.0f, 0.0f, 0.0f, false, false, false, false });
                fresh.voicing.bankImaged = false;
            }
            // A filter design changed between blocks (a low-pass no longer shares b0 and b2).
            if (b == 11)
            {
                run->voicing.bank[Voicing::V14a + 1].b2 *= 0.75f;
                run->voicing.bank[Voicing::V1].a1 *= 0.5f;
                run->voicing.bankWritten();
            }
            if (b == 19)
            {
                run->voicing.bank[Voicing::V14a + 1].b2 = run->voicing.bank[Voicing::V14a + 1].b0;
                run->voicing.bankWritten();
            }
            run->voicing.process(lanes, count);
        }
    }
    expectSameBits(kept, fresh, 0, true);
    for (std::size_t l = 0; l < 2; ++l)
    {
        const Voicing::LaneState& a = kept.voicing.lanes[l];
        const Voicing::LaneState& b = fresh.voicing.lanes[l];
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.blendA), std::bit_cast<std::uint32_t>(b.blendA));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.blendB), std::bit_cast<std::uint32_t>(b.blendB));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.lowGainDb), std::bit_cast<std::uint32_t>(b.lowGainDb));
    }
}

TEST(VrelLaneOutputVoicing, KeptFilterStateFollowsEveryWriteOfTheLanes)
{
    // The filters-only run keeps the lanes' state words in its vectors from block to block.
    // Whatever writes them between two such blocks must make the next block take them as they
    // are now: each case changes them after a first block, and the next block must give the
    // bits of a copy made after the change (a copy keeps no vectors).
    constexpr int kBlock = 64;
    constexpr int n = 8 * kBlock;
    std::array<std::vector<float>, 2> signal;
    for (std::size_t l = 0; l < 2; ++l)
        for (int i = 0; i < n; ++i)
            signal[l].push_back(0.4f * std::sin(0.05f * static_cast<float>((l + 1) * static_cast<std::size_t>(i))) + 0.01f);
    std::vector<int> activeTime(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        activeTime[static_cast<std::size_t>(i)] = i;
    const std::vector<std::uint8_t> noReset(static_cast<std::size_t>(n), 0);
    // Keys that key no path: the filters-only run serves their blocks.
    const std::array<Keys, 2> plain{ Keys{}, Keys{} };
    const auto runBlock = [&](VoicedLanes& run, int block, const std::array<Keys, 2>& keys)
    {
        const auto at = static_cast<std::size_t>(block * kBlock);
        std::array<Voicing::LaneBlock, 2> lanes{};
        for (std::size_t l = 0; l < 2; ++l)
            lanes[l] = { run.samples[l].data() + at, keys[l], activeTime.data() + at, noReset.data() + at, false };
        run.voicing.process(lanes, kBlock);
    };
    struct Case
    {
        const char* name;
        std::function<void(VoicedLanes&)> change; // between blocks 1 and 2
    };
    const std::vector<Case> cases{
        { "state words written directly, marked",
          [](VoicedLanes& run)
          {
              run.voicing.lanes[0].sections[Voicing::V2].z1 += 0.25f;
              run.voicing.lanes[1].sections[Voicing::V16e].z2 -= 0.125f;
              run.voicing.laneStateWritten();
          } },
        { "reset", [](VoicedLanes& run) { run.voicing.reset(); } },
        { "another voicing assigned over it",
          [&](VoicedLanes& run)
          {
              VoicedLanes other{ { signal[1], signal[0] }, {} };
              other.voicing.prepare(kRate);
              runBlock(other, 0, plain);
              runBlock(other, 1, plain);
              run.voicing = other.voicing;
          } },
        { "a block through the whole chain",
          [&](VoicedLanes& run)
          {
              for (Voicing::LaneState& lane : run.voicing.lanes)
                  lane.blendA = -0.0f;
              runBlock(run, 2, plain);
          } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VoicedLanes kept{ signal, {} };
        kept.voicing.prepare(kRate);
        runBlock(kept, 0, plain);
        runBlock(kept, 1, plain);
        c.change(kept);
        VoicedLanes fresh = kept;
        // The chain leaves these samples as they are: the state words tell. Two blocks, before
        // a filter's memory of the change fades below a float's resolution.
        for (int block = 3; block < 5; ++block)
        {
            runBlock(kept, block, plain);
            runBlock(fresh, block, plain);
        }
        expectSameBits(kept, fresh, 0, true);
    }
}

TEST(VrelLaneOutputVoicing, FiltersOnlyRunGivesTheSameBitsWithAndWithoutWideVectors)
{
    // The filters-only run steps eight sections per vector where the machine allows (in an AVX2
    // or AVX-512 build) and four otherwise; each must match the whole chain bit for bit, and the
    // others, in every sample
    // and state word. Lanes differ in keys and input; the input holds silence, silence resets,
    // subnormals, huge values, infinities and NaN. One row gives a low-pass section a b2 unlike
    // its b0, one starts from a huge warm low-pass state.
    struct Row
    {
        std::array<Keys, 2> keys;
        bool unevenLowPass;
        bool hugeWarmState;
    };
    const std::array<Row, 4> rows{ {
        { { Keys{}, Keys{ 1, 0, 10.0f, -18.0f, 6.0f, true, false, true, false } }, false, false },
        { { Keys{ 5, 6, 4.0f, -6.0f, 1.5f, true, true, false, false },
            Keys{ 3, 1, 8.0f, -40.0f, 3.0f, true, false, false, true } },
          true, false },
        { { Keys{ 0, 6, 20.0f, -30.0f, 0.0f, true, false, false, false }, Keys{} }, false, true },
        { { Keys{ 2, 4, 2.0f, 1.0e30f, -1.0e30f, false, true, true, true },
            Keys{ 6, 6, 1.5f, -100.0f, 0.0f, true, false, false, false } },
          true, true },
    } };
    const auto hostile = [](std::uint32_t seed)
    {
        std::vector<float> v = hostileLane(seed, 3000);
        for (std::size_t i = 960; i < 1400; ++i)
            v[i] = 0.0f; // silence across a chunk edge, before the silence reset
        for (std::size_t i = 1800; i < 1810; ++i)
            v[i] = seed % 2 == 0 ? 1.0e30f : -1.0e29f;
        for (std::size_t i = 2200; i < 2300; ++i)
            v[i] = -1.0e-42f;
        for (std::size_t i = 0; i < v.size(); i += 512)
            v[i] = 0.25f;
        return v;
    };
    const auto prepared = [&](VoicedLanes& run, const Row& row, std::uint32_t seed)
    {
        run.voicing.prepare(kRate);
        if (row.unevenLowPass)
            run.voicing.bank[Voicing::V14a + 1].b2 *= 0.75f;
        if (row.hugeWarmState)
            run.voicing.lanes[1].sections[Voicing::V3c] = { 2.3e38f, -3.0e38f };
        run.samples = { hostile(seed), hostile(seed + 1) };
    };
    const bool machineIsWide = test_support::machineHasWideVectors();
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        std::array<VoicedLanes, test_support::kVectorTiers.size()> byWidth;
        for (const test_support::VectorTier tier : test_support::kVectorTiers)
        {
            const test_support::VectorTierScope scope(tier);
            VoicedLanes& run = byWidth[static_cast<std::size_t>(tier)];
            VoicedLanes reference;
            prepared(run, rows[r], 11 + 2 * static_cast<std::uint32_t>(r));
            prepared(reference, rows[r], 11 + 2 * static_cast<std::uint32_t>(r));
            // The state words before every block too: a difference may fade out of the audio.
            std::vector<std::array<Voicing::LaneState, 2>> states;
            std::vector<std::array<Voicing::LaneState, 2>> referenceStates;
            runVoicing(run, rows[r].keys, 512, [&states](Voicing& v) { states.push_back(v.lanes); });
            runVoicing(reference, rows[r].keys, 512,
                       [&referenceStates](Voicing& v)
                       {
                           referenceStates.push_back(v.lanes);
                           for (Voicing::LaneState& lane : v.lanes)
                               lane.blendA = -0.0f;
                       });
            expectSameBits(run, reference, r, true);
            ASSERT_EQ(states.size(), referenceStates.size());
            for (std::size_t b = 0; b < states.size(); ++b)
                for (std::size_t l = 0; l < 2; ++l)
                    for (std::size_t k = 0; k < Voicing::kSectionCount; ++k)
                    {
                        const auto& x = states[b][l].sections[k];
                        const auto& y = referenceStates[b][l].sections[k];
                        ASSERT_EQ(std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(y))
                            << "row " << r << " " << test_support::nameOf(tier) << " block " << b << " lane " << l << " section " << k;
                    }
        }
        for (std::size_t t = 1; t < byWidth.size(); ++t)
            expectSameBits(byWidth[0], byWidth[t], r, true);
        // Blocks of 77 samples put the chunk edges and the silence reset elsewhere.
        for (const test_support::VectorTier tier : test_support::kVectorTiers)
        {
            const test_support::VectorTierScope scope(tier);
            VoicedLanes run;
            prepared(run, rows[r], 11 + 2 * static_cast<std::uint32_t>(r));
            runVoicing(run, rows[r].keys, 77);
            expectSameBits(run, byWidth[0], r, true);
        }
    }
    if (!machineIsWide)
        GTEST_SKIP() << "no AVX2 here: only the four-lane run was checked";
}

TEST(VrelLaneOutputVoicing, FiltersOnlyRunClearsEachLaneAtItsOwnSilenceResets)
{
    // The filters-only run goes on without a look at the resets between them, so each lane's
    // resets must still zero its sections at their own sample: at the first and last sample of
    // a chunk or block, on the samples next to each other, at the same sample in both lanes or
    // in one only. Blocks of several sizes move the chunk edges. The reference runs the whole
    // chain, in which every sample checks the resets, a sample at a time; the state words must
    // match it before every block. Every vector build; one row gives a low-pass section a b2
    // unlike its b0, and the input holds silence and subnormals.
    struct Row
    {
        std::array<Keys, 2> keys;
        bool unevenLowPass;
    };
    const std::array<Row, 2> rows{ {
        { { Keys{}, Keys{ 1, 2, 2.0f, -10.0f, 0.0f, false, false, false, false } }, false },
        { { Keys{ 3, 1, 8.0f, -40.0f, 3.0f, true, false, true, false }, Keys{} }, true },
    } };
    constexpr int n = 2048;
    const std::array<std::vector<int>, 2> resetAt{ {
        { 0, 127, 128, 129, 383, 511, 512, 700, 1023, 1024, 1500, 2047 },
        { 0, 1, 128, 130, 500, 700, 1100, 1500, 1501, 1535, 1536 },
    } };
    LaneResets resets;
    for (std::size_t l = 0; l < 2; ++l)
    {
        resets[l].assign(static_cast<std::size_t>(n), 0);
        for (const int at : resetAt[l])
            resets[l][static_cast<std::size_t>(at)] = 1;
    }
    const auto lane = [](std::uint32_t seed)
    {
        std::vector<float> v = hostileLane(seed, n);
        for (std::size_t i = 0; i < v.size(); ++i)
            if (i == 300 || (i > 600 && i < 1200))
                v[i] = i % 3 == 0 ? 0.0f : (i < 900 ? 0.125f : -1.0e-42f); // no NaN, inf or huge
        for (std::size_t i = 1700; i < 1800; ++i)
            v[i] = 0.0f;
        return v;
    };
    using States = std::vector<std::array<Voicing::LaneState, 2>>;
    // Runs blocks of `size`, each lane with its own resets, and keeps the state words before
    // each block; full: the whole chain throughout.
    const auto run = [&](VoicedLanes& voiced, const Row& row, int size, bool full, States& states)
    {
        voiced.voicing.prepare(kRate);
        if (row.unevenLowPass)
            voiced.voicing.bank[Voicing::V16a + 3].b2 *= 0.5f;
        voiced.samples = { lane(21), lane(22) };
        runVoicingWithResets(voiced, row.keys, size, resets,
                             [full, &states](Voicing& v)
                             {
                                 states.push_back(v.lanes);
                                 if (full)
                                     for (Voicing::LaneState& s : v.lanes)
                                         s.blendA = -0.0f;
                             });
    };
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        VoicedLanes reference;
        States referenceStates;
        run(reference, rows[r], 1, true, referenceStates);
        for (const test_support::VectorTier tier : test_support::kVectorTiers)
        {
            const test_support::VectorTierScope scope(tier);
            for (const int size : { 512, 200, 77, 5, 1 })
            {
                VoicedLanes voiced;
                States states;
                run(voiced, rows[r], size, false, states);
                SCOPED_TRACE(testing::Message() << test_support::nameOf(tier) << " blocks of " << size);
                expectSameBits(voiced, reference, r, true);
                for (std::size_t b = 0; b < states.size(); ++b)
                    for (std::size_t l = 0; l < 2; ++l)
                        for (std::size_t k = 0; k < Voicing::kSectionCount; ++k)
                            ASSERT_EQ(std::bit_cast<std::uint64_t>(states[b][l].sections[k]),
                                      std::bit_cast<std::uint64_t>(
                                          referenceStates[b * static_cast<std::size_t>(size)][l].sections[k]))
                                << "row " << r << " sample " << b * static_cast<std::size_t>(size) << " lane " << l
                                << " section " << k;
            }
        }
    }
    if (!test_support::machineHasWideVectors())
        GTEST_SKIP() << "no AVX2 here: only the four-lane run was checked";
}

TEST(VrelLaneOutputVoicing, AFiltersOnlyBlockThatFailsPartWayRunsItsChunksOneByOne)
{
    // A filters-only block without silence resets first runs all its chunks at once. Plain
    // samples just below the plain magnitude drive the warm low-pass above it in the third
    // chunk of a block only (and, in a second row, a non-finite state word arises there): the
    // block must then give what its chunks give one by one, the whole chain for that chunk.
    // Blocks of 512 and 1000 samples, every vector build, against the whole chain.
    constexpr int n = 3000;
    const float loud = std::nextafter(VrelVoicingFreeRun::kPlainMagnitude, 0.0f);
    for (const bool overflowState : { false, true })
    {
        const auto lanes = [&]()
        {
            std::array<std::vector<float>, 2> v{ hostileLane(31, n), hostileLane(32, n) };
            for (std::size_t l = 0; l < 2; ++l)
            {
                for (std::size_t i = 0; i < v[l].size(); ++i)
                    if (!std::isfinite(v[l][i]) || std::fabs(v[l][i]) > 1.0f)
                        v[l][i] = 0.5f;
                for (std::size_t i = 0; i < v[l].size(); i += 512)
                    v[l][i] = 0.25f;
                for (std::size_t i = 512 + 300 + 20 * l; i < 512 + 380; ++i)
                    v[l][i] = l == 0 ? loud : -loud;
            }
            return v;
        };
        const auto prepared = [&](VoicedLanes& run)
        {
            run.voicing.prepare(kRate);
            run.samples = lanes();
            if (overflowState)
                run.voicing.bank[Voicing::V17].b0 *= 1.0e9f; // overflows to inf at the loud stretch
        };
        const std::array<Keys, 2> keys{ Keys{}, Keys{ 1, 2, 2.0f, -10.0f, 0.0f, false, false, false, false } };
        const LaneResets noResets{ std::vector<std::uint8_t>(n, 0), std::vector<std::uint8_t>(n, 0) };
        const auto inFull = [](Voicing& v)
        {
            for (Voicing::LaneState& s : v.lanes)
                s.blendA = -0.0f;
        };
        VoicedLanes reference;
        prepared(reference);
        runVoicingWithResets(reference, keys, 512, noResets, inFull);
        for (const test_support::VectorTier tier : test_support::kVectorTiers)
        {
            const test_support::VectorTierScope scope(tier);
            for (const int size : { 512, 1000 })
            {
                VoicedLanes run;
                prepared(run);
                runVoicingWithResets(run, keys, size, noResets, [](Voicing&) {});
                SCOPED_TRACE(testing::Message() << "overflow " << overflowState << " " << test_support::nameOf(tier)
                                                << " blocks of " << size);
                expectSameBits(run, reference, 0, true);
            }
        }
    }
    if (!test_support::machineHasWideVectors())
        GTEST_SKIP() << "no AVX2 here: only the four-lane run was checked";
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::dsp

/*
 * Checks that PeakFollowerBank, which moves many ballistic envelopes over one block at once,
 * leaves every envelope, sum and clip flag bit-identical to what a LevelAndGainReductionMeterCore
 * computes through its own ingest calls. Programmes come from hostile() and cores are prepared in
 * pairs. Each pair is compared with expectSamePicture after both advance by the same count. The
 * main comparisons run under atBothWidths, once with eight-lane groups off and once on. Further
 * tests cover runLanes and its silence report, the sameAs and candidate arguments of run, and the
 * gain-reduction block ingest against one ingest per value.
 */
#include "dsp/metering/PeakFollowerBank.h"

#include "support/FloatSweep.h"
#include "support/NonFiniteFloats.h"
#include "support/WideVectorRuns.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace tarvesh::metering
{
namespace
{
using Core = LevelAndGainReductionMeterCore;
using Bank = PeakFollowerBank;

using test_support::bits;

/// A programme with every kind of sample a meter must survive: noise, silence, NaN, infinities,
/// subnormals, values over the clip threshold and huge ones.
std::vector<float> hostile(std::uint32_t seed, int n)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        // Linear congruential step; unsigned wrap makes it modulo 2^32, so a given seed always
        // yields the same programme.
        seed = seed * 1664525u + 1013904223u;
        // Reading the state as signed and scaling by 0.6/2^31 gives noise in [-0.6, 0.6); for
        // example, a state of 0x80000000 maps to exactly -0.6.
        float x = static_cast<float>(static_cast<std::int32_t>(seed)) * (0.6f / 2147483648.0f);
        // The overrides below repeat every 700 samples, and their phases never overlap, so each
        // sample takes at most one of them.
        const int phase = i % 700;
        if (phase > 300 && phase < 420)
            x = (i % 2 == 0) ? 0.0f : -0.0f;
        if (phase == 77)
            x = kNaN;
        if (phase == 78)
            x = -kInf;
        if (phase == 500)
            x = kInf;
        // Nineteen subnormal samples (phases 511 to 529), below the smallest normal float.
        if (phase > 510 && phase < 530)
            x = 1.0e-41f;
        // Two single large samples per cycle: 1.5 here, and at phase 650 a negative value near the
        // float limit.
        if (phase == 600)
            x = 1.5f;
        if (phase == 650)
            x = -3.0e38f;
        v[static_cast<std::size_t>(i)] = x;
    }
    return v;
}

// Both cores of a pair get the same channel count; a failed prepare is reported without stopping
// the test.
void prepare(std::array<Core, 2>& cores, int channels)
{
    LevelAndGainReductionMeterCoreConfig config;
    config.channels = channels;
    for (Core& core : cores)
        EXPECT_TRUE(core.prepare(config));
}

// Comparing bit patterns makes equal NaNs pass and tells +0 from -0. The raw input, output and
// sidechain envelope values are checked too, not only the dB figures the snapshot derives.
void expectSamePicture(const Core& a, const Core& b, int block)
{
    const MeterCoreSnapshot x = a.snapshot();
    const MeterCoreSnapshot y = b.snapshot();
    EXPECT_EQ(bits(x.inputPeakDb), bits(y.inputPeakDb)) << "block " << block;
    EXPECT_EQ(bits(x.inputRmsDb), bits(y.inputRmsDb)) << "block " << block;
    EXPECT_EQ(bits(x.outputPeakDb), bits(y.outputPeakDb)) << "block " << block;
    EXPECT_EQ(bits(x.outputRmsDb), bits(y.outputRmsDb)) << "block " << block;
    EXPECT_EQ(bits(x.sidechainLevelDb), bits(y.sidechainLevelDb)) << "block " << block;
    EXPECT_EQ(x.clipped, y.clipped) << "block " << block;
    EXPECT_EQ(bits(a.inputEnvelope.value), bits(b.inputEnvelope.value)) << "block " << block;
    EXPECT_EQ(bits(a.outputEnvelope.value), bits(b.outputEnvelope.value)) << "block " << block;
    EXPECT_EQ(bits(a.sidechainEnvelope.value), bits(b.sidechainEnvelope.value)) << "block " << block;
}

/// Eleven followers as the engine's meters use them against cores of their own.
void matchesEachCoresOwnIngest()
{
    // Eleven followers as the engine's meters use them: stereo pairs read as frames, single
    // channels, and a sidechain follower; blocks of odd lengths cross the bank's chunks.
    const int n = 9000;
    const std::vector<float> left = hostile(1, n);
    const std::vector<float> right = hostile(2, n);
    // An all-zero channel for the silent pair, whose clip flag must stay false to the end.
    const std::vector<float> quiet(static_cast<std::size_t>(n), 0.0f);
    // Interleaves left and right into frames, the form the stereo cores' own ingest calls read.
    std::vector<float> frames(2 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        frames[2 * static_cast<std::size_t>(i)] = left[static_cast<std::size_t>(i)];
        frames[2 * static_cast<std::size_t>(i) + 1] = right[static_cast<std::size_t>(i)];
    }

    // Index 0 of each pair is fed through its own ingest calls and index 1 through the bank; the
    // two must stay identical block by block.
    std::array<Core, 2> stereo;
    std::array<Core, 2> mono;
    std::array<Core, 2> silent;
    prepare(stereo, 2);
    prepare(mono, 1);
    prepare(silent, 1);
    int block = 0;
    for (int start = 0; start < n; ++block)
    {
        // Every fourth block is one sample long; the rest are 37 + 61 * (block % 5), that is 37,
        // 98, 159, 220 or 281 (block 1 is 98, block 4 is 1). The min trims the final block to end
        // at n.
        const int count = std::min(block % 4 == 0 ? 1 : 37 + 61 * (block % 5), n - start);
        const auto at = static_cast<std::size_t>(start);
        stereo[0].ingestInput(frames.data() + 2 * at, count);
        // The same frames feed input, output and sidechain, so the stereo core's three envelopes
        // all see one signal.
        stereo[0].ingestOutput(frames.data() + 2 * at, count);
        stereo[0].ingestSidechainPostFilter(frames.data() + 2 * at, count);
        mono[0].ingestInput(left.data() + at, count);
        mono[0].ingestOutput(right.data() + at, count);
        silent[0].ingestInput(quiet.data() + at, count);
        silent[0].ingestOutput(quiet.data() + at, count);

        // The bank reads the two channels from the separate left and right arrays, not from the
        // frames. It moves the envelopes inside stereo[1], mono[1] and silent[1] directly; a null
        // second pointer makes a follower single-channel.
        const std::array<Bank::Follower, 7> followers{ {
            { left.data() + at, right.data() + at, &stereo[1].inputEnvelope },
            { left.data() + at, right.data() + at, &stereo[1].outputEnvelope },
            { left.data() + at, right.data() + at, &stereo[1].sidechainEnvelope },
            { left.data() + at, nullptr, &mono[1].inputEnvelope },
            { right.data() + at, nullptr, &mono[1].outputEnvelope },
            { quiet.data() + at, nullptr, &silent[1].inputEnvelope },
            { quiet.data() + at, nullptr, &silent[1].outputEnvelope },
        } };
        std::array<Bank::Outcome, 7> found{};
        // run fills found[i] for followers[i]. The banked cores then take the outcomes:
        // applyLevels with false for input and true for output, and the sidechain takes only the
        // envelope.
        Bank::run(followers.data(), 7, count, found.data());
        stereo[1].applyLevels(found[0], count, false);
        stereo[1].applyLevels(found[1], count, true);
        stereo[1].applySidechainEnvelope(found[2].envelope);
        mono[1].applyLevels(found[3], count, false);
        mono[1].applyLevels(found[4], count, true);
        silent[1].applyLevels(found[5], count, false);
        silent[1].applyLevels(found[6], count, true);

        // Both cores of each pair advance by the same count before the comparison, so the state
        // each one closes per block is compared as well.
        for (auto* pair : { &stereo, &mono, &silent })
        {
            for (Core& core : *pair)
                core.advanceBlock(count);
            expectSamePicture((*pair)[0], (*pair)[1], block);
        }
        start += count;
    }
    // The hostile samples must leave the banked stereo core marked clipped, and silence must never
    // mark it.
    EXPECT_TRUE(stereo[1].snapshot().clipped);
    EXPECT_FALSE(silent[1].snapshot().clipped);
}

/// Layouts of one to twelve followers against cores of their own.
void everyGroupLayoutMatchesEachCoresOwnIngest()
{
    // Layouts of one to twelve followers with followers of two channels in any vector group and
    // followers of the same channels; each follower is checked against a core of its own fed the
    // same samples. Channel -1 is
    // none; channels 0..2 are hostile programmes, 3 is silence.
    struct Layout
    {
        // Each entry is {first channel, second channel}; a second of -1 makes the follower
        // single-channel.
        std::vector<std::array<int, 2>> followers;
    };
    // Seven layouts with one to twelve followers. Repeats such as {0, -1} twice put followers of
    // the same channels into one call, and two-channel followers fall at various positions in the
    // vector groups.
    const std::vector<Layout> layouts{
        { { { 0, -1 } } },
        { { { 0, 1 } } },
        { { { 0, -1 }, { 1, -1 }, { 2, -1 }, { 3, -1 }, { 0, -1 } } },
        { { { 0, -1 }, { 1, -1 }, { 2, -1 }, { 3, -1 }, { 0, 2 }, { 1, -1 } } },
        { { { 3, -1 }, { 1, -1 }, { 2, -1 }, { 0, -1 }, { 2, -1 }, { 1, -1 }, { 0, -1 }, { 3, -1 }, { 1, 0 } } },
        { { { 0, 1 }, { 1, 2 }, { 2, 0 }, { 0, -1 }, { 1, 3 }, { 2, -1 }, { 3, -1 }, { 0, -1 }, { 1, -1 },
            { 2, 1 }, { 3, -1 }, { 0, -1 } } },
        { { { 0, -1 }, { 1, -1 }, { 2, -1 }, { 3, -1 }, { 0, -1 }, { 1, -1 }, { 2, -1 }, { 3, -1 }, { 2, -1 },
            { 1, -1 }, { 0, -1 } } },
    };
    const int n = 3000;
    const std::vector<std::vector<float>> channels{ hostile(11, n), hostile(12, n), hostile(13, n),
                                                    std::vector<float>(static_cast<std::size_t>(n), 0.0f) };
    for (std::size_t l = 0; l < layouts.size(); ++l)
    {
        const auto& layout = layouts[l].followers;
        const std::size_t count = layout.size();
        std::vector<Core> reference(count);
        std::vector<Core> banked(count);
        for (std::size_t f = 0; f < count; ++f)
        {
            LevelAndGainReductionMeterCoreConfig config;
            // A two-channel follower gets a two-channel core so its reference can be fed
            // interleaved frames.
            config.channels = layout[f][1] < 0 ? 1 : 2;
            EXPECT_TRUE(reference[f].prepare(config));
            EXPECT_TRUE(banked[f].prepare(config));
            // Followers of the same channels are measured once only while their envelopes
            // agree: every other one starts elsewhere. Every third has times of its own, so lanes
            // of one vector group run with different coefficients (0 and nearly 1 included).
            reference[f].inputEnvelope.value = banked[f].inputEnvelope.value = f % 2 == 0 ? 0.0f : 0.5f;
            // For f = 1, 4, 7 and 10, f % 4 picks index 1, 0, 3 or 2. So f = 1 takes attack 0.25
            // and release 0, and f = 10 takes attack 0.9999999 and release 0.5.
            if (f % 3 == 1)
            {
                const float attacks[] = { 0.0f, 0.25f, 0.9999999f, 1.0e-30f };
                const float releases[] = { 0.9999999f, 0.0f, 0.5f, 0.99f };
                reference[f].inputEnvelope.attackCoefficient = banked[f].inputEnvelope.attackCoefficient = attacks[f % 4];
                reference[f].inputEnvelope.releaseCoefficient = banked[f].inputEnvelope.releaseCoefficient =
                    releases[f % 4];
            }
        }
        // Scratch buffer for interleaving; n frames is enough for any frameCount.
        std::vector<float> frames(2 * static_cast<std::size_t>(n));
        int block = 0;
        for (int start = 0; start < n; ++block)
        {
            // Block lengths cycle through 1, 54, 107, ... up to 319 with block % 7, trimmed at the
            // end of the programme.
            const int frameCount = std::min(1 + 53 * (block % 7), n - start);
            const auto at = static_cast<std::size_t>(start);
            std::vector<Bank::Follower> followers(count);
            for (std::size_t f = 0; f < count; ++f)
            {
                const float* a = channels[static_cast<std::size_t>(layout[f][0])].data() + at;
                const float* b =
                    layout[f][1] < 0 ? nullptr : channels[static_cast<std::size_t>(layout[f][1])].data() + at;
                followers[f] = { a, b, &banked[f].inputEnvelope };
                // A one-channel reference reads its channel directly; a two-channel one reads both
                // interleaved through frames.
                if (b == nullptr)
                {
                    reference[f].ingestInput(a, frameCount);
                    continue;
                }
                for (int i = 0; i < frameCount; ++i)
                {
                    frames[2 * static_cast<std::size_t>(i)] = a[i];
                    frames[2 * static_cast<std::size_t>(i) + 1] = b[i];
                }
                // frames is refilled for each follower, so each reference ingest finishes before
                // the next follower overwrites the buffer.
                reference[f].ingestInput(frames.data(), frameCount);
            }
            std::vector<Bank::Outcome> found(count);
            Bank::run(followers.data(), static_cast<int>(count), frameCount, found.data());
            for (std::size_t f = 0; f < count; ++f)
            {
                // The outcome is applied as input levels (false), matching the reference's
                // ingestInput.
                banked[f].applyLevels(found[f], frameCount, false);
                reference[f].advanceBlock(frameCount);
                banked[f].advanceBlock(frameCount);
                SCOPED_TRACE(testing::Message() << "layout " << l << " follower " << f);
                expectSamePicture(reference[f], banked[f], block);
            }
            start += frameCount;
        }
    }
}

/// Runs body(wide) with the eight-lane groups turned off, then on (where the machine has them).
template <typename Body>
void atBothWidths(Body body)
{
    // The four-lane pass always runs first; SCOPED_TRACE labels any failure with the width in
    // effect.
    for (const bool wide : { false, true })
    {
        SCOPED_TRACE(wide ? "wide groups" : "four-lane groups");
        const test_support::WideVectorsScope scope(wide);
        body();
    }
}

TEST(PeakFollowerBank, MatchesEachCoresOwnIngestBitForBit)
{
    atBothWidths([] { matchesEachCoresOwnIngest(); });
}

TEST(PeakFollowerBank, EveryGroupLayoutMatchesEachCoresOwnIngestBitForBit)
{
    atBothWidths([] { everyGroupLayoutMatchesEachCoresOwnIngest(); });
}

/// Lanes kept between blocks against run over the same followers.
void lanesKeptBetweenBlocksMoveAsRunMovesTheirFollowers()
{
    // Eleven lanes as the engine's meters keep them (three of two channels first), blocks of odd
    // lengths with a silent stretch that lets the envelopes come to rest, and lanes past count
    // in a used group left holding followers of the block.
    const int n = 6000;
    std::vector<std::vector<float>> channels{ hostile(21, n), hostile(22, n), hostile(23, n),
                                              std::vector<float>(static_cast<std::size_t>(n), 0.0f) };
    // Samples 3000 to 4999 of the three hostile channels are zeroed, letting the envelopes decay
    // before the programme resumes.
    for (std::size_t c = 0; c < 3; ++c)
        std::fill(channels[c].begin() + 3000, channels[c].begin() + 5000, 0.0f);
    constexpr int kLanes = 11;
    // Three two-channel lanes first, then eight single-channel ones; channel 3 is silence
    // throughout.
    const std::array<std::array<int, 2>, kLanes> layout{ { { 0, 1 }, { 1, 2 }, { 2, 0 }, { 0, -1 }, { 1, -1 },
                                                           { 2, -1 }, { 3, -1 }, { 0, -1 }, { 1, -1 }, { 2, -1 },
                                                           { 3, -1 } } };
    std::array<Core::BallisticEnvelope, kLanes> envelopes{};
    Bank::Lanes lanes;
    for (std::size_t k = 0; k < kLanes; ++k)
    {
        // Attack times of 5, 6 or 7 and releases of 700 + 100k give each lane coefficients of its
        // own, which the lanes then copy.
        envelopes[k].prepare(48000.0, 5.0 + static_cast<double>(k % 3), 700.0 + 100.0 * static_cast<double>(k));
        lanes.attack[k] = envelopes[k].attackCoefficient;
        lanes.release[k] = envelopes[k].releaseCoefficient;
    }
    // The same lanes once more, moved by the form that leaves its findings in the lanes' layout.
    Bank::Lanes lanesInPlace = lanes;
    int block = 0;
    for (int start = 0; start < n; ++block)
    {
        const int frameCount = std::min(1 + 37 * (block % 9), n - start);
        // Every third block runs all eleven lanes; the others run 1 + block % 11, so many blocks
        // leave lanes past count unused.
        const int count = block % 3 == 0 ? kLanes : 1 + block % kLanes;
        const auto at = static_cast<std::size_t>(start);
        std::array<Bank::Follower, kLanes> followers{};
        for (std::size_t k = 0; k < kLanes; ++k)
        {
            const float* a = channels[static_cast<std::size_t>(layout[k][0])].data() + at;
            const float* b = layout[k][1] < 0 ? nullptr : channels[static_cast<std::size_t>(layout[k][1])].data() + at;
            followers[k] = { a, b, &envelopes[k] };
            // The lanes take the same channel pointers as the followers each block, because the
            // offset at moves.
            lanes.first[k] = lanesInPlace.first[k] = a;
            lanes.second[k] = lanesInPlace.second[k] = b;
        }
        std::array<Bank::Outcome, kLanes> expected{};
        // run over the same envelopes is the reference; it moves envelopes[k] and fills expected.
        Bank::run(followers.data(), count, frameCount, expected.data());
        // found is sized for every lane, kCount, though only the first count entries are checked.
        std::array<Bank::Outcome, Bank::Lanes::kCount> found{};
        Bank::runLanes(lanes, count, frameCount, found.data());
        Bank::LaneFindings findings;
        // Preset to -1 so that an entry runLanes failed to write could not match.
        findings.sumSquares.fill(-1.0);
        findings.clipMask.fill(-1.0f);
        // The in-place form writes sums and clip masks into findings instead of Outcome records.
        Bank::runLanes(lanesInPlace, count, frameCount, findings);
        for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k)
        {
            SCOPED_TRACE(testing::Message() << "block " << block << " lane " << k);
            EXPECT_EQ(bits(found[k].envelope), bits(expected[k].envelope));
            EXPECT_EQ(std::bit_cast<std::uint64_t>(found[k].sumSquares),
                      std::bit_cast<std::uint64_t>(expected[k].sumSquares));
            EXPECT_EQ(found[k].clipFound, expected[k].clipFound);
            // Both lane sets must end each block with the envelopes where run left the followers'
            // envelopes.
            EXPECT_EQ(bits(lanes.envelope[k]), bits(envelopes[k].value));
            EXPECT_EQ(bits(lanesInPlace.envelope[k]), bits(envelopes[k].value));
            EXPECT_EQ(std::bit_cast<std::uint64_t>(findings.sumSquares[k]),
                      std::bit_cast<std::uint64_t>(expected[k].sumSquares));
            // The clip mask is a float with all bits set on a clip and zero bits otherwise.
            EXPECT_EQ(bits(findings.clipMask[k]), expected[k].clipFound ? 0xffffffffu : 0u);
        }
        // The lanes past count are the caller's to set: as the engine does, from the followers.
        for (std::size_t k = 0; k < kLanes; ++k)
            lanes.envelope[k] = lanesInPlace.envelope[k] = envelopes[k].value;
        start += frameCount;
    }
}

TEST(PeakFollowerBank, LanesKeptBetweenBlocksMoveAsRunMovesTheirFollowers)
{
    atBothWidths([] { lanesKeptBetweenBlocksMoveAsRunMovesTheirFollowers(); });
}

TEST(PeakFollowerBank, SilentBlockOnRestingEnvelopesChangesNothing)
{
    Core::BallisticEnvelope envelope;
    envelope.prepare(48000.0, 5.0, 1300.0);
    const std::vector<float> quiet{ 0.0f, -0.0f, 0.0f };
    // Both pointers name the same silent data, making this a two-channel follower.
    const Bank::Follower follower{ quiet.data(), quiet.data(), &envelope };
    // found starts nonzero and true, so the checks below show run overwriting every field.
    Bank::Outcome found{ 1.0f, 1.0, true };
    Bank::run(&follower, 1, 3, &found);
    // Silence must keep the freshly prepared envelope at +0 bit for bit, even with the -0 sample.
    EXPECT_EQ(bits(envelope.value), bits(0.0f));
    EXPECT_EQ(bits(found.envelope), bits(0.0f));
    EXPECT_EQ(found.sumSquares, 0.0);
    EXPECT_FALSE(found.clipFound);
}

TEST(PeakFollowerBank, LanesSayWhenABlockLeftEveryLevelSilent)
{
    // Two lanes, the second of two channels: silent only when every channel is silent and every
    // envelope rests at 0; the findings then read silence in every lane.
    const std::vector<float> quiet{ 0.0f, -0.0f, 0.0f };
    // Only the last sample is nonzero, and tiny, so a single faint sample must be enough to break
    // silence.
    const std::vector<float> soft{ 0.0f, 0.0f, 1.0e-30f };
    struct Case
    {
        const std::vector<float>* second;
        float envelope;
        bool silent;
    };
    // An envelope starting at -0 still counts as resting; one starting at 1e-20 does not, even on
    // silent channels.
    for (const Case& c : { Case{ &quiet, 0.0f, true }, Case{ &quiet, -0.0f, true }, Case{ &soft, 0.0f, false },
                           Case{ &quiet, 1.0e-20f, false } })
    {
        SCOPED_TRACE(testing::Message() << "envelope " << c.envelope << ", soft " << (c.second == &soft));
        // Fresh lanes for each case; lane 0 reads one silent channel, and lane 1 carries the case
        // under test.
        Bank::Lanes lanes;
        lanes.first[0] = quiet.data();
        lanes.first[1] = quiet.data();
        lanes.second[1] = c.second->data();
        lanes.envelope[1] = c.envelope;
        lanes.attack[1] = 0.5f;
        lanes.release[1] = 0.5f;
        Bank::LaneFindings findings;
        // Preset to 1 and -1 so the silent cases must be seen to clear them.
        findings.sumSquares.fill(1.0);
        findings.clipMask.fill(-1.0f);
        // runLanes returns whether the block left every level silent.
        EXPECT_EQ(Bank::runLanes(lanes, 2, 3, findings), c.silent);
        EXPECT_EQ(findings.sumSquares[1] == 0.0 && lanes.envelope[1] == 0.0f, c.silent);
        // On silence, every lane up to kCount, even past the two that ran, must read zero sums and
        // clear masks.
        if (c.silent)
            for (std::size_t k = 0; k < Bank::Lanes::kCount; ++k)
            {
                EXPECT_EQ(findings.sumSquares[k], 0.0) << "lane " << k;
                EXPECT_EQ(bits(findings.clipMask[k]), 0u) << "lane " << k;
            }
    }
}

TEST(PeakFollowerBank, NamesTheFollowerWhoseOutcomeEachOneTookOver)
{
    // Followers reading the same channels from equal states share one measurement; a follower
    // with another state, other channels or silence on a resting envelope is its own.
    const std::vector<float> left{ 0.5f, -0.25f, 0.125f };
    const std::vector<float> right{ 0.1f, 0.2f, -0.3f };
    std::array<Core::BallisticEnvelope, 6> envelopes{};
    for (Core::BallisticEnvelope& e : envelopes)
        e.prepare(48000.0, 5.0, 1300.0);
    // Only envelope 4 starts away from the prepared state, so follower 4 reads left like followers
    // 0 and 2 but cannot share with them.
    envelopes[4].value = 0.25f;
    const std::array<Bank::Follower, 6> followers{ {
        { left.data(), nullptr, &envelopes[0] },
        { right.data(), nullptr, &envelopes[1] },
        { left.data(), nullptr, &envelopes[2] },
        { left.data(), right.data(), &envelopes[3] },
        { left.data(), nullptr, &envelopes[4] },
        { right.data(), nullptr, &envelopes[5] },
    } };
    std::array<Bank::Outcome, 6> found{};
    std::array<int, 6> sameAs{};
    // Preset to -1 so every entry must be written by run.
    sameAs.fill(-1);
    Bank::run(followers.data(), 6, 3, found.data(), sameAs.data());
    // Follower 2 repeats 0's channel and state, and 5 repeats 1's, so they name 0 and 1. Follower
    // 3 has two channels and 4 another state, so each names itself.
    const std::array<int, 6> expected{ 0, 1, 0, 3, 4, 1 };
    for (std::size_t f = 0; f < followers.size(); ++f)
    {
        SCOPED_TRACE(f);
        EXPECT_EQ(sameAs[f], expected[f]);
        const Bank::Outcome& twin = found[static_cast<std::size_t>(expected[f])];
        EXPECT_EQ(bits(found[f].envelope), bits(twin.envelope));
        EXPECT_EQ(found[f].sumSquares, twin.sumSquares);
    }

    // A silent block on resting envelopes: each follower is its own.
    const std::vector<float> quiet(3, 0.0f);
    std::array<Core::BallisticEnvelope, 2> resting{};
    const std::array<Bank::Follower, 2> silent{ { { quiet.data(), nullptr, &resting[0] },
                                                  { quiet.data(), nullptr, &resting[1] } } };
    // Identical silent followers on resting envelopes still each name themselves, unlike the
    // shared followers above.
    Bank::run(silent.data(), 2, 3, found.data(), sameAs.data());
    EXPECT_EQ(sameAs[0], 0);
    EXPECT_EQ(sameAs[1], 1);
}

TEST(PeakFollowerBank, WithCandidatesOnlyTheNamedFollowerIsATwin)
{
    // Three followers that could all share: the candidates decide which do, a chain of them
    // leading to the first measurement.
    const std::vector<float> left{ 0.5f, -0.25f, 0.125f };
    struct Case
    {
        // candidates[f] names the one earlier follower f may share with, or -1 for none.
        std::array<int, 3> candidates;
        std::array<int, 3> expected;
    };
    // First case: 1 names 0 and 2 names 1, so the chain leads to 0. Second: only 2 may share, with
    // 1. Last: an index not below f is ignored, so 0 and 1 stand alone and 2 shares with 0.
    const Case cases[] = {
        { { -1, 0, 1 }, { 0, 0, 0 } },
        { { -1, -1, 1 }, { 0, 1, 1 } },
        { { -1, -1, -1 }, { 0, 1, 2 } },
        { { 2, 5, 0 }, { 0, 1, 0 } }, // only earlier followers count
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.candidates));
        std::array<Core::BallisticEnvelope, 3> envelopes{};
        for (Core::BallisticEnvelope& e : envelopes)
            e.prepare(48000.0, 5.0, 1300.0);
        const std::array<Bank::Follower, 3> followers{ { { left.data(), nullptr, &envelopes[0] },
                                                         { left.data(), nullptr, &envelopes[1] },
                                                         { left.data(), nullptr, &envelopes[2] } } };
        std::array<Bank::Outcome, 3> found{};
        std::array<int, 3> sameAs{};
        Bank::run(followers.data(), 3, 3, found.data(), sameAs.data(), c.candidates.data());
        for (std::size_t f = 0; f < 3; ++f)
        {
            SCOPED_TRACE(f);
            EXPECT_EQ(sameAs[f], c.expected[f]);
            EXPECT_EQ(bits(found[f].envelope), bits(found[0].envelope));
            EXPECT_EQ(found[f].sumSquares, found[0].sumSquares);
            // Shared or not, every envelope ends on the same value, since all three start alike
            // and read the same samples.
            EXPECT_EQ(bits(envelopes[f].value), bits(found[0].envelope));
        }
    }
}

TEST(LevelAndGainReductionMeterCore, GainReductionBlockEqualsOneIngestPerValue)
{
    std::array<Core, 2> cores;
    prepare(cores, 2);
    Core& one = cores[0];
    Core& block = cores[1];
    // NaN and infinity among the values: the block ingest must treat them exactly as one ingest
    // per value does.
    const std::vector<float> values{ 3.0f, kNaN, -2.0f, 90.0f, kInf, 1.5f, 0.25f };
    for (const float db : values)
        one.ingestGainReductionDb(db);
    block.ingestGainReductionBlock(values.data(), static_cast<int>(values.size()));
    EXPECT_EQ(bits(one.snapshot().gainReductionDb), bits(block.snapshot().gainReductionDb));
    for (Core* core : { &one, &block })
        core->advanceBlock(800); // closes a bin with the block's minimum and maximum
    const HistorySnapshot a = one.getGrHistorySnapshot();
    const HistorySnapshot b = block.getGrHistorySnapshot();
    ASSERT_EQ(a.writeCount, b.writeCount);
    ASSERT_GT(a.writeCount, 0u);
    EXPECT_EQ(bits(a.bins[0].minDb), bits(b.bins[0].minDb));
    EXPECT_EQ(bits(a.bins[0].maxDb), bits(b.bins[0].maxDb));
    // With 90 and infinity among the inputs, the closed bin's maximum reads 80, so both paths must
    // hold values to that ceiling the same way.
    EXPECT_EQ(a.bins[0].maxDb, 80.0f);

    // A block of one repeated value, after a bin has closed.
    const std::vector<float> held(300, 2.5f);
    for (int i = 0; i < 300; ++i)
        one.ingestGainReductionDb(held[static_cast<std::size_t>(i)]);
    block.ingestGainReductionBlock(held.data(), 300);
    for (Core* core : { &one, &block })
        core->advanceBlock(800);
    const HistorySnapshot c = one.getGrHistorySnapshot();
    const HistorySnapshot d = block.getGrHistorySnapshot();
    ASSERT_EQ(c.writeCount, d.writeCount);
    const auto last = static_cast<std::size_t>(c.writeCount - 1);
    EXPECT_EQ(bits(c.bins[last].minDb), bits(d.bins[last].minDb));
    EXPECT_EQ(bits(c.bins[last].maxDb), bits(d.bins[last].maxDb));
    EXPECT_EQ(bits(one.snapshot().gainReductionDb), bits(block.snapshot().gainReductionDb));
}

TEST(LevelAndGainReductionMeterCore, GainReductionBlocksOfHostileValuesEqualOneIngestPerValue)
{
    // Blocks of every length around the four-value steps, each run on the state the blocks
    // before left (an open bin, a freshly closed one), so the bin's own extremes meet ties.
    const std::vector<std::vector<float>> blocks{
        { 0.0f },
        { 3.0f, kNaN, -2.0f, 90.0f, kInf, 1.5f, 0.25f },
        { -0.0f, 0.0f, 2.0f },
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
        { 1.0e30f, -1.0e30f, 1.0e-41f, -1.0e-41f, 80.0f, 79.99999f },
        { 5.0f, 5.0f, 5.0f, -0.0f, 5.0f, 5.0f, 5.0f, 5.0f },
        { -kInf, kNaN, -kInf, kNaN },
        { 12.0f, 0.5f, 0.5f, 12.0f, 6.0f, 6.0f, 0.0f, 80.0f, 80.0f },
        { 1.0e-45f, 2.0f, 1.0e-45f },
        { -5.0f, -5.0f, -5.0f, -5.0f, -5.0f, -5.0f },
        // -0 among eight-value groups, in the four-value group after them, and in the last values.
        { 4.0f, 3.0f, 2.0f, 1.0f, 9.0f, 8.0f, 7.0f, -0.0f, 6.0f, 5.0f, 4.0f, 3.0f },
        { 4.0f, 3.0f, 2.0f, 1.0f, 9.0f, 8.0f, 7.0f, 6.0f, 6.0f, -0.0f, 4.0f, 3.0f },
        { 4.0f, 3.0f, 2.0f, 1.0f, 9.0f, 8.0f, 7.0f, 6.0f, 6.0f, 2.0f, 4.0f, 3.0f, 0.5f, -0.0f },
        // Extremes in each part: the eight-value groups, the four-value group, the last values.
        { 4.0f, 3.0f, 2.0f, 1.0f, 9.0f, 8.0f, 7.0f, 6.0f, 6.0f, 0.25f, 40.0f, 3.0f, 0.125f, 50.0f },
        // Only the last value holds -0 or an extreme: a short block, and one past its whole groups.
        { 2.0f, 3.0f, 1.0f, 7.0f, 0.5f, 9.0f, -0.0f },
        { 2.0f, 3.0f, 1.0f, 7.0f, 0.5f, 9.0f, 60.0f },
        { 2.0f, 3.0f, 1.0f, 7.0f, 0.5f, 9.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 0.0625f },
        { 2.0f, 3.0f, 1.0f, 7.0f, 0.5f, 9.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, -0.0f },
    };
    // Two long blocks join the list: 512 values on a smooth curve between 2 and 10, and 513 small
    // repeating ramps with a NaN every 97 values from index 3.
    std::vector<std::vector<float>> all = blocks;
    std::vector<float> long1(512);
    std::vector<float> long2(513);
    for (std::size_t i = 0; i < long1.size(); ++i)
        long1[i] = 6.0f + 4.0f * std::sin(0.01f * static_cast<float>(i));
    for (std::size_t i = 0; i < long2.size(); ++i)
        long2[i] = (i % 97 == 3) ? kNaN : 0.001f * static_cast<float>(i % 31);
    all.push_back(long1);
    all.push_back(long2);
    // Each pair of width and close interval starts from fresh cores, six runs in all.
    for (const bool wide : { false, true })
    for (int closeEvery : { 1, 2, 3 })
    {
        const test_support::WideVectorsScope scope(wide);
        std::array<Core, 2> cores;
        prepare(cores, 2);
        Core& one = cores[0];
        Core& block = cores[1];
        for (std::size_t b = 0; b < all.size(); ++b)
        {
            SCOPED_TRACE(testing::Message() << "block " << b << " closing every " << closeEvery << ", wide " << wide);
            const std::vector<float>& values = all[b];
            for (const float db : values)
                one.ingestGainReductionDb(db);
            block.ingestGainReductionBlock(values.data(), static_cast<int>(values.size()));
            EXPECT_EQ(bits(one.snapshot().gainReductionDb), bits(block.snapshot().gainReductionDb));
            // The open bin's running extremes and data flag are compared after every block, not
            // only the snapshot.
            EXPECT_EQ(bits(one.grBinMinDb), bits(block.grBinMinDb));
            EXPECT_EQ(bits(one.grBinMaxDb), bits(block.grBinMaxDb));
            EXPECT_EQ(one.grBinHasData, block.grBinHasData);
            // closeEvery of 1, 2 or 3 closes a bin after every block, every second or every third,
            // so blocks also land on open bins that already hold extremes.
            if (b % static_cast<std::size_t>(closeEvery) == 0)
                for (Core* core : { &one, &block })
                    core->advanceBlock(800);
        }
        const HistorySnapshot a = one.getGrHistorySnapshot();
        const HistorySnapshot c = block.getGrHistorySnapshot();
        ASSERT_EQ(a.writeCount, c.writeCount);
        // Every bin slot in the two histories is compared, not only the latest.
        for (std::size_t k = 0; k < a.bins.size(); ++k)
        {
            EXPECT_EQ(bits(a.bins[k].minDb), bits(c.bins[k].minDb));
            EXPECT_EQ(bits(a.bins[k].maxDb), bits(c.bins[k].maxDb));
        }
    }
}
} // namespace
} // namespace tarvesh::metering

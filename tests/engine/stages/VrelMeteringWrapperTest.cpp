/*
 * Tests VrelMeteringWrapper, which takes one block of input, output and sidechain audio plus a
 * gain-reduction trace and feeds per-signal, per-channel and per-lane meter cores. MeterBlock
 * builds that block record from vectors it owns; tests call prepare, ingest blocks and read
 * snapshot. Lane mode 2 meters mid and side, the other modes meter the channels, and a mono block
 * reuses channel 1 for channel 2. Unusable prepare arguments fall back to defaults; unusable
 * blocks, or blocks ingested before prepare, leave the snapshot at its default.
 */
#include "engine/stages/VrelMeteringWrapper.h"

#include "support/EngineTestConstants.h"
#include "support/SineGain.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using test_support::makeSine;

// Converts a linear level to dB; callers here pass only positive levels, since 0 would give
// -infinity.
float db(double linear)
{
    return static_cast<float>(20.0 * std::log10(linear));
}

/// One block's signals: input, output and sidechain each with a left and right channel, plus
/// the gain-reduction trace.
struct MeterBlock
{
    // Every vector starts as n zeros, so any signal a test leaves unset is silent.
    explicit MeterBlock(int n)
        : inL(static_cast<std::size_t>(n)), inR(static_cast<std::size_t>(n)),
          outL(static_cast<std::size_t>(n)), outR(static_cast<std::size_t>(n)),
          scL(static_cast<std::size_t>(n)), scR(static_cast<std::size_t>(n)), gr(static_cast<std::size_t>(n))
    {
    }

    void ingest(VrelMeteringWrapper& meters, std::uint32_t channels, std::uint8_t laneMode,
                bool safety = false)
    {
        meters.ingest(block(channels, laneMode), safety);
    }

    /// The block record; the vectors may have been replaced since construction.
    MeterInputBlock block(std::uint32_t channels, std::uint8_t laneMode)
    {
        // The pointer arrays are members, so the returned record stays valid as long as this
        // MeterBlock lives. They are rebuilt on each call because assigning a vector, as with the
        // makeSine results, can move its data.
        input = { inL.data(), inR.data() };
        output = { outL.data(), outR.data() };
        sidechain = { scL.data(), scR.data() };
        // numSamples is taken from inL's size, so every vector must keep the same length.
        return { input.data(), output.data(), sidechain.data(),
                 gr.data(),    channels,      static_cast<int>(inL.size()),
                 laneMode };
    }

    std::vector<float> inL, inR, outL, outR, scL, scR, gr;
    std::array<const float*, 2> input{};
    std::array<const float*, 2> output{};
    std::array<const float*, 2> sidechain{};
};

// The prepared maximum block size; the 600-sample block in UnusableBlocksAreIgnored exceeds it.
constexpr int kMeterBlock = 512;
constexpr double kRefreshHz = 60.0;

TEST(VrelMeteringWrapper, ConstantLevelsPerChannelAndLane)
{
    VrelMeteringWrapper meters;
    meters.prepare(kRate, kMeterBlock, kRefreshHz);
    MeterBlock b(512);
    b.inL.assign(512, 0.5f);
    b.inR.assign(512, 0.25f);
    b.outL.assign(512, -0.25f);
    b.outR.assign(512, 0.125f);
    b.scL.assign(512, 0.25f);
    b.scR.assign(512, 0.1f);
    for (int i = 0; i < 40; ++i) // 0.4 s: the 5 ms peak attack has long arrived
        b.ingest(meters, 2, 1);
    const MeterSnapshot s = meters.snapshot();
    EXPECT_NEAR(s.inputPeakDb, db(0.5), 0.01);
    // The overall RMS averages the channels' mean squares: sqrt((0.25 + 0.0625) / 2) ≈ 0.395,
    // about -8.06 dB. The overall peak is the louder channel.
    EXPECT_NEAR(s.inputRmsDb, db(std::sqrt((0.25 + 0.0625) / 2.0)), 0.01);
    // The peak uses magnitude, so the -0.25 output reads as db(0.25) ≈ -12.04 dB.
    EXPECT_NEAR(s.outputPeakDb, db(0.25), 0.01);
    EXPECT_NEAR(s.outputRmsDb, db(std::sqrt((0.0625 + 0.015625) / 2.0)), 0.01);
    EXPECT_NEAR(s.channelInputPeakDb[0], db(0.5), 0.01);
    EXPECT_NEAR(s.channelInputPeakDb[1], db(0.25), 0.01);
    EXPECT_NEAR(s.channelOutputPeakDb[0], db(0.25), 0.01);
    EXPECT_NEAR(s.channelOutputPeakDb[1], db(0.125), 0.01);
    // L/R lanes are the channels.
    EXPECT_NEAR(s.laneInputRmsDb[0], db(0.5), 0.01);
    EXPECT_NEAR(s.laneInputRmsDb[1], db(0.25), 0.01);
    EXPECT_NEAR(s.laneOutputRmsDb[0], db(0.25), 0.01);
    EXPECT_NEAR(s.laneOutputRmsDb[1], db(0.125), 0.01);
    // The sidechain level matches the louder sidechain channel, 0.25 rather than 0.1, within a
    // looser 0.05 dB.
    EXPECT_NEAR(s.sidechainLevelDb, db(0.25), 0.05);
    EXPECT_FALSE(s.outputClipped);
    EXPECT_FALSE(s.safetyActive);
}

TEST(VrelMeteringWrapper, MidSideLanes)
{
    VrelMeteringWrapper meters;
    meters.prepare(kRate, kMeterBlock, kRefreshHz);
    MeterBlock b(480);
    // 100 Hz fits whole periods into 480 samples, so the block RMS is the sine's.
    b.inL = makeSine(100.0, 48000.0, 480, 0.5);
    for (std::size_t i = 0; i < 480; ++i)
        b.inR[i] = -b.inL[i];
    b.outL = b.inL;
    b.outR = b.inL; // the output is all mid
    b.ingest(meters, 2, 2);
    MeterSnapshot s = meters.snapshot();
    // -160 dB is the reading for silence; the mid (L+R)/2 is zero when R = -L.
    EXPECT_EQ(s.laneInputRmsDb[0], -160.0f) << "R = -L has no mid";
    // The side (L−R)/2 equals L here, whose RMS is 0.5/√2 ≈ 0.354, about -9.03 dB.
    EXPECT_NEAR(s.laneInputRmsDb[1], db(0.5 / std::sqrt(2.0)), 0.01);
    EXPECT_NEAR(s.laneOutputRmsDb[0], db(0.5 / std::sqrt(2.0)), 0.01);
    EXPECT_EQ(s.laneOutputRmsDb[1], -160.0f);

    // A mono block in M/S is all lane A; channel 2 meters channel 1 again.
    VrelMeteringWrapper mono;
    mono.prepare(kRate, kMeterBlock, kRefreshHz);
    MeterBlock m(480);
    m.inL = makeSine(100.0, 48000.0, 480, 0.5);
    m.outL = m.inL;
    m.inR.assign(480, 0.9f); // not part of a mono block
    m.ingest(mono, 1, 2);
    s = mono.snapshot();
    EXPECT_NEAR(s.laneInputRmsDb[0], db(0.5 / std::sqrt(2.0)), 0.01);
    EXPECT_EQ(s.laneInputRmsDb[1], -160.0f);
    EXPECT_EQ(s.laneOutputRmsDb[1], -160.0f);
    EXPECT_EQ(s.channelInputPeakDb[1], s.channelInputPeakDb[0]);
    // The overall RMS equals the sine's own, so a mono block is not averaged against a silent
    // second channel.
    EXPECT_NEAR(s.inputRmsDb, db(0.5 / std::sqrt(2.0)), 0.01);

    // The same mono block in L/R mode feeds both lanes.
    VrelMeteringWrapper linked;
    linked.prepare(kRate, kMeterBlock, kRefreshHz);
    m.ingest(linked, 1, 0);
    EXPECT_EQ(linked.snapshot().laneInputRmsDb[1], linked.snapshot().laneInputRmsDb[0]);
}

TEST(VrelMeteringWrapper, ChannelAndLaneMetersFollowEveryModeAndChannelChange)
{
    // Blocks that change the lane mode and the channel count (so lanes stop and start being
    // the channels, with envelopes that differ for a while), against cores of their own fed
    // each channel and lane signal directly.
    using Core = metering::LevelAndGainReductionMeterCore;
    VrelMeteringWrapper meters;
    meters.prepare(kRate, kMeterBlock, kRefreshHz);
    // The reference cores use the wrapper's own channel configuration, so any mismatch must come
    // from what the wrapper feeds its cores.
    metering::LevelAndGainReductionMeterCoreConfig config = meters.channelCores[0].getConfig();
    std::array<Core, 4> reference; // channel 1, channel 2, lane A, lane B
    for (Core& core : reference)
        ASSERT_TRUE(core.prepare(config));

    struct Step
    {
        std::uint32_t channels;
        std::uint8_t laneMode;
        int blocks;
    };
    // Each step is {channel count, lane mode, number of blocks}; the sequence moves between L/R,
    // M/S and mono in both directions.
    const Step steps[] = { { 2, 0, 6 }, { 2, 2, 5 }, { 2, 1, 9 }, { 1, 2, 4 }, { 1, 0, 5 }, { 2, 2, 3 }, { 2, 0, 8 } };
    std::uint32_t seed = 7;
    const auto noise = [&seed](float level)
    {
        // A linear congruential generator wrapping modulo 2^32. The signed result divided by 2^31
        // gives noise in [-1, 1) scaled by level, and the 1.2 output level can pass full scale, so
        // the clip flags are compared too.
        seed = seed * 1664525u + 1013904223u;
        return level * static_cast<float>(static_cast<std::int32_t>(seed)) / 2147483648.0f;
    };
    int block = 0;
    for (const Step& step : steps)
        for (int k = 0; k < step.blocks; ++k, ++block)
        {
            // Block lengths cycle through 17, 46, 75, 104 and 133 samples, all under the 512
            // maximum.
            const int n = 17 + 29 * (block % 5);
            MeterBlock b(n);
            for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
            {
                b.inL[i] = noise(0.8f);
                b.inR[i] = noise(0.3f);
                b.outL[i] = noise(1.2f);
                b.outR[i] = noise(0.5f);
            }
            b.ingest(meters, step.channels, step.laneMode);

            const bool stereo = step.channels == 2;
            // In a mono block the channel 2 reference is fed channel 1's signals, as the wrapper
            // does.
            const std::vector<float>& inR = stereo ? b.inR : b.inL;
            const std::vector<float>& outR = stereo ? b.outR : b.outL;
            std::vector<float> inA = b.inL, inB = inR, outA = b.outL, outB = outR;
            if (step.laneMode == 2)
                for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
                {
                    // Mid is (L+R)/2 and side (L−R)/2; in mono, lane A carries the single channel
                    // and lane B is silent.
                    inA[i] = stereo ? (b.inL[i] + b.inR[i]) * 0.5f : b.inL[i];
                    inB[i] = stereo ? (b.inL[i] - b.inR[i]) * 0.5f : 0.0f;
                    outA[i] = stereo ? (b.outL[i] + b.outR[i]) * 0.5f : b.outL[i];
                    outB[i] = stereo ? (b.outL[i] - b.outR[i]) * 0.5f : 0.0f;
                }
            const std::array<std::array<const std::vector<float>*, 2>, 4> feeds{
                { { &b.inL, &b.outL }, { &inR, &outR }, { &inA, &outA }, { &inB, &outB } }
            };
            const std::array<const Core*, 4> banked{ &meters.channelCores[0], &meters.channelCores[1],
                                                     &meters.laneCores[0], &meters.laneCores[1] };
            for (std::size_t c = 0; c < reference.size(); ++c)
            {
                reference[c].ingestInput(feeds[c][0]->data(), n);
                reference[c].ingestOutput(feeds[c][1]->data(), n);
                reference[c].advanceBlock(n);
                SCOPED_TRACE(testing::Message() << "block " << block << " core " << c);
                const metering::MeterCoreSnapshot x = reference[c].snapshot();
                const metering::MeterCoreSnapshot y = banked[c]->snapshot();
                // Comparing bit patterns requires the wrapper's cores to match the references
                // exactly, with no drift across mode or channel changes.
                EXPECT_EQ(std::bit_cast<std::uint32_t>(x.inputPeakDb), std::bit_cast<std::uint32_t>(y.inputPeakDb));
                EXPECT_EQ(std::bit_cast<std::uint32_t>(x.inputRmsDb), std::bit_cast<std::uint32_t>(y.inputRmsDb));
                EXPECT_EQ(std::bit_cast<std::uint32_t>(x.outputPeakDb), std::bit_cast<std::uint32_t>(y.outputPeakDb));
                EXPECT_EQ(std::bit_cast<std::uint32_t>(x.outputRmsDb), std::bit_cast<std::uint32_t>(y.outputRmsDb));
                EXPECT_EQ(x.clipped, y.clipped);
            }
        }
}

TEST(VrelMeteringWrapper, GainReductionIsTheBlocksLastSample)
{
    VrelMeteringWrapper meters;
    meters.prepare(kRate, kMeterBlock, kRefreshHz);
    MeterBlock b(256);
    // The values cycle from 0 to 12, so a maximum or average of the trace would differ from the
    // 3.5 placed last.
    for (std::size_t i = 0; i < 256; ++i)
        b.gr[i] = static_cast<float>(i % 13);
    b.gr.back() = 3.5f;
    b.ingest(meters, 2, 0);
    EXPECT_EQ(meters.snapshot().gainReductionDb, 3.5f);
}

TEST(VrelMeteringWrapper, ClipLatchesUntilResetAndSafetyFlagPasses)
{
    VrelMeteringWrapper meters;
    meters.prepare(kRate, kMeterBlock, kRefreshHz);
    MeterBlock b(128);
    // 1.5 is above full scale on one output channel, which is enough to set outputClipped.
    b.outR[64] = 1.5f;
    b.ingest(meters, 2, 0, true);
    EXPECT_TRUE(meters.snapshot().outputClipped);
    EXPECT_TRUE(meters.snapshot().safetyActive);
    MeterBlock clean(128);
    clean.ingest(meters, 2, 0);
    // The clip flag stays latched after a clean block, while safetyActive follows only the latest
    // ingest's flag.
    EXPECT_TRUE(meters.snapshot().outputClipped);
    EXPECT_FALSE(meters.snapshot().safetyActive);

    meters.reset();
    // reset clears the latched clip and every level back to the default snapshot.
    EXPECT_EQ(meters.snapshot(), MeterSnapshot{});
}

TEST(VrelMeteringWrapper, PrepareFallsBackAsAWhole)
{
    struct Case
    {
        const char* name;
        double rate;
        int block;
        double refresh;
        double usedRate;
        int usedBlock;
        double usedRefresh;
    };
    // Per these cases, any unusable argument sends the rate and refresh back to 48000 and 60
    // together. The block size is kept only when it is usable and at least 512; otherwise it
    // becomes 512.
    const Case cases[] = {
        { "usable", 96000.0, 8192, 30.0, 96000.0, 8192, 30.0 },
        { "block 0", 48000.0, 0, 60.0, 48000.0, 512, 60.0 },
        { "rate out of range, small block", 4000.0, 256, 60.0, 48000.0, 512, 60.0 },
        // The fallback keeps a larger usable block size, so such blocks are still metered.
        { "rate out of range, large block", 4000.0, 2048, 60.0, 48000.0, 2048, 60.0 },
        { "rate above range", 400000.0, 8192, 60.0, 48000.0, 8192, 60.0 },
        { "block too large", 44100.0, 70000, 60.0, 48000.0, 512, 60.0 },
        { "refresh NaN", 44100.0, 1024, std::numeric_limits<double>::quiet_NaN(), 48000.0, 1024, 60.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VrelMeteringWrapper meters;
        meters.prepare(c.rate, c.block, c.refresh);
        ASSERT_TRUE(meters.prepared);
        EXPECT_EQ(meters.maxBlockSize, c.usedBlock);
        EXPECT_EQ(meters.mainCore.getConfig().sampleRate, c.usedRate);
        EXPECT_EQ(meters.laneCores[1].getConfig().refreshRateHz, c.usedRefresh);
        // The interleaved input buffer holds two channels of the block size in use.
        EXPECT_EQ(meters.interleavedInput.size(), 2u * static_cast<std::size_t>(c.usedBlock));

        // Metering a block of exactly the size in use shows the buffers were sized from the
        // fallback values.
        MeterBlock b(c.usedBlock);
        b.inL.assign(b.inL.size(), 0.5f);
        b.ingest(meters, 2, 0);
        EXPECT_GT(meters.snapshot().inputPeakDb, -160.0f) << "a block of the prepared size is metered";
    }
}

TEST(VrelMeteringWrapper, UnusableBlocksAreIgnored)
{
    VrelMeteringWrapper meters;
    meters.prepare(kRate, kMeterBlock, kRefreshHz);
    MeterBlock b(600);
    b.inL.assign(600, 0.5f);
    // Each record breaks one rule: 600 samples over the 512 maximum, three channels, no sidechain,
    // no gain-reduction trace even in mono, or a short block whose right output channel is null.
    MeterInputBlock tooLong = b.block(2, 0);
    MeterInputBlock threeChannels = b.block(3, 0);
    MeterInputBlock noSidechain = b.block(2, 0);
    noSidechain.sidechain = nullptr;
    MeterInputBlock noTrace = b.block(1, 0);
    noTrace.gainReductionDb = nullptr;
    MeterInputBlock shortBlock = b.block(2, 0);
    shortBlock.numSamples = 100;
    const float* missingRight[2] = { b.outL.data(), nullptr };
    shortBlock.output = missingRight;
    // safety is set on every rejected block, yet the snapshot stays at its default, so a rejected
    // block does not even raise safetyActive.
    for (const MeterInputBlock& block : { tooLong, threeChannels, noSidechain, noTrace, shortBlock })
        meters.ingest(block, true);
    EXPECT_EQ(meters.snapshot(), MeterSnapshot{});

    VrelMeteringWrapper unprepared;
    // The output pointers are restored, so the only thing wrong with this block is that prepare
    // was never called.
    shortBlock.output = b.output.data();
    unprepared.ingest(shortBlock, false);
    EXPECT_EQ(unprepared.snapshot(), MeterSnapshot{});
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

/*
 * Tests the single-threaded behaviour of the level and gain-reduction meter core. Audio goes in
 * through the ingest calls, `advanceBlock` closes each block and writes min/max bins into
 * power-of-two history rings, and `snapshot` and the history getters read what has been published.
 * The tests cover refusal before and during `prepare`, ring sizing, bin closing and wrap-around,
 * and the clamping of gain reduction, transfer points and levels. They also cover peak and RMS
 * ballistics, the clip latch, both sidechain modes, invalid blocks and batch advance. Finally they
 * check the sequence-guarded read fallback and that the vectorised dB conversions match the scalar
 * ones bit for bit.
 */
#include "dsp/metering/LevelAndGainReductionMeterCore.h"
#include "support/NonFiniteFloats.h"
#include "support/WideVectorRuns.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <vector>

namespace tarvesh::metering
{
namespace
{

using Core = LevelAndGainReductionMeterCore;
using Config = LevelAndGainReductionMeterCoreConfig;

/// Interleaved frames of a sine of the given amplitude on every channel.
std::vector<float> sineFrames(int frames, int channels, float amplitude, double hz = 1000.0,
                              double rate = 48000.0)
{
    // Frame f and channel c sit at index f × channels + c, and every channel of a frame carries
    // the same sine value.
    std::vector<float> out(static_cast<std::size_t>(frames * channels));
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            out[static_cast<std::size_t>(f * channels + c)] =
                amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * f / rate));
    return out;
}

std::vector<float> constantFrames(int frames, int channels, float value)
{
    return std::vector<float>(static_cast<std::size_t>(frames * channels), value);
}

Config monoConfig()
{
    // A default config except for a single channel.
    Config c;
    c.channels = 1;
    return c;
}

/// Feeds `frames` through one ingest call per block of `block` frames, closing each block.
void runBlocks(Core& core, void (Core::*ingest)(const float*, int), const std::vector<float>& frames,
               int block)
{
    // The frame count comes from the vector's length over the prepared channel count; the last
    // block may be shorter, for example 1000 frames in blocks of 480 gives 480, 480 and 40.
    const int channels = core.getConfig().channels;
    const int total = static_cast<int>(frames.size()) / channels;
    for (int start = 0; start < total; start += block)
    {
        const int n = std::min(block, total - start);
        (core.*ingest)(frames.data() + start * channels, n);
        core.advanceBlock(n);
    }
}

TEST(LevelAndGainReductionMeterCore, FreshCoreReadsSilenceAndIgnoresEverythingUntilPrepared)
{
    Core core;
    // Before `prepare`, the snapshot is the default: levels at the −160 dB floor and no gain
    // reduction.
    EXPECT_EQ(core.snapshot(), MeterCoreSnapshot{});
    EXPECT_EQ(core.snapshot().inputPeakDb, -160.0f);
    EXPECT_EQ(core.snapshot().gainReductionDb, 0.0f);

    const auto loud = constantFrames(64, 2, 2.0f);
    core.ingestInput(loud.data(), 64);
    core.ingestOutput(loud.data(), 64);
    core.ingestSidechainPostFilter(loud.data(), 64);
    core.ingestGainReductionDb(6.0f);
    core.ingestTransferPoint(-3.0f, -6.0f);
    core.advanceBlock(64);
    // Every ingest and advance on an unprepared core is ignored; there is no history ring at all.
    EXPECT_EQ(core.snapshot(), MeterCoreSnapshot{});
    EXPECT_EQ(core.getGrHistoryCapacity(), 0u);
    EXPECT_TRUE(core.getGrHistorySnapshot().bins.empty());
}

TEST(LevelAndGainReductionMeterCore, PrepareRefusesConfigsOutsideTheirRangesAndChangesNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(Config&)> spoil;
    };
    // Each case breaks one field of an otherwise default config; the last two fail only by the bin
    // count, 120 s × 200 Hz = 24000.
    const Case cases[] = {
        { "rate 7999", [](Config& c) { c.sampleRate = 7999.0; } },
        { "rate 384001", [](Config& c) { c.sampleRate = 384001.0; } },
        { "rate NaN", [](Config& c) { c.sampleRate = std::numeric_limits<double>::quiet_NaN(); } },
        { "attack 4", [](Config& c) { c.attackMs = 4.0; } },
        { "release 2000", [](Config& c) { c.releaseMs = 2000.0; } },
        { "release infinite", [](Config& c) { c.releaseMs = std::numeric_limits<double>::infinity(); } },
        { "history 0.5 s", [](Config& c) { c.grHistorySeconds = 0.5; } },
        { "trace 121 s", [](Config& c) { c.detectorTraceSeconds = 121.0; } },
        { "refresh 10 Hz", [](Config& c) { c.refreshRateHz = 10.0; } },
        { "9 channels", [](Config& c) { c.channels = 9; } },
        { "0 channels", [](Config& c) { c.channels = 0; } },
        { "mode 2", [](Config& c) { c.sidechainMode = 2; } },
        { "mode -1", [](Config& c) { c.sidechainMode = -1; } },
        { "reserved flag", [](Config& c) { c.reservedFlag = true; } },
        { "24000 history bins",
          [](Config& c)
          {
              c.grHistorySeconds = 120.0;
              c.refreshRateHz = 200.0;
          } },
        { "24000 trace bins",
          [](Config& c)
          {
              c.detectorTraceSeconds = 120.0;
              c.refreshRateHz = 200.0;
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Core core;
        Config bad;
        c.spoil(bad);
        // Refused on a fresh core, the core stays unprepared.
        EXPECT_FALSE(core.prepare(bad));
        EXPECT_FALSE(core.isPrepared());

        ASSERT_TRUE(core.prepare(monoConfig()));
        const auto loud = constantFrames(480, 1, 0.5f);
        core.ingestInput(loud.data(), 480);
        core.ingestGainReductionDb(4.0f);
        core.advanceBlock(480);
        const MeterCoreSnapshot before = core.snapshot();
        const HistorySnapshot historyBefore = core.getGrHistorySnapshot();

        // Refused on a prepared core, the core keeps its previous config, levels, history and
        // 1024-slot ring untouched.
        EXPECT_FALSE(core.prepare(bad));
        EXPECT_TRUE(core.isPrepared());
        EXPECT_EQ(core.getConfig().channels, 1);
        EXPECT_EQ(core.snapshot(), before);
        EXPECT_EQ(core.getGrHistorySnapshot().bins, historyBefore.bins);
        EXPECT_EQ(core.getGrHistoryCapacity(), 1024u);
    }
}

TEST(LevelAndGainReductionMeterCore, RingsAreSizedToThePowerOfTwoThatHoldsTheirHistory)
{
    struct Case
    {
        double seconds;
        double refreshHz;
        std::size_t capacity;
    };
    // The capacity is the smallest power of two holding seconds × refresh bins, with a floor of
    // 64: 10 × 60 = 600 gives 1024, 120 × 136 = 16320 gives 16384, 2 × 1000 = 2000 gives 2048, and
    // both 60 and 15 bins give 64.
    for (const auto& c : { Case{ 10.0, 60.0, 1024 }, Case{ 1.0, 60.0, 64 }, Case{ 1.0, 15.0, 64 },
                           Case{ 120.0, 136.0, 16384 }, Case{ 2.0, 1000.0, 2048 } })
    {
        SCOPED_TRACE(c.seconds);
        Config config;
        config.grHistorySeconds = c.seconds;
        config.detectorTraceSeconds = 1.0;
        config.refreshRateHz = c.refreshHz;
        Core core;
        ASSERT_TRUE(core.prepare(config));
        EXPECT_EQ(core.getGrHistoryCapacity(), c.capacity);
        EXPECT_EQ(core.getGrHistorySnapshot().bins.size(), c.capacity);
    }
}

TEST(LevelAndGainReductionMeterCore, BinsCloseAtTheRefreshRateAndKeepTheirMinAndMax)
{
    Core core;
    ASSERT_TRUE(core.prepare(Config{}));
    // 800 samples per bin matches 48 kHz at a 60 Hz refresh.
    EXPECT_EQ(core.getSamplesPerBin(), 800u);

    core.ingestGainReductionDb(3.0f);
    core.ingestGainReductionDb(6.0f);
    // The 2048 samples close two bins and leave 448 samples in the open third bin.
    core.advanceBlock(2048); // writes the bins ending at 800 and 1600, both with the same pair
    EXPECT_EQ(core.getGrHistoryValidBinCount(), 2u);
    HistorySnapshot history = core.getGrHistorySnapshot();
    EXPECT_EQ(history.writeCount, 2u);
    EXPECT_EQ(history.totalSamples, 2048u);
    EXPECT_EQ(history.bins[0], (HistoryBin{ 3.0f, 6.0f, 800 }));
    EXPECT_EQ(history.bins[1], (HistoryBin{ 3.0f, 6.0f, 1600 }));
    EXPECT_EQ(history.bins[2], (HistoryBin{ 0.0f, 0.0f, 0 }));

    core.ingestGainReductionDb(2.0f);
    core.advanceBlock(100); // 2148: the third bin is still open
    EXPECT_EQ(core.getGrHistoryValidBinCount(), 2u);
    core.ingestGainReductionDb(2.5f);
    core.advanceBlock(300); // 2448: closes the bin ending at 2400
    history = core.getGrHistorySnapshot();
    EXPECT_EQ(history.writeCount, 3u);
    // The level held when the bin opened (6) belongs to it, so consecutive bins join up.
    EXPECT_EQ(history.bins[2], (HistoryBin{ 2.0f, 6.0f, 2400 }));

    // 2448 + 800 = 3248 closes only the bin ending at 3200, which is filled entirely by the held
    // 2.5.
    core.advanceBlock(800); // nothing new: the held value fills the bin
    EXPECT_EQ(core.getGrHistorySnapshot().bins[3], (HistoryBin{ 2.5f, 2.5f, 3200 }));
}

TEST(LevelAndGainReductionMeterCore, HistoryRingWrapsAround)
{
    Core core;
    ASSERT_TRUE(core.prepare(monoConfig())); // 1024 slots of 800 samples
    // 1030 writes into 1024 slots: write k goes to slot k & 1023, so the first six slots are
    // overwritten and the valid count stops at capacity.
    for (int i = 0; i < 1030; ++i)
    {
        core.ingestGainReductionDb(static_cast<float>(i % 80));
        core.advanceBlock(800);
    }
    const HistorySnapshot history = core.getGrHistorySnapshot();
    EXPECT_EQ(history.writeCount, 1030u);
    EXPECT_EQ(core.getGrHistoryValidBinCount(), 1024u);
    EXPECT_EQ(history.bins[5].endSample, 1030u * 800u); // slot 1029 & 1023
    EXPECT_EQ(history.bins[5].maxDb, static_cast<float>(1029 % 80));
    EXPECT_EQ(history.bins[6].endSample, 7u * 800u); // not yet overwritten
}

TEST(LevelAndGainReductionMeterCore, GainReductionIsSanitizedIntoZeroToEighty)
{
    struct Case
    {
        float in;
        float recorded;
    };
    Core core;
    ASSERT_TRUE(core.prepare(Config{}));
    // Values are clamped to 0..80 dB, with NaN and −inf taking the low end and +inf the high end;
    // the snapshot shows the value without any `advanceBlock`.
    for (const auto& c : { Case{ -3.0f, 0.0f }, Case{ 100.0f, 80.0f }, Case{ kNaN, 0.0f },
                           Case{ kInf, 80.0f }, Case{ -kInf, 0.0f }, Case{ 12.5f, 12.5f } })
    {
        SCOPED_TRACE(c.in);
        core.ingestGainReductionDb(c.in);
        EXPECT_EQ(core.snapshot().gainReductionDb, c.recorded);
    }
}

TEST(LevelAndGainReductionMeterCore, TransferPointIsSanitizedIntoItsRange)
{
    struct Case
    {
        float in;
        float recorded;
    };
    Core core;
    ASSERT_TRUE(core.prepare(Config{}));
    // Only the input side is checked against the −160..24 dB range, with NaN going to −160; the
    // output side passes through unchanged as −6.
    for (const auto& c : { Case{ kNaN, -160.0f }, Case{ kInf, 24.0f }, Case{ -kInf, -160.0f },
                           Case{ 30.0f, 24.0f }, Case{ -200.0f, -160.0f }, Case{ -12.0f, -12.0f } })
    {
        SCOPED_TRACE(c.in);
        core.ingestTransferPoint(c.in, -6.0f);
        EXPECT_EQ(core.snapshot().transferInputDb, c.recorded);
        EXPECT_EQ(core.snapshot().transferOutputDb, -6.0f);
    }
}

TEST(LevelAndGainReductionMeterCore, SineReadsItsPeakAndRmsOnBothPaths)
{
    // Member-function and member-data pointers let one body test both the input and the output
    // path.
    struct Path
    {
        const char* name;
        void (Core::*ingest)(const float*, int);
        float MeterCoreSnapshot::*peak;
        float MeterCoreSnapshot::*rms;
    };
    for (const auto& path : { Path{ "input", &Core::ingestInput, &MeterCoreSnapshot::inputPeakDb,
                                    &MeterCoreSnapshot::inputRmsDb },
                              Path{ "output", &Core::ingestOutput, &MeterCoreSnapshot::outputPeakDb,
                                    &MeterCoreSnapshot::outputRmsDb } })
    {
        SCOPED_TRACE(path.name);
        Core core;
        ASSERT_TRUE(core.prepare(Config{}));
        // One second of a stereo 0.5 sine, in 100 blocks of 480 frames.
        runBlocks(core, path.ingest, sineFrames(48000, 2, 0.5f), 480);
        const double amplitudeDb = 20.0 * std::log10(0.5);
        // A 5 ms attack cannot catch every crest of a 1 kHz sine, so the reading sits just below.
        const float peakDb = core.snapshot().*path.peak;
        EXPECT_LT(peakDb, amplitudeDb);
        EXPECT_GT(peakDb, amplitudeDb - 0.25);
        // A sine's RMS lies 3.01 dB below its peak: −6.02 − 3.01 ≈ −9.03 dBFS.
        EXPECT_NEAR(core.snapshot().*path.rms, amplitudeDb - 10.0 * std::log10(2.0), 0.01);

        // 1300 ms of silence: the peak falls by one time constant (8.69 dB); the block RMS is gone.
        runBlocks(core, path.ingest, constantFrames(62400, 2, 0.0f), 480);
        EXPECT_NEAR(core.snapshot().*path.peak, peakDb - 20.0 * std::log10(std::numbers::e), 0.03);
        // The RMS reading covers only the latest block, so a silent block reads the −160 floor at
        // once.
        EXPECT_EQ(core.snapshot().*path.rms, -160.0f);
    }
}

TEST(LevelAndGainReductionMeterCore, PeakRisesWithTheAttackTime)
{
    Core core;
    ASSERT_TRUE(core.prepare(monoConfig()));
    const auto step = constantFrames(240, 1, 1.0f); // one 5 ms attack time constant
    core.ingestInput(step.data(), 240);
    // 240 frames at 48 kHz is 5 ms, so a unit step reaches 1 − 1/e ≈ 0.632, about −3.99 dB, while
    // the RMS of a constant 1.0 is already 0 dB.
    EXPECT_NEAR(core.snapshot().inputPeakDb, 20.0 * std::log10(1.0 - 1.0 / std::numbers::e), 0.02);
    EXPECT_EQ(core.snapshot().inputRmsDb, 0.0f);
}

TEST(LevelAndGainReductionMeterCore, NonFiniteSamplesReadAsSilenceButCountInTheRms)
{
    Core core;
    ASSERT_TRUE(core.prepare(Config{}));
    std::vector<float> frames;
    for (int f = 0; f < 4800; ++f)
        frames.insert(frames.end(), { f % 2 == 0 ? kNaN : kInf, 0.5f });
    core.ingestOutput(frames.data(), 4800);
    const MeterCoreSnapshot s = core.snapshot();
    // Non-finite samples count as zero in the mean but still count as samples: 4800 × 0.25 over
    // 9600 samples is 0.125, √0.125 ≈ 0.354, about −9.03 dB.
    EXPECT_NEAR(s.outputRmsDb, 20.0 * std::log10(std::sqrt(0.25 / 2.0)), 1e-4);
    EXPECT_NEAR(s.outputPeakDb, 20.0 * std::log10(0.5), 0.01);
    // An infinite sample sets no clip.
    EXPECT_FALSE(s.clipped);
}

TEST(LevelAndGainReductionMeterCore, ClipLatchesUntilClearedByACleanBlock)
{
    Core core;
    ASSERT_TRUE(core.prepare(monoConfig()));
    const auto out = [&](float x)
    {
        core.ingestOutput(&x, 1);
        core.advanceBlock(1);
        return core.getOverIndicator();
    };
    EXPECT_FALSE(out(1.0f));
    EXPECT_FALSE(out(-1.0f));
    // Magnitudes up to 1.0000001f do not latch, but −1.0000002f does, so the sign plays no part.
    EXPECT_FALSE(out(1.0000001f)); // the threshold itself is not a clip
    EXPECT_FALSE(out(kInf));
    EXPECT_TRUE(out(-1.0000002f));
    EXPECT_TRUE(out(0.0f)); // latched

    core.clearOver();
    // `clearOver` takes effect at the next block close only if that block itself held no clip.
    EXPECT_TRUE(out(1.5f)); // a clip in the block asked to clear survives
    core.clearOver();
    EXPECT_FALSE(out(0.5f));
    EXPECT_FALSE(out(0.5f));

    const float loud = 2.0f;
    core.ingestOutput(&loud, 1);
    EXPECT_TRUE(core.snapshot().clipped); // shown as soon as the sample is seen
    core.reset();
    EXPECT_FALSE(core.getOverIndicator());
}

TEST(LevelAndGainReductionMeterCore, SmoothedSidechainDecaysWithTheReleaseWhenNotFed)
{
    Config config = monoConfig();
    Core core;
    ASSERT_TRUE(core.prepare(config));
    // One second of a constant 0.5 lets the smoothed level settle at −6.02 dB.
    runBlocks(core, &Core::ingestSidechainPostFilter, constantFrames(48000, 1, 0.5f), 480);
    const double levelDb = 20.0 * std::log10(0.5);
    EXPECT_NEAR(core.snapshot().sidechainLevelDb, levelDb, 1e-3);

    // 130 blocks of 480 frames is 1300 ms with blocks closing but no sidechain fed, long enough
    // for one release time constant.
    for (int i = 0; i < 130; ++i) // 1300 ms without sidechain input
        core.advanceBlock(480);
    EXPECT_NEAR(core.snapshot().sidechainLevelDb, levelDb - 20.0 * std::log10(std::numbers::e), 0.1);

    // The detector trace follows the level: the last bin holds the decayed level.
    const HistorySnapshot trace = core.getDetectorTraceSnapshot();
    const HistoryBin last = trace.bins[(trace.writeCount - 1) % trace.bins.size()];
    EXPECT_NEAR(last.minDb, core.snapshot().sidechainLevelDb, 0.01);
    // The level fell throughout the last bin, so its max, taken where the bin opened, lies above
    // its min.
    EXPECT_GT(last.maxDb, last.minDb);
}

TEST(LevelAndGainReductionMeterCore, PeakSidechainHoldsEachBlocksPeakOnly)
{
    Config config = monoConfig();
    // Mode 1 reports each block's own sidechain peak.
    config.sidechainMode = 1;
    Core core;
    ASSERT_TRUE(core.prepare(config));
    auto block = sineFrames(480, 1, 0.8f);
    core.ingestSidechainPostFilter(block.data(), 480);
    core.advanceBlock(480);
    // At 1 kHz and 48 kHz a cycle is 48 samples, so sample 12 hits the crest exactly and the peak
    // is 0.8, about −1.94 dB.
    EXPECT_NEAR(core.snapshot().sidechainLevelDb, 20.0 * std::log10(0.8), 0.01);

    block = sineFrames(480, 1, 0.1f);
    core.ingestSidechainPostFilter(block.data(), 480);
    // The new block replaces the old reading rather than being max-combined with it, even before
    // the block is closed.
    EXPECT_NEAR(core.snapshot().sidechainLevelDb, -20.0, 0.01); // the louder block is forgotten
    core.advanceBlock(480);

    core.advanceBlock(480); // no sidechain in this block
    EXPECT_EQ(core.snapshot().sidechainLevelDb, -160.0f);
}

TEST(LevelAndGainReductionMeterCore, InvalidBlocksAreIgnored)
{
    Core core;
    ASSERT_TRUE(core.prepare(Config{}));
    const MeterCoreSnapshot fresh = core.snapshot();
    const auto loud = constantFrames(65537, 2, 0.9f);
    // Lengths of 0, −1 and 65537 are ignored by every call, and so are null sample pointers.
    for (int frames : { 0, -1, 65537 })
    {
        core.ingestInput(loud.data(), frames);
        core.ingestOutput(loud.data(), frames);
        core.ingestSidechainPostFilter(loud.data(), frames);
        core.advanceBlock(frames);
    }
    core.ingestInput(nullptr, 16);
    core.ingestOutput(nullptr, 16);
    core.ingestSidechainPostFilter(nullptr, 16);
    EXPECT_EQ(core.snapshot(), fresh);

    // 65536 frames is accepted, and the buffer holds 65537 stereo frames, so it is long enough.
    core.ingestInput(loud.data(), 65536); // the largest block is accepted
    core.advanceBlock(65536);
    EXPECT_EQ(core.snapshot().totalSamples, 65536u);
    EXPECT_NEAR(core.snapshot().inputRmsDb, 20.0 * std::log10(0.9), 1e-3);
}

TEST(LevelAndGainReductionMeterCore, AdvanceBlocksClosesEachCoreAsItsOwnAdvanceBlockWould)
{
    // Smoothed and peak sidechains, fed and unfed, clips, gain reduction and bin boundaries
    // inside and between blocks; an unprepared core and an unusable length are left alone.
    const auto peakMode = [] { Config c = monoConfig(); c.sidechainMode = 1; return c; }();
    // The test covers stereo and mono smoothed sidechains and a mono peak-mode sidechain.
    const std::vector<Config> configs{ Config{}, monoConfig(), peakMode };
    // Block lengths of 1, 64, 800 and 1000 put the 800-sample bin boundaries both inside blocks
    // and between them.
    for (const int block : { 1, 64, 800, 1000 })
    {
        SCOPED_TRACE(block);
        std::vector<Core> alone(configs.size() + 1);
        std::vector<Core> together(configs.size() + 1); // the last one stays unprepared
        std::vector<Core*> list;
        for (std::size_t c = 0; c < configs.size(); ++c)
        {
            ASSERT_TRUE(alone[c].prepare(configs[c]));
            ASSERT_TRUE(together[c].prepare(configs[c]));
        }
        for (Core& core : together)
            list.push_back(&core);
        for (int b = 0; b < 12; ++b)
        {
            for (std::size_t c = 0; c < configs.size(); ++c)
            {
                const int channels = configs[c].channels;
                // b % 4 == 1 gives a clipping 1.5 amplitude; otherwise the amplitude is 0, 0.25 or
                // 0.5, so silent blocks also occur.
                const auto frames = sineFrames(block, channels, b % 4 == 1 ? 1.5f : 0.25f * static_cast<float>(b % 3));
                const float gr = 2.0f * static_cast<float>(b % 5);
                for (Core* core : { &alone[c], &together[c] })
                {
                    core->ingestInput(frames.data(), block);
                    core->ingestOutput(frames.data(), block);
                    // The sidechain is fed only every third block, so unfed blocks take the
                    // release path.
                    if (b % 3 == 0)
                        core->ingestSidechainPostFilter(frames.data(), block);
                    core->ingestGainReductionBlock(&gr, 1);
                    if (b == 7)
                        core->clearOver();
                }
                alone[c].advanceBlock(block);
            }
            Core::advanceBlocks(list.data(), list.size(), block);
            // A length of 0 and one of kMaxBlockFrames + 1 must be ignored by every core, prepared
            // or not.
            Core::advanceBlocks(list.data(), list.size(), 0);
            Core::advanceBlocks(list.data(), list.size(), Core::kMaxBlockFrames + 1);
            for (std::size_t c = 0; c < list.size(); ++c)
            {
                SCOPED_TRACE(c);
                EXPECT_EQ(together[c].snapshot(), alone[c].snapshot());
                EXPECT_EQ(together[c].getGrHistorySnapshot().bins, alone[c].getGrHistorySnapshot().bins);
                EXPECT_EQ(together[c].getDetectorTraceSnapshot().bins, alone[c].getDetectorTraceSnapshot().bins);
                // An even sequence after the batch shows that no publication was left half
                // written.
                EXPECT_EQ(together[c].published.sequence.load() % 2, 0u);
            }
        }
    }
}

TEST(LevelAndGainReductionMeterCore, ResetReturnsToSilenceWithEmptyHistories)
{
    Core core;
    ASSERT_TRUE(core.prepare(Config{}));
    const auto loud = sineFrames(4800, 2, 1.5f);
    core.ingestInput(loud.data(), 4800);
    core.ingestOutput(loud.data(), 4800);
    core.ingestSidechainPostFilter(loud.data(), 4800);
    core.ingestGainReductionDb(9.0f);
    core.ingestTransferPoint(-10.0f, -12.0f);
    core.advanceBlock(4800);
    ASSERT_NE(core.snapshot(), MeterCoreSnapshot{});

    core.reset();
    EXPECT_EQ(core.snapshot(), MeterCoreSnapshot{});
    // After a reset, gain-reduction bins are zero and detector-trace bins sit at the −160 floor,
    // each with endSample 0.
    for (const HistoryBin& bin : core.getGrHistorySnapshot().bins)
        ASSERT_EQ(bin, (HistoryBin{ 0.0f, 0.0f, 0 }));
    for (const HistoryBin& bin : core.getDetectorTraceSnapshot().bins)
        ASSERT_EQ(bin, (HistoryBin{ -160.0f, -160.0f, 0 }));

    // The next bin starts from nothing: the 9 dB before the reset is gone.
    core.ingestGainReductionDb(1.0f);
    core.advanceBlock(800);
    EXPECT_EQ(core.getGrHistorySnapshot().bins[0], (HistoryBin{ 1.0f, 1.0f, 800 }));
}

TEST(LevelAndGainReductionMeterCore, ReaderFallsBackToItsLastGoodCopyWhileTheWriterIsBusy)
{
    Core core;
    ASSERT_TRUE(core.prepare(Config{}));
    core.ingestGainReductionDb(3.0f);
    MeterCoreSnapshot mine;
    EXPECT_EQ(core.snapshot(mine).gainReductionDb, 3.0f);
    EXPECT_EQ(core.snapshot().gainReductionDb, 3.0f);

    core.ingestGainReductionDb(7.0f);
    // The sequence is even when no write is under way; making it odd makes every read fall back to
    // a previous copy.
    const std::uint64_t even = core.published.sequence.load();
    core.published.sequence.store(even + 1); // as if a publication were under way
    // Without an argument, the read falls back to the core's own last good copy, 3 dB, taken by
    // the earlier read.
    EXPECT_EQ(core.snapshot().gainReductionDb, 3.0f);
    EXPECT_EQ(core.snapshot(mine).gainReductionDb, 3.0f);
    core.published.sequence.store(even + 2);
    EXPECT_EQ(core.snapshot().gainReductionDb, 7.0f);

    Core::AtomicHistoryBin slot;
    Core::storeHistoryBin(slot, { 1.0f, 2.0f, 800 });
    EXPECT_EQ(core.readHistoryBin(slot, {}), (HistoryBin{ 1.0f, 2.0f, 800 }));
    slot.sequence.fetch_add(1);
    // An odd bin sequence makes `readHistoryBin` return the fallback bin it was given.
    EXPECT_EQ(core.readHistoryBin(slot, { 5.0f, 6.0f, 7 }), (HistoryBin{ 5.0f, 6.0f, 7 }));
}

TEST(LevelAndGainReductionMeterCore, LinearToDbfs)
{
    struct Case
    {
        float x;
        float db;
    };
    // The result is 20 log10 |x| clamped to −160..24 dB: NaN reads −160, either infinity reads 24,
    // 1e-8 lands exactly on the floor, 2e-8 sits 6.02 dB above it, and 100, which would be 40 dB,
    // clamps to 24.
    for (const auto& c : { Case{ 1.0f, 0.0f }, Case{ -0.1f, -20.0f }, Case{ kNaN, -160.0f },
                           Case{ kInf, 24.0f }, Case{ -kInf, 24.0f }, Case{ 1.0e-8f, -160.0f },
                           Case{ 2.0e-8f, -153.9794f }, Case{ 100.0f, 24.0f }, Case{ 0.0f, -160.0f } })
    {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(Core::linearToDbfs(c.x), c.db, 1e-4);
    }
}

TEST(LevelAndGainReductionMeterCore, LinearToDbfsBlockIsLinearToDbfsBitForBit)
{
    // The limits and their neighbours, both signs, NaN, infinities, subnormals, the top level
    // and a sweep over the meter's range, in blocks of every length up to the whole list.
    std::vector<float> x{ 0.0f,     -0.0f,   kNaN,     -kNaN,     kInf,     -kInf,    1.0e-8f,  -1.0e-8f,
                          1.0e-41f, 1.0f,    -1.0f,    15.848932f, 15.848933f, 3.0e38f, -3.0e38f, 1.0e-30f };
    x.push_back(std::nextafter(1.0e-8f, 1.0f));
    x.push_back(std::nextafter(1.0e-8f, 0.0f));
    // A geometric sweep in steps of 1.37 from 1e-9 to 100, with both signs.
    for (float v = 1.0e-9f; v < 100.0f; v *= 1.37f)
    {
        x.push_back(v);
        x.push_back(-v);
    }
    // Where the logarithm's reduction turns: powers of two, their neighbours, the last mantissas.
    for (int e = -27; e <= 5; ++e)
    {
        const float p = std::ldexp(1.0f, e);
        for (const float v : { p, std::nextafter(p, 0.0f), std::nextafter(p, 100.0f), 1.5f * p })
            x.push_back(v);
    }
    // Both paths: the four-lane one with the library's logarithm, the wide one with its own.
    for (const bool wide : { false, true })
    {
        const test_support::WideVectorsScope scope(wide);
        // The counts include 0 and values that are not multiples of the lane width, so the tail
        // handling is exercised.
        for (const int count : { 0, 1, 2, 3, 4, 5, 13, 32, 34, static_cast<int>(x.size()) })
        {
            SCOPED_TRACE(testing::Message() << "wide " << wide << ", count " << count);
            // Entries past count keep the sentinel 1.0, which shows the block call writes only
            // count outputs.
            std::vector<float> db(x.size(), 1.0f);
            Core::linearToDbfsBlock(x.data(), db.data(), count);
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(std::bit_cast<std::uint32_t>(db[static_cast<std::size_t>(i)]),
                          std::bit_cast<std::uint32_t>(Core::linearToDbfs(x[static_cast<std::size_t>(i)])))
                    << "x " << x[static_cast<std::size_t>(i)];
            for (std::size_t i = static_cast<std::size_t>(count); i < x.size(); ++i)
                EXPECT_EQ(db[i], 1.0f) << "written past the block at " << i;
        }
    }
}

TEST(LevelAndGainReductionMeterCore, LevelsOfLanesAreLevelsDbOfEachLaneBitForBit)
{
    // Envelopes and sums of squares from silence to overflow (with the envelope's hostile
    // values), one and two channels, at block lengths from one frame to the longest.
    constexpr double kDoubleInf = std::numeric_limits<double>::infinity();
    const std::vector<float> envelopes{ 0.0f,   -0.0f,   kNaN,    kInf,     1.0e-8f,  2.0e-8f, 1.0e-41f, 0.25f,
                                        1.0f,   0.5f,    15.85f,  3.0e38f,  1.0e-5f,  0.7071f, 0.001f,   2.0f };
    const std::vector<double> sums{ 0.0,     1.0e-300, 1.0e-17, 3.0e-9, 0.001, 0.5,   1.0,    7.25,
                                    64.0,    1.0e5,    3.0e38,  1.0e300, kDoubleInf, 12.0, 2.0e-12, 900.0 };
    // Each lane has its own channel count, which sets how the sum of squares is averaged.
    const std::array<int, 16> channels{ 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2 };
    for (const bool wide : { false, true })
    {
        const test_support::WideVectorsScope scope(wide);
        for (const int frameCount : { 1, 64, 333, 65536 })
            for (const int count : { 1, 5, 7, 8, 11, 16 })
            {
                SCOPED_TRACE(testing::Message() << "wide " << wide << ", frames " << frameCount << ", lanes " << count);
                std::array<float, 16> peakDb{};
                std::array<float, 16> rmsDb{};
                Core::levelsDbOfLanes(envelopes.data(), sums.data(), channels.data(), frameCount, count,
                                      peakDb.data(), rmsDb.data());
                for (std::size_t f = 0; f < static_cast<std::size_t>(count); ++f)
                {
                    const Core::LevelsDb expected =
                        Core::levelsDbOf({ envelopes[f], sums[f], false }, frameCount, channels[f]);
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(peakDb[f]), std::bit_cast<std::uint32_t>(expected.peakDb))
                        << "lane " << f;
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(rmsDb[f]), std::bit_cast<std::uint32_t>(expected.rmsDb))
                        << "lane " << f;
                }
            }
    }
}

TEST(LevelAndGainReductionMeterCore, ClampDb)
{
    struct Case
    {
        float value, lo, hi, result;
    };
    // The cases show that a non-finite value first becomes lo and the result is then limited by
    // hi, so with inverted bounds such as 10..0 both 5 and NaN give hi.
    for (const auto& c : { Case{ -200.0f, -160.0f, 24.0f, -160.0f }, Case{ 30.0f, -160.0f, 24.0f, 24.0f },
                           Case{ -6.0f, -160.0f, 24.0f, -6.0f }, Case{ kNaN, -160.0f, 24.0f, -160.0f },
                           Case{ kInf, 0.0f, 80.0f, 0.0f }, Case{ 5.0f, 10.0f, 0.0f, 0.0f },
                           Case{ kNaN, 10.0f, 0.0f, 0.0f } })
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Core::clampDb(c.value, c.lo, c.hi), c.result);
    }
}

TEST(LevelAndGainReductionMeterCore, SilentBlocksReleaseWhatWasHeldAndThenRestAtSilence)
{
    Core core;
    ASSERT_TRUE(core.prepare(Config{}));
    const auto loud = constantFrames(480, 2, 0.5f);
    const auto silent = constantFrames(480, 2, 0.0f);
    core.ingestOutput(loud.data(), 480);
    core.ingestSidechainPostFilter(loud.data(), 480);
    float peak = core.snapshot().outputPeakDb;
    float sidechain = core.snapshot().sidechainLevelDb;
    for (int block = 0; block < 5; ++block)
    {
        core.ingestOutput(silent.data(), 480);
        core.ingestSidechainPostFilter(silent.data(), 480);
        // Without any `advanceBlock`, each silent ingest already lowers the peak and sidechain
        // readings, and the block RMS drops straight to the floor.
        EXPECT_LT(core.snapshot().outputPeakDb, peak);
        EXPECT_LT(core.snapshot().sidechainLevelDb, sidechain);
        EXPECT_EQ(core.snapshot().outputRmsDb, -160.0f);
        peak = core.snapshot().outputPeakDb;
        sidechain = core.snapshot().sidechainLevelDb;
    }

    // After a reset, silence reads the floor immediately instead of releasing from the earlier
    // level.
    core.reset();
    core.ingestInput(silent.data(), 480);
    core.ingestSidechainPostFilter(silent.data(), 480);
    EXPECT_EQ(core.snapshot().inputPeakDb, -160.0f);
    EXPECT_EQ(core.snapshot().inputRmsDb, -160.0f);
    EXPECT_EQ(core.snapshot().sidechainLevelDb, -160.0f);
}
} // namespace
} // namespace tarvesh::metering

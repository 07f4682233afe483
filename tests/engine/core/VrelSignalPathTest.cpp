/*
 * Checks the signal path's setup and its guards. prepare swaps an unusable rate or block size for
 * 48 kHz and 512 samples and sizes every work buffer to the block. process refuses malformed host
 * blocks without writing to them, and validateBlock accepts mono, stereo and one- or two-channel
 * sidechains. reset clears gain reduction and telemetry but keeps parameters and trim targets. The
 * static helpers copyMainTo, clearBuffer and validPrepare are checked on their own, and no state
 * is shared between tests.
 */
#include "engine/core/VrelSignalPath.h"

#include "support/EngineHarness.h"
#include "support/NonFiniteFloats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using test_support::runBlocks;
using test_support::sineSignal;

TEST(VrelSignalPathTest, PrepareFallsBackToOneUsablePair)
{
    struct Case
    {
        const char* name;
        double rate;
        int block;
        double expectedRate;
        int expectedBlock;
    };
    // The whole pair falls back even when only one value is unusable: 44100 Hz with a block of
    // 9000 comes back as 48000 and 512, not 44100 and 512. A block of 8192 is kept.
    const Case cases[] = {
        { "zero rate", 0.0, 256, 48000.0, 512 },
        { "NaN rate", std::numeric_limits<double>::quiet_NaN(), 256, 48000.0, 512 },
        { "infinite rate", std::numeric_limits<double>::infinity(), 256, 48000.0, 512 },
        { "block too long", 44100.0, 9000, 48000.0, 512 },
        { "block of 0", 44100.0, 0, 48000.0, 512 },
        { "largest block", 96000.0, 8192, 96000.0, 8192 },
        { "one sample", 8000.0, 1, 8000.0, 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VrelSignalPath path;
        path.prepare(c.rate, c.block);
        EXPECT_EQ(path.sampleRate, c.expectedRate);
        EXPECT_EQ(path.maxBlockSize, c.expectedBlock);
        EXPECT_TRUE(path.prepared);
        EXPECT_EQ(path.latencySamples(), 0);
        // Every channel of the dry, work and final buffers, and the gain-reduction trace, must
        // hold exactly the resulting block length.
        for (const auto* buffer : { &path.dryBuffer, &path.workBuffer, &path.finalBuffer })
            for (const std::vector<float>& channel : *buffer)
                EXPECT_EQ(channel.size(), static_cast<std::size_t>(c.expectedBlock));
        EXPECT_EQ(path.grTrace.size(), static_cast<std::size_t>(c.expectedBlock));
    }
}

TEST(VrelSignalPathTest, RefusedBlocksLeaveTheHostBuffersUntouched)
{
    VrelSignalPath path;
    path.prepare(48000.0, 64);
    // The host buffers hold 128 samples, twice the prepared 64, so the 65-sample case can be
    // checked for stray writes without running past the vectors.
    std::vector<float> left(128, 0.25f);
    std::vector<float> right(128, -0.25f);
    std::vector<float> key(128, 0.5f);
    float* both[2] = { left.data(), right.data() };
    float* missingRight[2] = { left.data(), nullptr };
    const float* keys[2] = { key.data(), key.data() };
    const float* missingKey[2] = { key.data(), nullptr };

    struct Case
    {
        const char* name;
        VrelProcessBlock block;
    };
    // Each case breaks one rule: a length above the prepared 64 or below 1, a main channel count
    // other than 1 or 2, a null channel array or channel, a sidechain array with a count of 0 or
    // 3, or a null sidechain channel.
    const Case cases[] = {
        { "one sample over the prepared size", { both, nullptr, 2, 0, 65 } },
        { "negative length", { both, nullptr, 2, 0, -1 } },
        { "three main channels", { both, nullptr, 3, 0, 64 } },
        { "no main channels", { nullptr, nullptr, 2, 0, 64 } },
        { "missing right channel", { missingRight, nullptr, 2, 0, 64 } },
        { "sidechain array with a count of 0", { both, keys, 2, 0, 64 } },
        { "sidechain of three channels", { both, keys, 2, 3, 64 } },
        { "missing sidechain channel", { both, missingKey, 2, 2, 64 } },
        { "no samples", { both, nullptr, 2, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        path.process(c.block);
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_EQ(left[i], 0.25f);
            ASSERT_EQ(right[i], -0.25f);
        }
    }

    // Without prepare, even a well-formed stereo block is refused.
    VrelSignalPath unprepared;
    unprepared.process({ both, nullptr, 2, 0, 64 });
    EXPECT_EQ(left[0], 0.25f);
}

TEST(VrelSignalPathTest, ValidateBlockAcceptsMonoStereoAndEitherSidechain)
{
    VrelSignalPath path;
    path.prepare(48000.0, 64);
    std::vector<float> a(64), b(64);
    float* main[2] = { a.data(), b.data() };
    const float* key[2] = { a.data(), b.data() };
    EXPECT_TRUE(path.validateBlock({ main, nullptr, 1, 0, 64 }));
    EXPECT_TRUE(path.validateBlock({ main, nullptr, 2, 0, 64 }));
    EXPECT_TRUE(path.validateBlock({ main, key, 2, 1, 64 }));
    // A mono main input with two sidechain channels and a block of a single sample is valid.
    EXPECT_TRUE(path.validateBlock({ main, key, 1, 2, 1 }));
    EXPECT_TRUE(path.validateBlock({ main, nullptr, 2, 5, 64 })); // no array: the count is not read
}

TEST(VrelSignalPathTest, ResetClearsTheEnginePictureButKeepsTheSettings)
{
    VrelSignalPath path;
    path.prepare(48000.0, 480);
    VrelParameters p = makeDefaultVrelParameters();
    p.bands[vrelBandIndex(1, 0)].thresholdDb = -30.0f;
    p.inputTrimDb = 3.0f;
    path.setParameters(p);
    // The sine first drives band 1, lane 0 past 1 dB of reduction, so reset has something to
    // clear.
    runBlocks(path, sineSignal(1000.0, 0.5, 24000), 480);
    ASSERT_GT(path.bandGainReductionDb(1, 0), 1.0f);

    path.reset();
    for (int band = 0; band < 3; ++band)
        for (int lane = 0; lane < 2; ++lane)
            EXPECT_EQ(path.bandGainReductionDb(band, lane), 0.0f);
    // The fallback snapshot is given a peak of 1, so equality with a default snapshot shows the
    // result came from the cleared path and not from the fallback.
    VrelTelemetrySnapshot lastGood;
    lastGood.inputPeakDb = 1.0f;
    EXPECT_EQ(path.telemetry(lastGood), VrelTelemetrySnapshot{});
    EXPECT_EQ(path.parameters.bands[vrelBandIndex(1, 0)].thresholdDb, -30.0f);
    EXPECT_EQ(path.trim.inputTargetDb, 3.0f);
    EXPECT_TRUE(path.prepared);
}

TEST(VrelSignalPathTest, CopyMainToDuplicatesAMonoChannel)
{
    VrelSignalPath::StereoBuffer buffer{ std::vector<float>(4, 9.0f), std::vector<float>(4, 9.0f) };
    // Only the first 3 samples are copied, so the NaN in the fourth never reaches the buffer and
    // the 9s after the count stay; the single channel fills both sides.
    const float mono[4] = { 1.0f, 2.0f, 3.0f, kNaN };
    const float* channels[1] = { mono };
    VrelSignalPath::copyMainTo(buffer, channels, 1, 3);
    EXPECT_EQ(buffer[0], (std::vector<float>{ 1.0f, 2.0f, 3.0f, 9.0f }));
    EXPECT_EQ(buffer[1], (std::vector<float>{ 1.0f, 2.0f, 3.0f, 9.0f }));
    // A count of 2 zeroes only the first two samples of each channel, leaving 3 and 9 behind them.
    VrelSignalPath::clearBuffer(buffer, 2);
    EXPECT_EQ(buffer[1], (std::vector<float>{ 0.0f, 0.0f, 3.0f, 9.0f }));
}

TEST(VrelSignalPathTest, ValidPrepareNeedsAFiniteRateAndABlockOf1To8192)
{
    // Both block bounds are inclusive: 1 and 8192 pass, 8193 fails, and so do a negative rate and
    // a negative block.
    EXPECT_TRUE(VrelSignalPath::validPrepare(44100.0, 1));
    EXPECT_TRUE(VrelSignalPath::validPrepare(384000.0, 8192));
    EXPECT_FALSE(VrelSignalPath::validPrepare(-1.0, 512));
    EXPECT_FALSE(VrelSignalPath::validPrepare(48000.0, 8193));
    EXPECT_FALSE(VrelSignalPath::validPrepare(48000.0, -5));
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

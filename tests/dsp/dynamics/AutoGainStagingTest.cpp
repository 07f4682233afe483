/*
 * Tests AutoGainStaging: how prepare and the setters sanitise input, how processBlock measures
 * each block's RMS and moves the applied gain toward the target at a limited dB-per-second rate,
 * and how the ramp and unity passes multiply, repair and record gain. Helpers build sines of known
 * RMS and measure a buffer through the class's own static RMS function, so dB results can be
 * compared directly. Some tests write appliedGainDb directly to simulate a corrupted gain.
 */
#include "dsp/dynamics/AutoGainStaging.h"
#include "support/NonFiniteFloats.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <vector>

namespace tarvesh::dynamics
{
namespace
{
constexpr double kNaNd = std::numeric_limits<double>::quiet_NaN();

/// A sine whose RMS is rmsDb dBFS.
std::vector<float> sineAtRms(int n, double rmsDb)
{
    // A sine's RMS is its amplitude over √2, so the amplitude is √2·10^(dB/20); -30 dB gives about
    // 0.0447.
    const double amplitude = std::sqrt(2.0) * std::pow(10.0, rmsDb / 20.0);
    std::vector<float> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) // 1 kHz at 48 kHz: whole periods in 480 samples
        out[static_cast<std::size_t>(i)] =
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * i / 48.0));
    return out;
}

double rmsDbOf(const std::vector<float>& x)
{
    // The const_cast only fits the channel-array parameter type.
    float* channels[] = { const_cast<float*>(x.data()) };
    return AutoGainStaging::measureBlockRms(channels, 1, static_cast<int>(x.size()));
}

TEST(AutoGainStaging, PrepareSanitizesRateAndChannelsAndResetsTheGain)
{
    struct Case
    {
        double rate;
        int channels;
        double usedRate;
        int usedChannels;
    };
    // 4000 and non-finite rates fall back to 48000 while 8000 is kept; channel counts are held
    // within 1..64.
    for (const auto& c :
         { Case{ 4000.0, 1, 48000.0, 1 }, Case{ kNaNd, 0, 48000.0, 1 }, Case{ 44100.0, 100, 44100.0, 64 },
           Case{ 8000.0, -3, 8000.0, 1 }, Case{ std::numeric_limits<double>::infinity(), 2, 48000.0, 2 } })
    {
        SCOPED_TRACE(c.rate);
        AutoGainStaging s;
        // A nonzero gain set first shows that prepare resets it to 0 dB.
        s.setAppliedGainDb(6.0);
        s.prepare(c.rate, c.channels, 512);
        EXPECT_EQ(s.getSampleRate(), c.usedRate);
        EXPECT_EQ(s.getChannels(), c.usedChannels);
        EXPECT_EQ(s.getAppliedGainDb(), 0.0);
        EXPECT_EQ(s.getAppliedGainLinear(), 1.0);
        EXPECT_EQ(s.getLastBlockRmsDb(), -100.0);
    }
}

TEST(AutoGainStaging, GainMovesTowardTheTargetAtTheRateLimit)
{
    AutoGainStaging s;
    s.prepare(48000.0, 1, 480);
    auto block = sineAtRms(480, -30.0);
    float* channels[] = { block.data() };
    s.processBlock(channels, 1, 480);
    EXPECT_NEAR(s.getLastBlockRmsDb(), -30.0, 1e-4);
    EXPECT_NEAR(s.getAppliedGainDb(), 0.06, 1e-4); // 6 dB/s for 10 ms, toward +12 dB
    // The block is processed in place, so its RMS afterwards includes the gain just applied.
    EXPECT_NEAR(rmsDbOf(block), -30.0 + 0.06, 1e-4);

    for (int i = 0; i < 250; ++i) // 2.5 s: the +12 dB wanted is reached after 2 s and held
    {
        block = sineAtRms(480, -30.0);
        channels[0] = block.data();
        s.processBlock(channels, 1, 480);
    }
    // -30 + 12 = -18 dBFS, the default target, which ParamsAreSanitized also shows as the NaN
    // fallback.
    EXPECT_NEAR(s.getAppliedGainDb(), 12.0, 1e-3);
    EXPECT_NEAR(rmsDbOf(block), -18.0, 1e-3);
}

TEST(AutoGainStaging, GainFallsForLoudInputAndStaysWithinItsRange)
{
    struct Case
    {
        const char* name;
        double targetDb;
        double inputRmsDb;
        double settledDb;
    };
    // down settles at the -60 target minus the -3 input; capped would want +70 dB, but the gain
    // range stops at +24.
    for (const auto& c : { Case{ "down", -60.0, -3.0, -57.0 }, Case{ "capped at +24", 0.0, -70.0, 24.0 } })
    {
        SCOPED_TRACE(c.name);
        AutoGainStaging s;
        s.prepare(48000.0, 1, 4800);
        // Fields are target dB, maximum change in dB per second and freeze, in that order.
        s.setParams({ c.targetDb, 60.0, false });
        for (int i = 0; i < 100; ++i) // 10 s at 60 dB/s
        {
            auto block = sineAtRms(4800, c.inputRmsDb);
            float* channels[] = { block.data() };
            s.processBlock(channels, 1, 4800);
        }
        EXPECT_NEAR(s.getAppliedGainDb(), c.settledDb, 1e-3);
    }
}

TEST(AutoGainStaging, QuietOrFrozenBlocksKeepTheGain)
{
    AutoGainStaging s;
    s.prepare(48000.0, 1, 480);
    s.setAppliedGainDb(3.0);
    auto quiet = sineAtRms(480, -90.0);
    float* channels[] = { quiet.data() };
    // The -90 dB block counts as too quiet to steer the gain, yet the held 3 dB still multiplies
    // it: -90 + 3 = -87.
    s.processBlock(channels, 1, 480);
    EXPECT_EQ(s.getAppliedGainDb(), 3.0);
    EXPECT_NEAR(s.getLastBlockRmsDb(), -90.0, 1e-3);
    EXPECT_NEAR(rmsDbOf(quiet), -87.0, 1e-3); // the held gain is still applied

    // Freeze holds the gain even for a -30 dB block that would otherwise pull it up, while the
    // block is still measured.
    s.setParams({ -18.0, 6.0, true });
    auto loud = sineAtRms(480, -30.0);
    channels[0] = loud.data();
    s.processBlock(channels, 1, 480);
    EXPECT_EQ(s.getAppliedGainDb(), 3.0);
    EXPECT_NEAR(s.getLastBlockRmsDb(), -30.0, 1e-4);
}

TEST(AutoGainStaging, UnusableBlocksAreLeftUntouched)
{
    // An object never prepared leaves the buffers and its last measurement at their initial
    // values.
    AutoGainStaging unprepared;
    std::vector<float> a(64, 0.5f), b(64, 0.5f);
    float* both[] = { a.data(), b.data() };
    unprepared.processBlock(both, 2, 64);
    EXPECT_EQ(a, std::vector<float>(64, 0.5f));
    EXPECT_EQ(unprepared.getLastBlockRmsDb(), -100.0);

    AutoGainStaging s;
    s.prepare(48000.0, 1, 64);
    s.setParams({ -18.0, 6.0, true });
    s.setAppliedGainDb(6.0);
    // All-null channels, a null array, zero channels and zero samples are each unusable; none
    // measures or writes, so the last RMS stays at the -100 floor.
    float* none[] = { nullptr, nullptr };
    s.processBlock(none, 2, 64);
    s.processBlock(nullptr, 1, 64);
    s.processBlock(both, 0, 64);
    s.processBlock(both, 2, 0);
    EXPECT_EQ(s.getLastBlockRmsDb(), -100.0);
    EXPECT_EQ(a, std::vector<float>(64, 0.5f));

    s.processBlock(both, 2, 64); // a mono stage uses only the first channel
    // Frozen at the 6 dB set above, the first channel is scaled by 10^(6/20), about 1.995.
    EXPECT_FLOAT_EQ(a[0], 0.5f * static_cast<float>(std::pow(10.0, 6.0 / 20.0)));
    EXPECT_EQ(b, std::vector<float>(64, 0.5f));
}

TEST(AutoGainStaging, NonFiniteSamplesAreIgnoredByTheMeasureAndSilencedByTheGain)
{
    AutoGainStaging s;
    s.prepare(48000.0, 2, 4);
    std::vector<float> left{ 0.5f, kNaN, -0.5f, std::numeric_limits<float>::infinity() };
    // A null second channel of a stereo stage is skipped while the first is still processed.
    float* channels[] = { left.data(), nullptr };
    s.processBlock(channels, 2, 4);
    // Only the two finite samples enter the mean, both of magnitude 0.5, so the RMS is exactly
    // 0.5, about -6.02 dB; counting the others as zero would give about -9 dB.
    EXPECT_NEAR(s.getLastBlockRmsDb(), 20.0 * std::log10(0.5), 1e-9);
    // The gain pass writes 0 over NaN and infinity.
    EXPECT_EQ(left[1], 0.0f);
    EXPECT_EQ(left[3], 0.0f);
    EXPECT_TRUE(std::isfinite(left[0]));

    s.appliedGainDb = kNaNd; // a corrupted gain returns to 0 dB
    std::vector<float> quiet{ 1e-6f, 1e-6f, 1e-6f, 1e-6f };
    channels[0] = quiet.data();
    // The 1e-6 samples sit at -120 dB, too quiet to steer the gain, so the NaN gain is only reset
    // to 0 dB and the samples pass unscaled.
    s.processBlock(channels, 1, 4);
    EXPECT_EQ(s.getAppliedGainDb(), 0.0);
    EXPECT_EQ(quiet[0], 1e-6f);
}

TEST(AutoGainStaging, RampMultipliesEachSampleAndRecordsTheGainReached)
{
    struct Case
    {
        const char* name;
        double startGain;
        double gainStep;
        float firstFactor;
        double recordedDb;
    };
    const double oneDb = std::pow(10.0, 1.0 / 20.0);
    // The recorded gain is the one after the last step, start·step^20, clamped to -80..+24 dB: 1
    // dB a sample records 20 dB; a zero or NaN start acts as unity, and the start is multiplied in
    // as a float, so 1e-300 becomes 0 and 1e300 infinity.
    for (const auto& c : {
             Case{ "double", 2.0, 1.0, 2.0f, 20.0 * std::log10(2.0) },
             Case{ "zero start", 0.0, 1.0, 1.0f, 0.0 },
             Case{ "NaN start", kNaNd, 1.0, 1.0f, 0.0 },
             Case{ "negative step", 2.0, -1.0, 2.0f, 20.0 * std::log10(2.0) },
             Case{ "rising 1 dB a sample", 1.0, oneDb, 1.0f, 20.0 },
             Case{ "ending on 1e-6", 1e-6, 1.0, 1e-6f, -80.0 },
             Case{ "ending on 100", 100.0, 1.0, 100.0f, 24.0 },
             Case{ "underflow to 0", 1e-300, 1e-300, 0.0f, -80.0 },
             Case{ "overflow to infinity", 1e300, 1e300, std::numeric_limits<float>::infinity(), 24.0 },
         })
    {
        SCOPED_TRACE(c.name);
        AutoGainStaging s;
        std::vector<float> data(20, 0.25f);
        s.processMonoWithRamp(data.data(), 20, c.startGain, c.gainStep, false);
        EXPECT_EQ(data[0], 0.25f * c.firstFactor);
        EXPECT_NEAR(s.getAppliedGainDb(), c.recordedDb, 1e-9);
        EXPECT_NEAR(s.getAppliedGainLinear(), std::pow(10.0, c.recordedDb / 20.0), 1e-12);
    }

    AutoGainStaging s;
    std::vector<float> data(20, 0.25f);
    s.processMonoWithRamp(data.data(), 20, 1.0, oneDb, true);
    for (int k = 0; k < 20; ++k)
        EXPECT_NEAR(20.0 * std::log10(data[static_cast<std::size_t>(k)] / 0.25), k, 1e-4) << k;
}

TEST(AutoGainStaging, RampRepairsNonFiniteValuesOnlyWhenAsked)
{
    AutoGainStaging s;
    std::vector<float> data{ kNaN, 3e38f, -std::numeric_limits<float>::infinity(), 0.5f };
    // 3e38 times 10 overflows to infinity and is then zeroed like the NaN and -infinity inputs, so
    // repair runs after the multiply; 0.5 becomes 5.
    s.processMonoWithRamp(data.data(), 4, 10.0, 1.0, true);
    EXPECT_EQ(data, (std::vector<float>{ 0.0f, 0.0f, 0.0f, 5.0f }));

    data = { kNaN, 3e38f, 0.5f };
    s.processMonoWithRamp(data.data(), 3, 10.0, 1.0, false);
    EXPECT_TRUE(std::isnan(data[0]));
    EXPECT_TRUE(std::isinf(data[1]));
    EXPECT_EQ(data[2], 5.0f);

    s.processMonoWithRamp(nullptr, 4, 2.0, 1.0, true); // nothing, not even the recorded gain
    s.processMonoWithRamp(data.data(), 0, 2.0, 1.0, true);
    // The 20 dB is from the 10x ramp above, untouched by the two empty calls.
    EXPECT_NEAR(s.getAppliedGainDb(), 20.0, 1e-9);
}

TEST(AutoGainStaging, RecordedGainFollowsEveryRampCall)
{
    // Calls with alternating gains, as a one-sample-at-a-time trim produces them.
    AutoGainStaging s;
    float x = 1.0f;
    for (double gain : { 2.0, 1.0, 2.0, 2.0, 0.5, 1.0 })
    {
        // Resetting to -5 dB before each call shows that every call overwrites the record, even a
        // one-sample call repeating the previous gain.
        s.setAppliedGainDb(-5.0);
        s.processMonoWithRamp(&x, 1, gain, 1.0, true);
        EXPECT_NEAR(s.getAppliedGainDb(), 20.0 * std::log10(gain), 1e-12) << gain;
        EXPECT_NEAR(s.getAppliedGainLinear(), gain, 1e-12) << gain;
    }
}

TEST(AutoGainStaging, SetAppliedGainDbIsSanitized)
{
    struct Case
    {
        double in;
        double stored;
    };
    // Gains clamp to -80..+24 dB, and any non-finite value, -infinity included, becomes 0 dB
    // rather than the -80 floor.
    for (const auto& c : { Case{ 30.0, 24.0 }, Case{ kNaNd, 0.0 }, Case{ -100.0, -80.0 }, Case{ 6.0, 6.0 },
                           Case{ -std::numeric_limits<double>::infinity(), 0.0 } })
    {
        SCOPED_TRACE(c.in);
        AutoGainStaging s;
        s.setAppliedGainDb(c.in);
        EXPECT_EQ(s.getAppliedGainDb(), c.stored);
        EXPECT_DOUBLE_EQ(s.getAppliedGainLinear(), std::pow(10.0, c.stored / 20.0));
    }
}

TEST(AutoGainStaging, ParamsAreSanitized)
{
    struct Case
    {
        AutoGainStaging::Params in;
        double target;
        double rate;
    };
    // Targets clamp to -60..0 dB and rates to 0..60 dB/s, NaN gives the -18 dB and 6 dB/s
    // defaults, and freeze passes through as given.
    for (const auto& c :
         { Case{ { kNaNd, kNaNd, true }, -18.0, 6.0 }, Case{ { -70.0, -1.0, false }, -60.0, 0.0 },
           Case{ { 3.0, 100.0, false }, 0.0, 60.0 }, Case{ { -24.0, 12.0, false }, -24.0, 12.0 } })
    {
        const AutoGainStaging::Params p = AutoGainStaging::sanitize(c.in);
        EXPECT_EQ(p.targetRmsDb, c.target);
        EXPECT_EQ(p.maxGainChangeDbPerSecond, c.rate);
        EXPECT_EQ(p.freezeGain, c.in.freezeGain);
    }
    AutoGainStaging s;
    // setParams applies the same sanitising before it stores the values.
    s.setParams({ 5.0, kNaNd, true });
    EXPECT_EQ(s.getParams().targetRmsDb, 0.0);
    EXPECT_EQ(s.getParams().maxGainChangeDbPerSecond, 6.0);
}

TEST(AutoGainStaging, MeasureBlockRms)
{
    std::vector<float> zeros(32, 0.0f), full(32, 1.0f), tiny(32, 1e-6f), half(32, -0.5f);
    float* silent[] = { zeros.data(), zeros.data() };
    EXPECT_EQ(AutoGainStaging::measureBlockRms(silent, 2, 32), -100.0);
    float* fullAndMissing[] = { full.data(), nullptr };
    // A null channel is left out of the count as well, so one full-scale channel alone reads 0 dB
    // rather than -3 dB.
    EXPECT_EQ(AutoGainStaging::measureBlockRms(fullAndMissing, 2, 32), 0.0);
    float* tinyOnly[] = { tiny.data() };
    EXPECT_EQ(AutoGainStaging::measureBlockRms(tinyOnly, 1, 32), -100.0); // -120 is floored
    float* fullAndHalf[] = { full.data(), half.data() };
    // The mean square over both channels is (1 + 0.25) / 2 = 0.625, so the dB value is 10·log10 of
    // it.
    EXPECT_NEAR(AutoGainStaging::measureBlockRms(fullAndHalf, 2, 32), 10.0 * std::log10(0.625), 1e-12);
    EXPECT_EQ(AutoGainStaging::measureBlockRms(nullptr, 2, 32), -100.0);
    EXPECT_EQ(AutoGainStaging::measureBlockRms(fullAndHalf, 2, 0), -100.0);
}

TEST(AutoGainStaging, UnityPassRepairsOnlyWhenAsked)
{
    std::vector<float> data{ kNaN, 0.5f, std::numeric_limits<float>::infinity() };
    // With repair off, non-finite samples stay as they are; with repair on they become 0 and
    // finite ones are kept; a null pointer is accepted.
    AutoGainStaging::processMonoUnity(data.data(), 3, false);
    EXPECT_TRUE(std::isnan(data[0]));
    AutoGainStaging::processMonoUnity(data.data(), 3, true);
    EXPECT_EQ(data, (std::vector<float>{ 0.0f, 0.5f, 0.0f }));
    AutoGainStaging::processMonoUnity(nullptr, 3, true);
}
} // namespace
} // namespace tarvesh::dynamics

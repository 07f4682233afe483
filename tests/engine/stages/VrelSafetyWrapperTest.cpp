/*
 * Tests an output stage that scans mono or stereo blocks for non-finite, over-range and long hot
 * runs of samples, and on any of them starts a mute ramp: fade-out, hold, then fade-in. Each test
 * prepares an instance and drives scanPreOutput then applyFinalSafety, or the fused runPass
 * variants, over buffers. It then checks the samples, the public state fields and the telemetry
 * snapshot. The scan only sets flags and triggers. The gain pass multiplies by the ramp gain and
 * zeroes non-finite and tiny samples, so the scan must come first for a fault to shape the block
 * it was found in. A per-sample reference scan and the plain two-call sequence check the
 * vectorised paths bit for bit at both vector widths.
 */
#include "engine/stages/VrelSafetyWrapper.h"

#include "support/NonFiniteFloats.h"
#include "support/WideVectorRuns.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{

// Each test starts from a prepared instance returned by value; at the default 48 kHz its ramp
// lengths are 96, 2400 and 960 samples, as RampLengthsPerRate checks for other rates.
VrelSafetyWrapper makeSafety(double rate = 48000.0, int block = 8192)
{
    VrelSafetyWrapper safety;
    safety.prepare(rate, block);
    return safety;
}

/// One pass (scan, then apply) over a stereo block.
void pass(VrelSafetyWrapper& safety, std::vector<float>& left, std::vector<float>& right)
{
    // Both channels are scanned before either is changed, so a fault on one channel mutes both
    // from the start of this block.
    float* channels[2] = { left.data(), right.data() };
    const int n = static_cast<int>(left.size());
    safety.scanPreOutput(channels, 2, n);
    safety.applyFinalSafety(channels, 2, n);
}

/// The gains the stage applies to a clean signal of ones over n samples, one pass per block.
std::vector<float> gainsOver(VrelSafetyWrapper& safety, int n, int block)
{
    std::vector<float> gains;
    // Only whole blocks run, so n is rounded up to a multiple of block. Each call gets fresh ones,
    // so each output sample equals the gain used for it. No scan runs, so only an earlier trigger
    // moves the ramp.
    for (int done = 0; done < n; done += block)
    {
        std::vector<float> ones(static_cast<std::size_t>(block), 1.0f);
        float* channels[1] = { ones.data() };
        safety.applyFinalSafety(channels, 1, block);
        gains.insert(gains.end(), ones.begin(), ones.end());
    }
    return gains;
}

TEST(VrelSafetyWrapper, NaNMutesFromTheFirstSampleOfItsBlock)
{
    VrelSafetyWrapper safety = makeSafety(48000.0, 512);
    std::vector<float> left(512, 0.5f);
    std::vector<float> right(512, 0.5f);
    right[300] = kNaN;
    pass(safety, left, right);

    // A NaN in the right channel alone raises the flag and leaves the stage in phase 2, the hold,
    // by the end of this 512-sample block.
    EXPECT_TRUE(safety.telemetry().nonFiniteDetected);
    EXPECT_EQ(safety.telemetry().phase, 2);
    for (int i = 0; i < 512; ++i)
    {
        // The scan found the NaN at sample 300 before the gain pass ran, so the 96-sample fade
        // starts at sample 0: gain (95 - i) / 96 reaches 0 at sample 95 and stays there.
        const float gain = i < 95 ? static_cast<float>(95 - i) / 96.0f : 0.0f;
        ASSERT_NEAR(left[i], 0.5f * gain, 1e-6f) << i;
        // The NaN sample itself is replaced by 0 rather than scaled; every other right sample gets
        // the same gain as the left, since both start at 0.5.
        ASSERT_EQ(right[i], i == 300 ? 0.0f : left[i]) << i;
    }
}

TEST(VrelSafetyWrapper, MuteTimelineAtFortyEightKilohertz)
{
    VrelSafetyWrapper safety = makeSafety();
    // A manual trigger enters phase 1 and loads the full 2400-sample hold count at once, before
    // any sample is processed.
    safety.trigger(tarvesh::dsp::EmergencyMutePhase::FadeOut);
    EXPECT_EQ(safety.telemetry().phase, 1);
    EXPECT_EQ(safety.telemetry().muteSamplesRemaining, 2400);

    // 96 fade-out samples ending at 0, 2400 held at 0, 960 fade-in samples ending at 1.
    const std::vector<float> gains = gainsOver(safety, 96 + 2400 + 960 + 64, 8);
    // 3520 samples in blocks of 8 make exactly 440 blocks. Fade-out sample i gets (95 - i) / 96,
    // so even the first sample is already below 1.
    for (int i = 0; i < 96; ++i)
        ASSERT_NEAR(gains[i], static_cast<float>(95 - i) / 96.0f, 1e-6f) << i;
    for (int i = 96; i < 96 + 2400; ++i)
        ASSERT_EQ(gains[i], 0.0f) << i;
    // Fade-in position p gives p / 960, so sample 2496 carries 1/960 and sample 3455 carries
    // exactly 1. The 64 trailing samples check that the gain then stays at 1.
    for (int p = 1; p <= 960; ++p)
        ASSERT_FLOAT_EQ(gains[96 + 2400 + p - 1], static_cast<float>(p) / 960.0f) << p;
    for (std::size_t i = 96 + 2400 + 960; i < gains.size(); ++i)
        ASSERT_EQ(gains[i], 1.0f);
    // Once the fade-in completes, the stage is back in phase 0 with no hold left to count.
    EXPECT_EQ(safety.telemetry().phase, 0);
    EXPECT_EQ(safety.telemetry().muteSamplesRemaining, 0);
}

TEST(VrelSafetyWrapper, PhasesAndHoldCountdown)
{
    VrelSafetyWrapper safety = makeSafety();
    safety.trigger(tarvesh::dsp::EmergencyMutePhase::FadeOut);
    // One 96-sample call finishes the fade-out exactly, leaving phase 2 with the whole hold still
    // ahead.
    gainsOver(safety, 96, 96);
    EXPECT_EQ(safety.telemetry().phase, 2);
    gainsOver(safety, 400, 400);
    // The hold counts down one per processed sample: 2400 - 400 = 2000.
    EXPECT_EQ(safety.telemetry().muteSamplesRemaining, 2000);
    gainsOver(safety, 2000, 2000);
    // Running exactly the remaining 2000 samples ends the hold; phase 3 is the fade-in, with the
    // count at 0.
    EXPECT_EQ(safety.telemetry().phase, 3);
    EXPECT_EQ(safety.telemetry().muteSamplesRemaining, 0);

    // A fault during the fade-in restarts the fade-out from the gain reached.
    gainsOver(safety, 480, 480);
    // After 480 fade-in samples the gain is 480 / 960 = 0.5. The new fade-out multiplies its
    // 95/96, 94/96 steps by that start gain rather than by 1.
    safety.trigger(tarvesh::dsp::EmergencyMutePhase::FadeOut);
    EXPECT_EQ(safety.telemetry().phase, 1);
    const std::vector<float> gains = gainsOver(safety, 2, 1);
    EXPECT_FLOAT_EQ(gains[0], 0.5f * 95.0f / 96.0f);
    EXPECT_FLOAT_EQ(gains[1], 0.5f * 94.0f / 96.0f);
}

TEST(VrelSafetyWrapper, SustainedHotRunTriggersAcrossCalls)
{
    VrelSafetyWrapper safety = makeSafety();
    // The run length is kept in hotRunLength between calls. So these 2047 samples plus one in the
    // next call make 2048, the first length that triggers.
    std::vector<float> hot(2047, 0.8f);
    float* channels[1] = { hot.data() };
    safety.scanPreOutput(channels, 1, 2047);
    EXPECT_FALSE(safety.telemetry().sustainedHotDetected);
    EXPECT_EQ(safety.telemetry().phase, 0);

    // A negative sample counts by its magnitude, so -0.8 continues the run; the scan reads samples
    // only.
    std::vector<float> one(1, -0.8f);
    float* next[1] = { one.data() };
    safety.scanPreOutput(next, 1, 1);
    EXPECT_TRUE(safety.telemetry().sustainedHotDetected);
    EXPECT_EQ(safety.telemetry().phase, 1);
    EXPECT_EQ(one[0], -0.8f) << "the scan changes no sample";

    // A sample of exactly -3 dBFS is not hot and starts the count again.
    safety.reset();
    // 2000 hot samples, then the break at index 2000, then 1999 hot ones: neither run reaches
    // 2048, so nothing triggers.
    std::vector<float> broken(4000, 0.8f);
    broken[2000] = 0.707945764f;
    float* brokenChannels[1] = { broken.data() };
    safety.scanPreOutput(brokenChannels, 1, 4000);
    EXPECT_FALSE(safety.telemetry().sustainedHotDetected);
}

TEST(VrelSafetyWrapper, StuckHotSignalStaysMuted)
{
    VrelSafetyWrapper safety = makeSafety();
    // A counter that would overflow with its next increment keeps triggering instead.
    safety.hotRunLength[0] = INT_MAX;
    // Only the left channel is hot and only its counter was set; the right channel stays at 0.
    std::vector<float> left(512, 0.9f);
    std::vector<float> right(512, 0.0f);
    pass(safety, left, right);
    EXPECT_TRUE(safety.telemetry().sustainedHotDetected);
    // The counter is not wrapped into negative values, so it still counts as past the limit after
    // a pass.
    EXPECT_GT(safety.hotRunLength[0], 2047);
    // Every hot sample past the limit triggers again. So over 20 more blocks of 512, longer than
    // the 3456-sample mute cycle, the phase never returns to 0 and each block ends at gain 0.
    for (int block = 0; block < 20; ++block)
    {
        std::fill(left.begin(), left.end(), 0.9f);
        pass(safety, left, right);
        EXPECT_GT(safety.hotRunLength[0], 2047);
        EXPECT_NE(safety.telemetry().phase, 0);
        EXPECT_EQ(left.back(), 0.0f) << "block " << block;
    }
}

TEST(VrelSafetyWrapper, OverRangeSampleIsAttenuatedNotClipped)
{
    VrelSafetyWrapper safety = makeSafety();
    // 100 exceeds kOverRangeLevel, so the scan triggers on sample 0; four samples are far too few
    // for a sustained run.
    std::vector<float> left(4, 100.0f);
    std::vector<float> right(4, 0.0f);
    pass(safety, left, right);
    EXPECT_TRUE(safety.telemetry().overRangeDetected);
    EXPECT_FALSE(safety.telemetry().sustainedHotDetected);
    // The sample keeps its value times the fade gain: 100 × 95/96 ≈ 98.96 for sample 0 and 100 ×
    // 92/96 for sample 3.
    EXPECT_FLOAT_EQ(left[0], 100.0f * 95.0f / 96.0f);
    EXPECT_FLOAT_EQ(left[3], 100.0f * 92.0f / 96.0f);
}

TEST(VrelSafetyWrapper, TinyResultsAreFlushed)
{
    VrelSafetyWrapper safety = makeSafety();
    // ±1e-25 lie below the 1e-20 flush threshold and become 0, while 1e-19 is kept. No sample is
    // hot, so the gain stays 1 and the phase stays 0.
    std::vector<float> x = { 1e-25f, -1e-25f, 1e-19f, 0.0f, -0.0f, 0.25f };
    float* channels[1] = { x.data() };
    safety.scanPreOutput(channels, 1, 6);
    safety.applyFinalSafety(channels, 1, 6);
    EXPECT_EQ(x, (std::vector<float>{ 0.0f, 0.0f, 1e-19f, 0.0f, 0.0f, 0.25f }));
    EXPECT_EQ(safety.telemetry().phase, 0);
    // isDenormal tests magnitude against the flush threshold, not the float subnormal range: NaN
    // fails it, while -1e-21, a normal float, passes.
    EXPECT_FALSE(VrelSafetyWrapper::isDenormal(kNaN));
    EXPECT_TRUE(VrelSafetyWrapper::isDenormal(-1e-21f));
}

TEST(VrelSafetyWrapper, TheGainOnePassFollowsTheSampleRuleEverywhere)
{
    // The gain-1 pass works four samples at a time: every sample must still follow the rule
    // (a non-finite one becomes 0 and is reported, a value below 1e-20 other than zero becomes 0,
    // the rest keeps its bits, -0 included), in every position of an odd-length block.
    std::vector<float> x;
    // 103 samples make an odd length, so four-sample steps leave a tail of three.
    for (int i = 0; i < 103; ++i)
        x.push_back(0.3f * std::sin(0.37f * static_cast<float>(i)));
    const float specials[] = { kNaN, -0.0f, 1.0e-21f, -1.0e-39f, 1.0e-20f, std::numeric_limits<float>::infinity(),
                               0.0f, -3.0e-20f };
    // Positions 5, 18, 31, …, 96 step by 13, so the specials land on every remainder modulo 4.
    for (std::size_t i = 0; i < std::size(specials); ++i)
        x[5 + 13 * i] = specials[i];
    for (const bool withNaN : { false, true })
    {
        std::vector<float> block = x;
        // Without the NaN case the infinity is replaced too, so no non-finite sample is left and
        // the flag must stay false.
        if (!withNaN)
            for (float& v : block)
                v = std::isfinite(v) ? v : 0.5f;
        // The expected block applies the rule one sample at a time: non-finite to 0, then anything
        // isDenormal accepts to 0.
        std::vector<float> expected = block;
        for (float& v : expected)
        {
            v = std::isfinite(v) ? v : 0.0f;
            v = VrelSafetyWrapper::isDenormal(v) ? 0.0f : v;
        }
        VrelSafetyWrapper safety = makeSafety();
        float* channels[1] = { block.data() };
        // No scan precedes this call, so the gain is 1 throughout and only the sample rule acts.
        // The gain pass still reports non-finite input on its own.
        safety.applyFinalSafety(channels, 1, static_cast<int>(block.size()));
        for (std::size_t i = 0; i < block.size(); ++i)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(block[i]), std::bit_cast<std::uint32_t>(expected[i])) << i;
        EXPECT_EQ(safety.telemetry().nonFiniteDetected, withNaN);
    }

    // A scan of a channel that stays within -3 dBFS ends any hot run.
    VrelSafetyWrapper safety = makeSafety();
    // A run of 1000 ends at 0 after nine samples of 0.7, which is below the hot level.
    safety.hotRunLength[0] = 1000;
    std::vector<float> quiet(9, 0.7f);
    float* channels[1] = { quiet.data() };
    safety.scanPreOutput(channels, 1, 9);
    EXPECT_EQ(safety.hotRunLength[0], 0);
    EXPECT_EQ(safety.telemetry().phase, 0);
}

TEST(VrelSafetyWrapper, RampLengthsPerRate)
{
    struct Case
    {
        const char* name;
        double rate;
        int block;
        int fadeOut;
        int hold;
        int fadeIn;
        int holdRounded;
        int maxBlock;
    };
    // An unusable rate falls back to the 48 kHz lengths and a zero block to 512. 44.1 kHz gives 88
    // (0.002 × 44100 = 88.2), 2205 and 882. At 500 kHz the three ramp lengths stop at 768, 19200
    // and 7680, while holdRounded follows the rate, 0.05 × 500000 = 25000. Below 1 Hz every length
    // is at least 1, and at 1e300 holdRounded stops at INT_MAX.
    const Case cases[] = {
        { "unusable rate and block", 0.0, 0, 96, 2400, 960, 2400, 512 },
        { "NaN rate", std::numeric_limits<double>::quiet_NaN(), 64, 96, 2400, 960, 2400, 64 },
        { "44.1 kHz", 44100.0, 16384, 88, 2205, 882, 2205, 16384 },
        { "96 kHz", 96000.0, 512, 192, 4800, 1920, 4800, 512 },
        { "500 kHz", 500000.0, 8192, 768, 19200, 7680, 25000, 8192 },
        { "below 1 Hz", 0.5, 1, 1, 1, 1, 1, 1 },
        { "absurd rate", 1e300, 1, 768, 19200, 7680, INT_MAX, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VrelSafetyWrapper safety = makeSafety(c.rate, c.block);
        EXPECT_EQ(safety.fadeOutSamples, c.fadeOut);
        EXPECT_EQ(safety.holdSamples, c.hold);
        EXPECT_EQ(safety.fadeInSamples, c.fadeIn);
        EXPECT_EQ(safety.holdSamplesRounded, c.holdRounded);
        EXPECT_EQ(safety.maxBlockSize, c.maxBlock);
    }
}

TEST(VrelSafetyWrapper, UnusableCallsChangeNothing)
{
    // Every sample is NaN, so any pass that ran would zero samples or raise nonFiniteDetected;
    // both staying as they were shows the call was refused.
    std::vector<float> buffer(64, kNaN);
    // The second pointer starts 8 samples into the first, so two 32-sample channels overlap.
    float* overlapping[2] = { buffer.data(), buffer.data() + 8 };
    float* single[1] = { buffer.data() };
    struct Case
    {
        const char* name;
        bool prepare;
        float* const* channels;
        int channelCount;
        int numSamples;
    };
    // The last case asks for 65 samples, more than the block of 32 this instance is prepared for.
    const Case cases[] = {
        { "unprepared", false, single, 1, 64 },
        { "overlapping channels", true, overlapping, 2, 32 },
        { "three channels", true, overlapping, 3, 32 },
        { "longer than the limit", true, single, 1, 65 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VrelSafetyWrapper safety;
        if (c.prepare)
            safety.prepare(48000.0, 32);
        safety.scanPreOutput(c.channels, c.channelCount, c.numSamples);
        safety.applyFinalSafety(c.channels, c.channelCount, c.numSamples);
        // All three entry points are tried in each case, so each refuses on its own.
        safety.runPass(c.channels, c.channelCount, c.numSamples);
        for (const float x : buffer)
            ASSERT_TRUE(std::isnan(x));
        EXPECT_FALSE(safety.telemetry().nonFiniteDetected);
        EXPECT_EQ(safety.telemetry().phase, 0);
    }
}

TEST(VrelSafetyWrapper, ResetDuringMuteRestoresGainAndClearsFlags)
{
    VrelSafetyWrapper safety = makeSafety();
    std::vector<float> left(200, kNaN);
    std::vector<float> right(200, 2000.0f);
    // NaN on the left and 2000 on the right raise two flags and start the mute.
    pass(safety, left, right);
    ASSERT_NE(safety.telemetry().phase, 0);
    // reset clears the flags and the ramp in mid-mute: the next four samples get gain 1, with no
    // fade-in.
    safety.reset();
    const SafetyTelemetry t = safety.telemetry();
    EXPECT_EQ(t.phase, 0);
    EXPECT_FALSE(t.nonFiniteDetected || t.overRangeDetected || t.sustainedHotDetected);
    EXPECT_EQ(gainsOver(safety, 4, 4), std::vector<float>(4, 1.0f));
}

TEST(VrelSafetyWrapper, TwoPassesPerBlockAdvanceTheRampTwice)
{
    // The signal path runs one instance over its input and its output: the hold then lasts
    // half as many blocks.
    VrelSafetyWrapper safety = makeSafety(48000.0, 48);
    std::vector<float> left(48, 0.5f);
    std::vector<float> right(48, 0.5f);
    // The first pass triggers and runs 48 of the 96 fade-out samples. The second, on a clean
    // block, runs the other 48, ends on gain 0 and enters the hold.
    left[0] = kNaN;
    pass(safety, left, right); // input pass
    std::fill(left.begin(), left.end(), 0.5f);
    pass(safety, left, right); // output pass
    EXPECT_EQ(safety.telemetry().phase, 2);
    EXPECT_EQ(right.back(), 0.0f);
}

/// The scan as one rule per sample, written out plainly: the reference for the stage's scan.
void referenceScan(VrelSafetyWrapper& safety, float* const* channels, int channelCount, int n)
{
    // Each channel reads its run from hotRunLength before its samples and stores it after, so runs
    // carry across calls.
    for (int k = 0; k < channelCount; ++k)
    {
        int run = safety.hotRunLength[static_cast<std::size_t>(k)];
        for (int i = 0; i < n; ++i)
        {
            const float a = std::fabs(channels[k][i]);
            // A NaN fails this comparison, so it falls through to the finite check instead of
            // counting as quiet. A sample equal to kHotLevel is quiet and ends the run.
            if (a <= VrelSafetyWrapper::kHotLevel)
            {
                run = 0;
                continue;
            }
            if (!std::isfinite(a))
            {
                safety.status.nonFiniteDetected = true;
                safety.trigger(tarvesh::dsp::EmergencyMutePhase::FadeOut);
                // A non-finite sample triggers and also ends the run, so it never adds to it.
                run = 0;
                continue;
            }
            // An over-range sample triggers here and still counts toward the hot run below.
            if (a > VrelSafetyWrapper::kOverRangeLevel)
            {
                safety.status.overRangeDetected = true;
                safety.trigger(tarvesh::dsp::EmergencyMutePhase::FadeOut);
            }
            // The increment stops once the run is past the limit, so INT_MAX never overflows and a
            // negative start such as -9 climbs back up one per sample.
            if (run <= VrelSafetyWrapper::kLongestHarmlessHotRun)
                ++run;
            // Every sample past the limit triggers again, not only the one that crosses it.
            if (run > VrelSafetyWrapper::kLongestHarmlessHotRun)
            {
                safety.status.sustainedHotDetected = true;
                safety.trigger(tarvesh::dsp::EmergencyMutePhase::FadeOut);
            }
        }
        safety.hotRunLength[static_cast<std::size_t>(k)] = run;
    }
    safety.refreshPhase();
}

void expectSameState(const VrelSafetyWrapper& a, const VrelSafetyWrapper& b)
{
    // The floats are compared by their bits, so NaN, -0 and any rounding difference between the
    // paths are caught.
    EXPECT_EQ(a.hotRunLength, b.hotRunLength);
    EXPECT_EQ(a.phase, b.phase);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.currentGain), std::bit_cast<std::uint32_t>(b.currentGain));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.rampStartGain), std::bit_cast<std::uint32_t>(b.rampStartGain));
    EXPECT_EQ(a.rampPosition, b.rampPosition);
    EXPECT_EQ(a.rampLength, b.rampLength);
    // Telemetry is compared too, since it is what callers read.
    const SafetyTelemetry ta = a.telemetry();
    const SafetyTelemetry tb = b.telemetry();
    EXPECT_EQ(ta.phase, tb.phase);
    EXPECT_EQ(ta.nonFiniteDetected, tb.nonFiniteDetected);
    EXPECT_EQ(ta.overRangeDetected, tb.overRangeDetected);
    EXPECT_EQ(ta.sustainedHotDetected, tb.sustainedHotDetected);
    EXPECT_EQ(ta.muteSamplesRemaining, tb.muteSamplesRemaining);
}

TEST(VrelSafetyWrapper, ScanOfHostileBlocksFollowsTheSampleRule)
{
    // Hot runs that end, restart and saturate inside and across blocks of every length around
    // the four-sample steps, with quiet, NaN, infinite, huge, over-range and subnormal samples,
    // from run lengths near the trigger (and tampered ones) on, on one and two channels.
    const auto programme = [](int kind, int n, int offset)
    {
        std::vector<float> x(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
        {
            // t continues across calls through offset, so each kind is one continuous signal cut
            // at every block length.
            const int t = i + offset;
            float v = ((t / 5) % 3 == 0) ? 0.2f : -0.9f; // runs of 5 and 10 hot samples
            if (kind == 1)
                v = (t % 4 == 1) ? 0.70794576f : 0.708f; // right at the hot level
            if (kind == 2)
                v = -0.95f; // hot throughout
            if (kind == 3)
                v = (t % 11 == 7) ? std::numeric_limits<float>::quiet_NaN() : 0.9f;
            // Every 13th sample is over range and every 17th is -infinity; the rest is hot at
            // -0.8.
            if (kind == 4)
                v = (t % 13 == 5) ? 70.0f : ((t % 17 == 2) ? -std::numeric_limits<float>::infinity() : -0.8f);
            // Subnormals, values of 1e30 that are both hot and over range, and zeros.
            if (kind == 5)
                v = (t % 3 == 0) ? 1.0e-41f : ((t % 7 == 0) ? 1.0e30f : 0.0f);
            if (kind == 6)
                v = (t % 600 < 590) ? 0.75f : -0.0f; // long runs with rare breaks
            x[static_cast<std::size_t>(i)] = v;
        }
        return x;
    };
    for (const bool wide : { false, true })
    {
        const test_support::WideVectorsScope widths(wide);
        // Start runs straddle the 2047 limit and include INT_MAX and a negative value.
        for (const int startRun : { 0, 3, 2040, 2044, 2045, 2047, 2048, INT_MAX, -9 })
            for (const int channelCount : { 1, 2 })
            {
                SCOPED_TRACE(testing::Message() << "run " << startRun << " channels " << channelCount
                                                << (wide ? " wide" : " four lanes"));
                VrelSafetyWrapper tested = makeSafety();
                VrelSafetyWrapper reference = makeSafety();
                // Both entries are set even for one channel, and expectSameState compares both, so
                // a one-channel scan must leave the second alone.
                tested.hotRunLength = { startRun, startRun };
                reference.hotRunLength = { startRun, startRun };
                int offset = 0;
                // Lengths around 4, 512 and 2048 put run ends and restarts at every place within a
                // four-sample step and across blocks.
                for (const int n : { 1, 2, 3, 4, 5, 7, 8, 9, 64, 511, 512, 513, 2047, 2048, 2049, 4096 })
                    for (int kind = 0; kind < 7; ++kind)
                    {
                        std::vector<float> a0 = programme(kind, n, offset);
                        // The second channel plays another kind one sample later, so its events
                        // fall elsewhere.
                        std::vector<float> a1 = programme((kind + 2) % 7, n, offset + 1);
                        std::vector<float> b0 = a0;
                        std::vector<float> b1 = a1;
                        float* testedChannels[2] = { a0.data(), a1.data() };
                        float* referenceChannels[2] = { b0.data(), b1.data() };
                        tested.scanPreOutput(testedChannels, channelCount, n);
                        referenceScan(reference, referenceChannels, channelCount, n);
                        expectSameState(tested, reference);
                        // The ramp moves on, so later triggers meet every phase.
                        tested.applyFinalSafety(testedChannels, channelCount, n);
                        reference.applyFinalSafety(referenceChannels, channelCount, n);
                        offset += n;
                    }
            }
    }
}

TEST(VrelSafetyWrapper, RunPassIsAScanThenTheFinalSafety)
{
    // Blocks that start, hold and end the mute (NaN, over range, a sustained hot run, tiny
    // results, a lone infinity or subnormal in a quiet block), on one and two channels, at both
    // widths: the pass changes samples and state exactly as the two calls do, and reports a
    // non-finite input sample exactly when there was one.
    const auto block = [](int kind, int n)
    {
        // Kind 0 is quiet; every other kind starts from -0.9, which is hot, before its own
        // changes.
        std::vector<float> x(static_cast<std::size_t>(n), kind == 0 ? 0.25f : -0.9f);
        if (kind == 1)
            x[static_cast<std::size_t>(n / 2)] = std::numeric_limits<float>::quiet_NaN();
        if (kind == 2)
            x[3 % static_cast<std::size_t>(n)] = 80.0f;
        if (kind == 3)
            std::fill(x.begin(), x.end(), 1.0e-30f);
        if (kind == 4)
        {
            std::fill(x.begin(), x.end(), -0.0f);
            x[static_cast<std::size_t>(n - 1)] = -std::numeric_limits<float>::infinity();
        }
        if (kind == 5)
        {
            std::fill(x.begin(), x.end(), 0.125f);
            x[static_cast<std::size_t>((n * 3) / 4)] = -1.0e-39f;
        }
        return x;
    };
    const auto anyNonFinite = [](const std::vector<float>& x) {
        return std::any_of(x.begin(), x.end(), [](float v) { return !std::isfinite(v); });
    };
    for (const bool wide : { false, true })
        for (const int channelCount : { 1, 2 })
        {
            SCOPED_TRACE(testing::Message() << channelCount << (wide ? " wide" : " four lanes"));
            const test_support::WideVectorsScope widths(wide);
            VrelSafetyWrapper tested = makeSafety();
            VrelSafetyWrapper reference = makeSafety();
            for (int k = 0; k < 90; ++k)
            {
                // n = 1 + (37k mod 512) runs through lengths from 1 to 512 in a scattered order.
                const int n = 1 + (k * 37) % 512;
                std::vector<float> a0 = block(k % 6, n);
                std::vector<float> a1 = block((k + 1) % 6, n);
                std::vector<float> b0 = a0;
                std::vector<float> b1 = a1;
                // A non-finite value on the second channel counts only when that channel is
                // processed.
                const bool nonFiniteIn = anyNonFinite(a0) || (channelCount == 2 && anyNonFinite(a1));
                float* testedChannels[2] = { a0.data(), a1.data() };
                float* referenceChannels[2] = { b0.data(), b1.data() };
                // The flag starts opposite to the expected answer, so the pass must write it both
                // ways to satisfy the check.
                bool reported = !nonFiniteIn;
                // The return value says the pass ran; a refused pass returns false, as checked
                // below.
                ASSERT_TRUE(tested.runPassNotingNonFinite(testedChannels, channelCount, n, reported));
                EXPECT_EQ(reported, nonFiniteIn) << k;
                reference.scanPreOutput(referenceChannels, channelCount, n);
                reference.applyFinalSafety(referenceChannels, channelCount, n);
                expectSameState(tested, reference);
                for (int i = 0; i < n; ++i)
                {
                    const auto at = static_cast<std::size_t>(i);
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(a0[at]), std::bit_cast<std::uint32_t>(b0[at])) << k;
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(a1[at]), std::bit_cast<std::uint32_t>(b1[at])) << k;
                }
            }
            // A pass that cannot run says so and leaves the report alone.
            std::vector<float> x(8, kNaN);
            // Both pointers name the same buffer, so the pass is refused; the flag, false
            // beforehand, is not raised by the NaNs it never read.
            float* channels[2] = { x.data(), x.data() };
            bool untouched = false;
            EXPECT_FALSE(tested.runPassNotingNonFinite(channels, 2, 8, untouched));
            EXPECT_FALSE(untouched);
        }
}

TEST(VrelSafetyWrapper, QuietCleanBlocksEndHotRunsAndLeaveARunningMuteToTheFullPass)
{
    // Quiet, clean blocks on every channel between hot runs carried across blocks, and while a
    // mute runs (a NaN starts one, a quiet block on one channel only keeps the full pass):
    // the pass changes samples and state exactly as the two calls do.
    enum Kind
    {
        Quiet,
        Hot,
        Broken,
    };
    const auto block = [](Kind kind, int n)
    {
        // Hot blocks are -0.9 throughout; a broken one is also hot, with a NaN a third of the way
        // in.
        std::vector<float> x(static_cast<std::size_t>(n), kind == Quiet ? 0.25f : -0.9f);
        if (kind == Broken)
            x[static_cast<std::size_t>(n / 3)] = kNaN;
        return x;
    };
    struct Step
    {
        Kind left;
        Kind right;
    };
    // With 480-sample blocks the left run is 480 after step 3 and 2400 during step 7, past 2047.
    // The right, reset at step 3, reaches only 1920. Step 9 adds a NaN during the mute. Step 12 is
    // quiet on every channel only when one channel runs.
    const Step steps[] = {
        { Hot, Hot },       { Hot, Hot },       { Quiet, Quiet },  { Hot, Quiet },  { Hot, Hot },
        { Hot, Hot },       { Hot, Hot },       { Hot, Hot },      { Quiet, Quiet }, { Broken, Quiet },
        { Quiet, Quiet },   { Quiet, Quiet },   { Quiet, Hot },    { Quiet, Quiet }, { Quiet, Quiet },
        { Quiet, Quiet },   { Quiet, Quiet },   { Quiet, Quiet },  { Quiet, Quiet }, { Quiet, Quiet },
        { Quiet, Quiet },   { Hot, Hot },       { Quiet, Quiet },
    };
    for (const int channelCount : { 1, 2 })
    {
        SCOPED_TRACE(channelCount);
        VrelSafetyWrapper tested = makeSafety();
        VrelSafetyWrapper reference = makeSafety();
        int k = 0;
        for (const Step& step : steps)
        {
            const int n = 480;
            std::vector<float> a0 = block(step.left, n);
            std::vector<float> a1 = block(step.right, n);
            std::vector<float> b0 = a0;
            std::vector<float> b1 = a1;
            float* testedChannels[2] = { a0.data(), a1.data() };
            float* referenceChannels[2] = { b0.data(), b1.data() };
            // The flag is not checked here; the sample and state comparisons carry the test.
            bool nonFinite = false;
            ASSERT_TRUE(tested.runPassNotingNonFinite(testedChannels, channelCount, n, nonFinite));
            reference.scanPreOutput(referenceChannels, channelCount, n);
            reference.applyFinalSafety(referenceChannels, channelCount, n);
            // Added after the calls, the trace labels only the checks that follow for this step.
            SCOPED_TRACE(k++);
            expectSameState(tested, reference);
            for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
            {
                ASSERT_EQ(std::bit_cast<std::uint32_t>(a0[i]), std::bit_cast<std::uint32_t>(b0[i]));
                ASSERT_EQ(std::bit_cast<std::uint32_t>(a1[i]), std::bit_cast<std::uint32_t>(b1[i]));
            }
        }
        // The flags raised in steps 7 and 9 stay set through all the quiet blocks that follow.
        EXPECT_TRUE(tested.telemetry().sustainedHotDetected);
        EXPECT_TRUE(tested.telemetry().nonFiniteDetected);
    }
}

TEST(VrelSafetyWrapper, TheGainOnePassAtEitherWidthFollowsTheSampleRule)
{
    // Every hostile value in every position of blocks around the four- and eight-sample steps,
    // with the four-lane passes and with the wide ones: the same bits and the same report.
    const float specials[] = { kNaN, -kNaN, std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), 1.0e30f, -1.0e30f, -0.0f, 0.0f,
                               1.0e-21f, -1.0e-39f, 1.0e-45f, 1.0e-20f, -1.0e-20f, 9.9999e-21f, 0.5f };
    for (const bool wide : { false, true })
    {
        const test_support::WideVectorsScope widths(wide);
        // Lengths around 4, 8, 16 and 32, with the special at every index, reach each lane of both
        // step sizes and every tail position.
        for (const int n : { 1, 3, 4, 7, 8, 9, 15, 16, 17, 31, 33 })
            for (int at = 0; at < n; ++at)
                for (const float special : specials)
                {
                    std::vector<float> block(static_cast<std::size_t>(n));
                    // A 0.25 sine fills the rest. It is never hot, so the gain stays 1 and only
                    // the sample rule acts.
                    for (int i = 0; i < n; ++i)
                        block[static_cast<std::size_t>(i)] = 0.25f * std::sin(0.9f * static_cast<float>(i + at));
                    block[static_cast<std::size_t>(at)] = special;
                    std::vector<float> expected = block;
                    // 1.0e-20 and 9.9999e-21 sit at and just below the flush threshold, and
                    // 1.0e-45 is the smallest positive subnormal; isDenormal decides each.
                    for (float& v : expected)
                    {
                        v = std::isfinite(v) ? v : 0.0f;
                        v = VrelSafetyWrapper::isDenormal(v) ? 0.0f : v;
                    }
                    VrelSafetyWrapper safety = makeSafety();
                    float* channels[1] = { block.data() };
                    safety.applyFinalSafety(channels, 1, n);
                    for (int i = 0; i < n; ++i)
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(block[static_cast<std::size_t>(i)]),
                                  std::bit_cast<std::uint32_t>(expected[static_cast<std::size_t>(i)]))
                            << "n " << n << " at " << at << " sample " << i << (wide ? " wide" : "");
                    // The flag is raised exactly for the NaNs and infinities, even for a single
                    // one at the block's last index.
                    ASSERT_EQ(safety.telemetry().nonFiniteDetected, !std::isfinite(special));
                }
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

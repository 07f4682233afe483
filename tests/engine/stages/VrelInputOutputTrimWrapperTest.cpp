/*
 * Tests VrelInputOutputTrimWrapper, which applies separately smoothed input and output gains,
 * given in dB, to channel buffers in place. Each test prepares a trim, sets per-block dB targets
 * and runs applyInputTrim or applyOutputTrim, optionally with automation points that move the
 * target within one block. Results are compared exactly against expectedTrim, a model built from
 * the same OnePoleSmoother with a 20 ms time. The smoothed dB values are then read back through
 * the getters.
 */
#include "engine/stages/VrelInputOutputTrimWrapper.h"

#include "engine/stages/AutomationSegments.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using Trim = VrelInputOutputTrimWrapper;

// Prepares for 512 samples per block; every test below keeps its blocks at or under that size.
Trim makeTrim(double rate = 48000.0)
{
    Trim trim;
    trim.prepare(rate, 512);
    return trim;
}

/// What a trim should do to a constant input over n samples: a 20 ms one-pole glide of the dB
/// value toward each target, applied as a linear gain per sample.
std::vector<float> expectedTrim(float x, float fromDb, const std::vector<std::pair<int, float>>& targets,
                                int n, double rate = 48000.0)
{
    // The model smooths the dB value and converts each smoothed sample with pow(10, dB/20) in
    // double; since the tests use EXPECT_EQ, the trim must produce the very same floats.
    smoothing::OnePoleSmoother model;
    model.prepare(rate);
    model.setTimeMs(20.0f);
    model.reset(fromDb);
    std::vector<float> y(static_cast<std::size_t>(n));
    float target = fromDb;
    std::size_t next = 0;
    for (int i = 0; i < n; ++i)
    {
        // Targets are (sample index, dB) pairs in increasing index order; each takes effect on its
        // own sample, before that sample is smoothed.
        if (next < targets.size() && targets[next].first == i)
            target = targets[next++].second;
        const double gain = std::pow(10.0, static_cast<double>(model.processSample(target)) / 20.0);
        y[static_cast<std::size_t>(i)] = x * static_cast<float>(gain);
    }
    return y;
}

TEST(VrelInputOutputTrimWrapper, SetBlockTargetsSanitizes)
{
    Trim trim = makeTrim();
    trim.setBlockTargets(30.0f, std::numeric_limits<float>::quiet_NaN());
    // Targets clamp to the range -24 to +24 dB, and non-finite values such as NaN or -infinity
    // become 0 dB.
    EXPECT_EQ(trim.inputTargetDb, 24.0f);
    EXPECT_EQ(trim.outputTargetDb, 0.0f);
    trim.setBlockTargets(-std::numeric_limits<float>::infinity(), -30.0f);
    EXPECT_EQ(trim.inputTargetDb, 0.0f);
    EXPECT_EQ(trim.outputTargetDb, -24.0f);
}

TEST(VrelInputOutputTrimWrapper, StepGlidesWithTwentyMsTimeConstant)
{
    Trim trim = makeTrim();
    trim.setBlockTargets(6.0f, 0.0f);
    // Long enough for the glide to land exactly on 6 dB, so the steady part is covered too.
    constexpr int kBlocks = 80;
    std::vector<float> out;
    for (int b = 0; b < kBlocks; ++b)
    {
        std::vector<float> left(512, 0.5f);
        std::vector<float> right(512, -0.25f);
        float* channels[2] = { left.data(), right.data() };
        trim.applyInputTrim(channels, 2, 512);
        out.insert(out.end(), left.begin(), left.end());
        // The right input is -0.5 times the left, so this equality shows both channels received
        // the same gain on every sample.
        for (std::size_t i = 0; i < 512; ++i)
            ASSERT_EQ(right[i], -0.5f * left[i]) << "both channels share one gain";
    }
    // 20 ms at 48 kHz is 960 samples, so the first sample moves 6 × (1 − e^(−1/960)) ≈ 0.00625 dB,
    // a linear gain of about 1.00072.
    EXPECT_NEAR(out[0] / 0.5f, std::pow(10.0, 6.0 * (1.0 - std::exp(-1.0 / 960.0)) / 20.0), 1e-6);
    EXPECT_NEAR(out[0] / 0.5f, 1.00072, 1e-5);
    // One time constant (960 samples) reaches 63 % of the way in dB.
    EXPECT_NEAR(20.0 * std::log10(out[959] / 0.5), 6.0 * (1.0 - std::exp(-1.0)), 0.01);
    // 80 blocks of 512 are 40960 samples, over 40 time constants, so the glide ends exactly on 6
    // dB as the getter check below expects.
    EXPECT_EQ(out, expectedTrim(0.5f, 0.0f, { { 0, 6.0f } }, kBlocks * 512));
    EXPECT_EQ(trim.getCurrentInputTrimDb(), 6.0f);
    EXPECT_EQ(trim.getCurrentOutputTrimDb(), 0.0f);
}

TEST(VrelInputOutputTrimWrapper, AutomationPointsChangeTheTargetForTheBlockOnly)
{
    Trim trim = makeTrim();
    trim.setBlockTargets(0.0f, -12.0f);
    const VrelTrimAutomationPoint points[] = { { 100, -6.0f }, { 300, 40.0f } };
    std::vector<float> x(512, 0.25f);
    float* channels[1] = { x.data() };
    trim.applyOutputTrim(channels, 1, 512, points, 2);
    // The point at 300 asks for 40 dB and is clamped to 24. The block target of -12 applies from
    // sample 0 up to the first point, and the output smoother starts from 0 dB because nothing has
    // run before.
    EXPECT_EQ(x, expectedTrim(0.25f, 0.0f, { { 0, -12.0f }, { 100, -6.0f }, { 300, 24.0f } }, 512));
    // Points shape only this block's glide: the stored output target stays -12 and the input side
    // is untouched.
    EXPECT_EQ(trim.outputTargetDb, -12.0f);
    EXPECT_EQ(trim.getCurrentInputTrimDb(), 0.0f);
}

TEST(VrelInputOutputTrimWrapper, NonFiniteSamplesBecomeZero)
{
    Trim trim = makeTrim();
    trim.setBlockTargets(0.0f, 3.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The input target stays 0 dB, so the input pass runs at unity yet must still zero non-finite
    // samples; the output pass must do the same while gliding toward 3 dB.
    for (const bool output : { false, true })
    {
        SCOPED_TRACE(output ? "output trim" : "input trim at 0 dB");
        std::vector<float> x = { 0.5f, nan, -inf, inf, -0.5f };
        float* channels[1] = { x.data() };
        if (output)
            trim.applyOutputTrim(channels, 1, 5);
        else
            trim.applyInputTrim(channels, 1, 5);
        EXPECT_EQ(x[1], 0.0f);
        EXPECT_EQ(x[2], 0.0f);
        EXPECT_EQ(x[3], 0.0f);
        EXPECT_TRUE(std::isfinite(x[0]) && std::isfinite(x[4]));
    }
}

TEST(VrelInputOutputTrimWrapper, UnusableCallsLeaveTheAudioAlone)
{
    std::vector<float> buffer(256, 0.5f);
    // The second pointer starts 100 floats into the first one's 128-sample span, so the two
    // channels overlap.
    float* overlapping[2] = { buffer.data(), buffer.data() + 100 };
    float* missing[2] = { buffer.data(), nullptr };
    const VrelTrimAutomationPoint unordered[] = { { 50, 1.0f }, { 50, 2.0f } };
    const VrelTrimAutomationPoint outside[] = { { 128, 1.0f } };
    struct Case
    {
        const char* name;
        float* const* channels;
        int channelCount;
        int numSamples;
        const VrelTrimAutomationPoint* points;
        int pointCount;
    };
    // In every case the call must neither write the buffer nor advance the input smoother, which
    // stays at 0 dB despite the 12 dB target. Two points at the same index count as not
    // increasing. Index 128 lies past the last sample of a 128-sample block.
    const Case cases[] = {
        { "overlapping channels", overlapping, 2, 128, nullptr, 0 },
        { "missing channel", missing, 2, 128, nullptr, 0 },
        { "no channels", missing, 0, 128, nullptr, 0 },
        { "points not increasing", missing, 1, 128, unordered, 2 },
        { "point outside the block", missing, 1, 128, outside, 1 },
        { "points missing", missing, 1, 128, nullptr, 1 },
        { "negative point count", missing, 1, 128, nullptr, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Trim trim = makeTrim();
        trim.setBlockTargets(12.0f, 12.0f);
        trim.applyInputTrim(c.channels, c.channelCount, c.numSamples, c.points, c.pointCount);
        EXPECT_EQ(buffer, std::vector<float>(256, 0.5f));
        EXPECT_EQ(trim.getCurrentInputTrimDb(), 0.0f);
    }
}

TEST(VrelInputOutputTrimWrapper, ResetReturnsToZeroDecibelsAtOnce)
{
    Trim trim = makeTrim();
    trim.setBlockTargets(-20.0f, 20.0f);
    std::vector<float> x(512, 0.5f);
    float* channels[1] = { x.data() };
    trim.applyInputTrim(channels, 1, 512);
    trim.applyOutputTrim(channels, 1, 512);
    trim.reset();
    EXPECT_EQ(trim.inputTargetDb, 0.0f);
    EXPECT_EQ(trim.getCurrentInputTrimDb(), 0.0f);
    EXPECT_EQ(trim.getCurrentOutputTrimDb(), 0.0f);
    std::vector<float> y(64, 0.3f);
    float* after[1] = { y.data() };
    trim.applyInputTrim(after, 1, 64);
    EXPECT_EQ(y, std::vector<float>(64, 0.3f));
}
TEST(VrelInputOutputTrimWrapper, TheTrimOfFiniteSamplesIsTheTrim)
{
    // Target sequences that rest at 0 dB, glide away and back, and rest elsewhere: on finite
    // samples the shortcut changes the samples, the smoother and the gain exactly as the trim.
    const std::vector<std::vector<float>> targetRuns = {
        { 0.0f, 0.0f, 0.0f }, { 0.0f, 6.0f, 6.0f, 6.0f, 0.0f, 0.0f, 0.0f }, { -24.0f, -24.0f, 0.0f, 0.0f },
        { 1.0e-30f, 1.0e-30f, -0.0f }
    };
    for (const auto& targets : targetRuns)
    {
        SCOPED_TRACE(targets.size());
        Trim tested = makeTrim();
        Trim reference = makeTrim();
        for (int block = 0; block < 400; ++block)
        {
            // block × size / 400 splits the 400 blocks into equal consecutive runs, one per target
            // in order.
            const float target = targets[static_cast<std::size_t>(block * static_cast<int>(targets.size()) / 400)];
            tested.setBlockTargets(target, 0.0f);
            reference.setBlockTargets(target, 0.0f);
            // Block lengths cycle through 1 to 128 samples, so target changes and glides fall in
            // blocks of many sizes.
            const int n = 1 + (block * 53) % 128;
            std::vector<float> a0(static_cast<std::size_t>(n));
            // Six of every seven samples have the subnormal 1e-39 subtracted, so such tiny offsets
            // are part of the compared input.
            for (int i = 0; i < n; ++i)
                a0[static_cast<std::size_t>(i)] = 0.5f * std::sin(0.37f * static_cast<float>(block * 128 + i)) -
                                                  (i % 7 == 0 ? 0.0f : 1.0e-39f);
            std::vector<float> a1 = a0;
            std::vector<float> b0 = a0;
            std::vector<float> b1 = a1;
            float* testedChannels[2] = { a0.data(), a1.data() };
            float* referenceChannels[2] = { b0.data(), b1.data() };
            tested.applyInputTrimToFinite(testedChannels, 2, n);
            reference.applyInputTrim(referenceChannels, 2, n);
            // memcmp compares bits, so any rounding difference fails, and so does a -0 where the
            // trim gives +0.
            const std::size_t bytes = a0.size() * sizeof(float);
            ASSERT_EQ(std::memcmp(a0.data(), b0.data(), bytes), 0) << block;
            ASSERT_EQ(std::memcmp(a1.data(), b1.data(), bytes), 0) << block;
            // The smoothed dB values must agree as well, so the shortcut must advance the smoother
            // exactly as the full trim does.
            ASSERT_EQ(tested.getCurrentInputTrimDb(), reference.getCurrentInputTrimDb()) << block;
        }
    }
}

TEST(VrelInputOutputTrimWrapper, AtRestMeansOneMoreStepStaysOnTheTarget)
{
    // The rest test works the step out on the smoother's values: it must agree with stepping a
    // copy, on targets the step keeps and on ones its rounding leaves (and with a pole of 0).
    // So must the stricter test that the step returns the value's very bits, which differs on a
    // zero of the other sign than its target (from -0 toward +0 the step gives +0).
    smoothing::OnePoleSmoother trim;
    trim.prepare(48000.0);
    trim.setTimeMs(VrelInputOutputTrimWrapper::kSmoothingTimeMs);
    // The smoother's own 20 ms pole is tried alongside hand-picked poles, including 0.
    const float poles[]{ trim.getPole(), 0.0f, 0.3f, 0.9f, 0.99f };
    const float values[]{ 0.0f, -0.0f, 6.0f, -23.9f, 0.1f, 17.3f, -7.77f, 1.0e-30f };
    int kept = 0;
    int left = 0;
    int signFlipped = 0;
    // Each value is tried against itself, against its negation (for a zero, the zero of the other
    // sign) and against an unrelated 3 dB target.
    for (const float pole : poles)
        for (const float current : values)
            for (const float target : { current, -current, 3.0f })
            {
                smoothing::OnePoleSmoother smoother;
                smoother.pole = pole;
                smoother.inputGain = 1.0f - pole;
                smoother.targetValue = target;
                smoother.currentValue = current;
                // The step is taken on a copy, so both predicates see the smoother unchanged.
                smoothing::OnePoleSmoother probe = smoother;
                const float step = probe.processSample();
                // At rest means equal to the target now and still equal after one step; == treats
                // -0 and +0 as equal here.
                const bool expected = current == target && step == target;
                EXPECT_EQ(detail::smootherAtRest(smoother), expected)
                    << "pole " << pole << " at " << current << " for " << target;
                // Comparing bit patterns, unlike ==, tells -0 from +0, which makes this the
                // stricter test for zero values.
                const bool keepsBits = std::bit_cast<std::uint32_t>(step) == std::bit_cast<std::uint32_t>(current);
                EXPECT_EQ(detail::smootherHoldsItsBits(smoother), keepsBits)
                    << "pole " << pole << " at " << current << " for " << target;
                kept += expected ? 1 : 0;
                left += current == target && !expected ? 1 : 0;
                signFlipped += expected && !keepsBits ? 1 : 0;
            }
    // The counters show that the grid of cases reaches every branch: at rest, on target but
    // stepping off, and at rest while flipping the sign of zero.
    EXPECT_GT(kept, 0);
    EXPECT_GT(left, 0) << "some case on its target must step off it, so both answers are checked";
    EXPECT_GT(signFlipped, 0) << "some case at rest must step onto a zero of the other sign";
}

} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

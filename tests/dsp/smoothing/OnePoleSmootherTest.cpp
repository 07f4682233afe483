/*
 * Tests an exponential one-pole smoother whose pole is exp(−1/(time × rate / 1000)). The tests
 * cover the step response, exact landing on the target, clamping of time and rate, zero and very
 * long times, ignored non-finite targets, and a block call that must match stepping sample by
 * sample.
 */
#include "dsp/smoothing/OnePoleSmoother.h"
#include "support/NonFiniteFloats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarvesh::smoothing
{
namespace
{

TEST(OnePoleSmoother, StepResponseFollowsThePoleAndLandsExactly)
{
    OnePoleSmoother s;
    s.prepare(48000.0);
    s.setTimeMs(20.0f);
    // At 48 kHz, 20 ms is 960 samples, so the pole is exp(−1/960) and the first step moves by 1 −
    // pole.
    EXPECT_FLOAT_EQ(s.getPole(), std::exp(-1.0f / 960.0f));
    s.reset(0.0f);
    s.setTarget(1.0f);
    EXPECT_NEAR(s.processSample(), 1.0 - std::exp(-1.0 / 960.0), 1e-7);

    // About 63% after one time constant (960 samples).
    s.reset(0.0f);
    s.setTarget(1.0f);
    // After 960 samples, one time constant, the value is about 1 − e^−1 ≈ 0.632.
    s.skip(959);
    EXPECT_NEAR(s.processSample(), 1.0 - std::exp(-1.0), 1e-3);

    int steps = 0;
    // Capped so that a smoother that never lands cannot hang the test.
    while (s.getCurrentValue() != 1.0f && steps < 1'000'000)
    {
        s.processSample();
        ++steps;
    }
    EXPECT_EQ(s.getCurrentValue(), 1.0f);
    EXPECT_TRUE(s.hasConverged());
}

TEST(OnePoleSmoother, TimeAndRateAreSanitized)
{
    struct Case
    {
        float timeIn;
        float timeOut;
    };
    // Time is capped at 2000 ms, negatives become 0, and NaN or infinity give the 20 ms default.
    for (const auto& c : { Case{ 5000.0f, 2000.0f }, Case{ kNaN, 20.0f }, Case{ -3.0f, 0.0f },
                           Case{ std::numeric_limits<float>::infinity(), 20.0f } })
    {
        OnePoleSmoother s;
        s.setTimeMs(c.timeIn);
        EXPECT_EQ(s.getTimeMs(), c.timeOut);
    }

    OnePoleSmoother s;
    s.prepare(kNaN);
    EXPECT_EQ(s.getSampleRate(), 1.0);
    // With the rate forced to 1 Hz, 20 ms is 0.02 samples, so the pole is exp(−1/0.02) = exp(−50).
    EXPECT_FLOAT_EQ(s.getPole(), std::exp(-50.0f));
    s.prepare(-5.0);
    EXPECT_EQ(s.getSampleRate(), 1.0);
}

TEST(OnePoleSmoother, ZeroTimeJumpsOnTheNextStep)
{
    OnePoleSmoother s;
    s.setTimeMs(0.0f);
    s.reset(0.0f);
    EXPECT_EQ(s.processSample(0.7f), 0.7f);
}

TEST(OnePoleSmoother, VeryLongTimesStillMove)
{
    OnePoleSmoother s;
    s.prepare(384000.0 * 1000.0);
    s.setTimeMs(2000.0f);
    // Here the time constant is 7.68e8 samples and exp(−1/7.68e8) would round to 1 in float, so
    // the pole is held just below 1 and the value still moves.
    EXPECT_EQ(s.getPole(), 0.99999994f);
    s.reset(0.0f);
    EXPECT_GT(s.processSample(1.0f), 0.0f);
}

TEST(OnePoleSmoother, NonFiniteTargetsAreIgnored)
{
    OnePoleSmoother s;
    s.reset(0.5f);
    s.setTarget(1.0f);
    // A NaN target is dropped, and the previous target of 1.0 stays.
    s.processSample(kNaN);
    EXPECT_EQ(s.getTarget(), 1.0f);
    EXPECT_TRUE(std::isfinite(s.getCurrentValue()));
    // A NaN reset moves the current value to the target.
    s.reset(kNaN); // acts like reset()
    EXPECT_EQ(s.getCurrentValue(), 1.0f);
}

TEST(OnePoleSmoother, BlockMatchesSampleSteps)
{
    OnePoleSmoother a, b;
    a.reset(0.0f);
    b.reset(0.0f);
    std::vector<float> out(64, -1.0f);
    a.processBlock(1.0f, out.data(), 64);
    for (float v : out)
        EXPECT_EQ(v, b.processSample(1.0f));
    // A null output or zero count leaves even the target unchanged.
    a.processBlock(2.0f, nullptr, 64); // refused
    a.processBlock(2.0f, out.data(), 0);
    EXPECT_EQ(a.getTarget(), 1.0f);
}
} // namespace
} // namespace tarvesh::smoothing

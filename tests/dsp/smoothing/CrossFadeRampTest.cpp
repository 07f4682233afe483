/*
 * Tests a ramp that runs from a start to a target value over a set number of samples, under a
 * linear or a half-cosine law. The tests cover where each law puts its endpoints, exact landing on
 * the target, restarts from mid-ramp and degenerate ramps that jump at once. They also cover the
 * clamping of values and settings, and the conversion from milliseconds to samples.
 */
#include "dsp/smoothing/CrossFadeRamp.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace tarvesh::smoothing
{
namespace
{
// Pulls n samples through `processBlock` into a fresh vector.
std::vector<float> take(CrossFadeRamp& r, int n)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    r.processBlock(v.data(), n);
    return v;
}

TEST(CrossFadeRamp, LinearRampReturnsStartToTargetInclusive)
{
    CrossFadeRamp r;
    // A linear ramp of 5 samples steps by 1/(5−1) = 0.25, so the fifth sample is exactly the
    // target.
    r.startSamples(0.0f, 1.0f, 5);
    const auto v = take(r, 4);
    EXPECT_EQ(v, (std::vector<float>{ 0.0f, 0.25f, 0.5f, 0.75f }));
    EXPECT_TRUE(r.isRamping());
    EXPECT_EQ(r.processSample(), 1.0f);
    EXPECT_FALSE(r.isRamping());
    EXPECT_EQ(r.processSample(), 1.0f);
}

TEST(CrossFadeRamp, LinearRampEndsExactlyOnTargetForAnyLength)
{
    for (int n : { 2, 3, 7, 240, 241, 1000, 4410, 9601 })
    {
        CrossFadeRamp r;
        r.startSamples(0.0f, 1.0f, n);
        r.skip(n - 1);
        // Lengths such as 241 or 9601 would drift from accumulated float steps, but the last
        // sample must still hit the target exactly.
        EXPECT_EQ(r.processSample(), 1.0f) << n;
        r.startSamples(1.0f, 0.0f, n);
        r.skip(n - 1);
        EXPECT_EQ(r.processSample(), 0.0f) << n;
    }
}

TEST(CrossFadeRamp, HalfCosineRampFollowsItsWindow)
{
    CrossFadeRamp r;
    r.setRampLaw(RampLaw::HalfCosine);
    // Half-cosine samples k = 0..n−1 take (1 − cos((k + 0.5)π/n))/2, so with n = 4 neither end of
    // the window is 0 or 1 and the target comes one sample after the window, unlike the linear
    // law.
    r.startSamples(0.0f, 1.0f, 4);
    const auto v = take(r, 5);
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(v[static_cast<std::size_t>(k)], static_cast<float>((1.0 - std::cos((k + 0.5) * std::numbers::pi / 4)) / 2)) << k;
    EXPECT_NEAR(v[0], 0.038f, 1e-3);
    EXPECT_NEAR(v[3], 0.962f, 1e-3);
    EXPECT_EQ(v[4], 1.0f);
}

TEST(CrossFadeRamp, HalfCosineValuesAreComputedInDoubleAndRoundedOnce)
{
    // Subtracting start from target in float first loses a bit on about one value in ten.
    for (float start : { 0.1f, 0.3f, 0.9f, 1.0f })
    {
        for (float target : { 0.0f, 0.6f, 1.0f })
        {
            for (int n : { 3, 7, 64, 241 })
            {
                CrossFadeRamp r;
                r.setRampLaw(RampLaw::HalfCosine);
                r.startSamples(start, target, n);
                for (int k = 0; k < n; ++k)
                {
                    const double w = (1.0 - std::cos((k + 0.5) * std::numbers::pi / n)) / 2.0;
                    const auto expected = static_cast<float>(
                        static_cast<double>(start) + (static_cast<double>(target) - start) * w);
                    // When start equals target, the ramp outputs the target instead of the
                    // computed window values.
                    ASSERT_EQ(r.processSample(), start == target ? target : expected)
                        << start << " -> " << target << ", n " << n << ", k " << k;
                }
                EXPECT_EQ(r.processSample(), target);
            }
        }
    }
}

TEST(CrossFadeRamp, RestartMidRampContinuesFromTheValueReached)
{
    CrossFadeRamp r;
    r.startSamples(0.0f, 1.0f, 5);
    r.skip(2); // now at 0.5
    // The two-argument form starts from the current value of 0.5, so three samples give 0.5, 0.25
    // and 0.0.
    r.startSamples(0.0f, 3);
    EXPECT_EQ(take(r, 4), (std::vector<float>{ 0.5f, 0.25f, 0.0f, 0.0f }));
}

TEST(CrossFadeRamp, DegenerateRampsJump)
{
    CrossFadeRamp r;
    // Equal start and target, or a length of 1, sets the value at once and leaves no ramp running.
    r.startSamples(0.3f, 0.3f, 100);
    EXPECT_FALSE(r.isRamping());
    EXPECT_EQ(r.getCurrentValue(), 0.3f);
    r.startSamples(0.0f, 1.0f, 1);
    EXPECT_FALSE(r.isRamping());
    EXPECT_EQ(r.processSample(), 1.0f);
}

TEST(CrossFadeRamp, ValuesAndSettingsAreSanitized)
{
    CrossFadeRamp r;
    // Values are held within 0..1, and NaN becomes 0.
    r.reset(1.5f);
    EXPECT_EQ(r.getCurrentValue(), 1.0f);
    r.reset(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(r.getCurrentValue(), 0.0f);
    // An unknown ramp law falls back to Linear, a NaN time gives 5 ms and a NaN rate gives 1.0.
    r.setRampLaw(static_cast<RampLaw>(2));
    EXPECT_EQ(r.getRampLaw(), RampLaw::Linear);
    r.setTimeMs(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(r.getTimeMs(), 5.0f);
    r.prepare(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(r.getSampleRate(), 1.0);
}

TEST(CrossFadeRamp, TimeToSamples)
{
    CrossFadeRamp r;
    r.prepare(48000.0);
    // 5 ms at 48 kHz is 0.005 × 48000 = 240 samples.
    EXPECT_EQ(r.timeMsToSamples(5.0f), 240);
    EXPECT_EQ(r.timeMsToSamples(3000.0f), 96000);
    EXPECT_EQ(r.timeMsToSamples(0.0f), 0);
    // Non-positive or NaN times give 0 samples, while a huge rate saturates at INT_MAX.
    EXPECT_EQ(r.timeMsToSamples(-1.0f), 0);
    EXPECT_EQ(r.timeMsToSamples(std::numeric_limits<float>::quiet_NaN()), 0);
    r.prepare(1e300);
    EXPECT_EQ(r.timeMsToSamples(5.0f), INT_MAX);

    r.prepare(48000.0);
    r.reset(0.0f);
    // `start` uses the 5 ms time, so 240 samples remain, and with the current value at 0 the
    // inverse value reads 1.
    r.start(1.0f);
    EXPECT_EQ(r.getSamplesRemaining(), 240);
    EXPECT_FLOAT_EQ(r.getInverseValue(), 1.0f);
}
} // namespace
} // namespace tarvesh::smoothing

#include "engine/core/VrelGainReductionTrace.h"

#include "support/FloatSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
constexpr float kFloor = 1.0e-7f;

/// The trace rule sample by sample in its plain form, as the reference.
void plainTrace(const std::vector<float>* reference, const std::vector<float>* work, int channels, std::size_t n,
                std::vector<float>& reduction, std::vector<float>& gain)
{
    for (std::size_t i = 0; i < n; ++i)
    {
        float ratio = 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            const float r = std::fabs(reference[c][i]);
            const float a = std::fabs(work[c][i]);
            if (r > kFloor && a > kFloor)
                ratio = c == 0 ? r / a : std::max(ratio, r / a);
        }
        const float g = ratio > 1.0f ? 20.0f * std::log10(ratio) : 0.0f;
        const bool usable = std::isfinite(g) && g >= 0.0f;
        reduction[i] = usable ? g : 0.0f;
        gain[i] = usable ? -g : -0.0f;
    }
}

/// The approximated trace against the plain rule: within a ten-thousandth of a decibel up to
/// 120 dB (beyond, where one float step is 6e-5 dB, within a quarter of a thousandth), exactly
/// 0 and -0 wherever the rule reads no reduction, and gain always the negated reduction.
void expectCloseToThePlainRule(float reduction, float gain, float expectedReduction, std::size_t i)
{
    ASSERT_TRUE(std::isfinite(reduction)) << "sample " << i;
    ASSERT_GE(reduction, 0.0f) << "sample " << i;
    ASSERT_NEAR(reduction, expectedReduction, expectedReduction <= 120.0f ? 1.0e-4f : 2.5e-4f) << "sample " << i;
    if (expectedReduction == 0.0f)
    {
        ASSERT_TRUE(test_support::sameBits(reduction, 0.0f)) << "sample " << i;
    }
    ASSERT_TRUE(test_support::sameBits(gain, -reduction)) << "sample " << i;
}

TEST(VrelGainReductionTrace, FollowsThePlainRuleExactlyOrWellWithinAThousandthOfADecibel)
{
    // Every combination of awkward magnitudes in the two channels, mono and stereo, with every
    // length of the last vector: libm's logs give the plain rule's bits, the approximation stays
    // within its bound.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> values{ 0.0f,    -0.0f,   kFloor, std::nextafter(kFloor, 1.0f), 1.0e-8f, 1.0e-40f,
                                     0.25f,   -0.5f,   1.0f,   -2.0f,                        1.0e30f, -1.0e30f,
                                     3.4e38f, inf,     -inf,   nan,                          0.9999f, 1.0001f };
    std::vector<float> reference[2];
    std::vector<float> work[2];
    for (const float r0 : values)
        for (const float a0 : values)
            for (const float r1 : values)
                for (const float a1 : values)
                {
                    reference[0].push_back(r0);
                    work[0].push_back(a0);
                    reference[1].push_back(r1);
                    work[1].push_back(a1);
                }
    for (const bool exact : { true, false })
        for (const int channels : { 1, 2 })
            for (const std::size_t n : { std::size_t{ 1 }, std::size_t{ 3 }, std::size_t{ 6 }, reference[0].size() })
            {
                SCOPED_TRACE(testing::Message() << "exact " << exact << ", channels " << channels << ", n " << n);
                std::vector<float> reduction(n), gain(n), expectedReduction(n), expectedGain(n);
                plainTrace(reference, work, channels, n, expectedReduction, expectedGain);
                VrelGainReductionTrace::build(reference[0].data(), reference[1].data(), work[0].data(),
                                              work[1].data(), channels, static_cast<int>(n), kFloor,
                                              reduction.data(), gain.data(), exact);
                for (std::size_t i = 0; i < n; ++i)
                {
                    if (!exact)
                    {
                        expectCloseToThePlainRule(reduction[i], gain[i], expectedReduction[i], i);
                        continue;
                    }
                    ASSERT_TRUE(test_support::sameBits(reduction[i], expectedReduction[i]))
                        << "sample " << i << ": " << reference[0][i] << " / " << work[0][i];
                    ASSERT_TRUE(test_support::sameBits(gain[i], expectedGain[i])) << "sample " << i;
                }
            }
}

TEST(VrelGainReductionTrace, ApproximatedLogsHoldTheirBoundOverEveryRatio)
{
    // Ratios across the whole float range (the reference over a unit work signal), NaNs,
    // infinities and values next to one included.
    std::vector<float> reference[2] = { test_support::floatSweep(4099), {} };
    reference[1] = reference[0];
    const std::size_t n = reference[0].size();
    std::vector<float> work[2] = { std::vector<float>(n, 1.0f), std::vector<float>(n, 1.0f) };
    std::vector<float> reduction(n), gain(n), expectedReduction(n), expectedGain(n);
    plainTrace(reference, work, 1, n, expectedReduction, expectedGain);
    VrelGainReductionTrace::build(reference[0].data(), reference[1].data(), work[0].data(), work[1].data(), 1,
                                  static_cast<int>(n), kFloor, reduction.data(), gain.data(), false);
    for (std::size_t i = 0; i < n; ++i)
        expectCloseToThePlainRule(reduction[i], gain[i], expectedReduction[i], i);
}

TEST(VrelGainReductionTrace, HalfTheLevelReadsSixDecibels)
{
    const std::vector<float> reference{ 0.5f, -0.5f, 0.5f, 0.5f, 0.5f };
    const std::vector<float> left{ 0.25f, -0.25f, 0.5f, 1.0f, 0.0f };
    const std::vector<float> right{ 0.5f, 0.125f, 0.5f, 0.5f, 0.5f };
    std::vector<float> reduction(5), gain(5);
    VrelGainReductionTrace::build(reference.data(), reference.data(), left.data(), right.data(), 2, 5, kFloor,
                                  reduction.data(), gain.data(), false);
    EXPECT_NEAR(reduction[0], 6.0206f, 1.0e-4f);
    EXPECT_NEAR(reduction[1], 12.0412f, 1.0e-4f); // the larger reduction of the two channels
    EXPECT_EQ(reduction[2], 0.0f);
    EXPECT_EQ(reduction[3], 0.0f); // a louder output is no reduction
    EXPECT_EQ(reduction[4], 0.0f); // a silent channel measures nothing
    EXPECT_EQ(gain[0], -reduction[0]);
    EXPECT_TRUE(std::signbit(gain[2]));
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

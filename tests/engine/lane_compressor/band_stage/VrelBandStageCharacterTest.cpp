#include "engine/lane_compressor/band_stage/VrelBandStageCharacter.h"

#include "support/FloatSweep.h"
#include "support/WideVectorRuns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using Character = VrelBandStageCharacter;

VrelBandStagePlan releaseZeroPlan(float ratio)
{
    VrelBandStagePlan::Inputs inputs;
    inputs.attack = 5;
    inputs.release = 0;
    inputs.ratio = ratio;
    return VrelBandStagePlan::of(inputs, {});
}

TEST(VrelBandStageCharacter, ShortReleaseBlocksMatchSampleBySampleAdjustmentBitForBit)
{
    // Every ratio class, reductions at and beside the edges of each ramp in groups of four
    // that lie all on one side of a ramp or straddle it, every float class, and lengths that
    // end inside a group of four; in place and into another array.
    using L = std::numeric_limits<float>;
    const float edges[] = { 0.0f,   -0.0f,   -0.02f, -0.22f, -0.25f, -0.5f, -1.0f,  -1.5f,
                            -7.6f,  -14.7f,  -20.0f, -1.0e30f, -L::max(), -L::denorm_min(), L::denorm_min(), 2.0f,
                            -L::infinity(), L::infinity(), L::quiet_NaN(), -L::quiet_NaN() };
    std::vector<float> in;
    for (const float e : edges)
        in.insert(in.end(), { e, std::nextafter(e, -L::infinity()), std::nextafter(e, L::infinity()), e });
    for (const float e : edges)
        in.insert(in.end(), { e, e, e, e });
    const std::vector<float> sweep = test_support::floatSweep(0x00f00d01u);
    in.insert(in.end(), sweep.begin(), sweep.end());
    for (int i = 0; i < 400; ++i)
        in.push_back(-3.0f * std::fabs(std::sin(0.05f * static_cast<float>(i))));

    // Eight values at a time where the machine allows, four otherwise.
    for (const bool wide : { false, true })
    {
        for (const float ratio : { 1.5f, 2.0f, 3.0f, 4.0f, 10.0f, 20.0f })
            for (const int n : { 0, 3, 203, static_cast<int>(in.size()) })
            {
                const test_support::WideVectorsScope scope(wide);
                SCOPED_TRACE(testing::Message() << "wide " << wide << ", ratio " << ratio << ", n " << n);
                const VrelBandStagePlan p = releaseZeroPlan(ratio);
                std::vector<float> out(in.size() + 1, 5.0f); // one past n stays untouched
                std::vector<float> inPlace = in;
                Character::adjustForShortReleaseBlock(in.data(), out.data(), n, p);
                Character::adjustForShortReleaseBlock(inPlace.data(), inPlace.data(), n, p);
                for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
                {
                    const float expected = Character::adjustForShortRelease(in[i], p);
                    // A NaN passes as a NaN: clang may quiet a signalling one on either path.
                    if (std::isnan(in[i]))
                    {
                        ASSERT_TRUE(std::isnan(out[i]) && std::isnan(inPlace[i])) << "sample " << i;
                        continue;
                    }
                    ASSERT_TRUE(test_support::sameBits(out[i], expected)) << "sample " << i << ", reduction " << in[i];
                    ASSERT_TRUE(test_support::sameBits(inPlace[i], expected)) << "sample " << i;
                }
                EXPECT_EQ(out[static_cast<std::size_t>(n)], 5.0f);
            }
    }
}

TEST(VrelBandStageCharacter, ShortReleaseRowsOfMixedClassesMatchEachRowAlone)
{
    // Rows whose ratio classes run in groups, alternate and stand alone, taken in one call: each
    // row must hold exactly what it holds adjusted on its own, value by value, for lengths with
    // and without a remainder past the last whole vector; in place and into other arrays.
    const float ratios[] = { 4.0f, 4.0f, 20.0f, 1.5f, 1.5f, 4.0f, 20.0f, 20.0f, 2.0f, 10.0f, 30.0f, 1.8f };
    constexpr int kRows = static_cast<int>(std::size(ratios));
    std::vector<VrelBandStagePlan> plans;
    for (const float ratio : ratios)
        plans.push_back(releaseZeroPlan(ratio));
    constexpr int kLength = 70;
    std::vector<std::vector<float>> inputs;
    for (int r = 0; r < kRows; ++r)
    {
        std::vector<float> in;
        for (int i = 0; i < kLength; ++i)
            in.push_back(-(0.3f + 0.2f * static_cast<float>(r)) * std::fabs(std::sin(0.13f * static_cast<float>(i + 7 * r))));
        inputs.push_back(in);
    }
    for (const bool wide : { false, true })
        for (const int n : { 1, 8, 13, 64, kLength })
        {
            const test_support::WideVectorsScope scope(wide);
            SCOPED_TRACE(testing::Message() << "wide " << wide << ", n " << n);
            std::vector<std::vector<float>> outputs(kRows, std::vector<float>(kLength, 5.0f));
            std::vector<std::vector<float>> inPlace = inputs;
            std::vector<Character::ShortReleaseRow> rows;
            for (int r = 0; r < kRows; ++r)
            {
                const auto at = static_cast<std::size_t>(r);
                // Every other row in place.
                float* out = r % 2 == 0 ? outputs[at].data() : inPlace[at].data();
                rows.push_back({ r % 2 == 0 ? inputs[at].data() : inPlace[at].data(), out, &plans[at] });
            }
            Character::adjustForShortReleaseRows(rows.data(), kRows, n);
            for (int r = 0; r < kRows; ++r)
            {
                const auto at = static_cast<std::size_t>(r);
                const std::vector<float>& got = r % 2 == 0 ? outputs[at] : inPlace[at];
                for (int i = 0; i < kLength; ++i)
                {
                    const auto j = static_cast<std::size_t>(i);
                    const float expected = i < n ? Character::adjustForShortRelease(inputs[at][j], plans[at])
                                                 : (r % 2 == 0 ? 5.0f : inputs[at][j]);
                    ASSERT_TRUE(test_support::sameBits(got[j], expected)) << "row " << r << ", sample " << i;
                }
            }
        }
}

TEST(VrelBandStageCharacter, ShortReleaseDeepensOnlyFiniteReductions)
{
    // Ratio 4: none below 0.25 dB of reduction, the full adjustment from 1 dB.
    const VrelBandStagePlan p = releaseZeroPlan(4.0f);
    EXPECT_EQ(Character::adjustForShortRelease(-0.25f, p), -0.25f);
    EXPECT_EQ(Character::adjustForShortRelease(-2.0f, p), -2.0f + (0.41f * -2.0f - 0.68f));
    EXPECT_EQ(Character::adjustForShortRelease(0.5f, p), 0.5f);
    EXPECT_TRUE(std::isnan(Character::adjustForShortRelease(std::numeric_limits<float>::quiet_NaN(), p)));
    EXPECT_EQ(Character::adjustForShortRelease(-std::numeric_limits<float>::infinity(), p),
              -std::numeric_limits<float>::infinity());
    // Ratio 20: doubled nearly, never below -14.7 dB.
    EXPECT_EQ(Character::adjustForShortRelease(-20.0f, releaseZeroPlan(20.0f)), -14.7f);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::dsp

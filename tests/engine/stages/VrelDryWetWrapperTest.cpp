/*
 * Tests VrelDryWetWrapper, which mixes dry and wet channels by a wet percentage that glides toward
 * its target through a 20 ms one-pole smoother. Each output sample is dry at 0 %, wet at 100 %,
 * and dry × (1 − b) + wet × b in between, with b the smoothed percentage over 100; automation
 * points move the target at their sample. Also checked are the sanitising of percentages, dry
 * delay and prepare arguments, and which buffer layouts processBlock refuses.
 */
#include "engine/stages/VrelDryWetWrapper.h"

#include "support/SineGain.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using test_support::makeSine;

VrelDryWetWrapper makeDryWet(float wetPct)
{
    VrelDryWetWrapper dryWet;
    dryWet.setWetPercent(wetPct);
    dryWet.prepare(48000.0, 512, 0); // the smoother starts on the stored target
    return dryWet;
}

struct MixFixture
{
    std::vector<float> dry = makeSine(200.0, 48000.0, 512, 0.5);
    std::vector<float> wet = makeSine(700.0, 48000.0, 512, 0.3);
    // 9.0 lies outside any mix of the two sines, so unwritten samples show.
    std::vector<float> out = std::vector<float>(512, 9.0f);

    std::vector<float> run(VrelDryWetWrapper& dryWet, int n = 512,
                           const DryWetAutomationPoint* points = nullptr, int pointCount = 0)
    {
        const float* d[1] = { dry.data() };
        const float* w[1] = { wet.data() };
        float* o[1] = { out.data() };
        // One channel; the points default to none.
        dryWet.processBlock(d, w, o, 1, n, points, pointCount);
        return out;
    }
};

TEST(VrelDryWetWrapper, SettledWetPercentMixesLinearly)
{
    struct Case
    {
        float wetPct;
        float b;
    };
    for (const Case c : { Case{ 0.0f, 0.0f }, Case{ 25.0f, 0.25f }, Case{ 100.0f, 1.0f } })
    {
        SCOPED_TRACE(c.wetPct);
        VrelDryWetWrapper dryWet = makeDryWet(c.wetPct);
        MixFixture f;
        const std::vector<float> out = f.run(dryWet);
        // The endpoints pass the input itself, not a product with 0 or 1.
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], c.b == 0.0f   ? f.dry[i]
                              : c.b == 1.0f ? f.wet[i]
                                            : f.dry[i] * (1.0f - c.b) + f.wet[i] * c.b);
    }
}

TEST(VrelDryWetWrapper, WetChangesGlideAndArriveExactly)
{
    VrelDryWetWrapper dryWet = makeDryWet(100.0f);
    dryWet.setWetPercent(0.0f);
    // A smoother set up like the stage's (48 kHz, 20 ms, starting at 100 and heading for 0); its
    // per-sample output fixes the expected b.
    smoothing::OnePoleSmoother model;
    model.prepare(48000.0);
    model.setTimeMs(20.0f);
    model.reset(100.0f);
    model.setTarget(0.0f);
    // Long enough for the glide to land on 0 %, after which the dry signal passes exactly.
    for (int block = 0; block < 300; ++block)
    {
        // 300 blocks of 512 samples make 3.2 s, or 160 time constants.
        MixFixture f;
        const std::vector<float> out = f.run(dryWet);
        for (std::size_t i = 0; i < out.size(); ++i)
        {
            const float b = 0.01f * model.processSample();
            const float expected = b >= 1.0f   ? f.wet[i]
                                   : b <= 0.0f ? f.dry[i]
                                               : f.dry[i] * (1.0f - b) + f.wet[i] * b;
            ASSERT_EQ(out[i], expected) << "block " << block << " sample " << i;
        }
    }
    // The glide has landed exactly on 0 %.
    EXPECT_EQ(dryWet.telemetry().currentWetPct, 0.0f);
}

TEST(VrelDryWetWrapper, SanitizesWetPercentAndDelay)
{
    VrelDryWetWrapper dryWet = makeDryWet(0.0f);
    dryWet.setWetPercent(std::numeric_limits<float>::quiet_NaN());
    // A NaN percentage counts as fully wet, and out-of-range values clamp to 0 and 100.
    EXPECT_EQ(dryWet.wetTargetPct, 100.0f);
    dryWet.setWetPercent(-3.0f);
    EXPECT_EQ(dryWet.wetTargetPct, 0.0f);
    dryWet.setWetPercent(150.0f);
    EXPECT_EQ(dryWet.wetTargetPct, 100.0f);
    dryWet.setDryDelaySamples(-5);
    EXPECT_EQ(dryWet.telemetry().dryDelaySamples, 0);
    // Rate 0 and block size 0 fall back to 48 kHz and 512, and the third argument sets the dry
    // delay.
    dryWet.prepare(0.0, 0, 7);
    EXPECT_EQ(dryWet.telemetry().dryDelaySamples, 7);
    EXPECT_EQ(dryWet.maxBlockSize, 512);
    EXPECT_EQ(dryWet.wetSmoother.getSampleRate(), 48000.0);
    dryWet.prepare(96000.0, 9000, 0);
    // Block sizes are capped at 8192.
    EXPECT_EQ(dryWet.maxBlockSize, 8192);
}

TEST(VrelDryWetWrapper, AutomationPointSetsTheTargetFromItsSample)
{
    VrelDryWetWrapper dryWet = makeDryWet(100.0f);
    MixFixture f;
    const DryWetAutomationPoint points[] = { { 256, 0.0f } };
    const std::vector<float> out = f.run(dryWet, 512, points, 1);
    // Before the point at 256 the target is still 100 %, so samples are exactly wet.
    for (std::size_t i = 0; i < 256; ++i)
        ASSERT_EQ(out[i], f.wet[i]);
    // 44 samples after the point, the mix has moved toward dry.
    EXPECT_LT(std::fabs(out[300] - f.dry[300]), std::fabs(f.wet[300] - f.dry[300]));
    EXPECT_EQ(dryWet.wetTargetPct, 0.0f);
}

TEST(VrelDryWetWrapper, OutputMayReplaceTheWetSignalButNotCrossChannels)
{
    VrelDryWetWrapper dryWet = makeDryWet(50.0f);
    std::vector<float> dryL(64, 1.0f), dryR(64, 1.0f), wetL(64, 0.0f), wetR(64, 0.0f);
    const float* dry[2] = { dryL.data(), dryR.data() };
    const float* wet[2] = { wetL.data(), wetR.data() };
    float* inPlace[2] = { wetL.data(), wetR.data() };
    // The output may be the wet buffer itself: 1 × 0.5 + 0 × 0.5 = 0.5.
    dryWet.processBlock(dry, wet, inPlace, 2, 64);
    EXPECT_EQ(wetL, std::vector<float>(64, 0.5f));
    EXPECT_EQ(wetR, std::vector<float>(64, 0.5f));

    std::vector<float> outL(64, 9.0f);
    float* crossed[2] = { outL.data(), dryL.data() }; // out channel 1 is dry channel 0
    // Output channel 1 aliases dry channel 0, which the check refuses.
    EXPECT_FALSE(dryWet.validateProcessCall(dry, wet, crossed, 2, 64, nullptr, 0));
    dryWet.processBlock(dry, wet, crossed, 2, 64);
    // The refused call writes nothing, not even to the channel that does not alias.
    EXPECT_EQ(outL, std::vector<float>(64, 9.0f));
    EXPECT_EQ(dryL, std::vector<float>(64, 1.0f));
    // More than two channels and more than the 512-sample limit are refused too.
    EXPECT_FALSE(dryWet.validateProcessCall(dry, wet, inPlace, 3, 64, nullptr, 0));
    EXPECT_FALSE(dryWet.validateProcessCall(dry, wet, inPlace, 2, 513, nullptr, 0));

    VrelDryWetWrapper unprepared;
    EXPECT_FALSE(unprepared.validateProcessCall(dry, wet, inPlace, 2, 64, nullptr, 0));
}

TEST(VrelDryWetWrapper, ResetIsFullyWet)
{
    VrelDryWetWrapper dryWet = makeDryWet(0.0f);
    dryWet.reset();
    EXPECT_EQ(dryWet.wetTargetPct, 100.0f);
    // Reset sets both the target and the current percentage to 100, so the next block is exactly
    // the wet signal.
    EXPECT_EQ(dryWet.telemetry().currentWetPct, 100.0f);
    MixFixture f;
    EXPECT_EQ(f.run(dryWet), f.wet);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

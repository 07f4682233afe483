/*
 * Tests VrelStaticCurveWrapper, a compressor's static gain curve in dB with threshold, ratio, knee
 * and makeup settings. setParams limits, snaps or replaces each requested value before storing it
 * as a target. prepare fixes the sample rate and settles the smoothers on those targets.
 * Per-sample evaluate, evaluateBlock with automation points, and evaluateGains then glide toward
 * later targets with a 20 ms time constant. The tests also check the scalar Curve::gainDb against
 * the vector gainsDb to the bit, and that copies and moves carry the glide state.
 */
#include "engine/lane_compressor/detection/VrelStaticCurveWrapper.h"

#include "support/FloatSweep.h"
#include "support/NonFiniteFloats.h"
#include "support/WideVectorRuns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{

using Params = VrelStaticCurveWrapper::Params;
using CurveResult = VrelStaticCurveWrapper::Result;

/// A prepared curve already settled on the given settings (prepare snaps to the stored targets).
VrelStaticCurveWrapper settledCurve(const Params& params, double rate = 48000.0)
{
    // setParams comes before prepare, so the smoothers start on these targets with no glide.
    VrelStaticCurveWrapper curve;
    curve.setParams(params);
    curve.prepare(rate, 512);
    return curve;
}

TEST(VrelStaticCurveWrapper, GainBelowInsideAndAboveTheKnee)
{
    struct Case
    {
        const char* name;
        float thresholdDb;
        float ratio;
        float kneeDb;
        float levelDb;
        float expectedDb;
    };
    // Above a hard knee the gain is over × (1/ratio − 1): at -10 dB with threshold -20 and ratio 4
    // that is 10 × -0.75 = -7.5. Inside a soft knee it is (1/ratio − 1)·x²/(2·knee) with x = level
    // − threshold + knee/2; at the threshold with knee 10, x = 5 gives -0.75·25/20 = -0.9375. For
    // +inf the level is read as 1000 dB, giving 1020 × -0.95.
    const Case cases[] = {
        { "hard knee above", -20.0f, 4.0f, 0.0f, -10.0f, -7.5f },
        { "hard knee below", -20.0f, 4.0f, 0.0f, -25.0f, 0.0f },
        { "hard knee at threshold", -20.0f, 4.0f, 0.0f, -20.0f, 0.0f },
        { "soft knee middle", -20.0f, 4.0f, 10.0f, -20.0f, -0.9375f },
        { "soft knee start", -20.0f, 4.0f, 10.0f, -25.0f, 0.0f },
        { "soft knee end equals hard knee", -20.0f, 4.0f, 10.0f, -15.0f, -3.75f },
        { "soft knee below", -20.0f, 4.0f, 10.0f, -30.0f, 0.0f },
        { "soft knee far above", -20.0f, 4.0f, 10.0f, 0.0f, -15.0f },
        { "ratio 2", -10.0f, 2.0f, 2.5f, 0.0f, -5.0f },
        { "ratio 20", -30.0f, 20.0f, 6.0f, 0.0f, -28.5f },
        { "ratio 1.5 gentle", 0.0f, 1.5f, 0.0f, 12.0f, -4.0f },
        { "knee 12 quarter in", 0.0f, 10.0f, 12.0f, -3.0f, 9.0f * -0.9f / 24.0f },
        { "threshold 20 top", 20.0f, 4.0f, 0.0f, 30.0f, -7.5f },
        { "NaN level never compresses", -20.0f, 4.0f, 0.0f, kNaN, 0.0f },
        { "minus infinity never compresses", -20.0f, 4.0f, 0.0f, -kInf, 0.0f },
        { "plus infinity reads as 1000 dB", -20.0f, 20.0f, 0.0f, kInf, 1020.0f * -0.95f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto curve = settledCurve({ c.thresholdDb, c.ratio, c.kneeDb, 0.0f, false });
        const CurveResult r = curve.evaluate(c.levelDb);
        EXPECT_NEAR(r.gainDb, c.expectedDb, 1e-4);
        EXPECT_EQ(r.thresholdDb, c.thresholdDb);
        EXPECT_EQ(r.ratio, c.ratio);
        EXPECT_EQ(r.kneeDb, c.kneeDb);
    }
}

TEST(VrelStaticCurveWrapper, CurveHelperSanitizesItsInputs)
{
    // A ratio at or below 1 gives no gain, and a NaN ratio becomes 4. A NaN threshold becomes 0,
    // and -60 is limited to -40, so 40 × -0.75 = -30. A NaN knee becomes 2.5, so at the threshold
    // x = 1.25 and the gain is -0.75·1.5625/5 = -0.234375. A negative knee acts as a hard knee.
    EXPECT_EQ(VrelStaticCurveWrapper::curveGainDb(0.0f, -20.0f, 0.5f, 0.0f), 0.0f); // ratio below 1
    EXPECT_EQ(VrelStaticCurveWrapper::curveGainDb(0.0f, -20.0f, 1.0f, 0.0f), 0.0f); // ratio 1
    EXPECT_NEAR(VrelStaticCurveWrapper::curveGainDb(-10.0f, -20.0f, kNaN, 0.0f), -7.5f, 1e-5); // ratio 4
    EXPECT_NEAR(VrelStaticCurveWrapper::curveGainDb(-10.0f, kNaN, 4.0f, 0.0f), 0.0f, 1e-5);    // threshold 0
    EXPECT_NEAR(VrelStaticCurveWrapper::curveGainDb(0.0f, -60.0f, 4.0f, 0.0f), -30.0f, 1e-4); // threshold -40
    EXPECT_NEAR(VrelStaticCurveWrapper::curveGainDb(0.0f, 0.0f, 4.0f, kNaN), -0.234375f, 1e-5); // knee 2.5
    EXPECT_NEAR(VrelStaticCurveWrapper::curveGainDb(-3.0f, 0.0f, 4.0f, -5.0f), 0.0f, 1e-6);     // hard knee
    // The level is capped at 1000 dB: 1000 × -0.95 gives -950, not the -1900 that 2000 dB would
    // give.
    EXPECT_NEAR(VrelStaticCurveWrapper::curveGainDb(2000.0f, 0.0f, 20.0f, 0.0f), -950.0f, 1e-3);
    // Below the threshold the gain must be +0 rather than -0, so its bits match the neutral value.
    EXPECT_FALSE(std::signbit(VrelStaticCurveWrapper::curveGainDb(-50.0f, 0.0f, 4.0f, 0.0f)));
}

TEST(VrelStaticCurveWrapper, RatioSnapsToTheNearestAllowedValue)
{
    struct Case
    {
        float requested;
        float expected;
    };
    // A ratio snaps to the nearest of 1.5, 2, 3, 4, 6, 10 and 20, and a tie goes up: 2.5 gives 3,
    // 1.75 gives 2 and 8 gives 10. Values out of range go to the nearest end, and non-finite
    // values become 4.
    const Case cases[] = { { 2.5f, 3.0f },   { 1.0f, 1.5f },  { 100.0f, 20.0f }, { kNaN, 4.0f },
                           { kInf, 4.0f },   { 1.75f, 2.0f }, { 1.7f, 1.5f },    { 8.0f, 10.0f },
                           { 15.0f, 20.0f }, { -3.0f, 1.5f }, { 6.0f, 6.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.requested);
        VrelStaticCurveWrapper curve;
        curve.setParams({ 0.0f, c.requested, 2.5f, 0.0f, false });
        EXPECT_EQ(curve.getTargetParams().ratio, c.expected);
    }
}

TEST(VrelStaticCurveWrapper, SettingsAreLimitedAndNonFiniteValuesFallBack)
{
    struct Case
    {
        const char* name;
        Params in;
        Params expected;
    };
    // The limits are threshold -40 to 20, knee 0 to 12 and makeup -12 to 24. Non-finite values
    // become 0, 4, 2.5 and 0.
    const Case cases[] = {
        { "in range", { -10.0f, 4.0f, 6.0f, 3.0f, false }, { -10.0f, 4.0f, 6.0f, 3.0f, false } },
        { "too high", { 50.0f, 4.0f, 20.0f, 30.0f, false }, { 20.0f, 4.0f, 12.0f, 24.0f, false } },
        { "too low", { -90.0f, 4.0f, -3.0f, -20.0f, false }, { -40.0f, 4.0f, 0.0f, -12.0f, false } },
        { "not finite", { kNaN, kNaN, kInf, -kInf, false }, { 0.0f, 4.0f, 2.5f, 0.0f, false } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VrelStaticCurveWrapper curve;
        // Different settings go in first, so a fallback must come from the defaults and not from
        // the previous target.
        curve.setParams({ -1.0f, 2.0f, 1.0f, 1.0f, true }); // something else first
        curve.setParams(c.in);
        const Params t = curve.getTargetParams();
        EXPECT_EQ(t.thresholdDb, c.expected.thresholdDb);
        EXPECT_EQ(t.ratio, c.expected.ratio);
        EXPECT_EQ(t.kneeDb, c.expected.kneeDb);
        EXPECT_EQ(t.makeupDb, c.expected.makeupDb);
        EXPECT_EQ(t.autoMakeup, c.expected.autoMakeup);
    }
}

TEST(VrelStaticCurveWrapper, AutomaticMakeupFollowsThresholdAndRatio)
{
    struct Case
    {
        const char* name;
        float thresholdDb;
        float ratio;
        bool autoMakeup;
        float makeupDb;
        float expectedAutoDb;
        float expectedTotalDb;
    };
    // Each automatic makeup equals half of -threshold × (1 − 1/ratio), limited to 0 to 12. For -20
    // dB at 4:1 that is 20 × 0.75 / 2 = 7.5, and for -40 at 2:1 it is 10. The total adds the
    // manual makeup and is limited to 24: 10 + 20 gives 24.
    const Case cases[] = {
        { "-20 dB at 4:1", -20.0f, 4.0f, true, 0.0f, 7.5f, 7.5f },
        { "limited to 12 dB", -40.0f, 20.0f, true, 0.0f, 12.0f, 12.0f },
        { "threshold above 0", 5.0f, 4.0f, true, 0.0f, 0.0f, 0.0f },
        { "threshold at 0", 0.0f, 4.0f, true, 0.0f, 0.0f, 0.0f },
        { "switched off", -20.0f, 4.0f, false, 0.0f, 0.0f, 0.0f },
        { "total limited to 24 dB", -40.0f, 2.0f, true, 20.0f, 10.0f, 24.0f },
        { "total with negative makeup", -20.0f, 4.0f, true, -12.0f, 7.5f, -4.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto curve = settledCurve({ c.thresholdDb, c.ratio, 2.5f, c.makeupDb, c.autoMakeup });
        EXPECT_FLOAT_EQ(curve.autoMakeupDb, c.expectedAutoDb);
        // The level sits far below the threshold, so only the makeup fields matter here.
        const CurveResult r = curve.evaluate(-100.0f);
        EXPECT_FLOAT_EQ(r.autoMakeupDb, c.expectedAutoDb);
        EXPECT_FLOAT_EQ(r.makeupDb, c.makeupDb);
        EXPECT_FLOAT_EQ(r.totalMakeupDb, c.expectedTotalDb);
    }
}

TEST(VrelStaticCurveWrapper, SettingChangesGlideOverTwentyMilliseconds)
{
    auto curve = settledCurve({ 0.0f, 4.0f, 0.0f, 0.0f, false });
    curve.setParams({ -20.0f, 4.0f, 0.0f, 0.0f, false });
    // A one-pole step for 20 ms at 48 kHz, which is 960 samples.
    const float step = 1.0f - std::exp(-1.0f / 960.0f);

    const CurveResult first = curve.evaluate(0.0f);
    EXPECT_NEAR(first.thresholdDb, -20.0f * step, 1e-5);
    // The threshold moves only -20·step on the first sample, so the hard-knee gain is (0 −
    // threshold) × -0.75 = 20·step × -0.75.
    EXPECT_NEAR(first.gainDb, 20.0f * step * -0.75f, 1e-4); // no jump to -15 dB

    // After one time constant the threshold has covered about 63 % of the way.
    CurveResult r = first;
    for (int i = 1; i < 960; ++i)
        r = curve.evaluate(0.0f);
    EXPECT_NEAR(r.thresholdDb, -20.0f * (1.0f - std::exp(-1.0f)), 0.02);
    for (int i = 0; i < 48000; ++i)
        r = curve.evaluate(0.0f);
    // Once settled, a 0 dB level over a -20 dB threshold at 4:1 gives -15 dB, and the effective
    // threshold lands exactly on its target.
    EXPECT_NEAR(r.gainDb, -15.0f, 1e-3);
    EXPECT_EQ(curve.getEffectiveParams().thresholdDb, -20.0f);
}

TEST(VrelStaticCurveWrapper, UnpreparedAndResetAreNeutral)
{
    VrelStaticCurveWrapper curve;
    curve.setParams({ -30.0f, 10.0f, 0.0f, 5.0f, true });
    // Before prepare, evaluate gives neutral gain and makeup with the default ratio 4 and knee
    // 2.5, whatever the stored targets are.
    const CurveResult r = curve.evaluate(0.0f);
    EXPECT_EQ(r.gainDb, 0.0f);
    EXPECT_EQ(r.totalMakeupDb, 0.0f);
    EXPECT_EQ(r.ratio, 4.0f);
    EXPECT_EQ(r.kneeDb, 2.5f);
    EXPECT_EQ(curve.getEffectiveParams().ratio, 4.0f); // smoothers untouched
    EXPECT_FALSE(curve.isPrepared());

    curve.prepare(48000.0, 512);
    // prepare settles on the stored targets: threshold -30 and ratio 10 at 0 dB give 30 × -0.9 =
    // -27.
    EXPECT_NEAR(curve.evaluate(0.0f).gainDb, -27.0f, 1e-4);
    // reset restores the default targets (threshold 0, ratio 4, knee 2.5, no automatic makeup)
    // with no glide.
    curve.reset();
    const CurveResult neutral = curve.evaluate(0.0f);
    EXPECT_NEAR(neutral.gainDb, -0.234375f, 1e-5); // threshold 0, ratio 4, knee 2.5
    EXPECT_EQ(neutral.totalMakeupDb, 0.0f);
    EXPECT_EQ(neutral.thresholdDb, 0.0f);
    EXPECT_FALSE(curve.getTargetParams().autoMakeup);
}

TEST(VrelStaticCurveWrapper, PrepareSanitizesTheRate)
{
    // A NaN, zero or negative rate falls back to 48 kHz. The pole then matches 20 ms, 960 samples;
    // at 96 kHz the same 20 ms is 1920 samples.
    for (double rate : { std::nan(""), 0.0, -44100.0 })
    {
        VrelStaticCurveWrapper curve;
        curve.prepare(rate, 512);
        EXPECT_EQ(curve.sampleRate, 48000.0);
        EXPECT_FLOAT_EQ(curve.thresholdSmoother.getPole(), std::exp(-1.0f / 960.0f));
    }
    VrelStaticCurveWrapper curve;
    curve.prepare(96000.0, 512);
    EXPECT_FLOAT_EQ(curve.ratioSmoother.getPole(), std::exp(-1.0f / 1920.0f));
}

TEST(VrelStaticCurveWrapper, BlockAppliesOrderedAutomationPoints)
{
    const std::vector<float> levels(8, 0.0f);
    std::vector<CurveResult> results(8);
    using Point = VrelStaticCurveWrapper::AutomationPoint;

    // A threshold drop at sample 4 starts gliding there, not before.
    auto curve = settledCurve({ 0.0f, 4.0f, 0.0f, 0.0f, false });
    // A point with a negative position is accepted. The point at 4 leaves samples 0 to 3 on the
    // old threshold and starts the glide on sample 4.
    const Point ordered[] = { { -5, { 0.0f, 4.0f, 0.0f, 0.0f, false } },
                              { 4, { -20.0f, 4.0f, 0.0f, 0.0f, false } } };
    curve.evaluateBlock(levels.data(), results.data(), 8, ordered, 2);
    EXPECT_EQ(results[3].thresholdDb, 0.0f);
    EXPECT_LT(results[4].thresholdDb, 0.0f);

    // Decreasing positions: every point is ignored.
    auto ignored = settledCurve({ 0.0f, 4.0f, 0.0f, 0.0f, false });
    // Positions that decrease reject the whole list, so the threshold never leaves 0.
    const Point unordered[] = { { 6, { -20.0f, 4.0f, 0.0f, 0.0f, false } },
                                { 2, { -10.0f, 4.0f, 0.0f, 0.0f, false } } };
    ignored.evaluateBlock(levels.data(), results.data(), 8, unordered, 2);
    EXPECT_EQ(results[7].thresholdDb, 0.0f);

    // A position beyond the block lands on its last sample.
    auto late = settledCurve({ 0.0f, 4.0f, 0.0f, 0.0f, false });
    // Position 100 is clamped to sample 7, the last sample of the 8-sample block.
    const Point beyond[] = { { 100, { -20.0f, 4.0f, 0.0f, 0.0f, false } } };
    late.evaluateBlock(levels.data(), results.data(), 8, beyond, 1);
    EXPECT_EQ(results[6].thresholdDb, 0.0f);
    EXPECT_LT(results[7].thresholdDb, 0.0f);

    // Without levels every result is neutral; without results nothing happens.
    results.assign(8, CurveResult{ -9.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f });
    // With null levels every result is neutral. The curve has been gliding toward -20 dB, yet the
    // ratio reads the default 4.
    late.evaluateBlock(nullptr, results.data(), 8, nullptr, 0);
    EXPECT_EQ(results[0].gainDb, 0.0f);
    EXPECT_EQ(results[0].ratio, 4.0f);
    results[0].gainDb = -9.0f;
    // A count of zero or a null result array writes nothing, so the -9 sentinel survives.
    late.evaluateBlock(levels.data(), results.data(), 0, nullptr, 0);
    late.evaluateBlock(levels.data(), nullptr, 8, nullptr, 0);
    EXPECT_EQ(results[0].gainDb, -9.0f);
}

TEST(VrelStaticCurveWrapper, GainArraysMatchTheResultRecords)
{
    // Gliding and settled blocks, hostile levels included.
    std::vector<float> levels = test_support::floatSweep(0x01000193u);
    // After the sweep comes a ramp from -60 dB upward in 0.03 dB steps, crossing the threshold and
    // the knee.
    for (int i = 0; i < 3000; ++i)
        levels.push_back(-60.0f + 0.03f * static_cast<float>(i));
    const int n = static_cast<int>(levels.size());
    VrelStaticCurveWrapper records;
    VrelStaticCurveWrapper arrays;
    for (VrelStaticCurveWrapper* curve : { &records, &arrays })
    {
        curve->prepare(48000.0, 512);
        curve->setParams({ -20.0f, 4.0f, 6.0f, 3.0f, true });
    }
    std::vector<CurveResult> results(levels.size());
    std::vector<float> gains(levels.size()), makeups(levels.size());
    // Both wrappers get the same settings after prepare, so early rounds glide toward them. Each
    // round must give bitwise the same gain and total makeup from evaluateGains as from
    // evaluateBlock.
    for (int round = 0; round < 8; ++round) // the first rounds glide, the last ones are settled
    {
        records.evaluateBlock(levels.data(), results.data(), n, nullptr, 0);
        arrays.evaluateGains(levels.data(), gains.data(), makeups.data(), n);
        for (std::size_t i = 0; i < levels.size(); ++i)
        {
            ASSERT_TRUE(test_support::sameBits(gains[i], results[i].gainDb)) << i;
            ASSERT_TRUE(test_support::sameBits(makeups[i], results[i].totalMakeupDb)) << i;
        }
    }
}

/// A curve built by hand whose slope overflows to -inf above the threshold and gives NaN in a
/// soft knee's square (width 0 or the given knee): gains no sanitized curve produces.
VrelStaticCurveWrapper::Curve steepCurve(float knee)
{
    VrelStaticCurveWrapper::Curve curve = VrelStaticCurveWrapper::Curve::of(-20.0f, 4.0f, knee);
    // Over a -20 dB threshold, any positive distance times -3e38 overflows to -inf.
    curve.slopeMinusOne = -3.0e38f;
    if (knee > 0.0f)
        curve.twiceWidth = 0.0f;
    return curve;
}

TEST(VrelStaticCurveWrapper, BlockCurveMatchesTheSampleCurveBitForBit)
{
    std::vector<float> levels = test_support::floatSweep(0x00800007u);
    for (int i = 0; i <= 40000; ++i)
        levels.push_back(-60.0f + 0.002f * static_cast<float>(i));
    using Curve = VrelStaticCurveWrapper::Curve;
    const Curve curves[] = { Curve::of(-20.0f, 4.0f, 0.0f), Curve::of(-20.0f, 4.0f, 10.0f),
                             Curve::of(20.0f, 1.5f, 12.0f), Curve::of(-40.0f, 20.0f, 2.5f),
                             Curve::of(0.0f, 0.5f, 2.5f),   Curve::of(kNaN, kInf, kNaN),
                             Curve::of(-10.0f, 1.0f, 3.0f), Curve::of(-20.0f, 4.0f, 1.0e-45f),
                             steepCurve(0.0f),              steepCurve(2.0f) };
    // A tail alone, one vector of each width with tails, then the vector loops; with the
    // eight-lane loop turned off and on.
    for (const int n : { 3, 4, 7, 8, 13, 15, static_cast<int>(levels.size()) })
    {
        for (const Curve& curve : curves)
        {
            const auto runs = test_support::narrowAndWide(
                [&]
                {
                    std::vector<float> gains(static_cast<std::size_t>(n));
                    curve.gainsDb(levels.data(), gains.data(), n);
                    return gains;
                });
            for (const std::vector<float>* gains : { &runs.narrow, &runs.wide })
                for (std::size_t i = 0; i < gains->size(); ++i)
                    ASSERT_TRUE(test_support::sameBits((*gains)[i], curve.gainDb(levels[i])))
                        << levels[i] << (gains == &runs.wide ? " wide" : " narrow");
        }
    }
}

TEST(VrelStaticCurveWrapper, MovedCurveGlidesOnFromTheSameState)
{
    auto original = settledCurve({ 0.0f, 4.0f, 2.5f, 0.0f, false });
    original.setParams({ -20.0f, 10.0f, 6.0f, 3.0f, true });
    // 100 samples leave the curve mid-glide, so the copies must carry the smoother state and not
    // just the targets.
    for (int i = 0; i < 100; ++i)
        original.evaluate(-10.0f);

    VrelStaticCurveWrapper reference = original; // plain copy continues identically
    // A move construction followed by a move assignment must continue exactly like a plain copy
    // for 500 samples.
    VrelStaticCurveWrapper moved(std::move(original));
    VrelStaticCurveWrapper assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(assigned.isPrepared());
    for (int i = 0; i < 500; ++i)
    {
        const CurveResult a = reference.evaluate(-10.0f);
        const CurveResult b = assigned.evaluate(-10.0f);
        ASSERT_EQ(a.gainDb, b.gainDb);
        ASSERT_EQ(a.totalMakeupDb, b.totalMakeupDb);
        ASSERT_EQ(a.thresholdDb, b.thresholdDb);
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

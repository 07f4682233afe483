/*
 * Tests LinkwitzRiley4Crossover, which splits each input sample into a low and a high output
 * through the lowPass1/lowPass2 and highPass1/highPass2 Biquad sections. The two outputs must sum
 * flat. Gains are measured with sineGainDb on a copy of the crossover, so measuring never changes
 * the tested object. A cutoff glide follows a call sequence. latchRampStart records the current
 * cutoff as the start, and setTargetCutoff sets the end. interpolate(p) then moves geometrically
 * between them and redesigns the sections, and snapToTarget jumps to the end. A glide or a reset
 * must change only coefficients or only state, never both.
 */
#include "dsp/filters/LinkwitzRiley4Crossover.h"

#include "support/NonFiniteFloats.h"
#include "support/SineGain.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace tarvesh::filters
{
namespace
{
using test_support::sineGainDb;

LinkwitzRiley4Crossover makeCrossover(double rate, double f0Hz)
{
    LinkwitzRiley4Crossover c;
    c.prepare({ rate, f0Hz });
    return c;
}

enum class Output
{
    Low,
    High,
    Sum,
};

// The crossover is taken by value, so the lambda runs processSample on a copy. Sum mode adds both
// outputs to check the reconstruction.
double measuredDb(LinkwitzRiley4Crossover c, Output which, double hz, double rate)
{
    return sineGainDb(
        [&](float x)
        {
            float low = 0.0f, high = 0.0f;
            c.processSample(x, low, high);
            return which == Output::Low ? low : (which == Output::High ? high : low + high);
        },
        hz, rate);
}

TEST(LinkwitzRiley4Crossover, BothSidesAreDown6DbAtTheCrossoverAndSumFlat)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (double f0 : { 250.0, 2500.0 })
        {
            SCOPED_TRACE(::testing::Message() << rate << " Hz rate, " << f0 << " Hz");
            const LinkwitzRiley4Crossover c = makeCrossover(rate, f0);
            // Each side cascades two Butterworth sections, each 3.01 dB down at f0, giving -6.02
            // dB. The sides are in phase there, so they add back to 0 dB.
            EXPECT_NEAR(measuredDb(c, Output::Low, f0, rate), -6.02, 0.02);
            EXPECT_NEAR(measuredDb(c, Output::High, f0, rate), -6.02, 0.02);
            // The sum is probed from 40 Hz to 9 kHz, on both sides of each crossover frequency.
            for (double hz : { 40.0, 120.0, f0 * 0.7, f0, f0 * 1.4, 5000.0, 9000.0 })
                EXPECT_NEAR(measuredDb(c, Output::Sum, hz, rate), 0.0, 0.05) << hz << " Hz";
        }
}

TEST(LinkwitzRiley4Crossover, EachSideFallsAt24DbPerOctave)
{
    const double rate = 96000.0;
    const LinkwitzRiley4Crossover c = makeCrossover(rate, 1000.0);
    // Far from the corner each octave costs 24 dB.
    EXPECT_NEAR(measuredDb(c, Output::Low, 4000.0, rate) - measuredDb(c, Output::Low, 8000.0, rate), 24.0,
                1.0);
    EXPECT_NEAR(measuredDb(c, Output::High, 250.0, rate) - measuredDb(c, Output::High, 125.0, rate), 24.0,
                0.5);
}

TEST(LinkwitzRiley4Crossover, TargetsAtOrBelowZeroBecomeOneHertz)
{
    struct Case
    {
        float request, stored;
    };
    // Zero, negative and NaN targets store 1 Hz, and infinity stores 20000 Hz. Finite positive
    // targets are kept as given, even 50 kHz at a 48 kHz rate.
    for (const Case& c : { Case{ 0.0f, 1.0f }, Case{ -20.0f, 1.0f }, Case{ std::nanf(""), 1.0f },
                           Case{ kInf, 20000.0f }, Case{ 440.0f, 440.0f }, Case{ 50000.0f, 50000.0f } })
    {
        LinkwitzRiley4Crossover x = makeCrossover(48000.0, 1000.0);
        x.setTargetCutoff(c.request);
        EXPECT_EQ(x.getTargetCutoffHz(), c.stored);
    }
}

TEST(LinkwitzRiley4Crossover, InterpolateFollowsTheGeometricPath)
{
    struct Case
    {
        float position, cutoffHz;
    };
    // The glide runs from 100 to 400 Hz, so p = 0.5 gives the geometric mean of 200 Hz. Positions
    // below 0 or above 1 clamp to the ends, and NaN stays at the start.
    const Case cases[] = { { 0.5f, 200.0f },  { 0.0f, 100.0f }, { 1.0f, 400.0f },
                           { -3.0f, 100.0f }, { 7.0f, 400.0f }, { std::nanf(""), 100.0f } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        LinkwitzRiley4Crossover x = makeCrossover(48000.0, 100.0);
        x.setTargetCutoff(400.0f);
        x.latchRampStart();
        x.interpolate(c.position);
        // The tolerance is relative, one part in a million of the expected cutoff.
        EXPECT_NEAR(x.getCurrentCutoffHz(), c.cutoffHz, c.cutoffHz * 1.0e-6f);
        const auto design = Biquad::designRawLowpass(x.getCurrentCutoffHz(), 48000.0f, 0.7071067811865476);
        EXPECT_EQ(x.lowPass1.b0, design.b0);
        EXPECT_EQ(x.lowPass2.a1, design.a1);
    }
}

TEST(LinkwitzRiley4Crossover, AnInfiniteTargetGlidesToTheHighestDesignFrequency)
{
    LinkwitzRiley4Crossover x = makeCrossover(96000.0, 1000.0);
    x.latchRampStart();
    x.setTargetCutoff(kInf);
    for (float p : { 0.0f, 0.25f, 1.0f })
    {
        x.interpolate(p);
        EXPECT_TRUE(std::isfinite(x.getCurrentCutoffHz()));
        EXPECT_FALSE(x.lowPass1.isBypass());
    }
    // At 96 kHz the infinite target is stored as 20000 Hz, so p = 1 ends there. Each step along
    // the way is designed as a real filter.
    EXPECT_NEAR(x.getCurrentCutoffHz(), 20000.0f, 0.1f);
}

TEST(LinkwitzRiley4Crossover, CachedLogarithmsGiveTheFormulasCutoffBitForBit)
{
    LinkwitzRiley4Crossover x = makeCrossover(44100.0, 317.3);
    x.setTargetCutoff(5123.7f);
    x.latchRampStart();
    const float start = x.rampStartCutoffHz, target = x.targetCutoffHz;
    for (int i = 0; i <= 64; ++i)
    {
        const float p = static_cast<float>(i) / 64.0f;
        x.interpolate(p);
        // Log-domain interpolation written out directly. The cached logarithms must give exactly
        // this float at each of the 65 positions.
        const float expected = std::exp(std::log(start) + p * (std::log(target) - std::log(start)));
        ASSERT_EQ(x.getCurrentCutoffHz(), expected) << p;
    }
}

TEST(LinkwitzRiley4Crossover, SnapToTargetEndsExactlyOnTheTarget)
{
    LinkwitzRiley4Crossover x = makeCrossover(48000.0, 250.0);
    x.latchRampStart();
    x.setTargetCutoff(2500.0f);
    x.interpolate(0.3f);
    x.snapToTarget();
    EXPECT_EQ(x.getCurrentCutoffHz(), 2500.0f);
    // snapToTarget moves the current cutoff, but f0Hz still reports the frequency given to
    // prepare.
    EXPECT_EQ(x.f0Hz(), 250.0); // the prepared frequency
    EXPECT_NEAR(measuredDb(x, Output::Low, 2500.0, 48000.0), -6.02, 0.02);
    EXPECT_NEAR(measuredDb(x, Output::High, 2500.0, 48000.0), -6.02, 0.02);
}

TEST(LinkwitzRiley4Crossover, AGlideChangesCoefficientsButNeverTheState)
{
    LinkwitzRiley4Crossover x = makeCrossover(48000.0, 500.0);
    float low = 0.0f, high = 0.0f;
    for (int i = 0; i < 100; ++i)
        x.processSample(0.4f, low, high);
    // State is sampled from two of the four sections before the glide starts.
    const float z1 = x.lowPass2.z1, z2 = x.highPass1.z2;
    x.latchRampStart();
    x.setTargetCutoff(900.0f);
    x.interpolate(0.5f);
    EXPECT_EQ(x.lowPass2.z1, z1);
    EXPECT_EQ(x.highPass1.z2, z2);

    const float cutoff = x.getCurrentCutoffHz();
    const float b0 = x.lowPass1.b0;
    // reset clears the state of all four sections but keeps cutoffs and coefficients.
    x.reset();
    EXPECT_EQ(x.lowPass1.z1, 0.0f);
    EXPECT_EQ(x.highPass2.z2, 0.0f);
    EXPECT_EQ(x.getCurrentCutoffHz(), cutoff); // cutoffs and coefficients stay
    EXPECT_EQ(x.lowPass1.b0, b0);
}

TEST(LinkwitzRiley4Crossover, ProcessBlockMatchesTheSampleStepAndRefusesBadArguments)
{
    LinkwitzRiley4Crossover a = makeCrossover(48000.0, 800.0);
    LinkwitzRiley4Crossover b = a;
    const std::vector<float> in = test_support::makeSine(1234.0, 48000.0, 300);
    std::vector<float> low(in.size()), high(in.size());
    a.processBlock(in.data(), low.data(), high.data(), static_cast<int>(in.size()));
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        float l = 0.0f, h = 0.0f;
        b.processSample(in[i], l, h);
        ASSERT_EQ(low[i], l);
        ASSERT_EQ(high[i], h);
    }

    // In place: the input buffer receives the low side.
    LinkwitzRiley4Crossover c = makeCrossover(48000.0, 800.0);
    std::vector<float> inPlace = in;
    std::vector<float> high2(in.size());
    // Passing the input buffer as the low output must give the same low and high results as
    // separate buffers.
    c.processBlock(inPlace.data(), inPlace.data(), high2.data(), static_cast<int>(in.size()));
    EXPECT_EQ(inPlace, low);
    EXPECT_EQ(high2, high);

    // Any null buffer or a zero count must leave the output buffers untouched.
    std::vector<float> untouched(4, 9.0f);
    a.processBlock(nullptr, untouched.data(), untouched.data(), 4);
    a.processBlock(in.data(), nullptr, untouched.data(), 4);
    a.processBlock(in.data(), untouched.data(), nullptr, 4);
    a.processBlock(in.data(), untouched.data(), untouched.data(), 0);
    EXPECT_EQ(untouched, std::vector<float>(4, 9.0f));
}

TEST(LinkwitzRiley4Crossover, PrepareKeepsTheSpecAndAddsNoLatency)
{
    LinkwitzRiley4Crossover x;
    EXPECT_FALSE(x.isPrepared());
    x.prepare({ 88200.0, 3000.0 });
    EXPECT_TRUE(x.isPrepared());
    EXPECT_EQ(x.sampleRate(), 88200.0);
    EXPECT_EQ(x.f0Hz(), 3000.0);
    EXPECT_EQ(x.getLatencySamples(), 0);
    EXPECT_EQ(x.getCurrentCutoffHz(), 3000.0f);
}

TEST(LinkwitzRiley4Crossover, AnUnusablePreparedFrequencyCannotPoisonTheFirstGlide)
{
    for (double f0 : { 0.0, -10.0, std::nan("") })
    {
        // A prepared f0 of 0, -10 or NaN is the glide's start. The cutoff must still stay finite
        // and reach 1000 Hz at p = 1.
        LinkwitzRiley4Crossover x = makeCrossover(48000.0, f0);
        x.latchRampStart();
        x.setTargetCutoff(1000.0f);
        x.interpolate(0.5f);
        EXPECT_TRUE(std::isfinite(x.getCurrentCutoffHz()));
        x.interpolate(1.0f);
        EXPECT_NEAR(x.getCurrentCutoffHz(), 1000.0f, 0.01f);
    }
}
} // namespace
} // namespace tarvesh::filters

/*
 * Checks a three-band Linkwitz-Riley crossover by sending sines through copies of a prepared
 * instance and reading the level of one band or of the three bands' sum. makeSplit prepares an
 * instance from a rate and two edges. measuredDb runs a copy sample by sample through
 * processSample and hands the chosen output to sineGainDb. The tests cover the -6 dB meeting
 * points and the flat sum, the slopes beyond each edge, non-finite input, the glide of the edges,
 * and that the two crossovers gliding to the upper edge design exactly what a lone crossover
 * would.
 */
#include "dsp/filters/LinkwitzRiley4ThreeBandCrossover.h"

#include "support/SineGain.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace tarvesh::filters
{
namespace
{
using test_support::sineGainDb;

// Selects which output measuredDb reads. Sum adds the three bands, whose level the first test
// expects to match the input's.
enum class Band
{
    Low,
    Mid,
    High,
    Sum,
};

// Edges default to 250 Hz and 2.5 kHz, the values most tests here rely on.
LinkwitzRiley4ThreeBandCrossover makeSplit(double rate, double lowMidHz = 250.0, double midHighHz = 2500.0)
{
    LinkwitzRiley4ThreeBandCrossover c;
    c.prepare({ rate, lowMidHz, midHighHz });
    return c;
}

float pick(Band band, float low, float mid, float high)
{
    switch (band)
    {
    case Band::Low:
        return low;
    case Band::Mid:
        return mid;
    case Band::High:
        return high;
    case Band::Sum:
    default:
        return low + mid + high;
    }
}

// Takes the crossover by value, so every measurement starts from the prepared state and leaves the
// caller's instance untouched. The lambda captures that copy by reference, so its state carries
// from one sample to the next.
double measuredDb(LinkwitzRiley4ThreeBandCrossover c, Band band, double hz, double rate)
{
    return sineGainDb(
        [&](float x)
        {
            float low = 0.0f, mid = 0.0f, high = 0.0f;
            c.processSample(x, low, mid, high);
            return pick(band, low, mid, high);
        },
        hz, rate, 0.5);
}

TEST(LinkwitzRiley4ThreeBandCrossover, BandsMeetAtMinus6DbAndSumFlat)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE(rate);
        const LinkwitzRiley4ThreeBandCrossover c = makeSplit(rate);
        // -6.02 dB is an amplitude of 0.5 (20·log10 0.5), so each of the two bands meeting at an
        // edge carries half the sine there.
        EXPECT_NEAR(measuredDb(c, Band::Low, 250.0, rate), -6.02, 0.05);
        EXPECT_NEAR(measuredDb(c, Band::Mid, 250.0, rate), -6.02, 0.05);
        EXPECT_NEAR(measuredDb(c, Band::Mid, 2500.0, rate), -6.02, 0.05);
        EXPECT_NEAR(measuredDb(c, Band::High, 2500.0, rate), -6.02, 0.05);
        // Steps up by a factor of 1.6 from 20 Hz to just under 0.45 of the rate (19845 Hz at 44.1
        // kHz), so the flat sum is checked across the audio range.
        for (double hz = 20.0; hz < 0.45 * rate; hz *= 1.6)
            EXPECT_NEAR(measuredDb(c, Band::Sum, hz, rate), 0.0, 0.05) << hz << " Hz";
    }
}

TEST(LinkwitzRiley4ThreeBandCrossover, EachBandFallsAt24DbPerOctaveBeyondItsEdges)
{
    const double rate = 96000.0;
    const LinkwitzRiley4ThreeBandCrossover c = makeSplit(rate, 200.0, 4000.0);
    // Each slope is the drop over one octave well past an edge; 24 dB per octave is the
    // fourth-order rolloff. The low band is measured from 1.6 to 3.2 kHz, three to four octaves
    // above its 200 Hz edge.
    const double lowDrop = measuredDb(c, Band::Low, 1600.0, rate) - measuredDb(c, Band::Low, 3200.0, rate);
    // The mid band's lower side, from 25 to 50 Hz, two to three octaves below 200 Hz.
    const double midLowSide = measuredDb(c, Band::Mid, 50.0, rate) - measuredDb(c, Band::Mid, 25.0, rate);
    const double midHighSide =
        measuredDb(c, Band::Mid, 16000.0, rate) - measuredDb(c, Band::Mid, 32000.0, rate);
    // The high band from 1 kHz down to 500 Hz, two to three octaves below 4 kHz.
    const double highDrop = measuredDb(c, Band::High, 1000.0, rate) - measuredDb(c, Band::High, 500.0, rate);
    EXPECT_NEAR(lowDrop, 24.0, 1.0);
    EXPECT_NEAR(midLowSide, 24.0, 1.0);
    EXPECT_GT(midHighSide, 23.0); // the bilinear zero at Nyquist steepens the top octave
    EXPECT_NEAR(highDrop, 24.0, 1.0);
}

TEST(LinkwitzRiley4ThreeBandCrossover, ANaNAtRestGivesZeroInEveryBandAndClearsTheState)
{
    LinkwitzRiley4ThreeBandCrossover c = makeSplit(48000.0);
    // Outputs start at 1, so the test can see processSample overwrite them with 0.
    float low = 1.0f, mid = 1.0f, high = 1.0f;
    c.processSample(std::nanf(""), low, mid, high);
    EXPECT_EQ(low, 0.0f);
    EXPECT_EQ(mid, 0.0f);
    EXPECT_EQ(high, 0.0f);
    // Both splits and the low band's all-pass each hold four sections. All twelve must have both
    // state words back at exactly 0.
    for (const LinkwitzRiley4Crossover* x : { &c.lowMidSplit, &c.midHighSplit, &c.lowBandAllPass })
        for (const Biquad* s : { &x->lowPass1, &x->lowPass2, &x->highPass1, &x->highPass2 })
        {
            EXPECT_EQ(s->z1, 0.0f);
            EXPECT_EQ(s->z2, 0.0f);
        }
}

TEST(LinkwitzRiley4ThreeBandCrossover, ANaNMidSignalKeepsEveryBandFinite)
{
    LinkwitzRiley4ThreeBandCrossover c = makeSplit(48000.0);
    // A 700 Hz sine at amplitude 0.9, with a NaN at sample 1000 and an infinity right after. The
    // bound of 4 limits the sum of the three magnitudes at every sample.
    const std::vector<float> in = test_support::makeSine(700.0, 48000.0, 2000, 0.9);
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        const float x =
            (i == 1000) ? std::nanf("") : (i == 1001 ? std::numeric_limits<float>::infinity() : in[i]);
        float low = 0.0f, mid = 0.0f, high = 0.0f;
        c.processSample(x, low, mid, high);
        ASSERT_TRUE(std::isfinite(low) && std::isfinite(mid) && std::isfinite(high)) << i;
        ASSERT_LT(std::fabs(low) + std::fabs(mid) + std::fabs(high), 4.0f) << i;
    }
}

TEST(LinkwitzRiley4ThreeBandCrossover, SharedAllPassDesignsAreBitIdenticalToSeparateOnes)
{
    // The lone reference is prepared at the upper edge, 3100 Hz, and glides to the same 6 kHz as
    // the upper split and the low band's all-pass.
    LinkwitzRiley4ThreeBandCrossover c = makeSplit(44100.0, 180.0, 3100.0);
    LinkwitzRiley4Crossover reference;
    reference.prepare({ 44100.0, 3100.0 });
    c.latchRampStart();
    c.setTargetCutoffs(90.0f, 6000.0f);
    reference.latchRampStart();
    reference.setTargetCutoff(6000.0f);
    for (int i = 0; i <= 40; ++i)
    {
        // Runs 41 steps from 0 to 1. ASSERT_EQ on floats demands the same bits of cutoff and
        // coefficients at each step.
        const float p = static_cast<float>(i) / 40.0f;
        c.interpolate(p);
        reference.interpolate(p);
        for (const LinkwitzRiley4Crossover* x : { &c.midHighSplit, &c.lowBandAllPass })
        {
            ASSERT_EQ(x->getCurrentCutoffHz(), reference.getCurrentCutoffHz());
            ASSERT_EQ(x->lowPass2.b0, reference.lowPass2.b0);
            ASSERT_EQ(x->lowPass1.a1, reference.lowPass1.a1);
            ASSERT_EQ(x->highPass1.a2, reference.highPass1.a2);
            ASSERT_EQ(x->highPass2.b1, reference.highPass2.b1);
        }
    }

    // An all-pass that glides differently still gets its own design.
    c.lowBandAllPass.setTargetCutoff(5000.0f);
    // Only the all-pass was retargeted, with no new latch. At p = 1 it must land on 5000 Hz and
    // not follow the upper split's 6 kHz.
    c.interpolate(1.0f);
    EXPECT_NE(c.lowBandAllPass.getCurrentCutoffHz(), c.midHighSplit.getCurrentCutoffHz());
    EXPECT_NEAR(c.lowBandAllPass.getCurrentCutoffHz(), 5000.0f, 0.01f);
}

TEST(LinkwitzRiley4ThreeBandCrossover, GlideForwardsToAllThreeAndEndsOnTarget)
{
    LinkwitzRiley4ThreeBandCrossover c = makeSplit(48000.0);
    c.latchRampStart();
    c.setTargetCutoffs(500.0f, 5000.0f);
    c.interpolate(0.5f);
    // Halfway cutoffs are geometric means: sqrt(250·500) ≈ 353.6 Hz and sqrt(2500·5000) ≈ 3535.5
    // Hz, so the glide moves evenly in octaves.
    EXPECT_NEAR(c.lowMidSplit.getCurrentCutoffHz(), std::sqrt(250.0f * 500.0f), 0.01f);
    EXPECT_NEAR(c.midHighSplit.getCurrentCutoffHz(), std::sqrt(2500.0f * 5000.0f), 0.1f);
    c.snapToTarget();
    EXPECT_EQ(c.lowMidSplit.getCurrentCutoffHz(), 500.0f);
    EXPECT_EQ(c.midHighSplit.getCurrentCutoffHz(), 5000.0f);
    // The low band's all-pass follows the upper edge's target.
    EXPECT_EQ(c.lowBandAllPass.getCurrentCutoffHz(), 5000.0f);
    // After the snap, the new edges are the -6 dB points.
    EXPECT_NEAR(measuredDb(c, Band::Mid, 500.0, 48000.0), -6.02, 0.05);
    EXPECT_NEAR(measuredDb(c, Band::High, 5000.0, 48000.0), -6.02, 0.05);
    // getSpec still reports the prepared 250 Hz: a glide changes the current cutoffs, not the
    // stored spec.
    EXPECT_EQ(c.getSpec().lowMidHz, 250.0);
}
} // namespace
} // namespace tarvesh::filters

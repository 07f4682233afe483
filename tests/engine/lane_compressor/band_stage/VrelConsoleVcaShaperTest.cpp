/*
 * Checks VrelConsoleVcaShaper on three fronts: how regionOf picks a region from attack code,
 * release code and ratio; what shape() returns and leaves in its state for single samples in
 * several regions; and that the static block and multi-band functions give exactly the same bits
 * as calling shape() one sample at a time. A Vca holds the three state values that shape() takes
 * by reference, and a Call bundles the remaining arguments with defaults, so each test sets only
 * what it varies. Block tests run once with WideVectorsScope off and once on, compare with
 * sameBits, and check P and V against what the sample loop leaves.
 */
#include "engine/lane_compressor/band_stage/VrelConsoleVcaShaper.h"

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
using Shaper = VrelConsoleVcaShaper;
using Region = Shaper::Region;

/// The VCA state of one band and lane.
struct Vca
{
    // Vca{} starts from 1, 0, 1. The block tests start from other values so that any write is
    // visible. The block functions take only P and V, so Q is never compared between the two
    // paths.
    float P = 1.0f;
    float Q = 0.0f;
    float V = 1.0f;
};

/// Shapes x with the codes' region; crest and peak reduction neutral unless given.
struct Call
{
    // g is the reduction in dB, negative when reducing. At 0 with every flag off, the plain region
    // returns x unchanged, as the first check in PlainRegionPassesOrPreSaturates shows.
    float g = 0.0f;
    float pk = 0.0f;
    float crest = 0.0f;
    // Attack 5, release 6 and ratio 4 match the last row of the region table, Region::Plain, so a
    // default Call shapes in the plain region.
    int attack = 5;
    int release = 6;
    float ratio = 4.0f;
    // These go straight to shape(). lowCrest selects the clamp checked in the plain tests, and
    // held selects the hard clip checked in H0SoftClipGainAndCeiling.
    bool lowCrest = false;
    bool mediumCrest = false;
    bool held = false;
};

// shape() is const and is only ever called here on a shaper prepared with 48000.0. The static
// block functions need no shaper at all.
Shaper prepared()
{
    Shaper shaper;
    shaper.prepare(48000.0);
    return shaper;
}

// The region is derived through regionOf instead of being passed in, so each call also exercises
// region choice. shape() updates P, Q and V in the caller's Vca.
float shape(const Shaper& shaper, float x, const Call& c, Vca& vca)
{
    return shaper.shape(x, c.g, c.pk, c.crest, c.ratio, c.attack,
                        Shaper::regionOf(c.attack, c.release, c.ratio), c.lowCrest, c.mediumCrest, c.held,
                        vca.P, vca.Q, vca.V);
}

TEST(VrelConsoleVcaShaper, RegionsByAttackReleaseAndRatio)
{
    // Neighbouring rows show where a region stops applying. At release 3, attack 2 still gives F3
    // but attack 3 gives Plain. At release 0, ratio 6 gives Plain where ratio 4 gives H0. At
    // release 2, attack 1 and ratio 10 both fall out of L2.
    const struct Case
    {
        int attack;
        int release;
        float ratio;
        Region expected;
    } cases[] = {
        { 0, 3, 4.0f, Region::F3 },  { 2, 3, 4.0f, Region::F3 },     { 3, 3, 4.0f, Region::Plain },
        { 1, 5, 4.0f, Region::F5 },  { 2, 5, 4.0f, Region::Plain },  { 0, 2, 20.0f, Region::L2 },
        { 3, 2, 20.0f, Region::L2 }, { 1, 2, 20.0f, Region::Plain }, { 0, 2, 10.0f, Region::Plain },
        { 0, 6, 2.0f, Region::S6 },  { 2, 0, 4.0f, Region::H0 },     { 2, 0, 6.0f, Region::Plain },
        { 4, 0, 20.0f, Region::H0 }, { 4, 0, 4.0f, Region::Plain },  { 5, 6, 4.0f, Region::Plain },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shaper::regionOf(c.attack, c.release, c.ratio), c.expected)
            << "attack " << c.attack << " release " << c.release << " ratio " << c.ratio;
}

TEST(VrelConsoleVcaShaper, PlainRegionPassesOrPreSaturates)
{
    const Shaper shaper = prepared();
    Vca vca;
    EXPECT_EQ(shape(shaper, 0.8f, {}, vca), 0.8f);
    EXPECT_FLOAT_EQ(shape(shaper, 1.0f, { .g = -1.0f }, vca), 0.975f); // depth 0.5
    // The low-crest clamp maps 0.1 to 0.047 and -0.1 to -0.047, so it is odd-symmetric.
    EXPECT_EQ(shape(shaper, 0.1f, { .lowCrest = true }, vca), 0.047f);
    EXPECT_EQ(shape(shaper, -0.1f, { .lowCrest = true }, vca), -0.047f);
    // A NaN sample yields exactly 0. The all-NaN block check further down expects the same.
    EXPECT_EQ(shape(shaper, std::numeric_limits<float>::quiet_NaN(), {}, vca), 0.0f);
}

TEST(VrelConsoleVcaShaper, PlainBlocksMatchSampleBySampleShapingBitForBit)
{
    // Samples and reductions from every float class, with and without the low-crest clamp, over
    // lengths that end inside a group of four; P and V as shape() leaves them, also for a block
    // without one finite sample.
    const std::vector<float> sweep = test_support::floatSweep(0x01000193u);
    std::vector<float> x(sweep.size());
    std::vector<float> g(sweep.size());
    for (std::size_t i = 0; i < sweep.size(); ++i)
    {
        // Every third x and every fifth g come from the sweep, and g reads the sweep backwards so
        // special values do not line up pairwise. The rest are sines within 0.9 and reductions
        // between 0 and -8 dB.
        x[i] = i % 3 == 0 ? sweep[i] : 0.9f * std::sin(0.37f * static_cast<float>(i));
        g[i] = i % 5 == 0 ? sweep[sweep.size() - 1 - i] : -8.0f * std::fabs(std::sin(0.11f * static_cast<float>(i)));
    }
    const Shaper shaper = prepared();
    // Eight samples at a time where the machine allows, four otherwise.
    for (const bool wide : { false, true })
    {
        for (const bool lowCrest : { false, true })
            for (const int n : { 0, 3, 203, static_cast<int>(x.size()) })
            {
                const test_support::WideVectorsScope scope(wide);
                SCOPED_TRACE(testing::Message() << "wide " << wide << ", low crest " << lowCrest << ", n " << n);
                // block holds exactly n elements, so n of 0 is an empty call.
                std::vector<float> block(static_cast<std::size_t>(n));
                // P and V differ from their defaults so that a block that wrongly writes or skips
                // them is caught.
                Vca blockState{ 0.5f, 0.0f, 0.75f };
                Vca sampleState = blockState;
                Shaper::shapePlainBlock(x.data(), g.data(), lowCrest, block.data(), n, blockState.P, blockState.V);
                for (std::size_t i = 0; i < block.size(); ++i)
                {
                    // The fixed arguments are what the plain block implies: no peak reduction or
                    // crest, ratio 4, attack 5, Region::Plain, and medium crest and held both off.
                    const float expected = shaper.shape(x[i], g[i], 0.0f, 0.0f, 4.0f, 5, Region::Plain, lowCrest, false,
                                                        false, sampleState.P, sampleState.Q, sampleState.V);
                    ASSERT_TRUE(test_support::sameBits(block[i], expected)) << "sample " << i;
                }
                EXPECT_TRUE(test_support::sameBits(blockState.P, sampleState.P));
                EXPECT_TRUE(test_support::sameBits(blockState.V, sampleState.V));
            }
    }
    for (const bool wide : { false, true })
    {
        const test_support::WideVectorsScope scope(wide);
        // 19 is two groups of eight plus three, or four groups of four plus three. Both the vector
        // loop and the tail therefore see only NaN, P and V must stay as given, and out[5] and
        // out[18] sample each part.
        const std::vector<float> nonFinite(19, std::numeric_limits<float>::quiet_NaN());
        std::vector<float> out(nonFinite.size());
        Vca untouched{ 0.5f, 0.0f, 0.75f };
        Shaper::shapePlainBlock(nonFinite.data(), nonFinite.data(), false, out.data(), 19, untouched.P, untouched.V);
        EXPECT_EQ(untouched.P, 0.5f);
        EXPECT_EQ(untouched.V, 0.75f);
        EXPECT_EQ(out[5], 0.0f);
        EXPECT_EQ(out[18], 0.0f);
    }
}

TEST(VrelConsoleVcaShaper, PlainMixBlocksMatchPuttingTogetherThenShapingBitForBit)
{
    // A band put together from its low part, low-passed detail and detail (every float class in
    // each, audio-like values between) and shaped in one pass, in place over the detail, equals
    // putting each sample together and shaping it one by one; P and V as shape() leaves them.
    const std::vector<float> sweep = test_support::floatSweep(0x00c00013u);
    const std::size_t size = sweep.size();
    std::vector<float> low(size);
    std::vector<float> filtered(size);
    std::vector<float> detail(size);
    std::vector<float> g(size);
    for (std::size_t i = 0; i < size; ++i)
    {
        const auto t = static_cast<float>(i);
        // The moduli 3, 4, 5 and 6 place sweep values on each input at different samples. The 7
        // and 11 index multipliers scramble which sweep value each input gets.
        low[i] = i % 3 == 0 ? sweep[i] : 0.7f * std::sin(0.37f * t);
        filtered[i] = i % 4 == 1 ? sweep[size - 1 - i] : 0.05f * std::sin(0.21f * t);
        detail[i] = i % 5 == 2 ? sweep[(i * 7) % size] : 0.08f * std::cos(0.13f * t);
        g[i] = i % 6 == 0 ? sweep[(i * 11) % size] : -3.0f * std::fabs(std::sin(0.05f * t));
    }
    // This is the detail weight in the mix x = low + dl + kWeight·(d − dl) at the reference line
    // below.
    constexpr float kWeight = 0.047f;
    const Shaper shaper = prepared();
    for (const bool wide : { false, true })
        for (const bool lowCrest : { false, true })
            for (const int n : { 0, 5, 64, 203, static_cast<int>(size) })
            {
                const test_support::WideVectorsScope scope(wide);
                SCOPED_TRACE(testing::Message() << "wide " << wide << ", low crest " << lowCrest << ", n " << n);
                // block starts as detail and is passed both as the detail input and as the output,
                // which tests in-place writing.
                std::vector<float> block = detail;
                Vca blockState{ 0.5f, 0.0f, 0.75f };
                Vca sampleState = blockState;
                Shaper::shapePlainMixBlock(low.data(), filtered.data(), block.data(), kWeight, g.data(), lowCrest,
                                           block.data(), n, blockState.P, blockState.V);
                for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
                {
                    const float d = detail[i];
                    const float dl = filtered[i];
                    // For example, low 0.7, dl 0.05 and d 0.08 give x = 0.75 + 0.047·0.03 =
                    // 0.75141. A bitwise match needs this exact evaluation order.
                    const float x = low[i] + dl + kWeight * (d - dl);
                    const float expected = shaper.shape(x, g[i], 0.0f, 0.0f, 4.0f, 5, Region::Plain, lowCrest, false,
                                                        false, sampleState.P, sampleState.Q, sampleState.V);
                    ASSERT_TRUE(test_support::sameBits(block[i], expected)) << "sample " << i;
                }
                EXPECT_TRUE(test_support::sameBits(blockState.P, sampleState.P));
                EXPECT_TRUE(test_support::sameBits(blockState.V, sampleState.V));
            }
}

TEST(VrelConsoleVcaShaper, PlainMixBlocksOfSeveralBandsMatchEachBandShapedOnItsOwn)
{
    // Several bands' blocks shaped in one call, one after the other, each in place over its own
    // detail, give every band's samples, P and V exactly as a call of its own (a band whose
    // samples are all non-finite keeps its P and V), whether the crests run in groups or
    // alternate, for lengths with and without samples past the last whole vector.
    const std::vector<float> sweep = test_support::floatSweep(0x00c00013u);
    // 203 is 25 groups of eight plus three, or 50 groups of four plus three, so a tail remains in
    // both widths. The other length, 64, leaves none.
    constexpr int kN = 203;
    constexpr float kWeight = 0.047f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Band
    {
        int offset;
        bool lowCrest;
        bool nonFinite;
        Vca state;
    };
    // The offsets shift where each band reads the sweep. The crests run false, true, false, false,
    // true, true, so they both alternate and come in pairs. Band 2 has an all-NaN low part.
    const Band bands[] = {
        { 0, false, false, { 0.5f, 0.0f, 0.75f } },
        { 311, true, false, { 1.0f, 0.0f, 1.0f } },
        { 97, false, true, { 0.25f, 0.0f, 1.5f } },
        { 41, false, false, { 0.75f, 0.0f, 0.5f } },
        { 5, true, false, { 0.5f, 0.0f, 1.25f } },
        { 250, true, false, { 2.0f, 0.0f, 0.25f } },
    };
    constexpr std::size_t kBands = std::size(bands);
    std::vector<std::vector<float>> low(kBands);
    std::vector<std::vector<float>> filtered(kBands);
    std::vector<std::vector<float>> detail(kBands);
    std::vector<std::vector<float>> g(kBands);
    for (std::size_t b = 0; b < kBands; ++b)
        for (int i = 0; i < kN; ++i)
        {
            const auto at = static_cast<std::size_t>(bands[b].offset + i) % sweep.size();
            const auto t = static_cast<float>(i);
            low[b].push_back(bands[b].nonFinite ? nan : 0.6f * std::sin(0.31f * t + static_cast<float>(b)));
            filtered[b].push_back(i % 4 == 1 ? sweep[at] : 0.05f * std::sin(0.21f * t));
            detail[b].push_back(0.08f * std::cos(0.13f * t));
            g[b].push_back(i % 6 == 0 ? sweep[(at * 11) % sweep.size()] : -3.0f * std::fabs(std::sin(0.05f * t)));
        }
    for (const bool wide : { false, true })
        for (const int n : { kN, 64 })
        {
            const test_support::WideVectorsScope scope(wide);
            SCOPED_TRACE(testing::Message() << "wide " << wide << ", n " << n);
            std::vector<std::vector<float>> together = detail;
            std::vector<Vca> togetherState(kBands);
            std::vector<Shaper::PlainMixJob> jobs;
            for (std::size_t b = 0; b < kBands; ++b)
            {
                togetherState[b] = bands[b].state;
                // Each job points at its own band's P and V, so shapePlainMixBlocks writes the
                // results back through those pointers.
                jobs.push_back({ low[b].data(), filtered[b].data(), together[b].data(), g[b].data(), bands[b].lowCrest,
                                 together[b].data(), &togetherState[b].P, &togetherState[b].V });
            }
            // kWeight and n are shared by every job in the call.
            Shaper::shapePlainMixBlocks(jobs.data(), static_cast<int>(jobs.size()), kWeight, n);
            for (std::size_t b = 0; b < kBands; ++b)
            {
                SCOPED_TRACE(testing::Message() << "band " << b);
                // The reference is one shapePlainMixBlock per band, starting from the same detail
                // copy and state.
                std::vector<float> alone = detail[b];
                Vca aloneState = bands[b].state;
                Shaper::shapePlainMixBlock(low[b].data(), filtered[b].data(), alone.data(), kWeight, g[b].data(),
                                           bands[b].lowCrest, alone.data(), n, aloneState.P, aloneState.V);
                // The comparison covers all 203 samples even when n is 64, so both paths must
                // leave samples past n as the original detail.
                for (std::size_t i = 0; i < alone.size(); ++i)
                    ASSERT_TRUE(test_support::sameBits(together[b][i], alone[i])) << "sample " << i;
                EXPECT_TRUE(test_support::sameBits(togetherState[b].P, aloneState.P));
                EXPECT_TRUE(test_support::sameBits(togetherState[b].V, aloneState.V));
            }
            // Every mixed sample of band 2 is NaN, because low is NaN. Its P and V must therefore
            // come out exactly as given.
            EXPECT_EQ(togetherState[2].P, bands[2].state.P);
            EXPECT_EQ(togetherState[2].V, bands[2].state.V);
        }
}

TEST(VrelConsoleVcaShaper, PlainBlocksAtTheEdgesOfThePreSaturationRampMatchSampleBySampleShaping)
{
    // The pre-saturation depth ramps between reductions of 0.25 and 1.75 dB. Groups of four
    // reductions all on one side of the ramp (its edges and their neighbouring floats, deep
    // reductions, gains above unity, every float class) and groups with one reduction inside
    // shape exactly as sample by sample.
    using L = std::numeric_limits<float>;
    // Sixteen values fill four groups of four by themselves. They include the ramp edges, the
    // floats just outside them, deep and positive reductions, and the non-finite classes.
    const float outside[] = { 0.0f,
                              -0.0f,
                              -0.25f,
                              std::nextafter(-0.25f, 0.0f),
                              -1.75f,
                              std::nextafter(-1.75f, -L::infinity()),
                              -6.0f,
                              -1.0e30f,
                              -L::infinity(),
                              L::infinity(),
                              L::quiet_NaN(),
                              L::denorm_min(),
                              -L::denorm_min(),
                              3.0f,
                              -L::max(),
                              -120.0f };
    const float inside[] = { std::nextafter(-0.25f, -1.0f), std::nextafter(-1.75f, 0.0f), -1.0f, -0.3f };
    std::vector<float> g;
    for (std::size_t i = 0; i < std::size(outside); ++i)
        g.push_back(outside[i]);
    for (std::size_t i = 0; i < std::size(inside); ++i)
    {
        // Each round builds one group of four with a single inside value among three outside ones,
        // then a group of four inside values. Every group starts at a multiple of four.
        g.insert(g.end(), { outside[i], outside[i + 4], inside[i], outside[i + 8] });
        g.insert(g.end(), { inside[i], inside[i], inside[i], inside[i] });
    }
    std::vector<float> x(g.size());
    // Every seventh sample is -2.5, beyond unity, so the pre-saturation sees large magnitudes too.
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = i % 7 == 0 ? -2.5f : 0.8f * std::sin(0.7f * static_cast<float>(i) + 0.3f);
    const Shaper shaper = prepared();
    // Eight samples at a time where the machine allows, four otherwise.
    for (const bool wide : { false, true })
    {
        for (const bool lowCrest : { false, true })
        {
            const test_support::WideVectorsScope scope(wide);
            SCOPED_TRACE(testing::Message() << "wide " << wide << ", low crest " << lowCrest);
            std::vector<float> block(g.size());
            // Both runs start from the default state.
            Vca blockState;
            Vca sampleState;
            Shaper::shapePlainBlock(x.data(), g.data(), lowCrest, block.data(), static_cast<int>(g.size()),
                                    blockState.P, blockState.V);
            for (std::size_t i = 0; i < block.size(); ++i)
            {
                const float expected = shaper.shape(x[i], g[i], 0.0f, 0.0f, 4.0f, 5, Region::Plain, lowCrest, false,
                                                    false, sampleState.P, sampleState.Q, sampleState.V);
                ASSERT_TRUE(test_support::sameBits(block[i], expected)) << "sample " << i << ", reduction " << g[i];
            }
        }
    }
}

TEST(VrelConsoleVcaShaper, F3SoftClipBelowItsKneePassesTheSample)
{
    const Shaper shaper = prepared();
    Vca vca{ 0.7f, 0.3f, 1.0f };
    // u = 5 dB: S = (5 - 5.4) x 2.5 < 0; full pre-saturation depth.
    const float x = 0.2f;
    const float y = shape(shaper, x, { .g = -5.0f, .crest = 3.0f, .attack = 0, .release = 3 }, vca);
    // 0.2 − 0.05·0.008 = 0.1996, up to float rounding. This branch must leave P, Q and V
    // untouched.
    EXPECT_EQ(y, x - 0.05f * 1.0f * x * x * x);
    EXPECT_EQ(vca.P, 0.7f);
    EXPECT_EQ(vca.Q, 0.3f);
    EXPECT_EQ(vca.V, 1.0f);
}

TEST(VrelConsoleVcaShaper, H0SoftClipGainAndCeiling)
{
    const Shaper shaper = prepared();
    Vca vca;
    const Call c{ .attack = 4, .release = 0, .ratio = 20.0f };
    // A tiny input measures the small-signal gain, about 0.4748. The inputs ±10 show a symmetric
    // ceiling near ±0.0938.
    EXPECT_NEAR(shape(shaper, 1.0e-4f, c, vca) / 1.0e-4f, 0.4748, 1.0e-3);
    EXPECT_NEAR(shape(shaper, 10.0f, c, vca), 0.0938, 1.0e-3);
    EXPECT_NEAR(shape(shaper, -10.0f, c, vca), -0.0938, 1.0e-3);
    // Held: a hard clip at w with unity gain.
    const Call held{ .attack = 4, .release = 0, .ratio = 20.0f, .held = true };
    // 10^(−14.09/20) is about 0.1975.
    EXPECT_NEAR(shape(shaper, 10.0f, held, vca), std::pow(10.0, -14.09 / 20.0), 1.0e-5);
}

TEST(VrelConsoleVcaShaper, F3EnvelopeModeSettlesOnItsTarget)
{
    const Shaper shaper = prepared();
    Vca vca;
    // This is −14 dB, about 0.1995.
    const float x = static_cast<float>(std::pow(10.0, -14.0 / 20.0));
    const Call c{ .crest = 3.0f, .attack = 0, .release = 3, .mediumCrest = true };
    float y = 0.0f;
    // 48000 calls give the envelope time to settle. P must then be within 1e-5 of 10^(−3.7/20),
    // about 0.6531.
    for (int i = 0; i < 48000; ++i)
        y = shape(shaper, x, c, vca);
    const double target = std::pow(10.0, -3.7 / 20.0);
    EXPECT_NEAR(vca.P, target, 1.0e-5);
    const double z = x * target;
    // z ≈ 0.1995·0.6531 ≈ 0.1303, so y ≈ 0.1303 − 25·0.00221 ≈ 0.0750.
    EXPECT_NEAR(y, z - 25.0 * z * z * z, 1.0e-5);
    EXPECT_EQ(vca.V, 1.0f);
}

TEST(VrelConsoleVcaShaper, RecoveryGlidesBackToUnityWithoutCrest)
{
    const Shaper shaper = prepared();
    Vca vca{ 0.5f, 0.0f, 1.0f };
    // F5 with crest below its knee: m = 0, so P recovers towards 1 and the result is P x V.
    const Call c{ .crest = 0.0f, .attack = 0, .release = 5 };
    const float first = shape(shaper, 0.5f, c, vca);
    EXPECT_GT(vca.P, 0.5f);
    // The first output equals P after the call, times x, times V, so P is updated before it is
    // applied to the sample.
    EXPECT_EQ(first, vca.P * 0.5f * vca.V);
    for (int i = 0; i < 48000; ++i)
        shape(shaper, 0.5f, c, vca);
    EXPECT_NEAR(vca.P, 1.0f, 2.0e-5f); // a float one-pole stops within its step's resolution
}

TEST(VrelConsoleVcaShaper, F3RecoveryRisesWithoutCrestWithAttackCode0)
{
    const Shaper shaper = prepared();
    Vca vca;
    const Call c{ .crest = 0.0f, .attack = 0, .release = 3 };
    for (int i = 0; i < 48000; ++i)
        shape(shaper, 0.1f, c, vca);
    // With no crest and attack code 0, V settles near Shaper::kF3Recovery rather than staying at
    // 1.
    EXPECT_NEAR(vca.V, Shaper::kF3Recovery, 5.0e-5f);
}

TEST(VrelConsoleVcaShaper, ExtremeSamplesNeverLatchTheEnvelope)
{
    const Shaper shaper = prepared();
    Vca vca;
    const Call c{ .g = -6.0f, .crest = 3.0f, .attack = 0, .release = 3, .mediumCrest = true };
    shape(shaper, 1.0e30f, c, vca); // the pre-saturation overflows to infinity
    EXPECT_TRUE(std::isfinite(vca.Q));
    EXPECT_TRUE(std::isfinite(vca.P));
    for (int i = 0; i < 4800; ++i)
        shape(shaper, 0.01f, c, vca);
    // After 4800 small samples Q has fallen below 0.02, so the overflowing sample left nothing
    // stuck in the state.
    EXPECT_LT(vca.Q, 0.02f);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::dsp

#include "engine/lane_compressor/VrelMultibandLaneCompressor.h"

#include "support/EngineTestConstants.h"
#include "support/SineGain.h"
#include "support/WideVectorRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using Compressor = VrelMultibandLaneCompressor;
using BandSettings = Compressor::BandSettings;

constexpr int kBlock = 480;

/// A band as the engine configuration writes a switched-off one.
BandSettings offBand()
{
    BandSettings s;
    s.thresholdDb = 20.0f;
    s.ratio = 1.0f;
    return s;
}

/// How the engine configuration would set the compressor up: lane mode, which outer bands are on
/// (an off band is neutral and opens its crossover edge), crossovers and the settings of every
/// band that is on.
struct LaneSetup
{
    std::uint8_t laneMode = 0;
    bool outerBands = false;
    double lowMidHz = 250.0;
    double midHighHz = 2500.0;
    BandSettings band{};
};

void configure(Compressor& c, const LaneSetup& s)
{
    c.laneMode = s.laneMode;
    for (int b = 0; b < Compressor::kBands; ++b)
        for (int l = 0; l < Compressor::kLanes; ++l)
            c.bandSettings[b][l] = (b == 1 || s.outerBands) ? s.band : offBand();
    for (int l = 0; l < Compressor::kLanes; ++l)
    {
        c.lowMidHz[l] = s.outerBands ? s.lowMidHz : 20.0;
        c.midHighHz[l] = s.outerBands ? s.midHighHz : 20000.0;
    }
}

Compressor prepared(const LaneSetup& s, double rate = kRate, int maxBlock = kBlock)
{
    Compressor c;
    configure(c, s);
    c.prepare(rate, maxBlock);
    return c;
}

std::vector<float> sine(double hz, double amplitude, int n, double rate = kRate)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] =
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate + 0.3));
    return v;
}

/// Deterministic white noise with the given peak.
std::vector<float> noise(std::uint32_t seed, double peak, int n)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (float& x : v)
    {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(peak * (static_cast<double>(seed) / 2147483648.0 - 1.0));
    }
    return v;
}

/// A stereo signal processed in place, block by block.
struct Stereo
{
    std::vector<float> left;
    std::vector<float> right;
};

void run(Compressor& c, Stereo& s, int block = kBlock, const Stereo* detector = nullptr)
{
    const int n = static_cast<int>(s.left.size());
    for (int start = 0; start < n; start += block)
    {
        const int count = std::min(block, n - start);
        const auto at = static_cast<std::size_t>(start);
        c.process(s.left.data() + at, s.right.data() + at, detector ? detector->left.data() + at : nullptr,
                  detector ? detector->right.data() + at : nullptr, count);
    }
}

double rmsDb(const std::vector<float>& v, std::size_t begin, std::size_t end)
{
    return test_support::toDb(test_support::rms(v, begin, end));
}

TEST(VrelMultibandLaneCompressor, RefusesUnusableBlocksAndLeavesThemUntouched)
{
    std::vector<float> left(600, 0.25f);
    std::vector<float> right(600, -0.25f);
    Compressor fresh;
    fresh.process(left.data(), right.data(), nullptr, nullptr, 16); // not prepared
    Compressor c = prepared({});
    c.process(left.data(), right.data(), nullptr, nullptr, 0);
    c.process(left.data(), right.data(), nullptr, nullptr, kBlock + 1);
    c.process(nullptr, right.data(), nullptr, nullptr, 16);
    c.process(left.data(), nullptr, nullptr, nullptr, 16);
    EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](float x) { return x == 0.25f; }));
    EXPECT_TRUE(std::all_of(right.begin(), right.end(), [](float x) { return x == -0.25f; }));
}

TEST(VrelMultibandLaneCompressor, PrepareSanitizesRateAndBlockSize)
{
    const struct Case
    {
        const char* name;
        double rate;
        int block;
        double expectedRate;
        int expectedBlock;
        int expectedHold;
    } cases[] = {
        { "48 kHz", 48000.0, 512, 48000.0, 512, 9600 },
        { "44.1 kHz", 44100.0, 512, 44100.0, 512, 8820 },
        { "NaN rate", std::numeric_limits<double>::quiet_NaN(), 512, 48000.0, 512, 9600 },
        { "rate below 1 Hz", 0.5, 512, 48000.0, 512, 9600 },
        { "negative block", 48000.0, -4, 48000.0, 0, 9600 },
        { "block above the limit", 48000.0, 10000, 48000.0, 8192, 9600 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Compressor comp;
        comp.prepare(c.rate, c.block);
        EXPECT_EQ(comp.sampleRate, c.expectedRate);
        EXPECT_EQ(comp.maxBlockSize, c.expectedBlock);
        EXPECT_EQ(comp.holdSamples, c.expectedHold);
    }
    Compressor comp;
    comp.prepare(48000.0, 512);
    EXPECT_NEAR(comp.outputSmoothingCoefficient, 0.004158, 1.0e-6);
}

TEST(VrelMultibandLaneCompressor, QuietProgrammePassesUnchangedInEveryMode)
{
    // Default band settings (threshold 0 dB, ratio 4, attack 30 ms, Auto release) on one
    // full-range band: nothing reaches the threshold, the voicing has no key, so the output is
    // the input, sample for sample.
    for (const std::uint8_t mode : { 0, 1, 2 })
    {
        SCOPED_TRACE(static_cast<int>(mode));
        Compressor c = prepared({ .laneMode = mode });
        Stereo s{ noise(1, 0.05, 24000), sine(330.0, 0.05, 24000) };
        const Stereo in = s;
        run(c, s);
        for (std::size_t i = 0; i < in.left.size(); ++i)
        {
            if (mode == 2)
            {
                ASSERT_NEAR(s.left[i], in.left[i], 1.0e-8f) << i;
                ASSERT_NEAR(s.right[i], in.right[i], 1.0e-8f) << i;
            }
            else
            {
                ASSERT_EQ(s.left[i], in.left[i]) << i;
                ASSERT_EQ(s.right[i], in.right[i]) << i;
            }
        }
        for (int l = 0; l < Compressor::kLanes; ++l)
            EXPECT_EQ(c.bandGainReductionDb[1][l], 0.0f);
    }
}

TEST(VrelMultibandLaneCompressor, OneBufferForBothChannelsTakesTheRightLanesResult)
{
    // Left and right lanes are summed and voiced straight in the channels when these are apart;
    // one buffer for both must still come out as if each lane had its own, the right lane
    // written last. The lanes differ (L/R with a deeper left lane) and the voicing shapes them.
    BandSettings deep;
    deep.thresholdDb = -40.0f;
    deep.ratio = 20.0f;
    deep.makeupDb = 24.0f;
    deep.attack = 0;
    deep.release = 0;
    BandSettings light = deep;
    light.thresholdDb = -10.0f;
    for (const std::uint8_t mode : { std::uint8_t{ 0 }, std::uint8_t{ 1 }, std::uint8_t{ 2 } })
    {
        SCOPED_TRACE(static_cast<int>(mode));
        Compressor shared = prepared({ .laneMode = mode, .outerBands = true, .band = deep });
        Compressor apart = prepared({ .laneMode = mode, .outerBands = true, .band = deep });
        for (Compressor* c : { &shared, &apart })
            for (auto& band : c->bandSettings)
                band[1] = light;
        std::vector<float> one = noise(3, 0.9, 8 * kBlock);
        Stereo two{ one, one };
        for (int start = 0; start < 8 * kBlock; start += kBlock)
        {
            const auto at = static_cast<std::size_t>(start);
            shared.process(one.data() + at, one.data() + at, nullptr, nullptr, kBlock);
            apart.process(two.left.data() + at, two.right.data() + at, nullptr, nullptr, kBlock);
        }
        for (std::size_t i = 0; i < one.size(); ++i)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(one[i]), std::bit_cast<std::uint32_t>(two.right[i])) << i;
    }
}

TEST(VrelMultibandLaneCompressor, MidSideEncodingAndDecodingAreExact)
{
    Compressor c = prepared({ .laneMode = 2, .band = offBand() });
    Stereo settle{ std::vector<float>(4800, 0.0f), std::vector<float>(4800, 0.0f) };
    run(c, settle); // the static curves glide to their settings
    Stereo s{ std::vector<float>(kBlock, 1.0f), std::vector<float>(kBlock, 0.0f) };
    c.process(s.left.data(), s.right.data(), nullptr, nullptr, kBlock);
    EXPECT_EQ(c.bandDry[1][0][10], 0.5f);
    EXPECT_EQ(c.bandDry[1][1][10], 0.5f);
    for (int i = 0; i < kBlock; ++i)
    {
        ASSERT_EQ(s.left[static_cast<std::size_t>(i)], 1.0f);
        ASSERT_EQ(s.right[static_cast<std::size_t>(i)], 0.0f);
    }
}

TEST(VrelMultibandLaneCompressor, LoneActiveBandTakesTheLaneUnsplit)
{
    const struct Case
    {
        const char* name;
        std::array<bool, 3> neutral;
        double lowMidHz;
        double midHighHz;
        int lone; // -1: the three-way split runs
    } cases[] = {
        { "outer bands off", { true, false, true }, 20.0, 20000.0, 1 },
        { "low band alone at 600 Hz", { false, true, true }, 600.0, 8000.0, 0 },
        { "low band alone at 599 Hz", { false, true, true }, 599.0, 8000.0, -1 },
        { "high band alone", { true, true, false }, 40.0, 800.0, 2 },
        { "only the low band off", { true, false, false }, 20.0, 2500.0, -1 },
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        Compressor c;
        for (int b = 0; b < 3; ++b)
            for (int l = 0; l < 2; ++l)
                c.bandSettings[b][l] = k.neutral[static_cast<std::size_t>(b)] ? offBand() : BandSettings{};
        c.lowMidHz = { k.lowMidHz, k.lowMidHz };
        c.midHighHz = { k.midHighHz, k.midHighHz };
        c.prepare(kRate, kBlock);
        Stereo s{ noise(7, 0.1, kBlock), noise(8, 0.1, kBlock) };
        const Stereo in = s;
        c.process(s.left.data(), s.right.data(), nullptr, nullptr, kBlock);
        for (int b = 0; b < 3; ++b)
        {
            const std::vector<float>& band = c.bandDry[static_cast<std::size_t>(b)][0];
            const bool equalsLane = std::equal(in.left.begin(), in.left.end(), band.begin());
            const bool silent =
                std::all_of(band.begin(), band.begin() + kBlock, [](float x) { return x == 0.0f; });
            if (k.lone < 0)
            {
                EXPECT_FALSE(equalsLane) << "band " << b;
                EXPECT_FALSE(silent) << "band " << b;
            }
            else
            {
                EXPECT_EQ(equalsLane, b == k.lone) << "band " << b;
                EXPECT_EQ(silent, b != k.lone) << "band " << b;
            }
        }
    }
}

/// Three bands split at 200 and 5000 Hz whose thresholds are out of reach: the output level in
/// dB re the input of a 30 Hz, a 1 kHz and an 18 kHz sine, each well inside one band.
struct SplitLevels
{
    double low;
    double mid;
    double high;
};

SplitLevels splitLevels(const std::array<BandSettings, 3>& bands)
{
    std::array<double, 3> levels{};
    const std::array<double, 3> hz{ 30.0, 1000.0, 18000.0 };
    for (std::size_t k = 0; k < 3; ++k)
    {
        Compressor c;
        for (std::size_t b = 0; b < 3; ++b)
            c.bandSettings[b] = { bands[b], bands[b] };
        c.lowMidHz = { 200.0, 200.0 };
        c.midHighHz = { 5000.0, 5000.0 };
        c.prepare(kRate, kBlock);
        const int n = 24000;
        Stereo s{ sine(hz[k], 0.1, n), sine(hz[k], 0.1, n) };
        const Stereo in = s;
        run(c, s);
        levels[k] = rmsDb(s.left, 12000, s.left.size()) - rmsDb(in.left, 12000, in.left.size());
    }
    return { levels[0], levels[1], levels[2] };
}

TEST(VrelMultibandLaneCompressor, BandsSumFlatAndMuteSoloAndMixSelectThem)
{
    const BandSettings pass = offBand();
    BandSettings muted = pass;
    muted.outputGain = 0.0f;
    BandSettings boosted = pass; // not neutral any more, so the split stays
    boosted.makeupDb = 6.0f;
    BandSettings dryBoosted = boosted;
    dryBoosted.mix = 0.0f;

    const struct Case
    {
        const char* name;
        std::array<BandSettings, 3> bands;
        SplitLevels expected;
    } cases[] = {
        { "all pass", { boosted, dryBoosted, dryBoosted }, { 6.0, 0.0, 0.0 } },
        { "low muted", { muted, boosted, dryBoosted }, { -200.0, 6.0, 0.0 } },
        { "mid and high muted", { dryBoosted, muted, muted }, { 0.0, -200.0, -200.0 } },
        { "solo gains only", { boosted, boosted, boosted }, { 6.0, 6.0, 6.0 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SplitLevels got = splitLevels(c.bands);
        const auto check = [](double value, double expected)
        {
            if (expected < -100.0)
                EXPECT_LT(value, -40.0);
            else
                EXPECT_NEAR(value, expected, 0.15);
        };
        check(got.low, c.expected.low);
        check(got.mid, c.expected.mid);
        check(got.high, c.expected.high);
    }
}

TEST(VrelMultibandLaneCompressor, MutedBandRampsToExactSilence)
{
    // Mute and solo reach the band as an output gain of 0 or 1, followed by a 5 ms one-pole that
    // lands exactly on 0 once within 1e-4.
    Compressor c = prepared({});
    c.bandSettings[1][0].outputGain = 0.0f;
    Stereo s{ noise(3, 0.05, kBlock), noise(4, 0.05, kBlock) };
    c.process(s.left.data(), s.right.data(), nullptr, nullptr, 1);
    EXPECT_FLOAT_EQ(c.smoothedOutputGain[1][0], 1.0f - c.outputSmoothingCoefficient);
    EXPECT_EQ(c.smoothedOutputGain[1][1], 1.0f);
    Stereo t{ noise(5, 0.05, 9600), noise(6, 0.05, 9600) };
    run(c, t);
    EXPECT_EQ(c.smoothedOutputGain[1][0], 0.0f);
    EXPECT_TRUE(std::all_of(t.left.begin() + 4800, t.left.end(), [](float x) { return x == 0.0f; }));
}

TEST(VrelMultibandLaneCompressor, SettledOutputSmoothersKeepTheirTargetsBits)
{
    // A smoothed gain of -0 aiming at +0 is not settled: one step lands it on +0 exactly, as it
    // does for every other value that has not reached its target's bits.
    Compressor c = prepared({});
    c.bandSettings[1][0].outputGain = 0.0f;
    c.smoothedOutputGain[1][0] = -0.0f;
    Stereo s{ noise(3, 0.05, 64), noise(4, 0.05, 64) };
    c.process(s.left.data(), s.right.data(), nullptr, nullptr, 64);
    EXPECT_FALSE(std::signbit(c.smoothedOutputGain[1][0]));
    EXPECT_EQ(c.smoothedOutputGain[1][0], 0.0f);
}

TEST(VrelMultibandLaneCompressor, StereoLinkedLetsTheLouderLaneDriveBoth)
{
    BandSettings band;
    band.thresholdDb = -20.0f;
    for (const std::uint8_t mode : { 0, 1 })
    {
        SCOPED_TRACE(static_cast<int>(mode));
        Compressor c = prepared({ .laneMode = mode, .band = band });
        Stereo s{ sine(440.0, 0.5, 48000), sine(440.0, 0.01, 48000) };
        const Stereo in = s;
        run(c, s);
        const double leftGain = rmsDb(s.left, 38400, 48000) - rmsDb(in.left, 38400, 48000);
        const double rightGain = rmsDb(s.right, 38400, 48000) - rmsDb(in.right, 38400, 48000);
        EXPECT_GT(c.bandGainReductionDb[1][0], 5.0f);
        EXPECT_LT(leftGain, -5.0);
        if (mode == 0)
        {
            EXPECT_EQ(c.bandGainReductionDb[1][1], c.bandGainReductionDb[1][0]);
            EXPECT_NEAR(rightGain, leftGain, 0.5);
        }
        else
        {
            EXPECT_EQ(c.bandGainReductionDb[1][1], 0.0f);
            EXPECT_NEAR(rightGain, 0.0, 1.0e-4);
        }
    }
}

TEST(VrelMultibandLaneCompressor, SteadyGainReductionOnDcAndSine)
{
    // Expected values follow the static curve (level 5.68 dB above the measured one), the
    // conditioning map, the settled ballistics (scaled by the release code's factor and the
    // 30 ms attack's trim) and the ballistic table. Reductions stay above 12 dB, where the
    // ballistics' slow deep-attack stage would hold them for seconds.
    const struct Case
    {
        const char* name;
        bool dc;
        std::uint8_t detectorMode;
        float thresholdDb;
        float ratio;
        float kneeDb;
        std::uint8_t attack;
        std::uint8_t release;
        double expectedDb;
    } cases[] = {
        { "DC -6 dBFS, ratio 4", true, 0, -14.0f, 4.0f, 2.5f, 2, 1, 11.01984 },
        { "DC -6 dBFS, ratio 2, hard knee", true, 0, -20.0f, 2.0f, 0.0f, 1, 4, 7.20204 },
        { "DC -12 dBFS, ratio 20", true, 0, -20.0f, 20.0f, 0.0f, 3, 5, 13.98694 },
        { "DC -6 dBFS, default times", true, 0, -10.0f, 4.0f, 2.5f, 5, 6, 8.04937 },
        { "sine RMS -9 dBFS, ratio 4", false, 1, -16.0f, 4.0f, 2.5f, 2, 1, 10.21985 },
        { "sine RMS -9 dBFS, ratio 3", false, 1, -16.0f, 3.0f, 2.5f, 2, 4, 9.42196 },
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        BandSettings band;
        band.thresholdDb = k.thresholdDb;
        band.ratio = k.ratio;
        band.kneeDb = k.kneeDb;
        band.attack = k.attack;
        band.release = k.release;
        Compressor c = prepared({ .band = band });
        const int n = 4 * 48000;
        const float amplitude = k.dc && k.ratio == 20.0f ? 0.25f : 0.5f;
        Stereo s = k.dc ? Stereo{ std::vector<float>(n, amplitude), std::vector<float>(n, amplitude) }
                        : Stereo{ sine(1000.0, amplitude, n), sine(1000.0, amplitude, n) };
        const Stereo in = s;
        for (int start = 0; start < n; start += kBlock)
        {
            for (auto& d : c.detectors)
                d.setParams({ 0, k.detectorMode });
            const auto at = static_cast<std::size_t>(start);
            c.process(s.left.data() + at, s.right.data() + at, nullptr, nullptr, kBlock);
        }
        EXPECT_NEAR(c.bandGainReductionDb[1][0], k.expectedDb, 0.05); // attack 30 ms settles slowly
        const auto begin = static_cast<std::size_t>(n - 9600);
        EXPECT_NEAR(rmsDb(s.left, begin, s.left.size()) - rmsDb(in.left, begin, in.left.size()),
                    -k.expectedDb, 0.08);
    }
}

TEST(VrelMultibandLaneCompressor, LowCrestVoicingOfAttack10MsWithRelease0_3S)
{
    // Mid band attack 10 ms, release 0.3 s, ratio 4, threshold out of reach: the band passes,
    // and a square wave (crest 0 dB, a low-crest lane) is lifted by 1.29419196 and held at
    // -12.9967861 dB by the voicing.
    BandSettings band = offBand();
    band.ratio = 4.0f;
    band.attack = 4;
    band.release = 2;
    const int n = 14400;
    const double limit = std::pow(10.0, -12.9967861 / 20.0);
    for (const float amplitude : { 0.1f, 0.5f })
    {
        Compressor c = prepared({ .band = band });
        Stereo s{ std::vector<float>(n), std::vector<float>(n) };
        for (int i = 0; i < n; ++i)
            s.left[static_cast<std::size_t>(i)] = s.right[static_cast<std::size_t>(i)] =
                (i / 120) % 2 ? amplitude : -amplitude;
        run(c, s);
        EXPECT_NEAR(std::fabs(s.left[n - 1]), std::min(amplitude * 1.29419196, limit), 1.0e-6);
    }

    // The same square wave with the default codes passes unchanged (no clamp outside the keys).
    Compressor d = prepared({ .band = offBand() });
    Stereo t{ std::vector<float>(n, 0.5f), std::vector<float>(n, -0.5f) };
    run(d, t);
    EXPECT_EQ(t.left[n - 1], 0.5f);
    EXPECT_EQ(t.right[n - 1], -0.5f);
}

TEST(VrelMultibandLaneCompressor, ToneFilterOfAttack10MsWithAutoRelease)
{
    for (const auto& [thresholdDb, cutoffHz] : { std::pair{ -20.0f, 9300.0 }, std::pair{ -12.0f, 9197.959 } })
    {
        BandSettings band;
        band.thresholdDb = thresholdDb;
        band.attack = 4;
        band.release = 6;
        Compressor c = prepared({ .band = band });
        Stereo s{ noise(9, 0.3, kBlock), noise(10, 0.3, kBlock) };
        run(c, s);
        EXPECT_EQ(c.toneFilter[1][0].toneSections, 12);
        EXPECT_NEAR(c.toneFilter[1][0].toneCutoffHz, cutoffHz, 1.0e-3);
        EXPECT_EQ(c.toneFilter[0][0].toneSections, 0);
    }
}

TEST(VrelMultibandLaneCompressor, CrossoverGlidesWithoutClicks)
{
    const BandSettings pass = offBand();
    BandSettings boosted = pass;
    boosted.makeupDb = 3.0f;
    Compressor c;
    c.bandSettings = { std::array{ boosted, boosted }, std::array{ pass, pass },
                       std::array{ boosted, boosted } };
    c.laneMode = 1;
    c.prepare(kRate, kBlock);
    const int n = 48000;
    Stereo s{ sine(700.0, 0.3, n), sine(700.0, 0.3, n) };
    const double largestStep = 0.3 * 2.0 * std::numbers::pi * 700.0 / kRate;
    for (int start = 0, k = 0; start < n; start += kBlock, ++k)
    {
        // Sweep the low/mid edge back and forth across the sine every few blocks.
        const double edge = (k / 8) % 2 ? 2000.0 : 200.0;
        c.lowMidHz = { edge, edge };
        const auto at = static_cast<std::size_t>(start);
        c.process(s.left.data() + at, s.right.data() + at, nullptr, nullptr, kBlock);
    }
    double worst = 0.0;
    for (std::size_t i = 4800; i < s.left.size(); ++i)
        worst = std::max(worst, static_cast<double>(std::fabs(s.left[i] - s.left[i - 1])));
    EXPECT_LT(worst, 2.0 * largestStep);
}

TEST(VrelMultibandLaneCompressor, RecoversFromNonFiniteAndExtremeInput)
{
    BandSettings band;
    band.thresholdDb = -20.0f;
    for (const bool threeBands : { false, true })
    {
        SCOPED_TRACE(threeBands);
        Compressor c = prepared({ .outerBands = threeBands, .band = band });
        Compressor reference = prepared({ .outerBands = threeBands, .band = band });
        // A block at +120 dBFS drives the bands some 200 dB into reduction; the detector's mean
        // square and the release bring them back within seconds.
        const int n = 4 * 48000;
        Stereo bad{ sine(440.0, 0.3, kBlock), sine(440.0, 0.3, kBlock) };
        bad.left[10] = std::numeric_limits<float>::quiet_NaN();
        bad.right[20] = std::numeric_limits<float>::infinity();
        bad.left[30] = -std::numeric_limits<float>::infinity();
        run(c, bad);
        Stereo huge{ std::vector<float>(kBlock, 1.0e6f), std::vector<float>(kBlock, -1.0e6f) };
        run(c, huge);

        Stereo s{ sine(440.0, 0.3, n), sine(550.0, 0.3, n) };
        Stereo r = s;
        run(c, s);
        run(reference, r);
        EXPECT_TRUE(std::all_of(s.left.begin(), s.left.end(), [](float x) { return std::isfinite(x); }));
        EXPECT_TRUE(std::all_of(s.right.begin(), s.right.end(), [](float x) { return std::isfinite(x); }));
        const std::size_t begin = static_cast<std::size_t>(n - 9600);
        EXPECT_NEAR(rmsDb(s.left, begin, s.left.size()), rmsDb(r.left, begin, r.left.size()), 0.3);
        EXPECT_NEAR(rmsDb(s.right, begin, s.right.size()), rmsDb(r.right, begin, r.right.size()), 0.3);
    }
}

TEST(VrelMultibandLaneCompressor, EveryModeCompressesAlikeAtCommonRates)
{
    BandSettings band;
    band.thresholdDb = -24.0f;
    for (const std::uint8_t mode : { 0, 1, 2 })
    {
        for (const bool threeBands : { false, true })
        {
            double gainAt48k = 0.0;
            for (const double rate : { 48000.0, 44100.0, 96000.0 })
            {
                SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(mode) << " bands "
                                                  << (threeBands ? 3 : 1) << " rate " << rate);
                Compressor c =
                    prepared({ .laneMode = mode, .outerBands = threeBands, .band = band }, rate, 512);
                const int n = static_cast<int>(rate);
                Stereo s{ sine(440.0, 0.4, n, rate), sine(440.0, 0.2, n, rate) };
                const Stereo in = s;
                run(c, s, 512);
                const auto begin = static_cast<std::size_t>(n / 2);
                const double gain =
                    rmsDb(s.left, begin, s.left.size()) - rmsDb(in.left, begin, in.left.size());
                EXPECT_TRUE(
                    std::all_of(s.left.begin(), s.left.end(), [](float x) { return std::isfinite(x); }));
                EXPECT_LT(gain, -3.0);
                if (rate == 48000.0)
                    gainAt48k = gain;
                else
                    EXPECT_NEAR(gain, gainAt48k, 0.5);
            }
        }
    }
}

TEST(VrelMultibandLaneCompressor, ResetAndPrepareStartFromTheSameState)
{
    BandSettings band;
    band.thresholdDb = -24.0f;
    band.attack = 0;
    band.release = 3;
    const LaneSetup setup{ .laneMode = 1, .outerBands = true, .band = band };
    Compressor c = prepared(setup);
    Stereo first{ noise(11, 0.6, 24000), noise(12, 0.6, 24000) };
    run(c, first);
    c.reset();
    Stereo second{ noise(13, 0.4, 24000), noise(14, 0.4, 24000) };
    Stereo again = second;
    run(c, second);

    Compressor fresh = prepared(setup);
    run(fresh, again);
    for (std::size_t i = 0; i < second.left.size(); ++i)
    {
        ASSERT_EQ(second.left[i], again.left[i]) << i;
        ASSERT_EQ(second.right[i], again.right[i]) << i;
    }
}

TEST(VrelMultibandLaneCompressor, CopiesCompressOnTheirOwnArrays)
{
    // A copy taken mid-stream and its original go on alike, each on its own arrays: were either
    // to work in the other's, the interleaved blocks below would spoil both.
    BandSettings band;
    band.thresholdDb = -30.0f;
    band.attack = 1;
    band.release = 6;
    const LaneSetup setup{ .laneMode = 0, .outerBands = true, .band = band };
    Compressor original = prepared(setup);
    Compressor untouched = prepared(setup);
    Stereo lead{ noise(21, 0.7, 4800), noise(22, 0.7, 4800) };
    Stereo leadAgain = lead;
    run(original, lead, 64);
    run(untouched, leadAgain, 64);

    Compressor copy = original;
    Stereo a{ noise(23, 0.5, 9600), noise(24, 0.5, 9600) };
    Stereo b = a;
    Stereo reference = a;
    for (int start = 0; start < 9600; start += 64)
    {
        const auto at = static_cast<std::size_t>(start);
        original.process(a.left.data() + at, a.right.data() + at, nullptr, nullptr, 64);
        copy.process(b.left.data() + at, b.right.data() + at, nullptr, nullptr, 64);
        untouched.process(reference.left.data() + at, reference.right.data() + at, nullptr, nullptr, 64);
    }
    for (std::size_t i = 0; i < reference.left.size(); ++i)
    {
        ASSERT_EQ(a.left[i], reference.left[i]) << i;
        ASSERT_EQ(a.right[i], reference.right[i]) << i;
        ASSERT_EQ(b.left[i], reference.left[i]) << i;
        ASSERT_EQ(b.right[i], reference.right[i]) << i;
    }
    for (int bandIndex = 0; bandIndex < Compressor::kBands; ++bandIndex)
        for (int l = 0; l < Compressor::kLanes; ++l)
            EXPECT_EQ(copy.bandGainReductionDb[bandIndex][l], untouched.bandGainReductionDb[bandIndex][l]);
}

TEST(VrelMultibandLaneCompressor, PeakLevelIsTheFeedsLevelRaisedOrTheFloor)
{
    // Feeds at and beside the silence limit and the largest float, non-finite, signed zeros,
    // denormals and huge values, at every position of a vector of four and in the tail.
    using L = std::numeric_limits<float>;
    const float edge = 1.0e-6f;
    const std::vector<float> specials{ edge,           std::nextafter(edge, 0.0f), std::nextafter(edge, 1.0f),
                                       -edge,          L::max(),                   -L::max(),
                                       L::infinity(),  -L::infinity(),             L::quiet_NaN(),
                                       -L::quiet_NaN(), 0.0f,                      -0.0f,
                                       L::denorm_min(), -L::min(),                 1.0e30f,
                                       0.5f,           -0.25f };
    for (const int n : { kBlock, kBlock - 1, kBlock - 3 })
    {
        Compressor c = prepared({ .laneMode = 1 });
        c.useExactTranscendentals = true;
        for (int l = 0; l < Compressor::kLanes; ++l)
            for (int j = 0; j < n; ++j)
                c.bandDetector[1][static_cast<std::size_t>(l)][static_cast<std::size_t>(j)] =
                    specials[static_cast<std::size_t>(j * (l + 1) + l) % specials.size()];
        c.compressBand(1, n);
        for (std::size_t l = 0; l < Compressor::kLanes; ++l)
            for (int j = 0; j < n; ++j)
            {
                const auto at = static_cast<std::size_t>(j);
                const float x = c.bandDetector[1][l][at];
                const float magnitude = std::fabs(x);
                const bool heard = magnitude > edge && magnitude <= L::max();
                const float expected =
                    heard ? VrelDetectorWrapper::magnitudeToDb(magnitude) + 5.68f : VrelDetectorWrapper::kFloorDb;
                const float got = c.peakLevelDb[1][l][at];
                EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << "x = " << x << ", got " << got;
            }
    }
}

TEST(VrelMultibandLaneCompressor, DetectorFeedNeedsBothPointers)
{
    BandSettings band;
    band.thresholdDb = -20.0f;
    Compressor withFeed = prepared({ .laneMode = 1, .band = band });
    Compressor withoutFeed = prepared({ .laneMode = 1, .band = band });
    Stereo a{ sine(440.0, 0.05, kBlock * 20), sine(440.0, 0.05, kBlock * 20) };
    Stereo b = a;
    Stereo loud{ sine(440.0, 0.9, kBlock * 20), sine(440.0, 0.9, kBlock * 20) };
    run(withFeed, a, kBlock, &loud);
    EXPECT_GT(withFeed.bandGainReductionDb[1][0], 3.0f);
    for (int start = 0; start < kBlock * 20; start += kBlock)
    {
        const auto at = static_cast<std::size_t>(start);
        withoutFeed.process(b.left.data() + at, b.right.data() + at, loud.left.data() + at, nullptr, kBlock);
    }
    EXPECT_EQ(withoutFeed.bandGainReductionDb[1][0], 0.0f);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::dsp

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
/// FNV-1a over the bit patterns of floats.
struct BitHash
{
    std::uint64_t value = 1469598103934665603ull;

    void add(float x)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &x, sizeof bits);
        for (int i = 0; i < 4; ++i)
        {
            value ^= (bits >> (8 * i)) & 0xffu;
            value *= 1099511628211ull;
        }
    }
};

/// A programme that visits every crest class: a sine, a gap long enough to restart the
/// analyses, a spike train over a noise floor, another gap, decaying noise bursts.
std::vector<float> crestTour(std::uint32_t seed, double hz, int n)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const double white = static_cast<double>(seed) / 2147483648.0 - 1.0;
        const double t = i / kRate;
        double x = 0.0;
        if (t < 0.1)
            x = 0.6 * std::sin(2.0 * std::numbers::pi * hz * t + 0.3);
        else if (t >= 0.16 && t < 0.26)
            x = (i % 10 == 0 ? 0.8 : 0.0) + 0.02 * white;
        else if (t >= 0.32)
            x = 0.7 * white * std::exp(-std::fmod(t, 0.07) * 40.0) +
                0.1 * std::sin(2.0 * std::numbers::pi * hz * t);
        v[static_cast<std::size_t>(i)] = static_cast<float>(x);
    }
    return v;
}

struct GoldenCase
{
    const char* name;
    std::uint8_t laneMode;
    bool threeBands;
    std::uint8_t attack;
    std::uint8_t release;
    float ratio;
    float thresholdDb;
    std::uint64_t expected;
};

/// Runs 0.6 s of the crest tour through a compressor set up by c in blocks of varying length,
/// with a separate detector feed for half of it, a crossover move and a mix change half way;
/// after each block onBlock(compressor, stereo, start, count) looks at it.
template <typename OnBlock>
void runGoldenCase(const GoldenCase& c, bool exactTranscendentals, OnBlock&& onBlock)
{
    BandSettings band;
    band.attack = c.attack;
    band.release = c.release;
    band.ratio = c.ratio;
    band.thresholdDb = c.thresholdDb;
    band.makeupDb = 1.5f;
    band.autoMakeup = c.ratio == 2.0f;
    Compressor comp =
        prepared({ .laneMode = c.laneMode, .outerBands = c.threeBands, .band = band }, kRate, 512);
    comp.useExactTranscendentals = exactTranscendentals;
    const int n = 28800;
    Stereo s{ crestTour(21, 440.0, n), crestTour(22, 3100.0, n) };
    const Stereo feed{ crestTour(23, 200.0, n), crestTour(24, 5000.0, n) };
    int start = 0;
    for (int k = 0; start < n; ++k)
    {
        const int count = std::min(k % 3 == 0 ? 300 : 512, n - start);
        if (k == 25)
        {
            comp.bandSettings[1][0].mix = 0.5f;
            comp.bandSettings[0][1].outputGain = 0.0f;
            if (c.threeBands)
                comp.lowMidHz = { 600.0, 180.0 };
        }
        for (auto& d : comp.detectors)
            d.setParams({ 0, static_cast<std::uint8_t>(k % 3) });
        const auto at = static_cast<std::size_t>(start);
        const bool withFeed = (k / 8) % 2 == 1;
        comp.process(s.left.data() + at, s.right.data() + at, withFeed ? feed.left.data() + at : nullptr,
                     withFeed ? feed.right.data() + at : nullptr, count);
        onBlock(comp, s, at, count);
        start += count;
    }
}

/// The golden case's every output sample and every published gain reduction, hashed; the
/// exact dB conversions (libm's results) throughout, or the product's approximated ones.
std::uint64_t goldenHash(const GoldenCase& c, bool exactTranscendentals = true)
{
    BitHash hash;
    runGoldenCase(c, exactTranscendentals,
                  [&hash](const Compressor& comp, const Stereo& s, std::size_t at, int count)
                  {
                      for (int i = 0; i < count; ++i)
                      {
                          hash.add(s.left[at + static_cast<std::size_t>(i)]);
                          hash.add(s.right[at + static_cast<std::size_t>(i)]);
                      }
                      for (const auto& bandGr : comp.bandGainReductionDb)
                          for (const float gr : bandGr)
                              hash.add(gr);
                  });
    return hash.value;
}

/// Settings that key every path of the band stage and the voicing.
const GoldenCase kGoldenCases[] = {
    { "default codes", 1, true, 5, 6, 4.0f, -24.0f, 12787801336897976966ull },
    { "one band linked", 0, false, 5, 6, 4.0f, -24.0f, 852861423583301200ull },
    { "mid/side", 2, true, 5, 6, 4.0f, -24.0f, 17041332758453609071ull },
    { "auto10 ratio 4", 1, true, 4, 6, 4.0f, -20.0f, 8773462588544545286ull },
    { "auto10 ratio 4 high threshold", 1, true, 4, 6, 4.0f, -12.0f, 10199583781209404515ull },
    { "auto10 ratio 2", 1, true, 4, 6, 2.0f, -20.0f, 18026776305864836678ull },
    { "auto10 ratio 1.5 high threshold", 0, false, 4, 6, 1.5f, -10.0f, 13297767058998392147ull },
    { "attack 30 ms release 0.1 s ratio 2", 1, true, 5, 0, 2.0f, -24.0f, 7949160283604797530ull },
    { "attack 30 ms release 0.1 s ratio 4", 1, true, 5, 0, 4.0f, -9.0f, 10212016891568568023ull },
    { "attack 30 ms release 0.1 s ratio 4 high", 2, false, 5, 0, 4.0f, -5.0f, 10014511168126355188ull },
    { "attack 10 ms release 0.1 s ratio 4", 1, true, 4, 0, 4.0f, -10.0f, 9114766379961252721ull },
    { "attack 10 ms release 0.1 s ratio 20", 1, true, 4, 0, 20.0f, -20.0f, 3108333402405922627ull },
    { "attack 10 ms release 0.1 s ratio 2", 1, true, 4, 0, 2.0f, -20.0f, 6745417503965134156ull },
    { "attack 1 ms release 0.1 s ratio 4", 1, true, 2, 0, 4.0f, -20.0f, 17169640605712531311ull },
    { "attack 0.1 ms release 0.6 s", 1, true, 0, 3, 4.0f, -24.0f, 7212484012609882018ull },
    { "attack 0.3 ms release 0.6 s", 0, true, 1, 3, 4.0f, -24.0f, 8966525731886898939ull },
    { "attack 1 ms release 0.6 s", 1, true, 2, 3, 4.0f, -30.0f, 12881884529501037272ull },
    { "attack 0.1 ms release 1.2 s ratio 20", 1, true, 0, 5, 20.0f, -20.0f, 11071934926867097084ull },
    { "attack 0.3 ms release 1.2 s ratio 4", 1, true, 1, 5, 4.0f, -15.0f, 14150600476511368575ull },
    { "attack 0.1 ms release 0.3 s ratio 20", 1, true, 0, 2, 20.0f, -20.0f, 2081788381087442520ull },
    { "attack 3 ms release 0.3 s ratio 20", 1, true, 3, 2, 20.0f, -20.0f, 7460830026288883928ull },
    { "attack 3 ms release 0.3 s ratio 4", 1, true, 3, 2, 4.0f, -20.0f, 16353961376831030332ull },
    { "attack 0.1 ms Auto release ratio 20", 1, true, 0, 6, 20.0f, -20.0f, 4776587561341356199ull },
    { "attack 0.1 ms Auto release ratio 2", 1, true, 0, 6, 2.0f, -30.0f, 10956272896290534099ull },
    { "attack 10 ms release 0.3 s ratio 4", 1, true, 4, 2, 4.0f, -20.0f, 8667481939394013125ull },
    { "attack 0.1 ms release 1.2 s ratio 20 one band", 2, false, 0, 5, 20.0f, -24.0f,
      3913248601865435746ull },
    { "Auto attack and release", 1, true, 6, 6, 6.0f, -24.0f, 10685849083050509834ull },
    { "attack 0.3 ms release 0.2 s", 1, true, 1, 1, 10.0f, -24.0f, 4867358273489896730ull },
    { "attack 3 ms release 0.8 s", 2, true, 3, 4, 3.0f, -24.0f, 6201384566050197144ull },
};

TEST(VrelMultibandLaneCompressor, OutputIsPinnedBitForBit)
{
    // Pins the output of keyed settings bit for bit on this platform (its libm included), so that
    // a speed-up that changes a single bit fails here. A deliberate change of the sound updates
    // the table.
    for (const GoldenCase& c : kGoldenCases)
        EXPECT_EQ(goldenHash(c), c.expected) << c.name;
}

TEST(VrelMultibandLaneCompressor, OutputIsPinnedBitForBitWithoutWideVectors)
{
    // The same pins with the AVX2 kernels turned off: the baseline kernels give the same bits.
    const test_support::WideVectorsScope off(false);
    for (const GoldenCase& c : kGoldenCases)
        EXPECT_EQ(goldenHash(c), c.expected) << c.name;
}

TEST(VrelMultibandLaneCompressor, OutputIsPinnedBitForBitWithoutWideMaskVectors)
{
    // The same pins with the AVX-512 builds of the wide kernels turned off: where the machine has
    // AVX-512, the plain AVX2 builds give the same bits as the others.
    const test_support::WideMaskVectorsScope off(false);
    for (const GoldenCase& c : kGoldenCases)
        EXPECT_EQ(goldenHash(c), c.expected) << c.name;
}

/// The pinned settings' hashes with the approximated dB conversions the product runs with, in
/// the order of kGoldenCases.
const std::uint64_t kApproximatedHashes[] = {
    549397771445145822ull, 3883929991397800595ull, 885040386882265066ull, 10345994085550944326ull,
    10867692889518490395ull, 1136042355330372901ull, 15897861670780279891ull, 914948748215590949ull,
    11760958109545023167ull, 4618037700245008840ull, 10975574938766586167ull, 8367793027497279843ull,
    16166982804392922089ull, 4031883889458906988ull, 710851109130785212ull, 8000969830363988123ull,
    4580961060880126573ull, 1957959413932613512ull, 16228522637696865504ull, 7022523451201150981ull,
    4460937309511410411ull, 11285357582994922431ull, 14720605695781019344ull, 12825644221606291535ull,
    13857027995727490205ull, 3368455211743177939ull, 9281951905452643930ull, 2899092223569109777ull,
    5733460660006044188ull,
};
static_assert(std::size(kApproximatedHashes) == std::size(kGoldenCases));

TEST(VrelMultibandLaneCompressor, ApproximatedOutputIsPinnedBitForBit)
{
    // The pins above run the exact conversions; the product runs the approximated ones, whose
    // block kernels take other paths through the band stage. Both widths give the same bits.
    for (const bool wide : { false, true })
    {
        const test_support::WideVectorsScope scope(wide);
        for (std::size_t i = 0; i < std::size(kGoldenCases); ++i)
            EXPECT_EQ(goldenHash(kGoldenCases[i], false), kApproximatedHashes[i])
                << kGoldenCases[i].name << ", wide " << wide;
    }
}

/// The settings of one band and lane in a table of differing ones.
struct LaneCase
{
    std::uint8_t attack;
    std::uint8_t release;
    float ratio;
    float thresholdDb;
    float makeupDb;
    float makeupOffsetDb;
};

/// Settings that take differing paths through the band stage, side by side: the plain shaping,
/// the transient detail, tone filters, ceiling, pump, slow and Auto characters, and makeup
/// offsets that are not usable numbers (they are sanitized).
const LaneCase kLaneCases[] = {
    { 1, 0, 20.0f, -24.0f, 1.5f, 0.0f },
    { 0, 3, 4.0f, -30.0f, 0.0f, std::numeric_limits<float>::quiet_NaN() },
    { 5, 0, 4.0f, -9.0f, -3.0f, 1.0e30f },
    { 1, 5, 4.0f, -15.0f, 24.0f, -std::numeric_limits<float>::infinity() },
    { 4, 6, 2.0f, -20.0f, 1.5f, 2.0f },
    { 0, 6, 20.0f, -20.0f, 0.0f, std::numeric_limits<float>::denorm_min() },
    { 3, 2, 20.0f, -40.0f, -12.0f, -6.0f },
    { 2, 0, 4.0f, -20.0f, 6.0f, 0.5f },
};

/// A crest tour with hostile samples: NaN, infinities, 1e30, denormals and a stretch of silence.
Stereo hostileTour(int n)
{
    Stereo s{ crestTour(31, 440.0, n), crestTour(32, 3100.0, n) };
    const float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 1.0e30f, -1.0e30f,
                              std::numeric_limits<float>::denorm_min(), -1.0e-40f };
    // The places that fall inside a shorter tour (writing past its end would corrupt the heap).
    for (std::size_t k = 0; k < std::size(hostile); ++k)
    {
        if (const std::size_t at = 2000 + 1777 * k; at < s.left.size())
            s.left[at] = hostile[k];
        if (const std::size_t at = 2400 + 1501 * k; at < s.right.size())
            s.right[at] = hostile[std::size(hostile) - 1 - k];
    }
    std::fill(s.left.begin() + 9000, s.left.begin() + 11000, 0.0f);
    std::fill(s.right.begin() + 9000, s.right.begin() + 11000, std::numeric_limits<float>::denorm_min());
    return s;
}

/// Writes a lane case's settings into s.
void setBand(BandSettings& s, const LaneCase& c)
{
    s.attack = c.attack;
    s.release = c.release;
    s.ratio = c.ratio;
    s.thresholdDb = c.thresholdDb;
    s.makeupDb = c.makeupDb;
    s.makeupOffsetDb = c.makeupOffsetDb;
}

using LaneTable = std::array<std::array<LaneCase, Compressor::kLanes>, Compressor::kBands>;
using BandRecords = std::array<std::array<std::vector<float>, Compressor::kLanes>, Compressor::kBands>;

/// Every band's audio, published reduction and band stage state after each block of an L/R
/// compressor whose band and lane (b, l) take settings[b][l].
BandRecords bandRecords(const LaneTable& settings, bool exactTranscendentals)
{
    Compressor comp;
    comp.laneMode = 1;
    for (int b = 0; b < Compressor::kBands; ++b)
        for (int l = 0; l < Compressor::kLanes; ++l)
            setBand(comp.bandSettings[b][l], settings[static_cast<std::size_t>(b)][static_cast<std::size_t>(l)]);
    comp.prepare(kRate, 512);
    comp.useExactTranscendentals = exactTranscendentals;
    const int n = 19200;
    Stereo s = hostileTour(n);
    BandRecords records;
    for (int start = 0, k = 0; start < n; ++k)
    {
        const int count = std::min(k % 3 == 0 ? 300 : 512, n - start);
        const auto at = static_cast<std::size_t>(start);
        comp.process(s.left.data() + at, s.right.data() + at, nullptr, nullptr, count);
        for (std::size_t b = 0; b < Compressor::kBands; ++b)
            for (std::size_t l = 0; l < Compressor::kLanes; ++l)
            {
                std::vector<float>& record = records[b][l];
                const std::vector<float>& audio = comp.bandAudio[b][l];
                record.insert(record.end(), audio.begin(), audio.begin() + count);
                const Compressor::BandStageState& st = comp.bandState[b][l];
                record.insert(record.end(), { comp.bandGainReductionDb[b][l], st.transientState, st.edgeState,
                                              st.offsetDb, st.vcaGain, st.vcaRecovery,
                                              static_cast<float>(st.holdCount) });
            }
        start += count;
    }
    return records;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(VrelMultibandLaneCompressor, BandsAndLanesWithDifferingSettingsShapeAsAloneBitForBit)
{
    // The band stage runs the bands and lanes of a block side by side, each with its own path.
    // With a different setting in every band and lane (shifted round to put each setting in
    // several places), each band's audio, reduction and state must equal, bit for bit, those of
    // a compressor whose every band and lane has that band's setting, with both conversions and
    // both vector widths.
    for (const bool wide : { false, true })
        for (const bool exact : { false, true })
            for (std::size_t shift : { 0u, 3u, 5u })
            {
                const test_support::WideVectorsScope scope(wide);
                LaneTable mixed{};
                for (std::size_t i = 0; i < Compressor::kBands * Compressor::kLanes; ++i)
                    mixed[i / Compressor::kLanes][i % Compressor::kLanes] = kLaneCases[(i + shift) % std::size(kLaneCases)];
                const BandRecords side = bandRecords(mixed, exact);
                for (std::size_t b = 0; b < Compressor::kBands; ++b)
                    for (std::size_t l = 0; l < Compressor::kLanes; ++l)
                    {
                        LaneTable alone{};
                        for (auto& bandRow : alone)
                            bandRow.fill(mixed[b][l]);
                        EXPECT_TRUE(sameBits(side[b][l], bandRecords(alone, exact)[b][l]))
                            << "wide " << wide << ", exact " << exact << ", shift " << shift << ", band " << b
                            << ", lane " << l;
                    }
            }
}

TEST(VrelMultibandLaneCompressor, HoldCountFollowsEverySampleOfBlockWiseShaping)
{
    // In settings whose shaping runs a block at a time, the hold count is worked out from the
    // block's end; it must equal counting sample by sample (each reduction below -0.25 dB
    // counts up to the limit, any other restarts at 0).
    for (const GoldenCase& c : { GoldenCase{ "plain auto release", 1, true, 5, 6, 4.0f, -30.0f, 0 },
                                 GoldenCase{ "plain release 0.1 s", 2, true, 1, 0, 20.0f, -24.0f, 0 } })
    {
        SCOPED_TRACE(c.name);
        std::array<std::array<int, Compressor::kLanes>, Compressor::kBands> expected{};
        bool limitReached = false;
        runGoldenCase(c, false,
                      [&](const Compressor& comp, const Stereo&, std::size_t, int count)
                      {
                          for (std::size_t b = 0; b < Compressor::kBands; ++b)
                              for (std::size_t l = 0; l < Compressor::kLanes; ++l)
                              {
                                  int& h = expected[b][l];
                                  for (int j = 0; j < count; ++j)
                                      h = comp.ballisticGainReductionDb[b][l][static_cast<std::size_t>(j)] < -0.25f
                                              ? std::min(h + 1, comp.holdSamples)
                                              : 0;
                                  ASSERT_EQ(comp.bandState[b][l].holdCount, h) << "band " << b << " lane " << l;
                                  limitReached = limitReached || h == comp.holdSamples;
                              }
                      });
        EXPECT_TRUE(limitReached);
    }
}

/// Every per-sample gain of the band stage and what the compressor publishes, one block.
struct GainRecord
{
    std::vector<float> reductionsDb; ///< static, ballistic and mapped reductions, dB
    std::vector<float> gains;        ///< the band stage's gains of reduction gA
    std::vector<float> publishedDb;
    std::vector<float> left;
    std::vector<float> right;
};

GainRecord recordOf(const Compressor& comp, const Stereo& s, std::size_t at, int count)
{
    GainRecord r;
    const auto n = static_cast<std::size_t>(count);
    for (int b = 0; b < Compressor::kBands; ++b)
        for (int l = 0; l < Compressor::kLanes; ++l)
        {
            const auto bi = static_cast<std::size_t>(b);
            const auto li = static_cast<std::size_t>(l);
            for (const auto* buffer : { &comp.staticGainReductionDb[bi][li], &comp.ballisticGainReductionDb[bi][li],
                                        &comp.mappedGainReductionDb[bi][li] })
                r.reductionsDb.insert(r.reductionsDb.end(), buffer->begin(), buffer->begin() + count);
            const std::vector<float>& gains = comp.stageBuffers[bi][li].gainA;
            r.gains.insert(r.gains.end(), gains.begin(), gains.begin() + count);
            r.publishedDb.push_back(comp.bandGainReductionDb[bi][li]);
        }
    r.left.assign(s.left.begin() + static_cast<std::ptrdiff_t>(at), s.left.begin() + static_cast<std::ptrdiff_t>(at + n));
    r.right.assign(s.right.begin() + static_cast<std::ptrdiff_t>(at),
                   s.right.begin() + static_cast<std::ptrdiff_t>(at + n));
    return r;
}

TEST(VrelMultibandLaneCompressor, ApproximatedDecibelConversionsStayWithinAThousandthOfADecibel)
{
    // The product converts detector levels and band-stage gains with float approximations. Over
    // the pinned settings every reduction, every gain and every published reduction stays within
    // 0.001 dB of the exact run, and the audio differs by less than a 0.001 dB change of the
    // programme's peak would (filter tails carry loud passages into quiet ones, so the bound
    // follows the programme, not the block).
    constexpr double kLimitDb = 0.001;
    const double audioRatio = std::pow(10.0, kLimitDb / 20.0) - 1.0;
    double programmePeak = 0.0;
    for (const auto& channel : { crestTour(21, 440.0, 28800), crestTour(22, 3100.0, 28800) })
        for (const float x : channel)
            programmePeak = std::max(programmePeak, static_cast<double>(std::fabs(x)));
    for (const GoldenCase& c : kGoldenCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<GainRecord> exact;
        runGoldenCase(c, true, [&exact](const Compressor& comp, const Stereo& s, std::size_t at, int count)
                      { exact.push_back(recordOf(comp, s, at, count)); });
        std::size_t block = 0;
        double worstDb = 0.0;
        double worstAudio = 0.0;
        runGoldenCase(
            c, false,
            [&](const Compressor& comp, const Stereo& s, std::size_t at, int count)
            {
                const GainRecord approximate = recordOf(comp, s, at, count);
                const GainRecord& reference = exact[block++];
                for (std::size_t i = 0; i < reference.reductionsDb.size(); ++i)
                    worstDb = std::max(worstDb, std::fabs(static_cast<double>(approximate.reductionsDb[i]) -
                                                          reference.reductionsDb[i]));
                for (std::size_t i = 0; i < reference.publishedDb.size(); ++i)
                    worstDb = std::max(worstDb, std::fabs(static_cast<double>(approximate.publishedDb[i]) -
                                                          reference.publishedDb[i]));
                for (std::size_t i = 0; i < reference.gains.size(); ++i)
                    if (reference.gains[i] > 0.0f)
                        worstDb = std::max(worstDb, std::fabs(20.0 * std::log10(static_cast<double>(approximate.gains[i]) /
                                                                                reference.gains[i])));
                for (std::size_t i = 0; i < reference.left.size(); ++i)
                    for (const double difference : { std::fabs(static_cast<double>(approximate.left[i]) - reference.left[i]),
                                                     std::fabs(static_cast<double>(approximate.right[i]) - reference.right[i]) })
                        worstAudio = std::max(worstAudio, difference / programmePeak);
            });
        EXPECT_LE(worstDb, kLimitDb);
        EXPECT_LE(worstAudio, audioRatio);
        EXPECT_GT(worstDb + worstAudio, 0.0); // the approximations are in use
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::dsp

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
/// The float words of a band and lane's stage state.
std::vector<float> stateWords(const Compressor::BandStageState& s)
{
    return { s.characterState, s.slowGainA,  s.slowGainB,   s.transientState, s.edgeState,
             s.toneBlend,      s.offsetDb,   s.ceilingEnvelope, s.ceilingGain, s.pumpDecay,
             s.pumpDb,         s.vcaGain,    s.vcaEnvelope, s.vcaRecovery };
}

TEST(VrelMultibandLaneCompressor, KeptBandStageChoicesFollowSettingsChangedBetweenBlocks)
{
    // The band stage keeps its job lists and per-signal choices from block to block. With the
    // settings of every band and lane changed between blocks (through the plain, transient,
    // short-release, Auto10, slow, tone, ceiling and pump paths), the output, published
    // reductions and state must equal, bit for bit, those of a compressor that makes them afresh
    // for every block (a copy lays out its own).
    for (const bool exact : { false, true })
    {
        SCOPED_TRACE(exact);
        Compressor kept;
        kept.laneMode = 1;
        kept.prepare(kRate, 512);
        kept.useExactTranscendentals = exact;
        Compressor afresh = kept;
        const int n = 12000;
        Stereo a = hostileTour(n);
        Stereo b = a;
        for (int start = 0, k = 0; start < n; ++k)
        {
            const int count = std::min(k % 4 == 0 ? 37 : 64 * (1 + k % 3), n - start);
            for (int band = 0; band < Compressor::kBands; ++band)
                for (int l = 0; l < Compressor::kLanes; ++l)
                {
                    const LaneCase& c =
                        kLaneCases[static_cast<std::size_t>(band * Compressor::kLanes + l + k / 3) % std::size(kLaneCases)];
                    for (Compressor* comp : { &kept, &afresh })
                        setBand(comp->bandSettings[band][l], c);
                }
            const auto at = static_cast<std::size_t>(start);
            kept.process(a.left.data() + at, a.right.data() + at, nullptr, nullptr, count);
            Compressor copy = afresh;
            copy.process(b.left.data() + at, b.right.data() + at, nullptr, nullptr, count);
            afresh = copy;
            for (std::size_t band = 0; band < Compressor::kBands; ++band)
                for (std::size_t l = 0; l < Compressor::kLanes; ++l)
                {
                    ASSERT_EQ(kept.bandGainReductionDb[band][l], afresh.bandGainReductionDb[band][l]) << k;
                    const Compressor::BandStageState& x = kept.bandState[band][l];
                    const Compressor::BandStageState& y = afresh.bandState[band][l];
                    ASSERT_TRUE(sameBits(stateWords(x), stateWords(y)) && x.holdCount == y.holdCount &&
                                x.pumpActive == y.pumpActive)
                        << "block " << k << ", band " << band << ", lane " << l;
                }
            start += count;
        }
        for (std::size_t i = 0; i < a.left.size(); ++i)
        {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(a.left[i]), std::bit_cast<std::uint32_t>(b.left[i])) << i;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(a.right[i]), std::bit_cast<std::uint32_t>(b.right[i])) << i;
        }
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::dsp

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
/// One plan input moved between blocks: the settings before and after, on either side of a
/// value at which the band stage's choices (or what it reads of its plan's inputs) change.
struct PlanInputChange
{
    const char* name;
    LaneCase before;
    LaneCase after;
};

const PlanInputChange kPlanInputChanges[] = {
    // Attack code 4 with Auto release at ratio 4: the tone cutoff and level offset glide with
    // the threshold from -14.5 dB, and above -15 dB the level detail joins.
    { "threshold, Auto10 at ratio 4", { 4, 6, 4.0f, -20.0f, 0.0f, 0.0f }, { 4, 6, 4.0f, -12.0f, 0.0f, 0.0f } },
    // Attack code 5 with release code 0 at ratio 4: above -8 dB the tone cutoff jumps and its
    // blend drops.
    { "threshold, attack 5 release 0 at ratio 4", { 5, 0, 4.0f, -9.0f, 0.0f, 0.0f }, { 5, 0, 4.0f, -7.0f, 0.0f, 0.0f } },
    // Attack code 2 with release code 3: at -25 dB and below the transient detail waits for
    // deeper reduction.
    { "threshold, attack 2 release 3", { 2, 3, 4.0f, -30.0f, 0.0f, 0.0f }, { 2, 3, 4.0f, -20.0f, 0.0f, 0.0f } },
    { "ratio, attack 4 release 0 leaves about 4", { 4, 0, 4.0f, -20.0f, 0.0f, 0.0f }, { 4, 0, 3.0f, -20.0f, 0.0f, 0.0f } },
    { "ratio, attack 0 release 6 leaves the pump's high ratios", { 0, 6, 20.0f, -20.0f, 0.0f, 0.0f },
      { 0, 6, 10.0f, -20.0f, 0.0f, 0.0f } },
    { "attack, Auto release leaves Auto10", { 4, 6, 2.0f, -20.0f, 0.0f, 0.0f }, { 3, 6, 2.0f, -20.0f, 0.0f, 0.0f } },
    { "release, attack 5 leaves release 0", { 5, 0, 4.0f, -9.0f, 0.0f, 0.0f }, { 5, 1, 4.0f, -9.0f, 0.0f, 0.0f } },
    { "makeup offset", { 1, 5, 4.0f, -15.0f, 0.0f, 0.0f }, { 1, 5, 4.0f, -15.0f, 0.0f, 3.0f } },
};

/// Feeds the block of count samples at start to kept (from a) and afresh (from b), and checks
/// that their published reductions agree in every bit.
void processAlike(Compressor& kept, Compressor& afresh, Stereo& a, Stereo& b, int start, int count, int block)
{
    const auto at = static_cast<std::size_t>(start);
    kept.process(a.left.data() + at, a.right.data() + at, nullptr, nullptr, count);
    afresh.process(b.left.data() + at, b.right.data() + at, nullptr, nullptr, count);
    for (std::size_t band = 0; band < Compressor::kBands; ++band)
        for (std::size_t l = 0; l < Compressor::kLanes; ++l)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(kept.bandGainReductionDb[band][l]),
                      std::bit_cast<std::uint32_t>(afresh.bandGainReductionDb[band][l]))
                << "block " << block << ", band " << band << ", lane " << l;
}

/// Runs kept and afresh, one keeping its band stage plans and one making them afresh for every
/// block, through a crest tour while change moves back and forth between blocks (every other band
/// and lane at a time); stops at the first block whose reductions or audio differ in any bit.
void runPlanInputChange(const PlanInputChange& change)
{
    Compressor kept;
    kept.laneMode = 1;
    for (auto& lanes : kept.bandSettings)
        for (BandSettings& s : lanes)
            setBand(s, change.before);
    kept.prepare(kRate, 512);
    Compressor afresh = kept;
    const int n = 24000;
    Stereo a = hostileTour(n);
    Stereo b = a;
    for (int start = 0, k = 0; start < n; ++k)
    {
        const int count = std::min(k % 4 == 0 ? 37 : 64, n - start);
        if (k % 16 == 15)
        {
            const auto turn = static_cast<std::size_t>(k / 16);
            for (Compressor* comp : { &kept, &afresh })
                for (std::size_t i = 0; i < Compressor::kBands * Compressor::kLanes; ++i)
                    setBand(comp->bandSettings[i / Compressor::kLanes][i % Compressor::kLanes],
                            (i + turn) % 2 == 0 ? change.after : change.before);
        }
        afresh.stagePlanKnown = {};
        ASSERT_NO_FATAL_FAILURE(processAlike(kept, afresh, a, b, start, count, k));
        const auto at = static_cast<std::size_t>(start);
        const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(float);
        ASSERT_TRUE(std::memcmp(a.left.data() + at, b.left.data() + at, bytes) == 0 &&
                    std::memcmp(a.right.data() + at, b.right.data() + at, bytes) == 0)
            << "block " << k;
        start += count;
    }
}

TEST(VrelMultibandLaneCompressor, KeptBandStagePlansFollowEachOfTheirInputsChangedBetweenBlocks)
{
    // Each band and lane keeps its band stage plan while the plan's inputs hold. With one input
    // moved between blocks across a value where the plan changes, and the programme moving the
    // crest classes under it, the output and published reductions must equal, bit for bit,
    // those of a compressor fed the same that makes every plan afresh for each block.
    for (const PlanInputChange& change : kPlanInputChanges)
    {
        SCOPED_TRACE(change.name);
        runPlanInputChange(change);
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::dsp

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
/// A direct write to one of the layout's lists that batched steps keep from block to block:
/// two signals trade an array or a state word.
struct LayoutWrite
{
    const char* name;
    void (*write)(Compressor::BandLayout&);
};

const LayoutWrite kLayoutWrites[] = {
    { "ballistics' static reductions",
      [](Compressor::BandLayout& l) { std::swap(l.ballisticsSignals[0].staticGainDb, l.ballisticsSignals[2].staticGainDb); } },
    { "detail low-pass states",
      [](Compressor::BandLayout& l) { std::swap(l.detailCascades[0].state, l.detailCascades[3].state); } },
    { "smoothing low-pass states",
      [](Compressor::BandLayout& l) { std::swap(l.smoothingCascades[1].state, l.smoothingCascades[4].state); } },
    { "edge one-pole states", [](Compressor::BandLayout& l) { std::swap(l.edgeJobs[0].state, l.edgeJobs[1].state); } },
};

/// Appends what a block leaves besides the audio: every band and lane's stage state and the
/// state words of its low-passes.
void recordStates(const Compressor& c, std::vector<float>& record)
{
    for (std::size_t b = 0; b < Compressor::kBands; ++b)
        for (std::size_t l = 0; l < Compressor::kLanes; ++l)
        {
            const std::vector<float> words = stateWords(c.bandState[b][l]);
            record.insert(record.end(), words.begin(), words.end());
            for (const auto& section : c.detailLowpass.state[b][l])
                record.insert(record.end(), { section.z1, section.z2 });
            for (const auto& section : c.bandSmoothingLowpass.state[b][l])
                record.insert(record.end(), { section.z1, section.z2 });
        }
}

TEST(VrelMultibandLaneCompressor, KeptSignalListsFollowMarkedWritesToTheLayout)
{
    // The ballistics, the low-passes' cascades and the edge one-poles keep their signal lists
    // from block to block and trust the layout's stamp. After a direct write marked with
    // signalsWritten(), the output must equal, bit for bit, that of a compressor fed the same
    // whose kept records start afresh at the write; and the write must change the output. The
    // write comes once the plans, and with them the layout's stamp, have long held still.
    for (const LayoutWrite& w : kLayoutWrites)
    {
        SCOPED_TRACE(w.name);
        Compressor written;
        written.laneMode = 1;
        for (int band = 0; band < Compressor::kBands; ++band)
            for (int l = 0; l < Compressor::kLanes; ++l)
                setBand(written.bandSettings[band][l],
                        kLaneCases[static_cast<std::size_t>(band * Compressor::kLanes + l + 2) % std::size(kLaneCases)]);
        written.prepare(kRate, 512);
        Compressor afresh = written;
        Compressor unwritten = written;
        const int n = 9600;
        const int writeAt = 6400;
        Stereo a{ noise(41, 0.8, n), noise(42, 0.6, n) };
        Stereo b = a;
        Stereo c = a;
        std::array<std::vector<float>, 3> states; // of written, afresh and unwritten
        for (int start = 0; start < n; start += 64)
        {
            if (start == writeAt)
            {
                ASSERT_GE(written.bandLayout.edgeJobCount, 2);
                w.write(written.bandLayout);
                written.bandLayout.signalsWritten();
                w.write(afresh.bandLayout);
                afresh.ballisticsConstants = {};
                afresh.keptDetailCascades = {};
                afresh.keptSmoothingCascades = {};
                afresh.keptEdgeLanes = {};
            }
            const auto at = static_cast<std::size_t>(start);
            written.process(a.left.data() + at, a.right.data() + at, nullptr, nullptr, 64);
            afresh.process(b.left.data() + at, b.right.data() + at, nullptr, nullptr, 64);
            unwritten.process(c.left.data() + at, c.right.data() + at, nullptr, nullptr, 64);
            recordStates(written, states[0]);
            recordStates(afresh, states[1]);
            recordStates(unwritten, states[2]);
        }
        EXPECT_TRUE(sameBits(a.left, b.left) && sameBits(a.right, b.right) && sameBits(states[0], states[1]));
        EXPECT_FALSE(sameBits(a.left, c.left) && sameBits(a.right, c.right) && sameBits(states[0], states[2]));
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::dsp

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
TEST(VrelMultibandLaneCompressor, RestingMeasuresFollowLongerBlocksAndChangedSettings)
{
    // A lane whose curve rests keeps its curves and makeup from block to block: a block longer
    // than any before fills the makeup further, and changed settings take the lane out of rest.
    // Output and published reductions must equal, bit for bit, those of a compressor that
    // measures every lane afresh each block (its resting records dropped before each).
    for (const std::uint8_t mode : { std::uint8_t{ 0 }, std::uint8_t{ 1 } })
    {
        SCOPED_TRACE(static_cast<int>(mode));
        Compressor kept;
        kept.laneMode = mode;
        for (std::size_t b = 0; b < Compressor::kBands; ++b)
            for (std::size_t l = 0; l < Compressor::kLanes; ++l)
                setBand(kept.bandSettings[b][l], kLaneCases[(b * Compressor::kLanes + l + 3) % std::size(kLaneCases)]);
        kept.prepare(kRate, 512);
        Compressor afresh = kept;
        const int n = 48000;
        Stereo a = hostileTour(n);
        Stereo b = a;
        const int sizes[] = { 16, 37, 64, 128, 256, 512, 64, 300 };
        for (int start = 0, k = 0; start < n; ++k)
        {
            const int count = std::min(sizes[static_cast<std::size_t>(k) % std::size(sizes)], n - start);
            if (k == 120 || k == 200)
                for (Compressor* comp : { &kept, &afresh })
                    for (auto& lanes : comp->bandSettings)
                    {
                        lanes[0].makeupDb += k == 120 ? 3.0f : -3.0f;
                        lanes[1].thresholdDb += k == 120 ? 6.0f : -6.0f;
                    }
            for (auto& lanes : afresh.restingMeasures)
                for (Compressor::RestingMeasure& resting : lanes)
                    resting.known = false;
            ASSERT_NO_FATAL_FAILURE(processAlike(kept, afresh, a, b, start, count, k));
            start += count;
        }
        EXPECT_TRUE(sameBits(a.left, b.left) && sameBits(a.right, b.right));
    }
}

/// A write to the band stage's state between blocks: directly to every band and lane's state,
/// which the writer marks with bandStateWritten(), or by reset, which marks it itself.
struct StateWrite
{
    const char* name;
    void (*write)(Compressor&);
    bool direct;
};

template <void (*Write)(Compressor::BandStageState&)>
void writeEveryBandState(Compressor& c)
{
    for (auto& band : c.bandState)
        for (Compressor::BandStageState& s : band)
            Write(s);
}

void writeEveryToneFilter(Compressor& c)
{
    for (auto& band : c.toneFilter)
        for (VrelToneFilter& tone : band)
            tone.stateForProcessing()[0] = { 0.25f, -0.5f };
}

const StateWrite kStateWrites[] = {
    { "level offset", writeEveryBandState<[](Compressor::BandStageState& s) { s.offsetDb = 6.0f; }>, true },
    { "ceiling gain", writeEveryBandState<[](Compressor::BandStageState& s) { s.ceilingGain = 0.5f; }>, true },
    { "pump", writeEveryBandState<[](Compressor::BandStageState& s) { s.pumpActive = true; s.pumpDb = 2.0f; }>, true },
    { "tone blend", writeEveryBandState<[](Compressor::BandStageState& s) { s.toneBlend = 0.5f; }>, true },
    { "tone filter", writeEveryToneFilter, true },
    { "reset", [](Compressor& c) { c.reset(); }, false },
};

/// recordStates with every band and lane's tone filter state words.
void recordStatesAndTones(const Compressor& c, std::vector<float>& record)
{
    recordStates(c, record);
    for (const auto& band : c.toneFilter)
        for (const VrelToneFilter& tone : band)
            for (const auto& section : tone.state)
                record.insert(record.end(), { section.z1, section.z2 });
}

TEST(VrelMultibandLaneCompressor, HeldGainsFollowMarkedWritesToTheBandState)
{
    // Bands whose makeup and level offset held keep them as held from block to block and skip
    // the checks. After a write to the band state (marked with bandStateWritten(), or a reset),
    // the output and state must equal, bit for bit, those of a copy taken at the write (a copy
    // keeps nothing); and a direct write left unmarked must not (untoned bands' tone filters and
    // tone blends are cleared only when the record drops). Settings with the edge blend and
    // with the transient detail (a level offset target that is not 0 in the first), none with a
    // tone filter, ceiling or pump, so that every band's gains may hold.
    const LaneCase heldCases[] = { { 4, 0, 4.0f, -20.0f, 2.0f, 0.0f }, { 1, 3, 4.0f, -24.0f, 0.0f, 1.5f } };
    for (const StateWrite& w : kStateWrites)
    {
        SCOPED_TRACE(w.name);
        Compressor written;
        written.laneMode = 1;
        for (int band = 0; band < Compressor::kBands; ++band)
            for (int l = 0; l < Compressor::kLanes; ++l)
                setBand(written.bandSettings[band][l], heldCases[static_cast<std::size_t>(band + l) % 2]);
        written.prepare(kRate, 512);
        Compressor unmarked = written;
        std::optional<Compressor> afresh;
        const int n = 22400;
        const int writeAt = 16000; // once the static curves rest
        Stereo a{ noise(43, 0.8, n), noise(44, 0.6, n) };
        Stereo b = a;
        Stereo c = a;
        std::array<std::vector<float>, 3> states; // of written, afresh and unmarked, from the write on
        for (int start = 0; start < n; start += 64)
        {
            const auto at = static_cast<std::size_t>(start);
            if (start == writeAt)
            {
                w.write(written);
                w.write(unmarked);
                if (w.direct)
                    written.bandStateWritten();
                afresh.emplace(written);
            }
            written.process(a.left.data() + at, a.right.data() + at, nullptr, nullptr, 64);
            unmarked.process(c.left.data() + at, c.right.data() + at, nullptr, nullptr, 64);
            if (!afresh)
            {
                std::copy_n(a.left.data() + at, 64, b.left.data() + at);
                std::copy_n(a.right.data() + at, 64, b.right.data() + at);
                continue;
            }
            afresh->process(b.left.data() + at, b.right.data() + at, nullptr, nullptr, 64);
            recordStatesAndTones(written, states[0]);
            recordStatesAndTones(*afresh, states[1]);
            recordStatesAndTones(unmarked, states[2]);
        }
        EXPECT_TRUE(sameBits(a.left, b.left) && sameBits(a.right, b.right) && sameBits(states[0], states[1]));
        const bool sameAsUnmarked = sameBits(a.left, c.left) && sameBits(a.right, c.right) && sameBits(states[0], states[2]);
        EXPECT_TRUE(!w.direct || !sameAsUnmarked);
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::dsp

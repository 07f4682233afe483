/*
 * Tests a two-channel three-band splitter that glides its crossover edges when the requested
 * target changes. Each processBlock takes a Target (a mode, two edges and a range policy) and a
 * Block holding two input pointers, six band outputs and a sample count. The request is sanitized
 * against the rate, and a changed request starts a glide whose length prepare derives from the
 * rate; each channel runs its own three-band crossover. Buffers prefills every band with a
 * sentinel so skipped writes show. ReferenceGlide rebuilds the same glide from separate
 * crossovers, so the dezipper's shared designs, channel sharing and four- and eight-lane paths can
 * be held to its exact bits.
 */
#include "dsp/filters/MultibandCrossoverRuntimeDezipper.h"

#include "dsp/CpuFeatures.h"

#include "support/NonFiniteFloats.h"
#include "support/SineGain.h"
#include "support/WideVectorRuns.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

namespace tarvesh::filters
{
namespace
{
using Dezipper = MultibandCrossoverRuntimeDezipper;
using SplitMode = Dezipper::Mode;
using Target = Dezipper::Target;

// A band sample still equal to this after a call shows the call did not write there.
constexpr float kSentinel = 123.0f;

// A three-band request with the range policy these tests use: edges kept within 20 Hz to 20 kHz,
// with defaults of 250 Hz and 2.5 kHz for edges that can't be used.
Target threeBand(float lowMidHz, float midHighHz)
{
    return { SplitMode::ThreeBand, lowMidHz, midHighHz, { 20.0f, 20000.0f, 250.0f, 2500.0f } };
}

/// Two input channels and six band buffers, prefilled with a sentinel.
struct Buffers
{
    // Each of the six bands gets as many sentinel samples as the left input has. The right input
    // must be at least as long, because block() indexes both with the same offset.
    explicit Buffers(std::vector<float> left, std::vector<float> right)
        : in0(std::move(left)), in1(std::move(right))
    {
        for (auto& band : bands)
            band.assign(in0.size(), kSentinel);
    }

    // Points at the same offset in all eight buffers. The field order is input0, input1, then low,
    // mid and high for channel 0 and then for channel 1, and finally the count.
    Dezipper::Block block(int offset, int n)
    {
        auto at = [offset](std::vector<float>& v) { return v.data() + offset; };
        return { in0.data() + offset, in1.data() + offset, at(bands[0]),
                 at(bands[1]),        at(bands[2]),        at(bands[3]),
                 at(bands[4]),        at(bands[5]),        n };
    }

    /// Runs the whole signal through d in blocks of blockSize, target from targetAt(sample).
    template <class TargetAt>
    void run(Dezipper& d, int blockSize, TargetAt&& targetAt)
    {
        const int n = static_cast<int>(in0.size());
        for (int offset = 0; offset < n; offset += blockSize)
        {
            // The last block may be shorter: 1000 samples in blocks of 256 end with one of 232.
            const int count = std::min(blockSize, n - offset);
            d.processBlock(targetAt(offset), block(offset, count));
        }
    }

    std::vector<float> in0, in1;
    std::array<std::vector<float>, 6> bands; // low0, mid0, high0, low1, mid1, high1
};

/// Writes a NaN, an infinity, huge, tiny and subnormal samples and a negative zero into v from
/// `start` on, `stride` samples apart.
void placeHostileSamples(std::vector<float>& v, std::size_t start, std::size_t stride)
{
    // Seven values, stride samples apart, so v must hold start + 6·stride. 1e-40 is below the
    // smallest normal float and so is subnormal. ±3e38 sits near the float maximum of about
    // 3.4e38, so sums of it overflow.
    const float specials[] = { std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(),
                               3.0e38f,
                               -3.0e38f,
                               1.0e-30f,
                               1.0e-40f,
                               -0.0f };
    for (std::size_t i = 0; i < std::size(specials); ++i)
        v[start + i * stride] = specials[i];
}

Dezipper makeDezipper(double rate, int maxBlock, const Target& target)
{
    Dezipper d;
    d.prepare(rate, maxBlock, target);
    return d;
}

// The glide lasts 20 ms of samples, held between 160 and 4096. 48 kHz gives 960 and 44.1 kHz gives
// 882; 384 kHz would give 7680 and is held at 4096. 4 kHz also gives 160. A NaN or infinite rate
// counts as 48 kHz, while 1e300 lands on the ceiling.
TEST(MultibandCrossoverRuntimeDezipper, GlideLengthIsTwentyMillisecondsWithinLimits)
{
    struct Case
    {
        double rate;
        int samples;
    };
    for (const Case& c :
         { Case{ 48000.0, 960 }, Case{ 44100.0, 882 }, Case{ 8000.0, 160 }, Case{ 384000.0, 4096 },
           Case{ 204800.0, 4096 }, Case{ 4000.0, 160 }, Case{ std::nan(""), 960 },
           Case{ std::numeric_limits<double>::infinity(), 960 }, Case{ 1.0e300, 4096 } })
    {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(Dezipper::computeRampSamples(c.rate), c.samples);
    }
}

TEST(MultibandCrossoverRuntimeDezipper, PrepareSanitizesRateAndBlockSize)
{
    struct Case
    {
        double rate;
        int maxBlock;
        double usedRate;
        int usedBlock, rampSamples;
        float ceilingHz;
    };
    // Rates below 8 kHz are raised to it and a NaN rate becomes 48 kHz; the block limit is held to
    // 0..65536. The ceiling is 0.45 of the rate capped at 20 kHz: 3600 Hz at 8 kHz, 19845 Hz at
    // 44.1 kHz, and 20 kHz at 96 kHz.
    const Case cases[] = {
        { 4000.0, 512, 8000.0, 512, 160, 3600.0f },
        { std::nan(""), 70000, 48000.0, 65536, 960, 20000.0f },
        { 44100.0, -5, 44100.0, 0, 882, 19845.0f },
        { 96000.0, 64, 96000.0, 64, 1920, 20000.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        const Dezipper d = makeDezipper(c.rate, c.maxBlock, threeBand(250.0f, 2500.0f));
        EXPECT_TRUE(d.isPrepared());
        EXPECT_EQ(d.getSampleRate(), c.usedRate);
        EXPECT_EQ(d.getMaxBlockSize(), c.usedBlock);
        EXPECT_EQ(d.getRampSamples(), c.rampSamples);
        EXPECT_EQ(Dezipper::effectiveMaxHz(d.getSampleRate()), c.ceilingHz);
        EXPECT_FALSE(d.isRamping());
        // A freshly prepared dezipper sits at the end of a glide, at phase 1.
        EXPECT_EQ(d.rampPhase(), 1.0f);
    }
}

TEST(MultibandCrossoverRuntimeDezipper, RequestsAreSanitizedIntoAUsablePair)
{
    struct Case
    {
        const char* name;
        double rate;
        Target request;
        SplitMode mode;
        float lowMidHz, midHighHz;
    };
    // Reversed or too-close edges become a pair 1 Hz apart around their midpoint, so 3000 and 2000
    // centre on 2500. At a bound the pair is pushed inside the range: 20/21 and 19999/20000. Edges
    // are clamped to the policy's range and to the ceiling for the rate. A non-finite edge takes
    // its default, and an unknown mode becomes MidOnly with its edges kept.
    const Case cases[] = {
        { "reversed", 48000.0, threeBand(3000.0f, 2000.0f), SplitMode::ThreeBand, 2499.5f, 2500.5f },
        { "below the range", 48000.0, threeBand(10.0f, 15.0f), SplitMode::ThreeBand, 20.0f, 21.0f },
        { "at the ceiling", 48000.0, threeBand(19999.5f, 25000.0f), SplitMode::ThreeBand, 19999.0f, 20000.0f },
        { "NaN gives the defaults", 48000.0, threeBand(kNaN, kNaN), SplitMode::ThreeBand, 250.0f, 2500.0f },
        { "infinity gives the default", 48000.0, threeBand(std::numeric_limits<float>::infinity(), 900.0f),
          SplitMode::ThreeBand, 250.0f, 900.0f },
        { "ceiling at 8 kHz", 8000.0, threeBand(1000.0f, 5000.0f), SplitMode::ThreeBand, 1000.0f, 3600.0f },
        { "invalid mode",
          48000.0,
          { static_cast<SplitMode>(9), 300.0f, 3000.0f, {} },
          SplitMode::MidOnly,
          300.0f,
          3000.0f },
        { "narrow range",
          48000.0,
          { SplitMode::ThreeBand, 100.0f, 9000.0f, { 200.0f, 5000.0f, 250.0f, 2500.0f } },
          SplitMode::ThreeBand,
          200.0f,
          5000.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Target t = Dezipper::sanitizeTarget(c.rate, c.request);
        EXPECT_EQ(t.mode, c.mode);
        EXPECT_EQ(t.lowMidHz, c.lowMidHz);
        EXPECT_EQ(t.midHighHz, c.midHighHz);
    }
}

TEST(MultibandCrossoverRuntimeDezipper, RangePoliciesAreMadeUsable)
{
    // Swapped bounds are put in order. The NaN low default ends at the new 300 Hz minimum, and the
    // infinite high default becomes 2500 Hz.
    const Dezipper::RangePolicy swapped = Dezipper::sanitizeRangePolicy(
        48000.0, { 5000.0f, 300.0f, kNaN, std::numeric_limits<float>::infinity() });
    EXPECT_EQ(swapped.minHz, 300.0f);
    EXPECT_EQ(swapped.maxHz, 5000.0f);
    EXPECT_EQ(swapped.defaultLowMidHz, 300.0f);
    EXPECT_EQ(swapped.defaultMidHighHz, 2500.0f);

    // NaN bounds fall back to 20 Hz and 20 kHz. Defaults of 900 and 899.5 are reversed and under 1
    // Hz apart, so they are set 1 Hz apart around their midpoint, 899.75.
    const Dezipper::RangePolicy broken =
        Dezipper::sanitizeRangePolicy(48000.0, { kNaN, kNaN, 900.0f, 899.5f });
    EXPECT_EQ(broken.minHz, 20.0f);
    EXPECT_EQ(broken.maxHz, 20000.0f);
    EXPECT_EQ(broken.defaultLowMidHz, 899.25f);
    EXPECT_EQ(broken.defaultMidHighHz, 900.25f);
}

TEST(MultibandCrossoverRuntimeDezipper, OnlyAChangeOfAHundredthOfAHertzStartsAGlide)
{
    // The threshold lies between these two steps: 0.005 Hz is ignored and 0.02 Hz starts a glide.
    // Each step uses a fresh dezipper.
    for (float delta : { 0.005f, 0.02f })
    {
        Dezipper d = makeDezipper(48000.0, 64, threeBand(250.0f, 2500.0f));
        Buffers b(std::vector<float>(64, 0.1f), std::vector<float>(64, 0.1f));
        d.processBlock(threeBand(250.0f + delta, 2500.0f), b.block(0, 64));
        EXPECT_EQ(d.isRamping(), delta > 0.01f) << delta;
    }
}

TEST(MultibandCrossoverRuntimeDezipper, BadBlocksWriteNothing)
{
    const Target t = threeBand(250.0f, 2500.0f);
    struct Case
    {
        const char* name;
        int numSamples;
        bool writes;
    };
    // With a 256-sample limit, counts of 1 and 256 are processed, while 0, 257 and a negative
    // count leave every sample alone.
    for (const Case& c : { Case{ "empty", 0, false }, Case{ "one", 1, true }, Case{ "max", 256, true },
                           Case{ "max + 1", 257, false }, Case{ "negative", -3, false } })
    {
        SCOPED_TRACE(c.name);
        Dezipper d = makeDezipper(48000.0, 256, t);
        Buffers b(std::vector<float>(300, 0.5f), std::vector<float>(300, 0.5f));
        d.processBlock(t, b.block(0, c.numSamples));
        EXPECT_EQ(b.bands[1][0] != kSentinel, c.writes);
        // Checks the last sample of channel 1's mid band for a written block, and sample 0 again
        // otherwise.
        EXPECT_EQ(b.bands[4][c.writes ? c.numSamples - 1 : 0] != kSentinel, c.writes);
    }

    // A dezipper that was never prepared writes nothing.
    Dezipper unprepared;
    Buffers b(std::vector<float>(8, 0.5f), std::vector<float>(8, 0.5f));
    unprepared.processBlock(t, b.block(0, 8));
    EXPECT_EQ(b.bands[1][0], kSentinel);

    Dezipper d = makeDezipper(48000.0, 8, t);
    // Each of the eight pointers is nulled in turn. No band may be written, and the different
    // target (900/5000) must not start a glide, so a rejected block changes no state either.
    for (int missing = 0; missing < 8; ++missing)
    {
        Dezipper::Block block = b.block(0, 8);
        const float** inputs[] = { &block.input0, &block.input1 };
        float** outputs[] = {
            &block.low0, &block.mid0, &block.high0, &block.low1, &block.mid1, &block.high1
        };
        // Indexes 0 and 1 are the inputs; 2 to 7 are the six outputs in Block order.
        if (missing < 2)
            *inputs[missing] = nullptr;
        else
            *outputs[missing - 2] = nullptr;
        d.processBlock(threeBand(900.0f, 5000.0f), block);
        for (const auto& band : b.bands)
            ASSERT_EQ(band[0], kSentinel) << missing;
        EXPECT_FALSE(d.isRamping());
    }
}

TEST(MultibandCrossoverRuntimeDezipper, TheSameBuffersAreCheckedAgainAfterAPrepare)
{
    // A block on the buffers of the last one skips the checks it passed then; a prepare with a
    // lower limit makes it too long, so it must write nothing.
    const Target t = threeBand(250.0f, 2500.0f);
    Dezipper d = makeDezipper(48000.0, 64, t);
    Buffers b(std::vector<float>(64, 0.5f), std::vector<float>(64, 0.25f));
    d.processBlock(t, b.block(0, 64));
    ASSERT_NE(b.bands[1][0], kSentinel);
    for (auto& band : b.bands)
        band.assign(band.size(), kSentinel);
    d.prepare(48000.0, 32, t);
    d.processBlock(t, b.block(0, 64));
    for (const auto& band : b.bands)
        EXPECT_EQ(std::count(band.begin(), band.end(), kSentinel), 64);
}

TEST(MultibandCrossoverRuntimeDezipper, ARepeatedRequestGlidesBackFromATargetSetElsewhere)
{
    // A request equal to the last one is compared with the target only when the target was
    // written since: after each write below, the same request must glide back to itself.
    const Target request = threeBand(250.0f, 2500.0f);
    const Target elsewhere = threeBand(700.0f, 6000.0f);
    // Two ways to move the target: beginRetune, and a direct write followed by targetWritten.
    const std::vector<std::pair<const char*, std::function<void(Dezipper&)>>> writes{
        { "a retune", [&](Dezipper& d) { d.beginRetune(elsewhere); } },
        { "the target written directly, marked",
          [&](Dezipper& d)
          {
              d.target = elsewhere;
              d.targetWritten();
          } },
    };
    for (const auto& [name, write] : writes)
    {
        SCOPED_TRACE(name);
        Dezipper d = makeDezipper(48000.0, 64, request);
        Buffers b(std::vector<float>(128, 0.5f), std::vector<float>(128, 0.25f));
        d.processBlock(request, b.block(0, 64));
        write(d);
        d.processBlock(request, b.block(64, 64));
        // The target is back at the sanitized request, bit for bit, and a glide toward it is
        // running.
        EXPECT_TRUE(Dezipper::sameBits(d.getTarget(), Dezipper::sanitizeTarget(48000.0, request)));
        EXPECT_TRUE(d.isRamping());
    }
}

TEST(MultibandCrossoverRuntimeDezipper, ThreeBandsSumFlatAndMeetAtTheEdges)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE(rate);
        const Target t = threeBand(300.0f, 3000.0f);
        for (double hz : { 40.0, 300.0, 1000.0, 3000.0, 12000.0 })
        {
            // sineWindow gives settle and measure lengths for the frequency; only samples after
            // the settle are counted.
            const test_support::SineWindow w = test_support::sineWindow(hz, rate, 0.3);
            const int n = w.settle + w.measure;
            const std::vector<float> sine = test_support::makeSine(hz, rate, n);
            Dezipper d = makeDezipper(rate, 512, t);
            Buffers b(sine, sine);
            // Feeds the same signal to both channels in blocks of 512 with a fixed target.
            b.run(d, 512, [&](int) { return t; });
            std::vector<float> sum(sine.size());
            for (std::size_t i = 0; i < sum.size(); ++i)
                sum[i] = b.bands[3][i] + b.bands[4][i] + b.bands[5][i];
            const auto begin = static_cast<std::size_t>(w.settle);
            const double inRms = test_support::rms(sine, begin, sine.size());
            EXPECT_NEAR(test_support::toDb(test_support::rms(sum, begin, sum.size()) / inRms), 0.0, 0.05)
                << hz;
            // 300 Hz is the lower edge, where channel 0's low and mid bands each sit at half
            // amplitude.
            if (hz == 300.0)
            {
                EXPECT_NEAR(test_support::toDb(test_support::rms(b.bands[0], begin, sum.size()) / inRms),
                            -6.02, 0.05);
                EXPECT_NEAR(test_support::toDb(test_support::rms(b.bands[1], begin, sum.size()) / inRms),
                            -6.02, 0.05);
            }
        }
    }
}

TEST(MultibandCrossoverRuntimeDezipper, ReducedLayoutsFoldIntoTheRemainingBand)
{
    struct Case
    {
        const char* name;
        SplitMode mode;
        bool lowLive, midLive, highLive;
    };
    // live marks which of low, mid and high get signal in each mode. The SumTo modes put
    // everything in one band, MidOnly folds everything into mid, and LowMid and MidHigh drop one
    // edge.
    const Case cases[] = {
        { "MidOnly", SplitMode::MidOnly, false, true, false },
        { "LowMid", SplitMode::LowMid, true, true, false },
        { "MidHigh", SplitMode::MidHigh, false, true, true },
        { "ThreeBand", SplitMode::ThreeBand, true, true, true },
        { "SumToLow", SplitMode::SumToLow, true, false, false },
        { "SumToMid", SplitMode::SumToMid, false, true, false },
        { "SumToHigh", SplitMode::SumToHigh, false, false, true },
    };
    const double rate = 48000.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An empty range policy, with edges of 400 Hz and 4 kHz.
        const Target t{ c.mode, 400.0f, 4000.0f, {} };
        // Low, mid and high content at once.
        const test_support::SineWindow w = test_support::sineWindow(100.0, rate, 0.3);
        const int n = w.settle + w.measure;
        std::vector<float> signal(static_cast<std::size_t>(n));
        const auto a = test_support::makeSine(100.0, rate, n, 0.3),
                   m = test_support::makeSine(1500.0, rate, n, 0.3),
                   h = test_support::makeSine(9000.0, rate, n, 0.3);
        for (std::size_t i = 0; i < signal.size(); ++i)
            signal[i] = a[i] + m[i] + h[i];
        Dezipper d = makeDezipper(rate, 480, t);
        Buffers b(signal, signal);
        b.run(d, 480, [&](int) { return t; });
        const auto begin = static_cast<std::size_t>(w.settle);
        const bool live[] = { c.lowLive, c.midLive, c.highLive };
        std::vector<float> sum(signal.size(), 0.0f);
        for (int band = 0; band < 3; ++band)
        {
            const double level =
                test_support::rms(b.bands[static_cast<std::size_t>(band)], begin, sum.size());
            // A silent band must be exactly zero, not just quiet.
            if (live[band])
                EXPECT_GT(level, 0.01) << band;
            else
                EXPECT_EQ(level, 0.0) << band;
            for (std::size_t i = 0; i < sum.size(); ++i)
                sum[i] += b.bands[static_cast<std::size_t>(band)][i];
        }
        // Whatever the layout, the bands still add up to the whole signal's level.
        EXPECT_NEAR(test_support::toDb(test_support::rms(sum, begin, sum.size()) /
                                       test_support::rms(signal, begin, sum.size())),
                    0.0, 0.05);
    }
}

/// The glide as the algorithm states it, with every crossover designing for itself: the
/// dezipper's shared designs and skipped repeats must give the same bits.
struct ReferenceGlide
{
    std::array<std::array<LinkwitzRiley4Crossover, 3>, 2> x; // [channel][lowMid, midHigh, lowBandAllPass]
    // Glide length from computeRampSamples. rampPosition counts the samples done and equals
    // rampSamples when no glide runs.
    int rampSamples = 0;
    int rampPosition = 0;
    bool ramping = false;
    Target target;
    double rate = 0.0;

    void prepare(double r, const Target& t)
    {
        rate = r;
        rampSamples = Dezipper::computeRampSamples(r);
        // Starting at rampSamples means no glide is running.
        rampPosition = rampSamples;
        target = Dezipper::sanitizeTarget(r, t);
        for (auto& channel : x)
        {
            channel[0].prepare({ r, target.lowMidHz });
            channel[1].prepare({ r, target.midHighHz });
            // The third crossover is tuned to the upper edge. The low band's two outputs from it
            // are added back together, which keeps its level while giving it the phase shift the
            // upper split puts on mid and high.
            channel[2].prepare({ r, target.midHighHz });
        }
    }

    void process(const Target& request, Buffers& b, int offset, int n)
    {
        const Target t = Dezipper::sanitizeTarget(rate, request);
        // Any change relatches all six crossovers from their current cutoffs and restarts the full
        // glide, even in the middle of one.
        if (Dezipper::targetChanged(t, target))
        {
            for (auto& channel : x)
            {
                const float edges[3] = { t.lowMidHz, t.midHighHz, t.midHighHz };
                for (int i = 0; i < 3; ++i)
                {
                    channel[static_cast<std::size_t>(i)].latchRampStart();
                    channel[static_cast<std::size_t>(i)].setTargetCutoff(edges[i]);
                }
            }
            target = t;
            rampPosition = 0;
            ramping = true;
        }
        // Recorded after any new glide starts, so a glide that completes within this block is
        // still snapped at its end.
        const bool wasRamping = ramping;
        for (int k = offset; k < offset + n; ++k)
        {
            if (ramping)
            {
                // p reaches 1/rampSamples on the glide's first sample and 1 on its last. For
                // example, 960 samples give 1/960, 2/960, and so on up to 1, and p then stays at
                // 1.
                float p = static_cast<float>(rampPosition + 1) / static_cast<float>(rampSamples);
                p = p > 1.0f ? 1.0f : p;
                for (auto& channel : x)
                    for (auto& crossover : channel)
                        crossover.interpolate(Dezipper::halfCosineToGain(p));
            }
            for (std::size_t ch = 0; ch < 2; ++ch)
            {
                const float in = (ch == 0 ? b.in0 : b.in1)[static_cast<std::size_t>(k)];
                float a = 0, r = 0, mid = 0, high = 0, ll = 0, lh = 0;
                // The low-mid split gives the low part a and the rest r. r is split again at the
                // upper edge into mid and high, while a passes through the all-pass and its two
                // outputs are summed.
                x[ch][0].processSample(in, a, r);
                x[ch][1].processSample(r, mid, high);
                x[ch][2].processSample(a, ll, lh);
                // Bands land at ch*3, giving 0..2 for channel 0 and 3..5 for channel 1, matching
                // Buffers::bands.
                b.bands[ch * 3 + 0][static_cast<std::size_t>(k)] = ll + lh;
                b.bands[ch * 3 + 1][static_cast<std::size_t>(k)] = mid;
                b.bands[ch * 3 + 2][static_cast<std::size_t>(k)] = high;
            }
            if (ramping && rampPosition < rampSamples)
                ++rampPosition;
        }
        // Once a glide has run its last sample, every crossover is set exactly onto its target.
        if (wasRamping && rampPosition >= rampSamples)
        {
            for (auto& channel : x)
                for (auto& crossover : channel)
                    crossover.snapToTarget();
            ramping = false;
        }
    }
};

TEST(MultibandCrossoverRuntimeDezipper, GlidesAreBitIdenticalToUnsharedDesigns)
{
    const double rate = 44100.0;
    const int n = 4000;
    auto left = test_support::makeSine(613.0, rate, n, 0.7);
    auto right = test_support::makeSine(2917.0, rate, n, 0.4);
    // Non-finite, huge and tiny samples and a stretch of silence, during a glide and steady.
    placeHostileSamples(left, 450, 7);
    placeHostileSamples(right, 2500, 11);
    // Puts 600 samples of silence in both channels after every glide has ended.
    std::fill(left.begin() + 3000, left.begin() + 3600, 0.0f);
    std::fill(right.begin() + 3000, right.begin() + 3600, 0.0f);
    // At 44.1 kHz a glide lasts 882 samples. The change at sample 700 comes 400 samples into the
    // glide begun at 300, so the third glide starts from cutoffs reached midway.
    auto targetAt = [](int sample)
    {
        if (sample < 300)
            return threeBand(250.0f, 2500.0f);
        if (sample < 700)
            return threeBand(800.0f, 6000.0f); // interrupted half way
        return threeBand(120.0f, 1800.0f);
    };

    // Blocks of 100 make the target changes at 300 and 700 fall on block starts, where
    // processBlock reads them.
    Dezipper d = makeDezipper(rate, 100, targetAt(0));
    ReferenceGlide reference;
    reference.prepare(rate, targetAt(0));
    Buffers actual(left, right);
    Buffers expected(left, right);
    for (int offset = 0; offset < n; offset += 100)
    {
        d.processBlock(targetAt(offset), actual.block(offset, 100));
        reference.process(targetAt(offset), expected, offset, 100);
    }
    for (std::size_t band = 0; band < 6; ++band)
        for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
            ASSERT_EQ(actual.bands[band][i], expected.bands[band][i]) << "band " << band << " sample " << i;
}

TEST(MultibandCrossoverRuntimeDezipper, AgreeingChannelsShareOneSplitBitForBit)
{
    // Channel 1 carries channel 0's samples (the same array, or an equal copy) except for a
    // stretch where they differ, so the shared split is used, left while the states disagree and
    // used again once they agree. Hostile samples pass through the shared split too.
    const double rate = 48000.0;
    const int n = 6000;
    auto left = test_support::makeSine(613.0, rate, n, 0.7);
    placeHostileSamples(left, 450, 7);
    std::fill(left.begin() + 4000, left.begin() + 4600, 0.0f);
    auto right = left;
    for (int i = 1200; i < 1500; ++i)
        right[static_cast<std::size_t>(i)] *= 0.5f;
    auto targetAt = [](int sample)
    { return sample < 300 ? threeBand(250.0f, 2500.0f) : threeBand(120.0f, 1800.0f); };

    for (const bool samePointer : { false, true })
    {
        SCOPED_TRACE(samePointer);
        Dezipper d = makeDezipper(rate, 100, targetAt(0));
        ReferenceGlide reference;
        reference.prepare(rate, targetAt(0));
        Buffers actual(left, right);
        Buffers expected(left, right);
        for (int offset = 0; offset < n; offset += 100)
        {
            Dezipper::Block block = actual.block(offset, 100);
            // Blocks of 100 line up with the stretch 1200..1499 where right is halved, so equal is
            // exact for each block.
            const bool equal = offset < 1200 || offset >= 1500;
            if (samePointer && equal)
                block.input1 = block.input0;
            d.processBlock(targetAt(offset), block);
            reference.process(targetAt(offset), expected, offset, 100);
        }
        for (std::size_t band = 0; band < 6; ++band)
            for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(actual.bands[band][i]),
                          std::bit_cast<std::uint32_t>(expected.bands[band][i]))
                    << "band " << band << " sample " << i;
    }
}

TEST(MultibandCrossoverRuntimeDezipper, ZerosAndTinySamplesInAnyBlockLayoutGiveTheReferenceBits)
{
    // The steady split runs four samples at a time and leaves out the sections' silence test
    // while no section input is +0 or -0. Lone zeros, zeros in one channel only, silence, tiny
    // samples whose products underflow to zero inside the sections (right after a reset the
    // first sections' outputs are exactly 0), silence on cleared state (which keeps the state at
    // exactly 0), subnormals and non-finite samples, in blocks of every length around the chunk
    // size, with distinct and agreeing channels.
    const double rate = 48000.0;
    const int n = 3000;
    std::vector<float> left = test_support::makeSine(317.0, rate, n, 0.6);
    std::vector<float> right = test_support::makeSine(4111.0, rate, n, 0.3);
    // Silence at the very start, then 32 samples at the bottom of the subnormal range, ±1e-45,
    // whose products underflow to 0.
    for (std::size_t i = 0; i < 8; ++i)
        left[i] = right[i] = 0.0f;
    for (std::size_t i = 8; i < 40; ++i)
        left[i] = right[i] = (i % 3 == 0 ? -1.0e-45f : 1.0e-45f);
    // Lone signed zeros in the left channel only, both single and in a run of four.
    for (std::size_t i : { 101u, 102u, 205u, 311u, 312u, 313u, 314u, 777u })
        left[i] = (i % 2 == 0) ? 0.0f : -0.0f;
    // Zeros in the right channel only.
    for (std::size_t i : { 150u, 404u, 405u, 999u })
        right[i] = 0.0f;
    std::fill(left.begin() + 1200, left.begin() + 1500, 0.0f);
    // Overlapping silences: left 1200..1499 at +0 and right 1300..1419 at -0.
    std::fill(right.begin() + 1300, right.begin() + 1420, -0.0f);
    for (std::size_t i = 1500; i < 1600; ++i)
        left[i] = 1.0e-40f * static_cast<float>(i % 7);
    placeHostileSamples(right, 2000, 17);
    const auto target = [](int) { return threeBand(180.0f, 3100.0f); };

    for (const bool agreeing : { false, true })
    {
        // Sizes around the four-sample chunk, plus larger and odd ones. With blocks of 257, the
        // 3000 samples end with a block of 173.
        for (const int blockSize : { 1, 3, 4, 5, 7, 64, 100, 257 })
        {
            SCOPED_TRACE(testing::Message() << "agreeing " << agreeing << " block " << blockSize);
            // When agreeing, both channels read the same data.
            const std::vector<float>& second = agreeing ? left : right;
            Dezipper d = makeDezipper(rate, blockSize, target(0));
            ReferenceGlide reference;
            reference.prepare(rate, target(0));
            Buffers actual(left, second);
            Buffers expected(left, second);
            for (int offset = 0; offset < n; offset += blockSize)
            {
                const int count = std::min(blockSize, n - offset);
                d.processBlock(target(offset), actual.block(offset, count));
                reference.process(target(offset), expected, offset, count);
            }
            for (std::size_t band = 0; band < 6; ++band)
                for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(actual.bands[band][i]),
                              std::bit_cast<std::uint32_t>(expected.bands[band][i]))
                        << "band " << band << " sample " << i;
        }
    }
}

/// The twelve sections of a channel's crossover.
std::array<Biquad*, 12> sectionsOf(LinkwitzRiley4ThreeBandCrossover& c)
{
    return { &c.lowMidSplit.lowPass1,     &c.lowMidSplit.lowPass2,    &c.lowMidSplit.highPass1,
             &c.lowMidSplit.highPass2,    &c.midHighSplit.lowPass1,   &c.midHighSplit.lowPass2,
             &c.midHighSplit.highPass1,   &c.midHighSplit.highPass2,  &c.lowBandAllPass.lowPass1,
             &c.lowBandAllPass.lowPass2,  &c.lowBandAllPass.highPass1, &c.lowBandAllPass.highPass2 };
}

TEST(MultibandCrossoverRuntimeDezipper, WideAndFourLaneSplitsGiveTheSameBitsForEverySection)
{
    // The wide split puts sections of different filters, channels and samples side by side in
    // one vector. Every one of the 24 sections gets its own coefficients, offset and state;
    // the inputs carry hostile samples, silence, zeros in one channel and tiny values; blocks
    // of every length around the chunk size. Variants: plain, one section blowing up (a
    // non-finite state, so the guarded pass runs), a non-finite state word loaded at the start,
    // sections whose output is exactly 0 on any input (so the sections after them see zeros
    // inside a block of non-zero inputs: in a lane of the first step's low half, of its high
    // half, of the second step).
    const test_support::WideVectorsScope restorer(true);
    // Skips the test where wide vectors aren't available.
    if (!tarvesh::dsp::wideVectorsAvailable())
        GTEST_SKIP() << "no AVX2 on this machine";
    const double rate = 48000.0;
    const int n = 1200;
    std::vector<float> left = test_support::makeSine(317.0, rate, n, 0.6);
    std::vector<float> right = test_support::makeSine(4111.0, rate, n, 0.3);
    placeHostileSamples(left, 300, 13);
    placeHostileSamples(right, 700, 5);
    std::fill(left.begin() + 500, left.begin() + 560, 0.0f);
    for (std::size_t i : { 41u, 42u, 99u, 850u })
        right[i] = (i % 2 == 0) ? 0.0f : -0.0f;
    for (std::size_t i = 900; i < 940; ++i)
        left[i] = 1.0e-41f * static_cast<float>(i % 5);
    const Target target = threeBand(180.0f, 3100.0f);

    for (const int variant : { 0, 1, 2, 3, 4, 5 })
    {
        for (const int blockSize : { 1, 2, 3, 4, 5, 8, 63, 256 })
        {
            SCOPED_TRACE(testing::Message() << "variant " << variant << " block " << blockSize);
            Dezipper narrow = makeDezipper(rate, blockSize, target);
            int index = 0;
            // index runs from 1 to 24 over both channels. Every section gets its own scaled
            // coefficients, a denormal offset (0 for every third section, 1e-25·k otherwise) and
            // non-zero state.
            for (LinkwitzRiley4ThreeBandCrossover* c : { &narrow.channel0Crossover, &narrow.channel1Crossover })
                for (Biquad* s : sectionsOf(*c))
                {
                    const float k = static_cast<float>(++index);
                    s->b0 *= 1.0f + 0.003f * k;
                    s->b1 *= 1.0f - 0.002f * k;
                    s->b2 *= 1.0f + 0.001f * k;
                    s->a2 *= 1.0f - 0.00001f * k;
                    s->denormalOffset = index % 3 == 0 ? 0.0f : 1.0e-25f * k;
                    s->z1 = 1.0e-3f * k;
                    s->z2 = -2.0e-4f * k;
                }
            if (variant == 1)
                narrow.channel1Crossover.lowBandAllPass.highPass1.a1 = -4.0f;
            if (variant == 2)
                narrow.channel0Crossover.midHighSplit.lowPass2.z2 = kNaN;
            // A silent section, and one after it whose silence test then fails at once (its
            // second state word and a2 are 0) while its output is not 0, so only a look at its
            // input sees the zero.
            const auto silenced = [](Biquad& s, Biquad& next)
            {
                s.b0 = s.b1 = s.b2 = s.a1 = s.a2 = s.z1 = s.z2 = 0.0f;
                next.a2 = next.z2 = 0.0f;
                next.z1 = 1.0e-3f;
                next.denormalOffset = 1.0e-25f;
            };
            LinkwitzRiley4ThreeBandCrossover& c0 = narrow.channel0Crossover;
            LinkwitzRiley4ThreeBandCrossover& c1 = narrow.channel1Crossover;
            if (variant == 3)
                silenced(c1.lowMidSplit.highPass1, c1.lowMidSplit.highPass2);
            if (variant == 4)
                silenced(c0.lowMidSplit.lowPass2, c0.lowBandAllPass.lowPass1);
            if (variant == 5)
                silenced(c1.lowBandAllPass.lowPass1, c1.lowBandAllPass.lowPass2);
            // Copies before any block, so both start from the same sections and only the lane
            // width differs.
            Dezipper wide = narrow;
            Buffers fourLane(left, right);
            Buffers eightLane(left, right);
            for (int offset = 0; offset < n; offset += blockSize)
            {
                const int count = std::min(blockSize, n - offset);
                // The switch flips before each call, so the two dezippers alternate between
                // four-lane and eight-lane runs on the same blocks.
                tarvesh::dsp::allowWideVectors(false);
                narrow.processBlock(target, fourLane.block(offset, count));
                tarvesh::dsp::allowWideVectors(true);
                wide.processBlock(target, eightLane.block(offset, count));
            }
            for (std::size_t band = 0; band < 6; ++band)
                for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(eightLane.bands[band][i]),
                              std::bit_cast<std::uint32_t>(fourLane.bands[band][i]))
                        << "band " << band << " sample " << i;
            const auto statesOf = [](Dezipper& d)
            {
                std::vector<std::uint32_t> words;
                for (LinkwitzRiley4ThreeBandCrossover* c : { &d.channel0Crossover, &d.channel1Crossover })
                    for (const Biquad* s : sectionsOf(*c))
                    {
                        words.push_back(std::bit_cast<std::uint32_t>(s->z1));
                        words.push_back(std::bit_cast<std::uint32_t>(s->z2));
                    }
                return words;
            };
            // After the last block, the state words of all 24 sections must match too.
            EXPECT_EQ(statesOf(wide), statesOf(narrow));
        }
    }
}

TEST(MultibandCrossoverRuntimeDezipper, KeptWideStepsFollowEveryWriteOfTheSections)
{
    // The wide split keeps the sections in its vectors from block to block. Whatever writes the
    // sections between two blocks must make the next block take them as they are now: each
    // case changes them after a first block, and the next block must give the bits of a copy
    // made after the change (a copy keeps no vectors).
    const test_support::WideVectorsScope restorer(true);
    if (!tarvesh::dsp::wideVectorsAvailable())
        GTEST_SKIP() << "no AVX2 on this machine";
    const double rate = 48000.0;
    const int block = 64;
    const Target target = threeBand(220.0f, 2900.0f);
    const std::vector<float> left = test_support::makeSine(331.0, rate, 24 * block, 0.5);
    const std::vector<float> right = test_support::makeSine(5077.0, rate, 24 * block, 0.4);
    // Collects the bits of all six bands over the block starting at offset.
    const auto bitsOf = [](const Buffers& b, int offset)
    {
        std::vector<std::uint32_t> bits;
        for (const auto& band : b.bands)
            for (int i = offset; i < offset + block; ++i)
                bits.push_back(std::bit_cast<std::uint32_t>(band[static_cast<std::size_t>(i)]));
        return bits;
    };
    // Collects the coefficients and state of every section, as bits.
    const auto statesOf = [](Dezipper& d)
    {
        std::vector<std::uint32_t> words;
        for (LinkwitzRiley4ThreeBandCrossover* c : { &d.channel0Crossover, &d.channel1Crossover })
            for (const Biquad* s : sectionsOf(*c))
                for (const float w : { s->b0, s->b1, s->b2, s->a1, s->a2, s->z1, s->z2 })
                    words.push_back(std::bit_cast<std::uint32_t>(w));
        return words;
    };
    // Each change returns the offset of the block that follows it.
    const std::vector<std::pair<const char*, std::function<int(Dezipper&, Buffers&)>>> cases{
        { "state and coefficients written directly, marked",
          [](Dezipper& d, Buffers&)
          {
              d.channel0Crossover.lowMidSplit.lowPass1.z1 += 0.25f;
              d.channel1Crossover.lowBandAllPass.highPass2.z2 -= 0.125f;
              d.channel1Crossover.midHighSplit.highPass1.b0 *= 1.01f;
              d.crossoversWritten();
              return block;
          } },
        { "reset",
          [](Dezipper& d, Buffers&)
          {
              d.reset();
              return block;
          } },
        { "a glide to its end",
          [&](Dezipper& d, Buffers& b)
          {
              int offset = block;
              // Runs at least one block on the new target, then further blocks while the glide
              // lasts, up to 20 blocks in all. One more block then follows the glide's end.
              for (; offset < 20 * block && (offset == block || d.isRamping()); offset += block)
                  d.processBlock(threeBand(400.0f, 2000.0f), b.block(offset, block));
              d.processBlock(threeBand(400.0f, 2000.0f), b.block(offset, block));
              return offset + block;
          } },
        { "a four-lane block",
          [&](Dezipper& d, Buffers& b)
          {
              // Runs one block four-lane between two wide ones.
              tarvesh::dsp::allowWideVectors(false);
              d.processBlock(target, b.block(block, block));
              tarvesh::dsp::allowWideVectors(true);
              return 2 * block;
          } },
        { "another dezipper's state assigned over it",
          [&](Dezipper& d, Buffers&)
          {
              // A second dezipper runs two blocks on swapped channels and is then assigned over d.
              Dezipper other = makeDezipper(rate, block, target);
              Buffers elsewhere(right, left);
              other.processBlock(target, elsewhere.block(0, block));
              other.processBlock(target, elsewhere.block(block, block));
              d = other;
              return block;
          } },
    };
    for (const auto& [name, change] : cases)
    {
        SCOPED_TRACE(name);
        Dezipper kept = makeDezipper(rate, block, target);
        Buffers keptBands(left, right);
        kept.processBlock(target, keptBands.block(0, block));
        const int next = change(kept, keptBands);
        // Taking the dezipper's own target makes the next request match what both copies already
        // hold.
        const Target nextTarget = kept.getTarget();
        // fresh is copied after the change, so kept has run a block and fresh has not.
        Dezipper fresh = kept;
        Buffers freshBands(left, right);
        kept.processBlock(nextTarget, keptBands.block(next, block));
        fresh.processBlock(nextTarget, freshBands.block(next, block));
        EXPECT_EQ(bitsOf(keptBands, next), bitsOf(freshBands, next));
        EXPECT_EQ(statesOf(kept), statesOf(fresh));
    }
}

TEST(MultibandCrossoverRuntimeDezipper, AGlideLastsItsLengthAndLandsOnTheTarget)
{
    struct Case
    {
        double rate;
        int blockSize;
    };
    for (const Case& c : { Case{ 48000.0, 64 }, Case{ 48000.0, 1 }, Case{ 44100.0, 100 }, Case{ 8000.0, 7 } })
    {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, blocks of " << c.blockSize);
        Dezipper d = makeDezipper(c.rate, c.blockSize, threeBand(250.0f, 2500.0f));
        const int length = d.getRampSamples();
        const Target next = threeBand(500.0f, 3000.0f);
        Buffers b(std::vector<float>(static_cast<std::size_t>(length + 2 * c.blockSize), 0.2f),
                  std::vector<float>(static_cast<std::size_t>(length + 2 * c.blockSize), 0.2f));
        int processed = 0;
        // Runs the whole blocks that fit within the glide's length.
        while (processed + c.blockSize <= length)
        {
            // The first block is the one that starts the glide.
            EXPECT_TRUE(processed == 0 || d.isRamping());
            d.processBlock(next, b.block(processed, c.blockSize));
            processed += c.blockSize;
        }
        // The glide ends with the block in which its last sample ran.
        EXPECT_EQ(d.isRamping(), processed < length);
        if (d.isRamping())
            d.processBlock(next, b.block(processed, c.blockSize));
        EXPECT_FALSE(d.isRamping());
        // Both channels and all three crossovers must sit exactly on the target, with the all-pass
        // on the upper edge.
        for (const auto* x : { &d.channel0Crossover, &d.channel1Crossover })
        {
            EXPECT_EQ(x->lowMidSplit.getCurrentCutoffHz(), 500.0f);
            EXPECT_EQ(x->midHighSplit.getCurrentCutoffHz(), 3000.0f);
            EXPECT_EQ(x->lowBandAllPass.getCurrentCutoffHz(), 3000.0f);
        }
    }
}

TEST(MultibandCrossoverRuntimeDezipper, AGlideHasNoSteps)
{
    // A 1 kHz sine while the lower edge sweeps across it: every band and the band sum move
    // no faster than the sine itself would.
    const double rate = 48000.0;
    const int n = 4800;
    const auto sine = test_support::makeSine(1000.0, rate, n, 0.5);
    // The largest change per sample of a 1 kHz sine at amplitude 0.5: 0.5·2π·1000/48000 ≈ 0.065.
    const float sineStep = static_cast<float>(0.5 * 2.0 * std::numbers::pi * 1000.0 / rate);
    Dezipper d = makeDezipper(rate, 128, threeBand(250.0f, 8000.0f));
    Buffers b(sine, sine);
    b.run(d, 128,
          [](int sample)
          { return sample < 1920 ? threeBand(250.0f, 8000.0f) : threeBand(4000.0f, 8000.0f); });
    float sumStep = 0.0f;
    // Checks from the first sample after the jump onward. Each band may step up to 1.2 times the
    // sine's step, and the sum up to 1.05 times.
    for (std::size_t i = 1921; i < static_cast<std::size_t>(n); ++i)
    {
        const float now = b.bands[0][i] + b.bands[1][i] + b.bands[2][i];
        const float before = b.bands[0][i - 1] + b.bands[1][i - 1] + b.bands[2][i - 1];
        sumStep = std::fmax(sumStep, std::fabs(now - before));
        for (std::size_t band = 0; band < 3; ++band)
            ASSERT_LT(std::fabs(b.bands[band][i] - b.bands[band][i - 1]), 1.2f * sineStep)
                << band << " " << i;
    }
    EXPECT_LT(sumStep, 1.05f * sineStep);
}

TEST(MultibandCrossoverRuntimeDezipper, ATargetChangeHalfWayRestartsAFullGlideFromTheCutoffsReached)
{
    Dezipper d = makeDezipper(48000.0, 480, threeBand(250.0f, 2500.0f));
    Buffers b(std::vector<float>(2400, 0.1f), std::vector<float>(2400, 0.1f));
    // At 48 kHz the glide lasts 960 samples, so one 480-sample block brings it halfway.
    // halfCosineToGain(0.5) is 0.5, and the geometric midpoint of 250 and 1000 is 500.
    d.processBlock(threeBand(1000.0f, 5000.0f), b.block(0, 480));
    EXPECT_NEAR(d.rampPhase(), 0.5f, 1.0e-6f);
    const float halfWay = d.channel0Crossover.lowMidSplit.getCurrentCutoffHz();
    EXPECT_NEAR(halfWay, 500.0f, 1.0f); // the geometric middle of 250 and 1000

    // A new target halfway relatches from the cutoff reached and restarts. Another 480 samples
    // leave it half done again, and a third block finishes at 300 Hz.
    d.processBlock(threeBand(300.0f, 5000.0f), b.block(480, 480));
    EXPECT_EQ(d.channel0Crossover.lowMidSplit.rampStartCutoffHz, halfWay);
    EXPECT_NEAR(d.rampPhase(), 0.5f, 1.0e-6f); // a full 960-sample glide again
    d.processBlock(threeBand(300.0f, 5000.0f), b.block(960, 480));
    EXPECT_FALSE(d.isRamping());
    EXPECT_EQ(d.channel1Crossover.lowMidSplit.getCurrentCutoffHz(), 300.0f);
}

TEST(MultibandCrossoverRuntimeDezipper, AModeChangeFoldsAtOnceAndGlidesTheEdges)
{
    Dezipper d = makeDezipper(48000.0, 64, threeBand(250.0f, 2500.0f));
    Buffers b(test_support::makeSine(5000.0, 48000.0, 64), test_support::makeSine(5000.0, 48000.0, 64));
    // LowMid drops the upper edge. Its high bands are zero from the first sample, while the upper
    // split's edge glides toward the ceiling, 20 kHz at 48 kHz.
    d.processBlock({ SplitMode::LowMid, 250.0f, 2500.0f, {} }, b.block(0, 64));
    EXPECT_TRUE(d.isRamping());
    EXPECT_EQ(d.getTarget().mode, SplitMode::LowMid);
    for (std::size_t i = 0; i < 64; ++i)
    {
        ASSERT_EQ(b.bands[2][i], 0.0f);
        ASSERT_EQ(b.bands[5][i], 0.0f);
    }
    EXPECT_LT(d.channel0Crossover.midHighSplit.getCurrentCutoffHz(), 20000.0f); // still on its way
    EXPECT_EQ(d.channel0Crossover.midHighSplit.getTargetCutoffHz(), Dezipper::effectiveMaxHz(48000.0));
}

TEST(MultibandCrossoverRuntimeDezipper, NonFiniteSamplesNeverReachTheOutputs)
{
    const Target t = threeBand(250.0f, 2500.0f);
    Dezipper atRest = makeDezipper(48000.0, 4, t);
    // At rest with every input sample non-finite, all six bands must be exactly 0.
    Buffers b(std::vector<float>(4, kNaN), std::vector<float>(4, std::numeric_limits<float>::infinity()));
    atRest.processBlock(t, b.block(0, 4));
    for (const auto& band : b.bands)
        EXPECT_EQ(band, std::vector<float>(4, 0.0f));

    auto left = test_support::makeSine(300.0, 48000.0, 2048, 0.9);
    auto right = left;
    // With blocks of 256, the change to 600 Hz is seen at sample 1024. The NaN at 1000 therefore
    // hits the steady split, and the -inf at 1500 hits the glide.
    left[1000] = kNaN;
    right[1500] = -std::numeric_limits<float>::infinity();
    Dezipper d = makeDezipper(48000.0, 256, t);
    Buffers signal(left, right);
    signal.run(d, 256,
               [](int sample)
               { return sample < 900 ? threeBand(250.0f, 2500.0f) : threeBand(600.0f, 2500.0f); });
    for (const auto& band : signal.bands)
        for (float v : band)
            ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 4.0f);
}

TEST(MultibandCrossoverRuntimeDezipper, AnInputMayShareItsBufferWithAnOutput)
{
    const Target t = threeBand(400.0f, 4000.0f);
    const auto left = test_support::makeSine(700.0, 48000.0, 256);
    const auto right = test_support::makeSine(5000.0, 48000.0, 256);
    Dezipper separate = makeDezipper(48000.0, 256, t);
    Buffers expected(left, right);
    // The request differs from the prepared 400 Hz, so both runs glide.
    separate.processBlock(threeBand(500.0f, 4000.0f), expected.block(0, 256));

    Dezipper inPlace = makeDezipper(48000.0, 256, t);
    Buffers actual(left, right);
    Dezipper::Block block = actual.block(0, 256);
    // Channel 0 splits in place into its mid band and channel 1 into its low band. Both, and the
    // other bands, must match a run on separate buffers.
    std::vector<float> mid0 = left, low1 = right;
    block.input0 = mid0.data();
    block.mid0 = mid0.data();
    block.input1 = low1.data();
    block.low1 = low1.data();
    inPlace.processBlock(threeBand(500.0f, 4000.0f), block);
    EXPECT_EQ(mid0, expected.bands[1]);
    EXPECT_EQ(low1, expected.bands[3]);
    EXPECT_EQ(actual.bands[0], expected.bands[0]);
    EXPECT_EQ(actual.bands[5], expected.bands[5]);
}

TEST(MultibandCrossoverRuntimeDezipper, ASplitInPlaceMeetsHostileSamplesLikeSeparateBuffers)
{
    // A split in place runs guarded at once; separate buffers first try without the guard and
    // repeat the block with it. Both must give the same bits.
    const Target t = threeBand(400.0f, 4000.0f);
    auto left = test_support::makeSine(700.0, 48000.0, 1024);
    auto right = test_support::makeSine(5000.0, 48000.0, 1024);
    placeHostileSamples(left, 300, 9);
    placeHostileSamples(right, 700, 13);
    Dezipper separate = makeDezipper(48000.0, 256, t);
    Dezipper inPlace = makeDezipper(48000.0, 256, t);
    Buffers expected(left, right);
    Buffers actual(left, right);
    // Channel 0's input and mid band share this array.
    std::vector<float> mid0 = left;
    for (int offset = 0; offset < 1024; offset += 256)
    {
        separate.processBlock(t, expected.block(offset, 256));
        Dezipper::Block block = actual.block(offset, 256);
        block.input0 = mid0.data() + offset;
        block.mid0 = mid0.data() + offset;
        inPlace.processBlock(t, block);
    }
    for (std::size_t i = 0; i < mid0.size(); ++i)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(mid0[i]), std::bit_cast<std::uint32_t>(expected.bands[1][i]))
            << "sample " << i;
    for (std::size_t band : { 0u, 2u, 3u, 4u, 5u })
        for (std::size_t i = 0; i < mid0.size(); ++i)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(actual.bands[band][i]),
                      std::bit_cast<std::uint32_t>(expected.bands[band][i]))
                << "band " << band << " sample " << i;
}

TEST(MultibandCrossoverRuntimeDezipper, ChannelsAreIndependent)
{
    const Target t = threeBand(250.0f, 2500.0f);
    const auto left = test_support::makeSine(440.0, 48000.0, 512);
    const auto right = test_support::makeSine(3300.0, 48000.0, 512);
    Dezipper stereo = makeDezipper(48000.0, 512, t);
    Buffers both(left, right);
    stereo.processBlock(t, both.block(0, 512));
    Dezipper mono = makeDezipper(48000.0, 512, t);
    // Puts the right signal on channel 0 alone. The stereo run's channel 1 bands must match it
    // exactly, so the left content doesn't reach channel 1 and both channels process alike.
    Buffers rightOnly(right, right);
    mono.processBlock(t, rightOnly.block(0, 512));
    for (std::size_t band = 0; band < 3; ++band)
        EXPECT_EQ(both.bands[band + 3], rightOnly.bands[band]);
}

TEST(MultibandCrossoverRuntimeDezipper, ResetClearsTheStateAndEndsAGlide)
{
    const Target t = threeBand(250.0f, 2500.0f);
    Dezipper d = makeDezipper(48000.0, 64, t);
    Buffers b(std::vector<float>(64, 0.8f), std::vector<float>(64, 0.8f));
    // A glide to 700 Hz is under way when reset is called. The cutoffs jump to the target, the
    // phase returns to 1 and the state is cleared.
    d.processBlock(threeBand(700.0f, 2500.0f), b.block(0, 64));
    ASSERT_TRUE(d.isRamping());
    d.reset();
    EXPECT_FALSE(d.isRamping());
    EXPECT_EQ(d.rampPhase(), 1.0f);
    EXPECT_EQ(d.channel0Crossover.lowMidSplit.getCurrentCutoffHz(), 700.0f);
    EXPECT_EQ(d.channel1Crossover.lowMidSplit.lowPass1.z1, 0.0f);
}

TEST(MultibandCrossoverRuntimeDezipper, HelpersBehaveAtTheirEdges)
{
    struct Case
    {
        float x, gain;
    };
    // halfCosineToGain clamps its input to 0..1 and maps NaN to 0. 0.5 maps to 0.5 by the half
    // cosine's symmetry.
    for (const Case& c : { Case{ -0.5f, 0.0f }, Case{ 0.0f, 0.0f }, Case{ 0.5f, 0.5f }, Case{ 1.0f, 1.0f },
                           Case{ 3.0f, 1.0f }, Case{ kNaN, 0.0f } })
        EXPECT_NEAR(Dezipper::halfCosineToGain(c.x), c.gain, 1.0e-7f) << c.x;

    EXPECT_EQ(Dezipper::finiteOr(kNaN, 2.0f), 2.0f);
    EXPECT_EQ(Dezipper::finiteOr(3.0f, 2.0f), 3.0f);
    EXPECT_TRUE(Dezipper::modeValid(SplitMode::SumToHigh));
    EXPECT_FALSE(Dezipper::modeValid(static_cast<SplitMode>(7)));

    std::vector<float> v{ 1, 2, 3, 4, 5 };
    // copy reads from the first pointer and writes to the second, and handles overlap: {1,2,3,4,5}
    // becomes {1,1,2,3,4}.
    Dezipper::copy(v.data(), v.data() + 1, 4); // overlapping
    EXPECT_EQ(v, (std::vector<float>{ 1, 1, 2, 3, 4 }));
    // A null pointer, a count of 0 or a negative count makes copy and zero do nothing.
    Dezipper::copy(v.data(), nullptr, 4);
    Dezipper::zero(v.data(), 0);
    Dezipper::zero(nullptr, 3);
    Dezipper::zero(v.data(), -1);
    EXPECT_EQ(v, (std::vector<float>{ 1, 1, 2, 3, 4 }));
    Dezipper::zero(v.data() + 3, 2);
    EXPECT_EQ(v, (std::vector<float>{ 1, 1, 2, 0, 0 }));

    // assertNoOverlap returns false when two ranges of the given count overlap: v and v+2 of
    // length 2 don't overlap, while v and v+1 do.
    EXPECT_TRUE(Dezipper::assertNoOverlap(v.data(), v.data() + 2, 2));
    EXPECT_FALSE(Dezipper::assertNoOverlap(v.data(), v.data() + 1, 2));
}

} // namespace
} // namespace tarvesh::filters

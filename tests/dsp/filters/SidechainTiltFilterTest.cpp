/*
 * Exercises the sidechain tilt filter, a cascade of biquad sections held in a public `sections`
 * array. It checks measured sine gains against a table for several rates and tilts, and the
 * clamping of tilt and sample rate. Each section is run by hand against a reference so that
 * skipping idle sections cannot alter a single output bit. It also covers NaN recovery, denormal
 * flushing, the individual section designers and the span-fit helpers. `makeTilt` prepares a
 * filter and then sets its tilt, the same order the filter is used in everywhere below.
 */
#include "dsp/filters/SidechainTiltFilter.h"

#include "support/SineGain.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace tarvesh::filters
{
namespace
{
using Tilt = SidechainTiltFilter;
using test_support::sineGainDb;

Tilt makeTilt(double rate, double tilt)
{
    Tilt t;
    t.prepare(rate);
    t.setTiltDbPerOctave(tilt);
    return t;
}

// The filter is taken by value, so each measurement starts from the state the caller passed in and
// leaves the caller's filter untouched; in the table test every point therefore starts from the
// freshly prepared state.
double measuredDb(Tilt t, double hz, double rate)
{
    return sineGainDb([&t](float x) { return t.processSample(x); }, hz, rate, 0.3);
}

/// Sine gain of a plain cascade of sections (no flushing), for checking section designs.
double cascadeGainDb(std::vector<Tilt::Section> sections, double hz, double rate)
{
    return sineGainDb(
        [&sections](float x)
        {
            double v = x;
            for (auto& s : sections)
            {
                // Transposed direct form II: the output uses the first state word, then both state
                // words are updated from the same input and output, so the order of these three
                // lines matters.
                const double y = s.b0 * v + s.z1;
                s.z1 = s.b1 * v - s.a1 * y + s.z2;
                s.z2 = s.b2 * v - s.a2 * y;
                v = y;
            }
            return static_cast<float>(v);
        },
        hz, rate, 0.3);
}

/// All 64 sections, every sample, exactly as the algorithm states it: the filter's skipping
/// of resting identity sections must not change a bit.
float referenceSample(std::array<Tilt::Section, Tilt::kNumSections>& sections, float x)
{
    // A non-finite input zeroes both state words of every section and returns silence, so one NaN
    // cannot poison later samples.
    if (!std::isfinite(x))
    {
        for (auto& s : sections)
            s.z1 = s.z2 = 0.0;
        return 0.0f;
    }
    double v = x;
    for (auto& s : sections)
    {
        double y = s.b0 * v + s.z1;
        const double z1 = s.b1 * v - s.a1 * y + s.z2;
        const double z2 = s.b2 * v - s.a2 * y;
        // States and section outputs with magnitude below 1e-20 become exactly zero; the filter
        // must flush at the same points for the bit-exact comparison to hold.
        s.z1 = std::fabs(z1) < 1.0e-20 ? 0.0 : z1;
        s.z2 = std::fabs(z2) < 1.0e-20 ? 0.0 : z2;
        if (std::fabs(y) < 1.0e-20)
            y = 0.0;
        v = y;
    }
    if (!std::isfinite(v))
    {
        for (auto& s : sections)
            s.z1 = s.z2 = 0.0;
        return 0.0f;
    }
    if (std::fabs(v) < 1.0e-20)
        return 0.0f;
    // The result is clamped to the largest finite float before the narrowing cast, so a huge but
    // finite double never turns into infinity.
    return static_cast<float>(std::fmax(-3.4028234663852886e38, std::fmin(3.4028234663852886e38, v)));
}

TEST(SidechainTiltFilter, TiltTableAtCommonRates)
{
    struct Point
    {
        double hz, db, toleranceDb;
    };
    // Expected gains are given for a +6 dB/octave tilt and scaled by tilt / 6 below; for example,
    // 2000 Hz at tilt 3 expects 10.2 × 3 / 6 = 5.1 dB and at tilt −6 expects −10.2 dB, while the
    // tolerance is not scaled.
    const Point plusSix[] = { { 62.5, -12.0, 0.3 },  { 125.0, -12.9, 0.2 }, { 250.0, -12.0, 0.3 },
                              { 1000.0, 0.0, 0.01 }, { 2000.0, 10.2, 0.2 }, { 4000.0, 12.0, 0.3 },
                              { 8000.0, 12.0, 0.7 }, { 16000.0, 12.0, 0.3 } };
    for (double rate : { 44100.0, 48000.0 })
        for (double tilt : { 6.0, -6.0, 3.0 })
        {
            const Tilt t = makeTilt(rate, tilt);
            for (const Point& p : plusSix)
            {
                SCOPED_TRACE(::testing::Message()
                             << rate << " Hz rate, tilt " << tilt << ", " << p.hz << " Hz");
                EXPECT_NEAR(measuredDb(t, p.hz, rate), p.db * tilt / 6.0, p.toleranceDb);
            }
        }
}

TEST(SidechainTiltFilter, ZeroTiltPassesTheSignalOnceOldStatesHaveRunOut)
{
    // An unprepared filter is an exact pass-through, even for 3e38, which is near the float limit.
    Tilt fresh;
    for (float x : { 0.5f, -0.25f, 1.0f, 3.0e38f })
        EXPECT_EQ(fresh.processSample(x), x);

    Tilt t = makeTilt(48000.0, 4.0);
    const std::vector<float> in = test_support::makeSine(300.0, 48000.0, 200);
    for (float x : in)
        t.processSample(x);
    t.setTiltDbPerOctave(0.0);
    // After the switch to zero tilt, the first output still adds the old first state word and the
    // second still adds the old second state word carried forward; only from the third sample on
    // is the output exactly the input.
    t.processSample(in[0]);
    t.processSample(in[1]);
    for (std::size_t i = 2; i < in.size(); ++i)
        ASSERT_EQ(t.processSample(in[i]), in[i]) << i;
}

TEST(SidechainTiltFilter, SkippingRestingSectionsIsBitIdentical)
{
    Tilt t = makeTilt(44100.0, 0.0);
    // The reference keeps its own state words and only copies the coefficients whenever the tilt
    // changes, so any drift between the filter's skipping path and the full cascade accumulates
    // and shows.
    std::array<Tilt::Section, Tilt::kNumSections> reference = t.sections;
    const std::vector<float> in = test_support::makeSine(437.0, 44100.0, 3000, 0.6);
    // One tilt per 600-sample stretch: i / 600 runs from 0 to 4 over the 3000 samples.
    const double tilts[] = { 0.0, 5.5, -2.25, 0.0, 6.0 };
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        if (i % 600 == 0)
        {
            t.setTiltDbPerOctave(tilts[i / 600]);
            for (std::size_t s = 0; s < reference.size(); ++s)
            {
                reference[s].b0 = t.sections[s].b0;
                reference[s].b1 = t.sections[s].b1;
                reference[s].b2 = t.sections[s].b2;
                reference[s].a1 = t.sections[s].a1;
                reference[s].a2 = t.sections[s].a2;
            }
        }
        // Every 97th sample is 1e-22, below the 1e-20 flush level, and sample 1700 is NaN, so both
        // the flush path and the reset path are compared.
        const float x = (i == 1700) ? std::nanf("") : (i % 97 == 0 ? 1.0e-22f : in[i]);
        ASSERT_EQ(t.processSample(x), referenceSample(reference, x)) << i;
    }
    // At tilt 6 at most four sections are active, which matches the four nonzero section gains
    // checked in the design test.
    EXPECT_LE(t.getActiveSectionCount(), 4);
}

TEST(SidechainTiltFilter, TiltIsSanitized)
{
    struct Case
    {
        double in, stored;
    };
    // Finite values are clamped to ±6 dB/octave; NaN and infinities are stored as 0 rather than
    // clamped.
    for (const Case& c : { Case{ 10.0, 6.0 }, Case{ std::nan(""), 0.0 }, Case{ -7.0, -6.0 }, Case{ 2.5, 2.5 },
                           Case{ -std::numeric_limits<double>::infinity(), 0.0 } })
    {
        Tilt t;
        t.setTiltDbPerOctave(c.in);
        EXPECT_EQ(t.tiltDbPerOctave(), c.stored) << c.in;
    }
}

TEST(SidechainTiltFilter, SampleRateIsSanitized)
{
    struct Case
    {
        double in, used;
    };
    // Finite rates are clamped into 44100–192000, but 0 and NaN fall back to 48000 instead of the
    // lower bound.
    for (const Case& c : { Case{ 22050.0, 44100.0 }, Case{ 384000.0, 192000.0 }, Case{ 0.0, 48000.0 },
                           Case{ std::nan(""), 48000.0 }, Case{ 96000.0, 96000.0 } })
    {
        Tilt t;
        EXPECT_FALSE(t.isPrepared());
        t.prepare(c.in);
        EXPECT_TRUE(t.isPrepared());
        EXPECT_EQ(t.sampleRate(), c.used) << c.in;
    }
}

TEST(SidechainTiltFilter, DesignStoresItsFourSectionGains)
{
    const Tilt t = makeTilt(48000.0, 3.0);
    EXPECT_DOUBLE_EQ(t.getSectionGainDb(0), -6.0);
    EXPECT_DOUBLE_EQ(t.getSectionGainDb(1), 6.0);
    EXPECT_DOUBLE_EQ(t.getSectionGainDb(2), -1.7998674068705895 * 0.5);
    EXPECT_DOUBLE_EQ(t.getSectionGainDb(3), 0.6355569800831695 * 0.5);
    for (int i = 4; i < Tilt::kNumSections; ++i)
        EXPECT_EQ(t.getSectionGainDb(i), 0.0);
    // Indices outside 0..kNumSections−1 read as 0 dB instead of failing.
    EXPECT_EQ(t.getSectionGainDb(-1), 0.0);
    EXPECT_EQ(t.getSectionGainDb(64), 0.0);
}

TEST(SidechainTiltFilter, ANaNInputSilencesAndClearsEveryStateWord)
{
    Tilt t = makeTilt(48000.0, -5.0);
    // The copy is taken before any input, so its later outputs are what a filter with the same
    // coefficients and cleared states must produce.
    Tilt fresh = t;
    for (int i = 0; i < 100; ++i)
        t.processSample(0.3f);
    EXPECT_EQ(t.processSample(std::nanf("")), 0.0f);
    for (const auto& s : t.sections)
    {
        EXPECT_EQ(s.z1, 0.0);
        EXPECT_EQ(s.z2, 0.0);
    }
    // Matching the fresh copy sample for sample shows that the NaN cleared every state the output
    // depends on, not only the z1/z2 words checked above.
    for (float x : { 0.2f, -0.7f, 0.1f })
        EXPECT_EQ(t.processSample(x), fresh.processSample(x));
}

TEST(SidechainTiltFilter, TinyValuesAreFlushed)
{
    Tilt t = makeTilt(48000.0, 6.0);
    // 1e-25 is below the 1e-20 flush level, so it comes out as exactly zero both through a tilted
    // cascade and through an unprepared one.
    EXPECT_EQ(t.processSample(1.0e-25f), 0.0f);
    Tilt flat;
    EXPECT_EQ(flat.processSample(1.0e-25f), 0.0f);
    EXPECT_EQ(flat.processSample(-0.0f), 0.0f);
}

TEST(SidechainTiltFilter, SectionDesignersGiveTheirTextbookGains)
{
    const double rate = 48000.0;
    auto gainDb = [rate](Tilt::Section s, double hz) { return cascadeGainDb({ s }, hz, rate); };
    // A 9 dB low shelf at 500 Hz reaches its full gain at 30 Hz, well below the corner, and half
    // of it, 4.5 dB, at the corner itself.
    EXPECT_NEAR(gainDb(Tilt::makeLowShelfSection(rate, 500.0, 1.0, 9.0), 30.0), 9.0, 0.05);
    EXPECT_NEAR(gainDb(Tilt::makeLowShelfSection(rate, 500.0, 1.0, 9.0), 500.0), 4.5, 0.02);
    EXPECT_NEAR(gainDb(Tilt::makeHighShelfSection(rate, 2000.0, 1.0, -6.0), 16000.0), -6.0, 0.1);
    EXPECT_NEAR(gainDb(Tilt::makePeakSection(rate, 3000.0, 0.2, 5.0), 3000.0), 5.0, 0.02); // Q raised to 1
    // A Q of 0.2 gives the same response as Q 1 to within 1e-9, even away from the centre
    // frequency.
    EXPECT_NEAR(gainDb(Tilt::makePeakSection(rate, 3000.0, 0.2, 5.0), 300.0),
                gainDb(Tilt::makePeakSection(rate, 3000.0, 1.0, 5.0), 300.0), 1.0e-9);
    // A first-order section splits its gain: half down in the lows, half up in the highs.
    EXPECT_NEAR(gainDb(Tilt::makeFirstOrderTiltSection(rate, 1000.0, 12.0, 1), 20.0), -6.0, 0.1);
    EXPECT_NEAR(gainDb(Tilt::makeFirstOrderTiltSection(rate, 1000.0, 12.0, 1), 20000.0), 6.0, 0.2);
    // A direction of −1 mirrors the split, putting the +6 dB in the lows.
    EXPECT_NEAR(gainDb(Tilt::makeFirstOrderTiltSection(rate, 1000.0, 12.0, -1), 20.0), 6.0, 0.1);
    // Zero gain, or a direction of 0, yields the identity section, b0 = 1 with no feed-forward or
    // feedback terms.
    for (const auto& identity : { Tilt::makeFirstOrderTiltSection(rate, 1000.0, 0.0, 1),
                                  Tilt::makeFirstOrderTiltSection(rate, 1000.0, 6.0, 0) })
    {
        EXPECT_EQ(identity.b0, 1.0);
        EXPECT_EQ(identity.b1, 0.0);
        EXPECT_EQ(identity.a1, 0.0);
    }
}

TEST(SidechainTiltFilter, SpanFitHelpers)
{
    // r is the ratio between 64 equal log-spaced bands from 30 Hz to 16 kHz; section i is centred
    // at 30 × r^(i + 0.5), the geometric middle of its band.
    const double r = std::pow(16000.0 / 30.0, 1.0 / 64.0);
    EXPECT_NEAR(Tilt::sectionCenterHz(0), 30.0 * std::sqrt(r), 1.0e-9);
    EXPECT_NEAR(Tilt::sectionCenterHz(63), 16000.0 / std::sqrt(r), 1.0e-6);
    EXPECT_DOUBLE_EQ(Tilt::targetGainDb(6.0, 2000.0), 6.0);
    // The target is clamped at ±12 dB: 62.5 Hz lies four octaves below 1 kHz, yet it asks for −12
    // rather than −24 at +6 dB/octave.
    EXPECT_EQ(Tilt::targetGainDb(6.0, 62.5), -12.0);
    EXPECT_EQ(Tilt::targetGainDb(-6.0, 62.5), 12.0);
    // Errors are quantized to steps of 1e-6 with rounding: 1.4e-6 gives 1, 1.6e-6 gives 2 and 0.25
    // gives 250000.
    EXPECT_EQ(Tilt::quantizeErrorBin(1.4e-6), 1);
    EXPECT_EQ(Tilt::quantizeErrorBin(1.6e-6), 2);
    EXPECT_EQ(Tilt::quantizeErrorBin(0.25), 250000);
}

TEST(SidechainTiltFilter, SpanFitApproximatesTheTiltWithFirstOrderSections)
{
    Tilt t = makeTilt(48000.0, 6.0);
    const auto sectionsBefore = t.sections;
    t.fitSectionSpans();
    double total = 0.0;
    for (int i = 0; i < Tilt::kNumSections; ++i)
    {
        const double g = t.getSectionGainDb(i);
        EXPECT_GE(g, 0.0);
        EXPECT_LE(g, 24.0);
        total += g;
    }
    EXPECT_GT(total, 20.0);
    // The fit changes the values that getSectionGainDb reports while leaving the biquad
    // coefficients as prepared.
    EXPECT_EQ(t.sections[0].b0, sectionsBefore[0].b0); // the fit writes only the gains

    // The fitted first-order cascade, run on sines, follows the tilt around 1 kHz.
    std::array<Tilt::Section, Tilt::kNumSections> cascade{};
    for (int i = 0; i < Tilt::kNumSections; ++i)
        cascade[static_cast<std::size_t>(i)] =
            Tilt::makeFirstOrderTiltSection(48000.0, Tilt::sectionCenterHz(i), t.getSectionGainDb(i), 1);
    const std::vector<Tilt::Section> fitted(cascade.begin(), cascade.end());
    auto levelDb = [&fitted](double hz) { return cascadeGainDb(fitted, hz, 48000.0); };
    // Levels are compared relative to 1 kHz, so the cascade's overall offset does not matter; at
    // ±6 dB/octave, 500 Hz and 2 kHz sit one octave from the pivot.
    const double pivot = levelDb(1000.0);
    EXPECT_NEAR(levelDb(60.0) - pivot, -12.0, 1.5);
    EXPECT_NEAR(levelDb(500.0) - pivot, -6.0, 1.0);
    EXPECT_NEAR(levelDb(2000.0) - pivot, 6.0, 1.0);
    EXPECT_NEAR(levelDb(12000.0) - pivot, 12.0, 1.5);

    Tilt flat;
    // With zero tilt there is nothing to fit, and every section gain stays at 0.
    flat.fitSectionSpans();
    for (int i = 0; i < Tilt::kNumSections; ++i)
        EXPECT_EQ(flat.getSectionGainDb(i), 0.0);
}
} // namespace
} // namespace tarvesh::filters

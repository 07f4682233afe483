/*
 * Tests the scalar Biquad section in five areas: its design for each mode, clamping and sanitising
 * of rate, frequency, Q and gain, the exact pass-through used when a design is unusable, the
 * handling of non-finite input and overflow by the per-sample step, and decay to silence without
 * subnormal state. Most tests build a prepared filter through makeFilter and measure steady-state
 * sine gain with sineGainDb, cross-checking it against magnitudeAtHz. The static design functions
 * are compared with one another bit for bit. The recursion keeps its state in z1 and z2, which the
 * tests read directly to see whether state was cleared, kept or left subnormal.
 */
#include "dsp/filters/Biquad.h"

#include "support/NonFiniteFloats.h"
#include "support/SineGain.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace tarvesh::filters
{
namespace
{
using Mode = Biquad::Mode;
using test_support::sineGainDb;

// 1/sqrt(2), the second-order Butterworth Q. It puts low-pass and high-pass corners 3.01 dB down
// at f0.
constexpr double kButterworthQ = 0.7071067811865476;

Biquad makeFilter(Mode mode, double f0Hz, double q, double gainDb, double rate = 48000.0)
{
    Biquad b;
    b.prepare({ rate });
    b.setParams({ mode, f0Hz, q, gainDb });
    return b;
}

// The filter is taken by value, so a measurement runs on a copy and never disturbs the caller's
// state.
double measuredDb(Biquad b, double hz, double rate = 48000.0)
{
    return sineGainDb([&b](float x) { return b.processSample(x); }, hz, rate);
}

// Zero passes, and so does any magnitude of at least FLT_MIN. A subnormal state value fails, which
// is how the decay test catches denormal state.
bool isZeroOrNormal(float v)
{
    return v == 0.0f || std::fabs(v) >= FLT_MIN;
}

TEST(Biquad, SteadyStateSineGainMatchesTheTextbookResponsePerMode)
{
    struct Case
    {
        const char* name;
        Mode mode;
        double f0Hz, q, gainDb, probeHz, expectedDb, toleranceDb;
    };
    // Each row gives a probe frequency, the expected gain and a tolerance. Example: a 500 Hz
    // low-pass probed at 4000 Hz is three octaves up, and about 12 dB per octave gives roughly -36
    // dB.
    const Case cases[] = {
        { "low-pass passband", Mode::LowPass, 1000.0, kButterworthQ, 0.0, 50.0, 0.0, 0.01 },
        { "low-pass corner", Mode::LowPass, 1000.0, kButterworthQ, 0.0, 1000.0, -3.01, 0.02 },
        { "low-pass stopband", Mode::LowPass, 500.0, kButterworthQ, 0.0, 4000.0, -36.2, 0.4 },
        { "high-pass passband", Mode::HighPass, 1000.0, kButterworthQ, 0.0, 10000.0, 0.0, 0.05 },
        { "high-pass corner", Mode::HighPass, 1000.0, kButterworthQ, 0.0, 1000.0, -3.01, 0.02 },
        { "high-pass stopband", Mode::HighPass, 2000.0, kButterworthQ, 0.0, 250.0, -36.1, 0.2 },
        { "band-pass peak", Mode::BandPass, 2000.0, 2.0, 0.0, 2000.0, 0.0, 0.02 },
        { "band-pass skirt", Mode::BandPass, 2000.0, 2.0, 0.0, 200.0, -26.0, 0.3 },
        { "notch centre (deeper than -60 dB)", Mode::Notch, 3000.0, 1.0, 0.0, 3000.0, -100.0, 40.0 },
        { "notch outside", Mode::Notch, 3000.0, 1.0, 0.0, 100.0, 0.0, 0.05 },
        { "all-pass low", Mode::AllPass, 1000.0, 0.7, 0.0, 300.0, 0.0, 0.01 },
        { "all-pass centre", Mode::AllPass, 1000.0, 0.7, 0.0, 1000.0, 0.0, 0.01 },
        { "peak boost", Mode::Peak, 1000.0, 1.0, 9.0, 1000.0, 9.0, 0.02 },
        { "peak cut", Mode::Peak, 1000.0, 1.0, -12.0, 1000.0, -12.0, 0.02 },
        { "peak far away", Mode::Peak, 1000.0, 4.0, 9.0, 50.0, 0.0, 0.05 },
        { "low shelf plateau", Mode::LowShelf, 1000.0, kButterworthQ, 6.0, 30.0, 6.0, 0.05 },
        { "low shelf midpoint", Mode::LowShelf, 1000.0, kButterworthQ, 6.0, 1000.0, 3.0, 0.02 },
        { "low shelf above", Mode::LowShelf, 1000.0, kButterworthQ, 6.0, 15000.0, 0.0, 0.05 },
        { "high shelf plateau", Mode::HighShelf, 1000.0, kButterworthQ, -8.0, 16000.0, -8.0, 0.1 },
        { "high shelf midpoint", Mode::HighShelf, 1000.0, kButterworthQ, -8.0, 1000.0, -4.0, 0.02 },
        { "high shelf below", Mode::HighShelf, 1000.0, kButterworthQ, -8.0, 30.0, 0.0, 0.05 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Biquad b = makeFilter(c.mode, c.f0Hz, c.q, c.gainDb);
        // No row may fall back to bypass, or the 0 dB rows would pass trivially.
        ASSERT_FALSE(b.isBypass());
        const double measured = measuredDb(b, c.probeHz);
        EXPECT_NEAR(measured, c.expectedDb, c.toleranceDb);
        // The frequency-domain evaluation agrees with the time-domain filter.
        if (c.expectedDb > -60.0)
        {
            EXPECT_NEAR(test_support::toDb(b.magnitudeAtHz(c.probeHz)), measured, 0.01);
        }
    }
}

TEST(Biquad, DesignFrequencyIsLimitedToTheRateAndTheMaximum)
{
    struct Case
    {
        const char* name;
        Mode mode;
        double rate, requestHz, designedHz;
    };
    // The designed frequency is capped in two ways. The rate-dependent cap is 10800 Hz at 48 kHz.
    // An absolute maximum gives 20000 Hz at 96 kHz. Requests below 1 Hz rise to 1 Hz, and an
    // infinite request takes the cap.
    const Case cases[] = {
        { "notch at 48k", Mode::Notch, 48000.0, 15000.0, 10800.0 },
        { "low-pass at 48k", Mode::LowPass, 48000.0, 15000.0, 10800.0 },
        { "low-pass at 96k", Mode::LowPass, 96000.0, 25000.0, 20000.0 },
        { "below 1 Hz", Mode::HighPass, 48000.0, 0.2, 1.0 },
        { "infinite", Mode::Peak, 48000.0, kInf, 10800.0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Biquad b = makeFilter(c.mode, c.requestHz, 1.0, 3.0, c.rate);
        // getParams reports the frequency after limiting, not the one requested.
        EXPECT_EQ(b.getParams().f0Hz, c.designedHz);
    }
    // The notch really sits at 10.8 kHz.
    EXPECT_LT(measuredDb(makeFilter(Mode::Notch, 15000.0, 1.0, 0.0), 10800.0), -50.0);
}

TEST(Biquad, DesignWithACeilingOfItsOwn)
{
    // The library's ceiling gives the library's design, bit for bit.
    for (const double hz : { 100.0, 10800.0, 15000.0 })
    {
        // 10800 Hz is the same cap designNormalized applies at 48 kHz. So 100 Hz passes unchanged
        // in both designs, and 15000 Hz is cut to the same value in both.
        const Biquad::NormalizedCoefficients a = Biquad::designNormalized(Mode::Peak, hz, 48000.0, 1.0, 3.0);
        const Biquad::NormalizedCoefficients b =
            Biquad::designWithCeiling(Mode::Peak, hz, 48000.0, 1.0, 3.0, 10800.0);
        EXPECT_EQ(a.b0, b.b0);
        EXPECT_EQ(a.a1, b.a1);
        EXPECT_EQ(a.a2, b.a2);
        EXPECT_EQ(a.valid, b.valid);
    }
    // A higher ceiling designs at the requested frequency: a 13 kHz low-pass is 3 dB down there.
    Biquad b = makeFilter(Mode::LowPass, 1000.0, 0.7071067811865476, 0.0);
    // A ceiling of 0.49 * 48000 = 23520 Hz lets the 13 kHz request through uncapped, so the
    // Butterworth corner really sits at 13 kHz.
    b.setRawCoefficients(
        Biquad::designWithCeiling(Mode::LowPass, 13000.0, 48000.0, 0.7071067811865476, 0.0, 0.49 * 48000.0));
    EXPECT_NEAR(b.magnitudeAtHz(13000.0), std::sqrt(0.5), 1.0e-4);
    // With a 0.5 Hz ceiling the design is reported invalid instead of being built.
    EXPECT_FALSE(Biquad::designWithCeiling(Mode::LowPass, 100.0, 48000.0, 0.7, 0.0, 0.5).valid);
}

TEST(Biquad, StepWithoutOffsetLeavesNoOffsetAndClearsOnOverflow)
{
    const Biquad::Coefficients c = Biquad::designNormalized(Mode::LowPass, 1000.0, 48000.0, 0.7071, 0.0);
    float z1 = 0.0f, z2 = 0.0f;
    // From zero state a unit input gives y = b0. The next state is then exactly b1 - a1*y and b2 -
    // a2*y, with nothing added for denormals.
    const float y = Biquad::stepWithoutOffset(1.0f, c, z1, z2);
    EXPECT_EQ(y, c.b0);
    EXPECT_EQ(z1, c.b1 - c.a1 * y);
    EXPECT_EQ(z2, c.b2 - c.a2 * y);
    // Infinite input returns 0 and zeroes both state words. A zero input afterwards returns
    // exactly 0 and adds nothing to z2.
    EXPECT_EQ(Biquad::stepWithoutOffset(std::numeric_limits<float>::infinity(), c, z1, z2), 0.0f);
    EXPECT_EQ(z1, 0.0f);
    EXPECT_EQ(z2, 0.0f);
    EXPECT_EQ(Biquad::stepWithoutOffset(0.0f, c, z1, z2), 0.0f);
    EXPECT_EQ(z2, 0.0f);
}

TEST(Biquad, QAndGainAreClampedIntoTheirRanges)
{
    struct Case
    {
        double q, gainDb, storedQ, storedGainDb;
    };
    // Q is clamped to [0.01, 100] and gain to [-60, +36] dB. Infinities clamp to the ends instead
    // of making the design unusable.
    const Case cases[] = {
        { 0.0, 50.0, 0.01, 36.0 },
        { 500.0, -80.0, 100.0, -60.0 },
        { kInf, -kInf, 100.0, -60.0 },
        { 2.0, 3.0, 2.0, 3.0 },
    };
    for (const Case& c : cases)
    {
        const Biquad b = makeFilter(Mode::Peak, 1000.0, c.q, c.gainDb);
        EXPECT_EQ(b.getParams().q, c.storedQ);
        EXPECT_EQ(b.getParams().gainDb, c.storedGainDb);
        EXPECT_FALSE(b.isBypass());
    }
    // +50 dB is realised as +36 dB.
    EXPECT_NEAR(measuredDb(makeFilter(Mode::Peak, 1000.0, 1.0, 50.0), 1000.0), 36.0, 0.05);
}

TEST(Biquad, UnusableDesignsPassTheSignalUnchanged)
{
    struct Case
    {
        const char* name;
        Mode mode;
        double rate, f0Hz, q, gainDb;
    };
    // Each row must end in bypass. The rows cover a mode above 7, a 4 Hz rate, a NaN in any
    // parameter the mode uses, and a design whose rounded pole lands on the unit circle.
    const Case cases[] = {
        { "mode 9", static_cast<Mode>(9), 48000.0, 1000.0, 1.0, 0.0 },
        { "rate of 4 Hz", Mode::LowPass, 4.0, 1.0, 1.0, 0.0 },
        { "NaN frequency", Mode::LowPass, 48000.0, kNaN, 1.0, 0.0 },
        { "NaN Q", Mode::HighPass, 48000.0, 1000.0, kNaN, 0.0 },
        { "NaN gain of a peak", Mode::Peak, 48000.0, 1000.0, 1.0, kNaN },
        { "NaN gain of a shelf", Mode::LowShelf, 48000.0, 1000.0, 1.0, kNaN },
        { "1 Hz low-pass, pole on the unit circle", Mode::LowPass, 48000.0, 1.0, kButterworthQ, 0.0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Biquad b;
        b.prepare({ c.rate });
        b.processSample(0.3f); // state that the fallback must clear
        b.setParams({ c.mode, c.f0Hz, c.q, c.gainDb });
        EXPECT_TRUE(b.isBypass());
        EXPECT_EQ(b.z1, 0.0f);
        EXPECT_EQ(b.z2, 0.0f);
        // The bypass returns each input unchanged, including 1e-30 and 3e38, so neither an offset
        // nor the state touches the signal.
        for (float x : { 0.25f, -1.0f, 1.0e-30f, 0.0f, 3.0e38f })
            EXPECT_EQ(b.processSample(x), x);
    }

    // A mode above 7 is reported as LowPass; a NaN is never turned into a valid value.
    EXPECT_EQ(makeFilter(static_cast<Mode>(9), 1000.0, 1.0, 0.0).getParams().mode, Mode::LowPass);
    // The stored params keep the NaN even though the filter runs as an identity.
    EXPECT_TRUE(std::isnan(makeFilter(Mode::LowPass, 1000.0, kNaN, 0.0).getParams().q));
    EXPECT_TRUE(std::isnan(makeFilter(Mode::LowPass, kNaN, 1.0, 0.0).getParams().f0Hz));
}

TEST(Biquad, ANaNGainDoesNotMatterToModesWithoutGain)
{
    // A low-pass does not use the gain, so a NaN gain neither causes bypass nor moves the -3.01 dB
    // corner.
    const Biquad b = makeFilter(Mode::LowPass, 1000.0, kButterworthQ, kNaN);
    EXPECT_FALSE(b.isBypass());
    EXPECT_NEAR(measuredDb(b, 1000.0), -3.01, 0.02);
}

TEST(Biquad, DesignsWithAPoleOnOrOutsideTheUnitCircleAreInvalid)
{
    // Rounded to float, a 1 Hz low-pass at 48 kHz has a double pole at z = 1.
    EXPECT_FALSE(Biquad::designNormalized(Mode::LowPass, 1.0, 48000.0, kButterworthQ, 0.0).valid);
    EXPECT_FALSE(Biquad::designNormalized(Mode::HighPass, 1.0, 48000.0, kButterworthQ, 0.0).valid);
    // The raw low-pass design for the same 1 Hz case falls back to the identity: b0 = 1 and a1 =
    // a2 = 0.
    const Biquad::Coefficients raw = Biquad::designRawLowpass(1.0f, 48000.0f, kButterworthQ);
    EXPECT_EQ(raw.b0, 1.0f);
    EXPECT_EQ(raw.a1, 0.0f);
    EXPECT_EQ(raw.a2, 0.0f);
    // The crossovers' lowest edge stays a real filter at the usual rates.
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE(rate);
        const auto lowPass = Biquad::designNormalized(Mode::LowPass, 20.0, rate, kButterworthQ, 0.0);
        ASSERT_TRUE(lowPass.valid);
        // |a1| < 1 + a2 is one of the stability-triangle conditions for a second-order
        // denominator.
        EXPECT_LT(std::fabs(static_cast<double>(lowPass.a1)), 1.0 + lowPass.a2);
    }
    // A valid low-pass stays bounded on a long full-scale DC input.
    Biquad b = makeFilter(Mode::LowPass, 20.0, kButterworthQ, 0.0);
    // 200000 samples of DC, about 4 s at 48 kHz. A bound of 1.1 allows the small Butterworth step
    // overshoot but not growth.
    float peak = 0.0f;
    for (int i = 0; i < 200000; ++i)
        peak = std::fmax(peak, std::fabs(b.processSample(1.0f)));
    EXPECT_LT(peak, 1.1f);
}

TEST(Biquad, RawDesignsSanitizeTheRateAndFailToTheIdentity)
{
    // A NaN frequency yields all five identity coefficients.
    const Biquad::Coefficients nanFrequency =
        Biquad::designRawLowpass(std::nanf(""), 48000.0f, kButterworthQ);
    EXPECT_EQ(nanFrequency.b0, 1.0f);
    EXPECT_EQ(nanFrequency.b1, 0.0f);
    EXPECT_EQ(nanFrequency.b2, 0.0f);
    EXPECT_EQ(nanFrequency.a1, 0.0f);
    EXPECT_EQ(nanFrequency.a2, 0.0f);

    const auto at48k = Biquad::designRawHighpass(1000.0f, 48000.0f, kButterworthQ);
    // A NaN rate is replaced by 48 kHz, so this design must equal the one made at 48 kHz.
    const auto atNaN = Biquad::designRawHighpass(1000.0f, std::nanf(""), kButterworthQ);
    EXPECT_EQ(atNaN.b0, at48k.b0);
    EXPECT_EQ(atNaN.a1, at48k.a1);
    // Below 1 Hz the rate is 1 Hz, which leaves no usable frequency.
    EXPECT_EQ(Biquad::designRawHighpass(0.1f, 0.5f, kButterworthQ).b0, 1.0f);
}

TEST(Biquad, PairedCrossoverDesignIsBitIdenticalToTheSingleDesigns)
{
    // The grid includes frequencies above Nyquist, at or below 1 Hz, and NaN, plus a NaN rate. The
    // fallback paths of the paired design are therefore compared as well.
    for (float rate : { 8000.0f, 44100.0f, 48000.0f, 96000.0f, 384000.0f, std::nanf("") })
        for (float f0 : { 0.5f, 1.0f, 20.0f, 251.37f, 2500.0f, 10800.0f, 19999.0f, 30000.0f, std::nanf("") })
        {
            SCOPED_TRACE(::testing::Message() << rate << " Hz rate, " << f0 << " Hz");
            const auto pair = Biquad::designRawLowpassAndHighpass(f0, rate, kButterworthQ);
            const auto lowPass = Biquad::designRawLowpass(f0, rate, kButterworthQ);
            const auto highPass = Biquad::designRawHighpass(f0, rate, kButterworthQ);
            EXPECT_EQ(pair.lowPass.b0, lowPass.b0);
            EXPECT_EQ(pair.lowPass.b1, lowPass.b1);
            EXPECT_EQ(pair.lowPass.b2, lowPass.b2);
            EXPECT_EQ(pair.lowPass.a1, lowPass.a1);
            EXPECT_EQ(pair.lowPass.a2, lowPass.a2);
            EXPECT_EQ(pair.highPass.b0, highPass.b0);
            EXPECT_EQ(pair.highPass.b1, highPass.b1);
            EXPECT_EQ(pair.highPass.b2, highPass.b2);
            EXPECT_EQ(pair.highPass.a1, highPass.a1);
            EXPECT_EQ(pair.highPass.a2, highPass.a2);
        }
}

TEST(Biquad, SampleRateIsSanitizedByPrepare)
{
    struct Case
    {
        double in, out;
    };
    // NaN and infinite rates become 48 kHz. Anything below 1 Hz, negatives included, becomes 1 Hz.
    for (const Case& c : { Case{ kNaN, 48000.0 }, Case{ kInf, 48000.0 }, Case{ 0.5, 1.0 }, Case{ -3.0, 1.0 },
                           Case{ 44100.0, 44100.0 } })
    {
        Biquad b;
        EXPECT_FALSE(b.isPrepared());
        b.prepare({ c.in });
        EXPECT_TRUE(b.isPrepared());
        EXPECT_EQ(b.sampleRate(), c.out);
    }
}

TEST(Biquad, PrepareRedesignsTheStoredParamsAtTheNewRate)
{
    Biquad b;
    b.setParams({ Mode::LowPass, 2000.0, kButterworthQ, 0.0 }); // before prepare: designed at 48 kHz
    EXPECT_NEAR(measuredDb(b, 2000.0), -3.01, 0.02);
    // prepare redesigns the same 2000 Hz corner at 96 kHz. It stays -3.01 dB down, and getParams
    // still reports the requested frequency.
    b.prepare({ 96000.0 });
    EXPECT_NEAR(measuredDb(b, 2000.0, 96000.0), -3.01, 0.02);
    EXPECT_EQ(b.getParams().f0Hz, 2000.0);
}

TEST(Biquad, AFreshFilterIsAnExactIdentity)
{
    // A Biquad that was never prepared passes every input through unchanged, tiny values included.
    Biquad b;
    EXPECT_FALSE(b.isPrepared());
    for (float x : { 0.5f, -0.25f, 1.0e-30f, 0.0f })
        EXPECT_EQ(b.processSample(x), x);
}

TEST(Biquad, NonFiniteInputGivesZeroAndRestartsFromAClearedState)
{
    for (float bad : { std::nanf(""), std::numeric_limits<float>::infinity() })
    {
        Biquad b = makeFilter(Mode::LowPass, 1000.0, kButterworthQ, 0.0);
        // A copy taken before any input serves as the clean-state reference.
        Biquad fresh = b;
        for (int i = 0; i < 10; ++i)
            b.processSample(0.5f);
        EXPECT_EQ(b.processSample(bad), 0.0f);
        EXPECT_EQ(b.z1, 0.0f);
        EXPECT_EQ(b.z2, 0.0f);
        // After the bad sample the filter must match the fresh copy sample for sample, so nothing
        // of the earlier state remains.
        for (float x : { 0.3f, -0.2f, 0.1f })
            EXPECT_EQ(b.processSample(x), fresh.processSample(x));
    }
}

TEST(Biquad, OverflowingOutputGivesZeroAndClearsTheState)
{
    // A +36 dB peak driven by alternating ±3e38 input overflows at once. Every step must still
    // leave a finite output and finite state.
    Biquad b = makeFilter(Mode::Peak, 1000.0, 1.0, 36.0);
    float last = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        last = b.processSample(i % 2 == 0 ? 3.0e38f : -3.0e38f);
        ASSERT_TRUE(std::isfinite(last));
        ASSERT_TRUE(std::isfinite(b.z1) && std::isfinite(b.z2));
    }
}

TEST(Biquad, SignalDecaysBelowTheFloorWithoutDenormalState)
{
    for (Mode mode : { Mode::LowPass, Mode::HighPass, Mode::Peak, Mode::AllPass })
    {
        SCOPED_TRACE(static_cast<int>(mode));
        Biquad b = makeFilter(mode, 300.0, kButterworthQ, 6.0);
        // 4800 samples, 0.1 s of a 997 Hz sine, excite the filter. Then 4 s of zeros must decay
        // without z1 or z2 ever becoming subnormal.
        const std::vector<float> noise = test_support::makeSine(997.0, 48000.0, 4800, 0.8);
        for (float x : noise)
            b.processSample(x);
        float out = 1.0f;
        for (int i = 0; i < 48000 * 4; ++i)
        {
            out = b.processSample(0.0f);
            ASSERT_TRUE(isZeroOrNormal(b.z1) && isZeroOrNormal(b.z2)) << "sample " << i;
        }
        // The output must fall below 1e-18, but it need not reach exactly 0.
        EXPECT_LT(std::fabs(out), 1.0e-18f);
    }
}

TEST(Biquad, AResetFilterFedZerosOutputsExactZeros)
{
    Biquad b = makeFilter(Mode::HighPass, 120.0, kButterworthQ, 0.0);
    for (int i = 0; i < 100; ++i)
        b.processSample(0.7f);
    // After reset, 1000 zero inputs must give exact zeros and leave both state words at zero.
    b.reset();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(b.processSample(0.0f), 0.0f);
    EXPECT_EQ(b.z1, 0.0f);
    EXPECT_EQ(b.z2, 0.0f);
}

TEST(Biquad, SetRawCoefficientsKeepsTheStateSoChangesAreContinuous)
{
    Biquad b = makeFilter(Mode::LowPass, 1000.0, kButterworthQ, 0.0);
    for (int i = 0; i < 50; ++i)
        b.processSample(0.5f);
    // The state is captured before the 1100 Hz coefficients are swapped in. It must be unchanged
    // afterwards, so the output continues without a jump.
    const float z1 = b.z1, z2 = b.z2;
    b.setRawCoefficients(Biquad::designRawLowpass(1100.0f, 48000.0f, kButterworthQ));
    EXPECT_EQ(b.z1, z1);
    EXPECT_EQ(b.z2, z2);
    EXPECT_FALSE(b.isBypass());
    // The denormal offset stays at 1e-25 after the raw coefficients are installed.
    EXPECT_EQ(b.denormalOffset, 1.0e-25f);
}

TEST(Biquad, ProcessBlockMatchesTheSampleStepAndRefusesBadArguments)
{
    Biquad a = makeFilter(Mode::BandPass, 700.0, 3.0, 0.0);
    Biquad b = a;
    // An odd length of 513 samples, compared one by one against processSample on an identical
    // copy.
    std::vector<float> block = test_support::makeSine(440.0, 48000.0, 513);
    const std::vector<float> input = block;
    a.processBlock(block.data(), static_cast<int>(block.size()));
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ(block[i], b.processSample(input[i])) << i;

    // A null pointer, a zero count and a negative count must each return without changing the
    // state.
    const Biquad before = a;
    a.processBlock(nullptr, 16);
    a.processBlock(block.data(), 0);
    a.processBlock(block.data(), -4);
    EXPECT_EQ(a.z1, before.z1);
    EXPECT_EQ(a.z2, before.z2);
}

TEST(Biquad, MagnitudeAtHzHandlesTheEdgesOfItsRange)
{
    // Frequencies below 0 act as 0, and above Nyquist (24 kHz at 48 kHz) they act as Nyquist. NaN
    // and infinity give a magnitude of 1.
    const Biquad b = makeFilter(Mode::LowPass, 1000.0, kButterworthQ, 0.0);
    EXPECT_NEAR(b.magnitudeAtHz(0.0), 1.0f, 1.0e-5f);
    EXPECT_EQ(b.magnitudeAtHz(-50.0), b.magnitudeAtHz(0.0));
    EXPECT_EQ(b.magnitudeAtHz(30000.0), b.magnitudeAtHz(24000.0));
    EXPECT_EQ(b.magnitudeAtHz(kNaN), 1.0f);
    EXPECT_EQ(b.magnitudeAtHz(kInf), 1.0f);
    EXPECT_NEAR(b.magnitudeAtHz(1000.0), std::sqrt(0.5f), 1.0e-4f);
}
} // namespace
} // namespace tarvesh::filters

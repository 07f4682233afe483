/*
 * Tests a second-order high-pass whose cutoff is chosen from a fixed set of codes, driving it
 * through processSample, the two processBlock forms and direct reads of its coefficients and
 * state. Gains come from sineGainDb, which feeds a sine through the lambda wrapping processSample
 * and reports the gain in dB. The checks cover the corner and slope of each cutoff, the
 * coefficient ramp after a change and how a second change mid-ramp starts, and the sanitizing of
 * codes and sample rates. They also cover the flushing of tiny and non-finite values, silence
 * before prepare, and block forms that must match the sample step exactly.
 */
#include "dsp/filters/SidechainHighPassSelector.h"

#include "support/SineGain.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <vector>

namespace tarvesh::filters
{
namespace
{
using Selector = SidechainHighPassSelector;
using test_support::sineGainDb;

Selector makeSelector(double rate, CutoffSelection selection)
{
    Selector s;
    s.prepare(rate, 512);
    s.setSelection(selection);
    return s;
}

// Takes the selector by value, so each measurement starts from the state the caller built and
// leaves that selector untouched; this is why one const selector can be measured several times in
// a row.
double measuredDb(Selector s, double hz, double rate)
{
    return sineGainDb([&s](float x) { return s.processSample(x); }, hz, rate, 0.5);
}

TEST(SidechainHighPassSelector, EachCutoffIsAButterworthCorner)
{
    struct Case
    {
        CutoffSelection selection;
        double cutoffHz;
    };
    const Case cases[] = { { CutoffSelection::Hz30, 30.0 },   { CutoffSelection::Hz45, 45.0 },
                           { CutoffSelection::Hz60, 60.0 },   { CutoffSelection::Hz90, 90.0 },
                           { CutoffSelection::Hz120, 120.0 }, { CutoffSelection::Hz180, 180.0 },
                           { CutoffSelection::Hz240, 240.0 }, { CutoffSelection::Hz320, 320.0 } };
    for (double rate : { 44100.0, 48000.0 })
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << rate << " Hz rate, " << c.cutoffHz << " Hz");
            const Selector s = makeSelector(rate, c.selection);
            EXPECT_EQ(Selector::cutoffHz(c.selection), static_cast<float>(c.cutoffHz));
            // -3.01 dB is 20·log10(1/√2), the gain of a Butterworth response at its corner.
            EXPECT_NEAR(measuredDb(s, c.cutoffHz, rate), -3.01, 0.03);
            EXPECT_NEAR(measuredDb(s, c.cutoffHz * 10.0, rate), 0.0, 0.02);
            // Second order: an octave further down costs close to 12 dB.
            EXPECT_NEAR(measuredDb(s, c.cutoffHz / 4.0, rate) - measuredDb(s, c.cutoffHz / 8.0, rate), 12.0,
                        0.3);
        }
}

TEST(SidechainHighPassSelector, Hz120AttenuatesTwentyHertzByAbout31Db)
{
    const Selector s = makeSelector(48000.0, CutoffSelection::Hz120);
    // For a second-order Butterworth, |H| = r²/√(1+r⁴) with r = f/fc; at 20 Hz r = 1/6, so |H| ≈
    // (1/36)/1.0004 ≈ 0.0278, about -31.1 dB.
    EXPECT_NEAR(measuredDb(s, 20.0, 48000.0), -31.1, 0.3);
    EXPECT_NEAR(measuredDb(s, 1000.0, 48000.0), 0.0, 0.1);
    // Rebuilds the bilinear design: k = tan(π·120/48000) ≈ 0.00785, norm = 1/(1+√2·k+k²), b0 = b2
    // = norm and b1 = -2·norm, each rounded through float as the selector stores them.
    const double k = std::tan(std::numbers::pi * 120.0 / 48000.0);
    const double norm = 1.0 / (1.0 + std::numbers::sqrt2 * k + k * k);
    EXPECT_EQ(s.currentCoefficients.b0, static_cast<double>(static_cast<float>(norm)));
    EXPECT_EQ(s.currentCoefficients.b2, s.currentCoefficients.b0);
    EXPECT_EQ(s.currentCoefficients.b1, static_cast<double>(static_cast<float>(-2.0 * norm)));
}

TEST(SidechainHighPassSelector, ACutoffChangeRampsOverTenMilliseconds)
{
    Selector s = makeSelector(48000.0, CutoffSelection::Hz30);
    s.setSelection(CutoffSelection::Hz320);
    EXPECT_TRUE(s.isRamping());
    // 600 samples is more than enough for the 480-sample ramp (10 ms at 48 kHz) that the loop runs
    // through.
    const std::vector<float> in = test_support::makeSine(50.0, 48000.0, 600, 0.5);
    float largestStep = 0.0f, previous = 0.0f;
    for (int i = 0; i < 480; ++i)
    {
        const float y = s.processSample(in[static_cast<std::size_t>(i)]);
        if (i > 0)
            largestStep = std::fmax(largestStep, std::fabs(y - previous));
        previous = y;
        // The ramp reports active through the first 479 samples and is finished once the 480th has
        // been processed.
        EXPECT_EQ(s.isRamping(), i < 479) << i;
    }
    const Selector settled = makeSelector(48000.0, CutoffSelection::Hz320);
    // After the ramp the coefficients match a selector prepared directly at 320 Hz exactly, so the
    // ramp lands on its target with no leftover drift.
    EXPECT_EQ(s.currentCoefficients.b0, settled.currentCoefficients.b0);
    EXPECT_EQ(s.currentCoefficients.a1, settled.currentCoefficients.a1);
    EXPECT_EQ(s.currentCoefficients.a2, settled.currentCoefficients.a2);
    // No jump: a 50 Hz sine of amplitude 0.5 moves at most 0.0033 per sample.
    EXPECT_LT(largestStep, 0.004f);
}

TEST(SidechainHighPassSelector, ARampInterruptedStartsFromTheCoefficientsInUse)
{
    Selector s = makeSelector(48000.0, CutoffSelection::Hz30);
    s.setSelection(CutoffSelection::Hz320);
    for (int i = 0; i < 200; ++i)
        s.processSample(0.1f);
    // Snapshot taken 200 samples into the 480-sample ramp.
    const Selector::CoefficientSet midway = s.currentCoefficients;
    s.setSelection(CutoffSelection::Hz60);
    // The new ramp starts from the coefficients in use at the moment of the change, not from
    // either old target, and restarts at the full length.
    EXPECT_EQ(s.rampStartCoefficients.b0, midway.b0);
    EXPECT_EQ(s.rampStartCoefficients.a1, midway.a1);
    EXPECT_EQ(s.getRampLength(), 480);
    EXPECT_TRUE(s.isRamping());
}

TEST(SidechainHighPassSelector, SwitchingOffPassesTheInputFromTheNextSample)
{
    Selector s = makeSelector(48000.0, CutoffSelection::Hz320);
    for (int i = 0; i < 100; ++i)
        s.processSample(0.5f);
    s.setSelection(CutoffSelection::Off);
    // Off takes effect at once, with no ramp, and passes each sample unchanged.
    for (float x : { 0.5f, -0.25f, 1.0f, 0.0f })
        EXPECT_EQ(s.processSample(x), x);
    EXPECT_FALSE(s.isRamping());
}

TEST(SidechainHighPassSelector, InvalidCodesMeanOff)
{
    for (int code : { 9, 12, -1, 1000 })
    {
        Selector s = makeSelector(48000.0, CutoffSelection::Hz90);
        s.setSelection(static_cast<CutoffSelection>(code));
        // Codes outside the accepted set are stored as Off, pass the input through and report a 0
        // Hz cutoff.
        EXPECT_EQ(s.getSelection(), CutoffSelection::Off) << code;
        EXPECT_EQ(s.processSample(0.3f), 0.3f);
        EXPECT_EQ(Selector::cutoffHz(static_cast<CutoffSelection>(code)), 0.0f);
    }
}

TEST(SidechainHighPassSelector, SampleRateIsSanitized)
{
    struct Case
    {
        double rate, used;
        int rampLength;
    };
    // Rates are clamped to 8000–384000 Hz, and zero, NaN or negative rates become 48000; the ramp
    // length is rate/100, so 44100 gives 441.
    for (const Case& c : { Case{ 4000.0, 8000.0, 80 }, Case{ 1.0e6, 384000.0, 3840 },
                           Case{ 0.0, 48000.0, 480 }, Case{ std::nan(""), 48000.0, 480 },
                           Case{ 44100.0, 44100.0, 441 }, Case{ -44100.0, 48000.0, 480 } })
    {
        SCOPED_TRACE(c.rate);
        Selector s;
        s.prepare(c.rate, 64);
        EXPECT_EQ(s.getSampleRate(), c.used);
        EXPECT_EQ(s.getRampLength(), c.rampLength);
    }
    // A rate handed straight to the design is sanitized too.
    const auto design = Selector::computeCoefficients(0.0, CutoffSelection::Hz60);
    EXPECT_EQ(design.b0, Selector::computeCoefficients(48000.0, CutoffSelection::Hz60).b0);
}

TEST(SidechainHighPassSelector, DenormalAndNonFiniteInputs)
{
    Selector off = makeSelector(48000.0, CutoffSelection::Off);
    // With the filter off, subnormals and NaN come out as 0, while FLT_MIN, the smallest normal
    // float, passes unchanged.
    EXPECT_EQ(off.processSample(1.0e-40f), 0.0f);
    EXPECT_EQ(off.processSample(-1.0e-39f), 0.0f);
    EXPECT_EQ(off.processSample(std::nanf("")), 0.0f);
    EXPECT_EQ(off.processSample(FLT_MIN), FLT_MIN);

    Selector on = makeSelector(48000.0, CutoffSelection::Hz60);
    // The twin copy gets 0 wherever the original gets NaN or infinity; equal outputs show that
    // non-finite input is treated as zero before it reaches the filter state.
    Selector twin = on;
    for (float x : { 0.5f, std::nanf(""), -std::numeric_limits<float>::infinity(), 0.25f })
    {
        const float twinInput = std::isfinite(x) ? x : 0.0f;
        EXPECT_EQ(on.processSample(x), twin.processSample(twinInput));
    }
}

TEST(SidechainHighPassSelector, TinyResultsAreFlushedAndOverflowSilences)
{
    Selector s = makeSelector(48000.0, CutoffSelection::Hz30);
    // A tiny impulse decays through the 30 Hz filter; each output and z1 must stay either zero or
    // at least the smallest normal float, so the tail is flushed rather than left subnormal.
    s.processSample(1.0e-30f);
    for (int i = 0; i < 20000; ++i)
    {
        const float y = s.processSample(0.0f);
        ASSERT_TRUE(y == 0.0f || std::fabs(y) >= FLT_MIN);
        ASSERT_TRUE(s.z1 == 0.0 || std::fabs(s.z1) >= 1.1754943508222875e-38);
    }

    // State too large for any float output silences that sample and clears both z1 and z2.
    s.z1 = 1.0e300; // state beyond anything a float output can carry
    EXPECT_EQ(s.processSample(0.5f), 0.0f);
    EXPECT_EQ(s.z1, 0.0);
    EXPECT_EQ(s.z2, 0.0);
}

TEST(SidechainHighPassSelector, BeforePrepareEverythingIsSilentAndCodesAreOnlyStored)
{
    Selector s;
    EXPECT_FALSE(s.isPrepared());
    // Before prepare, every path outputs silence, and setSelection only stores the code while the
    // coefficients stay at their pass-through b0 of 1.0.
    EXPECT_EQ(s.processSample(0.7f), 0.0f);
    s.setSelection(CutoffSelection::Hz180);
    EXPECT_EQ(s.getSelection(), CutoffSelection::Hz180);
    EXPECT_EQ(s.currentCoefficients.b0, 1.0);
    s.reset();
    EXPECT_EQ(s.processSample(0.7f), 0.0f);

    std::vector<float> block(8, 0.4f);
    s.processBlock(block.data(), 8);
    EXPECT_EQ(block, std::vector<float>(8, 0.0f));

    s.prepare(48000.0, 512);
    // Preparing loads the stored 180 Hz code directly, so the corner measures right away.
    EXPECT_FALSE(s.isRamping()); // the stored code loads without a ramp
    EXPECT_NEAR(measuredDb(s, 180.0, 48000.0), -3.01, 0.03);
}

TEST(SidechainHighPassSelector, BlockFormsMatchTheSampleStepAndRefuseBadArguments)
{
    Selector a = makeSelector(48000.0, CutoffSelection::Hz240);
    // b is copied before a processes, so both start from the same state and the block output must
    // match the sample step bit for bit.
    Selector b = a;
    const std::vector<float> in = test_support::makeSine(100.0, 48000.0, 256);
    std::vector<float> out(in.size(), 9.0f);
    a.processBlock(in.data(), out.data(), 256);
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(out[i], b.processSample(in[i]));

    Selector c = makeSelector(48000.0, CutoffSelection::Hz240);
    std::vector<float> inPlace = in;
    c.processBlock(inPlace.data(), 256);
    EXPECT_EQ(inPlace, out);

    std::vector<float> buffer = in;
    const std::vector<float> before = buffer;
    // Partial overlap, null pointers and a zero count are refused; the buffer must be left exactly
    // as it was.
    a.processBlock(buffer.data(), buffer.data() + 1, 100); // partial overlap
    a.processBlock(nullptr, buffer.data(), 10);
    a.processBlock(buffer.data(), nullptr, 10);
    a.processBlock(buffer.data(), buffer.data() + 128, 0);
    a.processBlock(nullptr, 10);
    EXPECT_EQ(buffer, before);
}
} // namespace
} // namespace tarvesh::filters

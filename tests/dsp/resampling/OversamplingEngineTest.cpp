/*
 * Tests the oversampling engine across `prepare`, `upsample` and `downsample`. `prepare` is
 * checked for how it rounds the factor and replaces bad rates and block sizes. The loaded biquad
 * cascade is evaluated analytically through `responseDb` and held to passband, transition and
 * stopband limits. Real signals run through both directions, and `fitSine` measures level and
 * leftover error. Further tests cover block limits, unit-factor copying, the unprepared no-op,
 * non-finite input and a blown-up section, and the tests reach into `coefficients`,
 * `upsampleState` and `processSOS` directly. Move construction and move assignment must leave the
 * source in its fresh state.
 */
#include "dsp/resampling/OversamplingEngine.h"
#include "support/NonFiniteFloats.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

namespace tarvesh::resampling
{
namespace
{

/// Magnitude in dB of the engine's loaded cascade at fb x the base rate.
double responseDb(const OversamplingEngine& e, double fractionOfBaseRate)
{
    // The filter runs at the oversampled rate, so the frequency is divided by the factor to get
    // radians per oversampled sample: factor 2 at fb 0.25 gives w = 2π·0.25/2 = π/4.
    const double w = 2.0 * std::numbers::pi * fractionOfBaseRate / e.getFactor();
    // z here stands for z^-1 evaluated on the unit circle, e^{-jw}.
    const std::complex<double> z = std::polar(1.0, -w);
    std::complex<double> h = 1.0;
    for (int i = 0; i < e.getSectionCount(); ++i)
    {
        // Each section's coefficients are read straight from the engine, in cascade order.
        const auto& c = e.coefficients[static_cast<std::size_t>(i)];
        // Each section contributes (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2), with a0
        // taken as 1, and the cascade's response is the product of all sections.
        h *= (double(c.b0) + double(c.b1) * z + double(c.b2) * z * z) /
             (1.0 + double(c.a1) * z + double(c.a2) * z * z);
    }
    // 0 dB means unity gain, and negative values are attenuation.
    return 20.0 * std::log10(std::abs(h));
}

// Produces n samples of amplitude·sin(2π·f·i), with zero phase at index 0 so `fitSine` can use the
// same absolute index.
std::vector<float> sine(int n, double cyclesPerSample, float amplitude = 1.0f)
{
    std::vector<float> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out[static_cast<std::size_t>(i)] =
            amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * cyclesPerSample * i));
    return out;
}

/// Amplitude of the cyclesPerSample component of x[from..] and the RMS of what is left over.
std::pair<double, double> fitSine(const std::vector<float>& x, std::size_t from, double cyclesPerSample)
{
    // Projects the samples onto sine and cosine at the given frequency; scaling by 2/n turns the
    // sums into the in-phase and quadrature amplitudes.
    double s = 0.0, c = 0.0;
    // Only samples from `from` onward count, so `from` must be below x.size() or n is zero.
    const std::size_t n = x.size() - from;
    for (std::size_t i = from; i < x.size(); ++i)
    {
        // The phase uses the absolute index i, matching the phase reference of `sine`.
        const double phase = 2.0 * std::numbers::pi * cyclesPerSample * static_cast<double>(i);
        s += x[i] * std::sin(phase);
        c += x[i] * std::cos(phase);
    }
    s *= 2.0 / static_cast<double>(n);
    c *= 2.0 / static_cast<double>(n);
    double residual = 0.0;
    for (std::size_t i = from; i < x.size(); ++i)
    {
        const double phase = 2.0 * std::numbers::pi * cyclesPerSample * static_cast<double>(i);
        // Whatever remains after removing the fitted component, such as images, aliases or
        // transients, goes into the residual.
        const double r = x[i] - (s * std::sin(phase) + c * std::cos(phase));
        residual += r * r;
    }
    // Returns the fitted amplitude as hypot(s, c) and the RMS of the residual over the same n
    // samples.
    return { std::hypot(s, c), std::sqrt(residual / static_cast<double>(n)) };
}

TEST(OversamplingEngine, PrepareRoundsTheFactorDownAndSetsItsLatency)
{
    struct Case
    {
        int requested;
        int factor;
        int latency;
        int sections;
    };
    // The requested factor is rounded down to a power of two and kept within 1..8, so 3→2, 7→4 and
    // 16→8, while 0 and negatives give 1 with no sections and no latency.
    for (const auto& c :
         { Case{ 3, 2, 4, 4 }, Case{ 2, 2, 4, 4 }, Case{ 5, 4, 5, 5 }, Case{ 7, 4, 5, 5 }, Case{ 8, 8, 5, 6 },
           Case{ 16, 8, 5, 6 }, Case{ 1, 1, 0, 0 }, Case{ 0, 1, 0, 0 }, Case{ -3, 1, 0, 0 } })
    {
        SCOPED_TRACE(c.requested);
        OversamplingEngine e;
        e.prepare(c.requested, 44100.0, 512);
        EXPECT_TRUE(e.isPrepared());
        EXPECT_EQ(e.getFactor(), c.factor);
        // The static `normalizeFactor` must agree with what `prepare` stores.
        EXPECT_EQ(OversamplingEngine::normalizeFactor(c.requested), c.factor);
        EXPECT_EQ(e.getLatencySamples(), c.latency);
        EXPECT_EQ(e.getSectionCount(), c.sections);
        // For example, 44100 × 4 = 176400 for the x4 cases.
        EXPECT_EQ(e.getOversampledRate(), 44100.0 * c.factor);
    }
}

TEST(OversamplingEngine, PrepareReplacesUnusableRatesAndBlockSizes)
{
    struct Case
    {
        double rate;
        unsigned block;
        double usedRate;
        int usedBlock;
    };
    // A NaN or infinite rate becomes 48000, a zero or negative rate becomes 1.0, and a block of 0
    // becomes 1 while 10000 is capped at 8192.
    for (const auto& c :
         { Case{ std::numeric_limits<double>::quiet_NaN(), 0, 48000.0, 1 },
           Case{ std::numeric_limits<double>::infinity(), 10000, 48000.0, 8192 },
           Case{ 0.0, 8192, 1.0, 8192 }, Case{ -44100.0, 1, 1.0, 1 }, Case{ 96000.0, 256, 96000.0, 256 } })
    {
        SCOPED_TRACE(c.rate);
        OversamplingEngine e;
        e.prepare(2, c.rate, c.block);
        EXPECT_EQ(e.getOversampledRate(), 2.0 * c.usedRate);
        EXPECT_EQ(e.getMaxBlockSize(), c.usedBlock);
    }
}

TEST(OversamplingEngine, FilterMeetsItsPassbandTransitionAndStopband)
{
    struct Case
    {
        int factor;
        double at045Db;
        double stopbandDb;
    };
    for (const auto& c : { Case{ 2, -22.6, -70.0 }, Case{ 4, -31.8, -85.0 }, Case{ 8, -35.3, -96.0 } })
    {
        SCOPED_TRACE(c.factor);
        OversamplingEngine e;
        e.prepare(c.factor, 48000.0, 512);
        // Passband from DC to 0.41 of the base rate, in 165 steps, must stay between −0.101 and
        // +0.001 dB.
        for (double fb = 0.0; fb <= 0.41; fb += 0.0025)
        {
            const double db = responseDb(e, fb);
            ASSERT_GE(db, -0.101) << fb;
            ASSERT_LE(db, 0.001) << fb;
        }
        // The level at 0.45 of the base rate pins the transition band for each factor.
        EXPECT_NEAR(responseDb(e, 0.45), c.at045Db, 0.1);
        // The oversampled Nyquist in units of the base rate; for x4 that is 2.0, so the sweep
        // below takes about 3000 steps from 0.5.
        const double nyquist = c.factor / 2.0;
        for (double fb = 0.5; fb <= nyquist; fb += 0.0005)
            ASSERT_LE(responseDb(e, fb), c.stopbandDb + 0.01) << fb;
    }
}

TEST(OversamplingEngine, UpsampledDcSettlesToOneOnEveryOutputSample)
{
    for (int factor : { 2, 4, 8 })
    {
        SCOPED_TRACE(factor);
        OversamplingEngine e;
        e.prepare(factor, 48000.0, 512);
        const std::vector<float> dc(512, 1.0f);
        std::vector<float> out(512u * static_cast<unsigned>(factor));
        // The first block absorbs the filter's start-up transient from rest, and only the second
        // block's output is checked.
        e.upsample(dc.data(), 512, out.data());
        e.upsample(dc.data(), 512, out.data());
        // DC sits at the bottom of the 0.1 dB ripple for x2 and x4; the images add a few mdB.
        for (float y : out)
            ASSERT_NEAR(20.0 * std::log10(y), -0.05, 0.06);
    }
}

TEST(OversamplingEngine, UpsampledSineKeepsItsLevelAndLosesItsImages)
{
    for (int factor : { 2, 4, 8 })
    {
        SCOPED_TRACE(factor);
        OversamplingEngine e;
        e.prepare(factor, 48000.0, 4096);
        // The expected output frequency is cycles / factor per oversampled sample, for example
        // 0.05 at x4.
        const double cycles = 0.2; // of the base rate: 9600 Hz at 48 kHz
        const auto in = sine(4096, cycles);
        std::vector<float> out(4096u * static_cast<unsigned>(factor));
        e.upsample(in.data(), 4096, out.data());
        // Fitting only the second half keeps the start-up transient out of both the amplitude and
        // the residual.
        const auto [amplitude, residual] = fitSine(out, out.size() / 2, cycles / factor);
        EXPECT_NEAR(20.0 * std::log10(amplitude), 0.0, 0.1);
        EXPECT_LT(20.0 * std::log10(residual), -65.0); // images at 0.8, 1.2, ... of the base rate
    }
}

TEST(OversamplingEngine, DownsamplingKeepsThePassbandAndRejectsWhatWouldAlias)
{
    for (int factor : { 2, 4, 8 })
    {
        SCOPED_TRACE(factor);
        // Downsampling `count` inputs gives count / factor = 4096 outputs.
        const unsigned count = 4096u * static_cast<unsigned>(factor);
        std::vector<float> out(4096);

        OversamplingEngine e;
        e.prepare(factor, 48000.0, 4096);
        // At 0.1/factor per oversampled sample, the tone sits at 0.1 per output sample, inside the
        // passband.
        auto in = sine(static_cast<int>(count), 0.1 / factor);
        e.downsample(in.data(), count, out.data());
        EXPECT_NEAR(20.0 * std::log10(fitSine(out, 2048, 0.1).first), 0.0, 0.1);

        // 0.7 of the base rate would fold to 0.3 without the filter.
        e.reset();
        in = sine(static_cast<int>(count), 0.7 / factor);
        e.downsample(in.data(), count, out.data());
        const auto [amplitude, residual] = fitSine(out, 2048, 0.3);
        // Dividing the amplitude by √2 gives the RMS of the folded component, and hypot joins it
        // with the residual RMS into the total output RMS, which must be below −69 dB.
        EXPECT_LT(20.0 * std::log10(std::hypot(amplitude / std::sqrt(2.0), residual)), -69.0);
    }
}

TEST(OversamplingEngine, BlocksAreLimitedToThePreparedSize)
{
    OversamplingEngine e;
    e.prepare(2, 48000.0, 4);
    std::vector<float> in(10, 0.5f);
    std::vector<float> out(32, -7.0f);
    // With a prepared block of 4, only 4 inputs are consumed, giving 4 × 2 = 8 outputs even though
    // 10 are offered.
    e.upsample(in.data(), 10, out.data());
    EXPECT_NE(out[7], -7.0f);
    EXPECT_EQ(out[8], -7.0f); // only 4 x 2 samples written

    OversamplingEngine four;
    four.prepare(4, 48000.0, 512);
    std::fill(out.begin(), out.end(), -7.0f);
    // At factor 4, seven inputs hold one full group of four, so exactly one output is written.
    four.downsample(in.data(), 7, out.data());
    EXPECT_NE(out[0], -7.0f);
    EXPECT_EQ(out[1], -7.0f);
    std::fill(out.begin(), out.end(), -7.0f);
    // Three inputs make no full group, so nothing is written.
    four.downsample(in.data(), 3, out.data());
    EXPECT_EQ(out[0], -7.0f);

    OversamplingEngine small;
    small.prepare(4, 48000.0, 2);
    std::vector<float> many(40, 0.5f);
    std::fill(out.begin(), out.end(), -7.0f);
    small.downsample(many.data(), 40, out.data()); // at most 4 x 2 inputs: two outputs
    EXPECT_NE(out[1], -7.0f);
    EXPECT_EQ(out[2], -7.0f);
}

TEST(OversamplingEngine, UnitFactorCopiesAndUnpreparedEngineDoesNothing)
{
    std::vector<float> in{ 0.1f, -0.2f, 0.3f, 0.4f, 0.5f };
    std::vector<float> out(8, -7.0f);

    OversamplingEngine unprepared;
    // An engine that was never prepared must write nothing in either direction.
    unprepared.upsample(in.data(), 5, out.data());
    unprepared.downsample(in.data(), 5, out.data());
    EXPECT_EQ(out, std::vector<float>(8, -7.0f));

    OversamplingEngine e;
    e.prepare(1, 48000.0, 4);
    // Factor 1 copies the input, still limited to the prepared block of 4 samples.
    e.upsample(in.data(), 5, out.data());
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 5),
              (std::vector<float>{ 0.1f, -0.2f, 0.3f, 0.4f, -7.0f }));
    std::fill(out.begin(), out.end(), -7.0f);
    e.downsample(in.data(), 3, out.data());
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 4),
              (std::vector<float>{ 0.1f, -0.2f, 0.3f, -7.0f }));

    // These calls only need to return without faulting on null pointers or a zero count.
    e.upsample(nullptr, 5, out.data());
    e.upsample(in.data(), 5, nullptr);
    e.downsample(in.data(), 0, out.data());
}

TEST(OversamplingEngine, NonFiniteSamplesAreReadAsZero)
{
    for (int factor : { 2, 8 })
    {
        SCOPED_TRACE(factor);
        OversamplingEngine a, b;
        // Two engines are fed the same data, except that `a` gets NaN and infinity where `b` gets
        // 0.
        a.prepare(factor, 48000.0, 64);
        b.prepare(factor, 48000.0, 64);
        std::vector<float> withNaN(64, 0.25f), withZero(64, 0.25f);
        withNaN[3] = kNaN;
        withNaN[9] = std::numeric_limits<float>::infinity();
        withZero[3] = withZero[9] = 0.0f;
        std::vector<float> outA(64u * static_cast<unsigned>(factor)), outB(outA.size());
        a.upsample(withNaN.data(), 64, outA.data());
        b.upsample(withZero.data(), 64, outB.data());
        // An exact match shows the non-finite samples left no trace in the filter state.
        EXPECT_EQ(outA, outB);
        // Downsampling continues on the same engines after upsampling, so their states must still
        // agree.
        a.downsample(withNaN.data(), 64, outA.data());
        b.downsample(withZero.data(), 64, outB.data());
        EXPECT_EQ(outA, outB);
    }
}

TEST(OversamplingEngine, BlownUpSectionRestartsFromRest)
{
    OversamplingEngine e;
    e.prepare(2, 48000.0, 64);
    // An infinite input to the cascade must return 0 and reset the first section's state to the
    // values checked below.
    EXPECT_EQ(OversamplingEngine::processSOS(std::numeric_limits<float>::infinity(), e.upsampleState.data(),
                                             e.coefficients.data(), e.getSectionCount()),
              0.0f);
    EXPECT_EQ(e.upsampleState[0].z1, 0.0f);
    EXPECT_EQ(e.upsampleState[0].z2, 1.0e-25f);
    EXPECT_EQ(e.upsampleState[1].z1, 0.0f); // later sections saw silence
    // After the reset, a finite input must give a finite output again.
    const float next = OversamplingEngine::processSOS(0.5f, e.upsampleState.data(), e.coefficients.data(),
                                                      e.getSectionCount());
    EXPECT_TRUE(std::isfinite(next));
}

TEST(OversamplingEngine, MovingTakesEverythingAndLeavesTheSourceFresh)
{
    OversamplingEngine source;
    source.prepare(4, 96000.0, 256);
    const std::vector<float> in(16, 0.5f);
    std::vector<float> out(64);
    source.upsample(in.data(), 16, out.data());
    // A copy of the third section's state, taken after some processing, to compare with the
    // moved-to engine.
    const OversamplingEngine::SOSState state = source.upsampleState[2];

    OversamplingEngine moved(std::move(source));
    EXPECT_EQ(moved.getFactor(), 4);
    // 96000 × 4 = 384000.
    EXPECT_EQ(moved.getOversampledRate(), 384000.0);
    EXPECT_EQ(moved.upsampleState[2].z1, state.z1);
    // The moved-from engine is back to defaults: unprepared, factor 1, no sections, rate 0.
    EXPECT_FALSE(source.isPrepared()); // NOLINT(bugprone-use-after-move): the source is reset on purpose
    EXPECT_EQ(source.getFactor(), 1);
    EXPECT_EQ(source.getSectionCount(), 0);
    EXPECT_EQ(source.getOversampledRate(), 0.0);

    OversamplingEngine assigned;
    assigned = std::move(moved);
    // Move assignment carries the x4 latency of 5 samples.
    EXPECT_EQ(assigned.getLatencySamples(), 5);
    EXPECT_EQ(moved.getMaxBlockSize(), 0); // NOLINT(bugprone-use-after-move)

    OversamplingEngine& alias = assigned;
    // Self-move-assignment through a reference must keep the engine prepared with its factor.
    assigned = std::move(alias);
    EXPECT_TRUE(assigned.isPrepared());
    EXPECT_EQ(assigned.getFactor(), 4);
}
} // namespace
} // namespace tarvesh::resampling

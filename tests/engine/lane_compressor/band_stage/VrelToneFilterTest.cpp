/*
 * Checks that the tone filter designs a Butterworth low-pass with the requested number of
 * sections, that redesigning it keeps the state of sections that stay and zeroes sections added
 * back, and that the cutoff is capped at 0.49 of the rate. Each gain helper clears the filter's
 * state before measuring a frequency, so every sine starts from rest.
 */
#include "engine/lane_compressor/band_stage/VrelToneFilter.h"

#include "support/EngineTestConstants.h"
#include "support/SineGain.h"

#include <gtest/gtest.h>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{

TEST(VrelToneFilter, ButterworthLowPassOfTheRequestedOrder)
{
    VrelToneFilter filter;
    // Twelve second-order sections give the 24th-order response checked below.
    filter.design(9300.0, 12, kRate);
    EXPECT_EQ(filter.toneSections, 12);
    EXPECT_EQ(filter.toneCutoffHz, 9300.0);
    const auto gainDb = [&filter](double hz)
    {
        // Without this, the tail of the previous frequency's sine would still be in the sections
        // and skew the next measurement.
        filter.clearState();
        return test_support::sineGainDb([&filter](float x) { return filter.process(x); }, hz, kRate);
    };
    EXPECT_NEAR(gainDb(1000.0), 0.0, 0.01);
    // A Butterworth response is down 3.01 dB (half power) at its cutoff, whatever its order.
    EXPECT_NEAR(gainDb(9300.0), -3.01, 0.05);
    // 24th order: 144 dB per octave, so an octave up is far down.
    EXPECT_LT(gainDb(18600.0), -100.0);
}

TEST(VrelToneFilter, RedesignKeepsStateAndNewSectionsStartFromZero)
{
    VrelToneFilter filter;
    filter.design(9000.0, 4, kRate);
    for (int i = 0; i < 100; ++i)
        filter.process(i % 7 == 0 ? 0.5f : -0.1f);
    // State after the signal, to compare with what the redesign leaves in the first four sections.
    const auto kept = filter.state;

    // A change below the tolerance keeps the design.
    const auto coefficients = filter.coefficients;
    // A 1e-7 Hz change leaves the stored cutoff at exactly 9000.
    filter.design(9000.0 + 1.0e-7, 4, kRate);
    EXPECT_EQ(filter.toneCutoffHz, 9000.0);

    filter.design(9500.0, 8, kRate);
    EXPECT_EQ(filter.toneSections, 8);
    // A new cutoff must give new coefficients, so the state is kept across a real redesign and not
    // merely a skipped one.
    EXPECT_NE(filter.coefficients[0].b0, coefficients[0].b0);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(filter.state[k].z1, kept[k].z1);
        EXPECT_EQ(filter.state[k].z2, kept[k].z2);
    }
    // Sections 4..7 held no signal before; make them dirty, shrink, then grow again.
    for (int i = 0; i < 10; ++i)
        filter.process(0.5f);
    // Sections 2..7 held signal at eight sections; after shrinking to two and growing to six,
    // sections 2..5 must be zero again.
    filter.design(9500.0, 2, kRate);
    filter.design(9500.0, 6, kRate);
    for (int k = 2; k < 6; ++k)
    {
        EXPECT_EQ(filter.state[k].z1, 0.0f);
        EXPECT_EQ(filter.state[k].z2, 0.0f);
    }
}

TEST(VrelToneFilter, CutoffIsLimitedBelowNyquist)
{
    VrelToneFilter filter;
    // 12 kHz is above the 8 kHz Nyquist limit of a 16 kHz rate.
    filter.design(12000.0, 4, 16000.0);
    // Designed at 0.49 x 16 kHz = 7840 Hz.
    const auto gainDb = [&filter](double hz)
    {
        filter.clearState();
        return test_support::sineGainDb([&filter](float x) { return filter.process(x); }, hz, 16000.0);
    };
    // At half the capped cutoff the passband is flat.
    EXPECT_NEAR(gainDb(7840.0 * 0.5), 0.0, 0.1);
    // 7900 Hz is just above the capped 7840 Hz, so it is already past the -3 dB point; a cutoff
    // left nearer the requested 12 kHz would pass it.
    EXPECT_LT(gainDb(7900.0), -3.0);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::dsp

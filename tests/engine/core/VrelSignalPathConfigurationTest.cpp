/*
 * Tests how the signal path turns a parameter record into engine settings. It covers the static
 * code mappers, crossover edge sanitising, lane B copying lane A in Stereo Linked mode, per-band
 * settings with their runtime offsets, solo and mute gains, and how the trim waits for prepare.
 * The Configured helper prepares at 48 kHz with 512-sample blocks, sets the parameters and calls
 * configureEngine, in that order. The tests then read the lane compressor's fields directly.
 */
#include "engine/core/VrelSignalPath.h"
#include "support/NonFiniteFloats.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{

/// A prepared signal path configured from the parameters.
struct Configured
{
    // prepare comes first because the trim target only takes a parameter once the path is prepared
    // (see the last test). configureEngine then pushes the stored parameters into the lane
    // compressor.
    explicit Configured(const VrelParameters& p)
    {
        path.prepare(48000.0, 512);
        path.setParameters(p);
        path.configureEngine();
    }

    // b is the band (0 low, 1 mid, 2 high) and l the lane (0 is A, 1 is B), as the tests use them.
    const dsp::VrelMultibandLaneCompressor::BandSettings& band(int b, int l) const
    {
        return path.laneCompressor.bandSettings[b][l];
    }

    VrelSignalPath path;
};

// ratioValue maps an out-of-table code (9 or -1) to 4.0. The attack, release, detector-mode and
// sidechain-HPF codes clamp to their range ends, for example attack -3 gives 0 and 12 gives 6.
// laneMode sends any unknown code to 0. dbToLinear of NaN gives unity gain.
TEST(VrelSignalPathConfigurationTest, CodeMappers)
{
    EXPECT_EQ(VrelSignalPath::ratioValue(0), 1.5f);
    EXPECT_EQ(VrelSignalPath::ratioValue(4), 6.0f);
    EXPECT_EQ(VrelSignalPath::ratioValue(6), 20.0f);
    EXPECT_EQ(VrelSignalPath::ratioValue(9), 4.0f);
    EXPECT_EQ(VrelSignalPath::ratioValue(-1), 4.0f);
    EXPECT_EQ(VrelSignalPath::attackValue(-3), 0);
    EXPECT_EQ(VrelSignalPath::attackValue(12), 6);
    EXPECT_EQ(VrelSignalPath::releaseValue(7), 6);
    EXPECT_EQ(VrelSignalPath::detectorMode(5), 2);
    EXPECT_EQ(VrelSignalPath::sidechainHpf(9), 8);
    EXPECT_EQ(VrelSignalPath::sidechainHpf(-9), 0);
    EXPECT_EQ(VrelSignalPath::colorMode(4), ColorMode::Drive);
    EXPECT_EQ(VrelSignalPath::laneMode(1), 1);
    EXPECT_EQ(VrelSignalPath::laneMode(2), 2);
    EXPECT_EQ(VrelSignalPath::laneMode(3), 0);
    EXPECT_EQ(VrelSignalPath::laneMode(-1), 0);
    EXPECT_TRUE(VrelSignalPath::externalSource(1));
    EXPECT_FALSE(VrelSignalPath::externalSource(2));
    EXPECT_EQ(VrelSignalPath::qualityMode(3), QualityMode::Live);
    EXPECT_EQ(VrelSignalPath::dbToLinear(kNaN), 1.0f);
    EXPECT_EQ(VrelSignalPath::dbToLinear(0.0f), 1.0f);
    EXPECT_NEAR(VrelSignalPath::dbToLinear(-6.0f), 0.501187f, 1.0e-6f);
}

TEST(VrelSignalPathConfigurationTest, CrossoverEdgesStayOrderedAndInRange)
{
    struct Case
    {
        const char* name;
        float lo;
        float hi;
        bool lowOn;
        bool highOn;
        double expectedLo;
        double expectedHi;
    };
    // Crossed edges are pushed 1 Hz apart around their midpoint: 300 and 250 meet at 275, giving
    // 274.5 and 275.5. At the range ends the gap is kept inside 20 to 20000 Hz. Non-finite input
    // falls back to 250 and 2500. A disabled outer band opens its edge to the range end after the
    // spacing is applied, so the last case keeps 275.5.
    const Case cases[] = {
        { "crossed", 300.0f, 250.0f, true, true, 274.5, 275.5 },
        { "both at the bottom", 20.0f, 20.0f, true, true, 20.0, 21.0 },
        { "both at the top", 20000.0f, 19999.5f, true, true, 19999.0, 20000.0 },
        { "not finite", kNaN, kInf, true, true, 250.0, 2500.0 },
        { "outside the range", 5.0f, 50000.0f, true, true, 20.0, 20000.0 },
        { "low band off opens its edge", 300.0f, 3000.0f, false, true, 20.0, 3000.0 },
        { "high band off opens its edge", 300.0f, 3000.0f, true, false, 300.0, 20000.0 },
        { "low band off after the spacing", 300.0f, 250.0f, false, true, 20.0, 275.5 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Exact double comparison holds because every expected value is representable, such as the
        // .5 Hz halves.
        const VrelSignalPath::CrossoverEdges e = VrelSignalPath::crossoverEdges(c.lo, c.hi, c.lowOn, c.highOn);
        EXPECT_DOUBLE_EQ(e.lowMidHz, c.expectedLo);
        EXPECT_DOUBLE_EQ(e.midHighHz, c.expectedHi);
    }
}

TEST(VrelSignalPathConfigurationTest, LaneBFollowsLaneAInStereoLinkedMode)
{
    VrelParameters p = makeDefaultVrelParameters();
    p.bandLowEnable = 1;
    p.bandHighEnable = 1;
    p.crossoverALowMidHz = 300.0f;
    p.crossoverAMidHighHz = 3000.0f;
    p.crossoverBLowMidHz = 150.0f;
    p.crossoverBMidHighHz = 5000.0f;
    p.bands[vrelBandIndex(1, 0)].thresholdDb = -12.0f;
    // The lanes get different crossovers and mid thresholds, so any copying from lane A in linked
    // mode is visible.
    p.bands[vrelBandIndex(1, 1)].thresholdDb = -30.0f;
    {
        SCOPED_TRACE("Stereo Linked");
        Configured c(p);
        EXPECT_EQ(c.path.laneCompressor.lowMidHz[1], 300.0);
        EXPECT_EQ(c.path.laneCompressor.midHighHz[1], 3000.0);
        EXPECT_EQ(c.band(1, 1).thresholdDb, -12.0f);
    }
    {
        SCOPED_TRACE("L/R");
        // Switching to L/R lets lane B keep its own crossovers and band record.
        p.channelMode = 1;
        Configured c(p);
        EXPECT_EQ(c.path.laneCompressor.laneMode, 1);
        EXPECT_EQ(c.path.laneCompressor.lowMidHz[1], 150.0);
        EXPECT_EQ(c.path.laneCompressor.midHighHz[1], 5000.0);
        EXPECT_EQ(c.band(1, 1).thresholdDb, -30.0f);
    }
}

TEST(VrelSignalPathConfigurationTest, AnUnmovedCrossoverIsNotRewritten)
{
    VrelParameters p = makeDefaultVrelParameters();
    p.bandLowEnable = 1;
    p.bandHighEnable = 1;
    Configured c(p);
    // A value within 1e-9 counts as unmoved, so the stored target keeps its bits.
    c.path.laneCompressor.lowMidHz[0] = 250.0 + 1.0e-8;
    // Rerunning with unchanged parameters must leave the nearly equal stored value alone.
    c.path.configureEngine();
    EXPECT_EQ(c.path.laneCompressor.lowMidHz[0], 250.0 + 1.0e-8);
    // Lane B alone changes nothing in Stereo Linked mode.
    c.path.parameters.crossoverBLowMidHz = 400.0f;
    c.path.configureEngine();
    // 250 is lane A's crossover, mirrored into lane B.
    EXPECT_EQ(c.path.laneCompressor.lowMidHz[1], 250.0);
}

// The mid band's threshold of 15 dB plus its runtime offset of 10 dB comes out at 20 dB, the same
// value the disabled low band gets. Ratio code 5 maps to 10. Release code 9 clamps to 6. A mix of
// 40 % becomes 0.4. The makeup offset is kept separate from makeupDb.
TEST(VrelSignalPathConfigurationTest, BandSettingsFollowTheirRecords)
{
    VrelParameters p = makeDefaultVrelParameters();
    p.channelMode = 2;
    p.kneeDb = 6.0f;
    p.autoMakeup = 1;
    p.detectorMode = 0;
    VrelBandParameters& midA = p.bands[vrelBandIndex(1, 0)];
    midA.thresholdDb = 15.0f;
    midA.autoThresholdOffsetDb = 10.0f;
    midA.ratio = 5;
    midA.makeupDb = 3.0f;
    midA.autoMakeupOffsetDb = -2.0f;
    midA.mixPct = 40.0f;
    midA.attack = 2;
    midA.release = 9;
    Configured c(p);
    const auto& s = c.band(1, 0);
    EXPECT_EQ(s.thresholdDb, 20.0f);
    EXPECT_EQ(s.ratio, 10.0f);
    EXPECT_EQ(s.kneeDb, 6.0f);
    EXPECT_EQ(s.makeupDb, 3.0f);
    EXPECT_EQ(s.makeupOffsetDb, -2.0f);
    EXPECT_FLOAT_EQ(s.mix, 0.4f);
    EXPECT_TRUE(s.autoMakeup);
    EXPECT_EQ(s.attack, 2);
    EXPECT_EQ(s.release, 6);
    // The global detector mode reaches every lane detector, not only the configured band.
    for (const VrelDetectorWrapper& detector : c.path.laneCompressor.detectors)
        EXPECT_EQ(detector.getTargetParams().mode, 0);

    // The low band is switched off in the defaults: neutral whatever its record says.
    const auto& lowA = c.band(0, 0);
    EXPECT_EQ(lowA.thresholdDb, 20.0f);
    EXPECT_EQ(lowA.ratio, 1.0f);
    EXPECT_EQ(lowA.makeupDb, 0.0f);
    EXPECT_FALSE(lowA.autoMakeup);
    // The disabled low band also opens lane A's low/mid edge down to 20 Hz.
    EXPECT_EQ(c.path.laneCompressor.lowMidHz[0], 20.0);
}

// In lane A the soloed mid band plays even though it is muted, and its unsoloed neighbours go to
// gain 0. Lane B ignores lane A's solo, so only its own muted high band is silenced.
TEST(VrelSignalPathConfigurationTest, SoloOutranksMuteWithinALaneOnly)
{
    VrelParameters p = makeDefaultVrelParameters();
    p.channelMode = 1;
    p.bands[vrelBandIndex(1, 0)].solo = true;
    p.bands[vrelBandIndex(1, 0)].mute = true;
    p.bands[vrelBandIndex(2, 1)].mute = true;
    Configured c(p);
    EXPECT_EQ(c.band(0, 0).outputGain, 0.0f);
    EXPECT_EQ(c.band(1, 0).outputGain, 1.0f);
    EXPECT_EQ(c.band(2, 0).outputGain, 0.0f);
    EXPECT_EQ(c.band(0, 1).outputGain, 1.0f);
    EXPECT_EQ(c.band(1, 1).outputGain, 1.0f);
    EXPECT_EQ(c.band(2, 1).outputGain, 0.0f);
}

TEST(VrelSignalPathConfigurationTest, WrapperParametersWaitForPrepare)
{
    VrelSignalPath path;
    VrelParameters p = makeDefaultVrelParameters();
    p.inputTrimDb = 6.0f;
    p.quality = 3;
    path.setParameters(p);
    // Before prepare, setParameters leaves the trim target at 0 dB; prepare then applies the
    // stored 6 dB.
    EXPECT_EQ(path.trim.inputTargetDb, 0.0f);
    path.prepare(48000.0, 256);
    EXPECT_EQ(path.trim.inputTargetDb, 6.0f);
    // Every quality code from 0 to 4 reports zero latency and zero dry delay.
    for (int q = 0; q < 5; ++q)
    {
        p.quality = q;
        path.setParameters(p);
        EXPECT_EQ(path.latencySamples(), 0);
        EXPECT_EQ(path.dryWet.telemetry().dryDelaySamples, 0);
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

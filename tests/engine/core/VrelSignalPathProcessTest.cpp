/*
 * Tests the signal path running inside the full plugin core, block by block. The checks cover when
 * the compressor step is skipped and when it runs, what the detectors hear (external key,
 * sidechain tilt, runtime offsets), band mute and solo fades, mono against stereo, channel
 * listening, bypass, the gain-reduction traces and the telemetry. The fixture prepares at kRate
 * with 480-sample blocks. Each test edits params and calls apply() before run() feeds the whole
 * signal through runBlocks. Most checks read core.signalPath fields afterwards, so they describe
 * only the last block processed.
 */
#include "engine/core/VrelPluginCore.h"
#include "engine/core/VrelSignalPath.h"

#include "support/EngineHarness.h"
#include "support/EngineTestConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using test_support::peakOf;
using test_support::rmsDb;
using test_support::runBlocks;
using test_support::Signal;
using test_support::sineSignal;
using test_support::silentSignal;
using Step = VrelSignalPath::CompressionStep;

// The smoothing test treats this block as 480 / 48000 s, which is 10 ms.
constexpr int kBlock = 480;
constexpr int kSecond = 48000;

// The amplitude must be above 0; for example 0.5 gives about -6.02 dB.
double dbOf(double amplitude)
{
    return 20.0 * std::log10(amplitude);
}

/// A prepared core whose parameters a test adjusts before it runs blocks.
class VrelSignalPathProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        params = makeDefaultVrelParameters();
        core.prepare(kRate, kBlock);
    }

    // Parameter edits reach the core only through this call. Tests that never call it run with
    // whatever the core held after prepare.
    void apply() { core.setParameterSnapshot(params); }

    Signal run(const Signal& in, const Signal* key = nullptr) { return runBlocks(core, in, kBlock, key); }

    VrelBandParameters& band(int b, int l) { return params.bands[vrelBandIndex(b, l)]; }

    /// Level change in dB of a sine's last 100 ms through the engine.
    double gainDb(const Signal& in, const Signal* key = nullptr)
    {
        // The last 4800 samples (100 ms at 48 kHz) are measured so that the attack has settled.
        // Input and output are compared at the same indices, which assumes zero latency. A
        // negative result means the level was reduced.
        const Signal out = run(in, key);
        const int n = in.length();
        return rmsDb(out.channels[0], n - 4800, n) - rmsDb(in.channels[0], n - 4800, n);
    }

    VrelParameters params{};
    VrelPluginCore core;
};

TEST_F(VrelSignalPathProcessTest, SilenceSkipsTheCompressorAndStaysSilent)
{
    // Digital silence must take the ObserveSilence path and come out as exact zeros.
    const Signal out = run(silentSignal(kBlock * 4));
    EXPECT_EQ(core.signalPath.lastCompressionStep, Step::ObserveSilence);
    EXPECT_EQ(peakOf(out.channels[0], 0, out.length()), 0.0f);
    EXPECT_EQ(peakOf(out.channels[1], 0, out.length()), 0.0f);
}

TEST_F(VrelSignalPathProcessTest, QuietDefaultSignalPassesUnchangedWithoutTheCompressor)
{
    // An amplitude of 0.03 is about -30.5 dBFS, below the default settings' threshold, so the
    // block is skipped and the output must match the input bit for bit.
    const Signal in = sineSignal(1000.0, 0.03, kBlock * 10);
    const Signal out = run(in);
    EXPECT_EQ(core.signalPath.lastCompressionStep, Step::ObserveSubthreshold);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < in.length(); ++i)
            ASSERT_EQ(out.channels[c][i], in.channels[c][i]) << "channel " << c << " sample " << i;
}

TEST_F(VrelSignalPathProcessTest, AnyChangeAfterTheCompressorMakesItRun)
{
    struct Case
    {
        const char* name;
        void (*change)(VrelParameters&);
    };
    // Each change acts on something the compressor step feeds, so a skipped block would sound
    // wrong. One block is enough to check the chosen step.
    const Case cases[] = {
        { "makeup 1 dB", [](VrelParameters& p) { p.makeupGainDb = 1.0f; } },
        { "auto makeup", [](VrelParameters& p) { p.autoMakeup = 1; } },
        { "dry/wet 99", [](VrelParameters& p) { p.dryWetPct = 99.0f; } },
        { "colour", [](VrelParameters& p) { p.colorMode = 1; } },
        { "drive", [](VrelParameters& p) { p.drivePct = 10.0f; } },
        { "bypass", [](VrelParameters& p) { p.bypass = 1; } },
        { "sidechain listen", [](VrelParameters& p) { p.sidechainListen = 1; } },
        { "channel listen", [](VrelParameters& p) { p.msListen = 1; } },
        { "band makeup", [](VrelParameters& p) { p.bands[vrelBandIndex(1, 1)].makeupDb = 1.0f; } },
        { "auto GR", [](VrelParameters& p) { p.bands[vrelBandIndex(1, 0)].autoGr = 1; } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        params = makeDefaultVrelParameters();
        c.change(params);
        apply();
        run(sineSignal(1000.0, 0.03, kBlock));
        EXPECT_EQ(core.signalPath.lastCompressionStep, Step::RunCompressor);
    }
}

TEST_F(VrelSignalPathProcessTest, RepairedNonFiniteInputRunsTheCompressor)
{
    Signal in = sineSignal(1000.0, 0.03, kBlock);
    // A single NaN on channel 1 must force the full path, and every output sample must come out
    // finite.
    in.channels[1][100] = std::numeric_limits<float>::quiet_NaN();
    const Signal out = run(in);
    EXPECT_EQ(core.signalPath.lastCompressionStep, Step::RunCompressor);
    for (float x : out.channels[1])
        ASSERT_TRUE(std::isfinite(x));
}

TEST_F(VrelSignalPathProcessTest, HeldGainReductionKeepsTheCompressorRunningThroughSilence)
{
    params.bands[vrelBandIndex(1, 0)].thresholdDb = -30.0f;
    apply();
    // A 0.5 amplitude (-6 dBFS) against a -30 dB threshold for half a second builds more than 0.5
    // dB of reduction. The following silent block must keep running while that reduction is held.
    run(sineSignal(1000.0, 0.5, kSecond / 2));
    ASSERT_GT(core.signalPath.laneCompressor.bandGainReductionDb[1][0], 0.5f);
    run(silentSignal(kBlock));
    EXPECT_EQ(core.signalPath.lastCompressionStep, Step::RunCompressor);
    // Released in silence, the compressor stops running and the published value decays to 0.
    const Signal silence = silentSignal(kBlock);
    // The loop is capped at 2000 blocks (20 s) in case the release never ends.
    for (int i = 0; i < 2000 && core.signalPath.lastCompressionStep == Step::RunCompressor; ++i)
        run(silence);
    ASSERT_EQ(core.signalPath.lastCompressionStep, Step::ObserveSilence);
    float previous = core.bandGainReductionDb(1, 0);
    for (int i = 0; i < 100; ++i)
    {
        run(silence);
        // Once the step is skipped, the published value may only fall, and after 100 more blocks
        // it must be below 1e-4 dB.
        ASSERT_LE(core.bandGainReductionDb(1, 0), previous);
        previous = core.bandGainReductionDb(1, 0);
    }
    EXPECT_LT(previous, 1.0e-4f);
}

TEST_F(VrelSignalPathProcessTest, PublishedBandGainReductionMovesOneBlockOfA150MsSmoothing)
{
    params.bands[vrelBandIndex(1, 0)].thresholdDb = -30.0f;
    apply();
    run(sineSignal(1000.0, 0.5, kBlock));
    const float target = core.signalPath.laneCompressor.bandGainReductionDb[1][0];
    ASSERT_GT(target, 0.0f);
    // This is one step of a 150 ms one-pole smoothing over a 10 ms block: 1 - exp(-0.01 / 0.15) =
    // 1 - exp(-0.0667) ≈ 0.0645 of the target.
    const float expected = target * (1.0f - std::exp(-(480.0f / 48000.0f) / 0.15f));
    EXPECT_NEAR(core.bandGainReductionDb(1, 0), expected, 1.0e-6f * target);
    EXPECT_NEAR(expected / target, 0.0645f, 1.0e-3f);
}

// ---- what the detectors hear decides, not only the main signal ---------------------------------

TEST_F(VrelSignalPathProcessTest, QuietMainUnderALoudExternalKeyIsDucked)
{
    // Detector source 1 selects the external key. A 0.003 main signal is about -50 dBFS and the
    // 0.9 key about -0.9 dBFS, so only the key can push the detector past -30 dB.
    params.detectorSource = 1;
    band(1, 0).thresholdDb = -30.0f;
    band(1, 0).ratio = 6;
    apply();
    const Signal main = sineSignal(1000.0, 0.003, kSecond); // -50 dBFS: alone it cannot compress
    const Signal key = sineSignal(200.0, 0.9, kSecond);
    EXPECT_LT(gainDb(main, &key), -6.0);
    EXPECT_EQ(core.signalPath.lastCompressionStep, Step::RunCompressor);
}

TEST_F(VrelSignalPathProcessTest, SilentMainUnderALoudExternalKeyStillRunsTheCompressor)
{
    params.detectorSource = 1;
    band(1, 0).thresholdDb = -30.0f;
    apply();
    const Signal key = sineSignal(200.0, 0.9, kBlock * 4);
    // The silent main signal must not take the silence shortcut while the key alone drives more
    // than 1 dB of reduction.
    run(silentSignal(kBlock * 4), &key);
    EXPECT_EQ(core.signalPath.lastCompressionStep, Step::RunCompressor);
    EXPECT_GT(core.signalPath.laneCompressor.bandGainReductionDb[1][0], 1.0f);
}

TEST_F(VrelSignalPathProcessTest, PositiveSidechainTiltCanLiftTheDetectorAboveTheThreshold)
{
    band(1, 0).thresholdDb = -20.0f;
    band(1, 0).ratio = 6;
    apply();
    // 12 kHz at -29 dBFS: the main signal stays below the threshold minus the knee.
    const Signal in = sineSignal(12000.0, 0.035, kSecond);
    // The flat run must be within 0.01 dB of unity. reset() before the tilted run clears the
    // detector state that run left behind.
    const double flat = gainDb(in);
    EXPECT_NEAR(flat, 0.0, 0.01);

    params.sidechainTiltDbPerOct = 6.0f;
    apply();
    core.reset();
    EXPECT_LT(gainDb(in), -1.0);
}

TEST_F(VrelSignalPathProcessTest, TheRuntimeThresholdOffsetCountsInTheThresholdTest)
{
    band(1, 0).thresholdDb = 0.0f;
    band(1, 0).autoThresholdOffsetDb = -30.0f;
    band(1, 0).ratio = 6;
    // The 0 dB threshold plus the -30 dB offset sets an effective threshold of -30 dB.
    apply();
    // -20 dBFS is far below the 0 dB threshold but above the effective -30 dB.
    EXPECT_LT(gainDb(sineSignal(1000.0, 0.1, kSecond)), -3.0);
}

TEST_F(VrelSignalPathProcessTest, ARuntimeMakeupOffsetIsHeardOnQuietMaterial)
{
    band(1, 0).autoMakeupOffsetDb = 6.0f;
    apply();
    // An amplitude of 0.01 is -40 dBFS, below the threshold, so the 6 dB offset is heard directly,
    // within 0.5 dB, and it forces the compressor step.
    EXPECT_NEAR(gainDb(sineSignal(1000.0, 0.01, kSecond)), 6.0, 0.5);
    EXPECT_EQ(core.signalPath.lastCompressionStep, Step::RunCompressor);
}

TEST_F(VrelSignalPathProcessTest, AMutedBandStaysSilentOnQuietMaterial)
{
    band(1, 0).mute = true;
    apply();
    const Signal in = sineSignal(1000.0, 0.01, kSecond / 2);
    const Signal out = run(in);
    // Only the second quarter second is measured, leaving time for the mute fade. The result must
    // be 60 dB under the input.
    EXPECT_LT(rmsDb(out.channels[0], kSecond / 4, kSecond / 2), rmsDb(in.channels[0], 0, kSecond / 2) - 60.0);
}

TEST_F(VrelSignalPathProcessTest, ASoloedBandSilencesTheOtherBandsOnQuietMaterial)
{
    params.bandLowEnable = 1;
    params.bandHighEnable = 1;
    band(2, 0).solo = true;
    apply();
    // With the low and high bands enabled, a 100 Hz tone sits in the low band, so soloing the high
    // band must take it down by more than 40 dB.
    const Signal in = sineSignal(100.0, 0.01, kSecond / 2);
    const Signal out = run(in);
    EXPECT_LT(rmsDb(out.channels[0], kSecond / 4, kSecond / 2), rmsDb(in.channels[0], 0, kSecond / 2) - 40.0);
}

TEST_F(VrelSignalPathProcessTest, AnUnmutedBandFadesInBeforeBlocksAreSkippedAgain)
{
    band(1, 0).mute = true;
    apply();
    const Signal quiet = sineSignal(1000.0, 0.01, kBlock);
    run(quiet);
    band(1, 0).mute = false;
    apply();
    run(quiet);
    // The fade back in after unmuting keeps the compressor running, with at most 50 further blocks
    // allowed. Only once the smoothed gain is exactly 1 does the next block return to the
    // subthreshold skip.
    EXPECT_EQ(core.signalPath.lastCompressionStep, Step::RunCompressor);
    for (int i = 0; i < 50 && core.signalPath.lastCompressionStep == Step::RunCompressor; ++i)
        run(quiet);
    EXPECT_EQ(core.signalPath.laneCompressor.smoothedOutputGain[1][0], 1.0f);
    run(quiet);
    EXPECT_EQ(core.signalPath.lastCompressionStep, Step::ObserveSubthreshold);
}

// ---- block shapes, listening and routing --------------------------------------------------------

TEST_F(VrelSignalPathProcessTest, AMonoBlockSoundsLikeItsStereoTwin)
{
    band(1, 0).thresholdDb = -30.0f;
    params.colorMode = 2;
    params.drivePct = 50.0f;
    apply();
    // A 0.5 amplitude against a -30 dB threshold, with colour and drive on, makes the comparison
    // exercise compression and colour, not a plain pass-through.
    const Signal stereo = run(sineSignal(300.0, 0.5, kSecond / 4, 2));

    VrelPluginCore monoCore;
    monoCore.prepare(kRate, kBlock);
    monoCore.setParameterSnapshot(params);
    // The mono core is freshly prepared with the same parameters, and its only channel must equal
    // the stereo left channel bit for bit.
    const Signal mono = runBlocks(monoCore, sineSignal(300.0, 0.5, kSecond / 4, 1), kBlock);
    ASSERT_EQ(mono.channelCount(), 1);
    for (int i = 0; i < mono.length(); ++i)
        ASSERT_EQ(mono.channels[0][i], stereo.channels[0][i]) << "sample " << i;
}

TEST_F(VrelSignalPathProcessTest, ChannelListenPlaysTheChosenLane)
{
    Signal in = sineSignal(1000.0, 0.2, kSecond / 4);
    // The left channel is 0.2 and the right 0.05 in amplitude, so the mid and side results differ
    // from both inputs.
    in.channels[1] = sineSignal(1000.0, 0.05, kSecond / 4).channels[0];
    const int settled = kSecond / 8;
    const auto check = [&](int channelMode, int msListen, auto expectedLeft, auto expectedRight)
    {
        params = makeDefaultVrelParameters();
        params.channelMode = channelMode;
        params.msListen = msListen;
        VrelPluginCore fresh;
        fresh.prepare(kRate, kBlock);
        fresh.setParameterSnapshot(params);
        // A fresh core per case keeps state from leaking between listen settings. Only samples
        // from 1/8 s on are compared, after the listen switch has settled.
        const Signal out = runBlocks(fresh, in, kBlock);
        for (int i = settled; i < in.length(); ++i)
        {
            const float l = in.channels[0][i];
            const float r = in.channels[1][i];
            ASSERT_NEAR(out.channels[0][i], expectedLeft(l, r), 1.0e-6f) << "sample " << i;
            ASSERT_NEAR(out.channels[1][i], expectedRight(l, r), 1.0e-6f) << "sample " << i;
        }
    };
    {
        SCOPED_TRACE("L/R, lane A");
        check(1, 1, [](float l, float) { return l; }, [](float, float) { return 0.0f; });
    }
    {
        SCOPED_TRACE("L/R, lane B");
        check(1, 2, [](float, float) { return 0.0f; }, [](float, float r) { return r; });
    }
    {
        SCOPED_TRACE("M/S, mid");
        check(2, 1, [](float l, float r) { return (l + r) * 0.5f; }, [](float l, float r) { return (l + r) * 0.5f; });
    }
    {
        SCOPED_TRACE("M/S, side");
        // Side listening puts (l - r) / 2 on the left output and its negation on the right.
        check(2, 2, [](float l, float r) { return (l - r) * 0.5f; }, [](float l, float r) { return -(l - r) * 0.5f; });
    }
    {
        SCOPED_TRACE("Stereo Linked ignores the listen code");
        check(0, 2, [](float l, float) { return l; }, [](float, float r) { return r; });
    }
}

TEST_F(VrelSignalPathProcessTest, BypassPlaysTheTrimmedDryInputAfterTheCrossfade)
{
    // The -30 dB threshold would compress this 0.5 sine if it were processed, so the trimmed-dry
    // match proves the bypass route.
    band(1, 0).thresholdDb = -30.0f;
    params.bypass = 1;
    params.inputTrimDb = -6.0f;
    apply();
    // After a reset the trim glides back to its target.
    core.reset();
    const Signal in = sineSignal(1000.0, 0.5, kSecond);
    const Signal out = run(in);
    const float trim = static_cast<float>(std::pow(10.0, -6.0 / 20.0));
    // From half a second on, the trim glide and the bypass crossfade have finished, so the output
    // must be the input times 10^(-6/20) ≈ 0.501.
    for (int i = kSecond / 2; i < in.length(); ++i)
        ASSERT_NEAR(out.channels[0][i], in.channels[0][i] * trim, 1.0e-6f) << "sample " << i;
    VrelTelemetrySnapshot lastGood;
    EXPECT_EQ(core.telemetry(lastGood).routeCode, static_cast<std::uint8_t>(RuntimeRoute::Bypass));
}

TEST_F(VrelSignalPathProcessTest, TheGainReductionTraceShowsTheCompressorsReduction)
{
    band(1, 0).thresholdDb = -30.0f;
    band(1, 0).ratio = 6;
    apply();
    run(sineSignal(1000.0, 0.5, kSecond / 2));
    const VrelSignalPath& path = core.signalPath;
    // Only the last block's buffers are still held. Samples under 1e-3 in amplitude are skipped
    // because the log of their ratio is unstable, and samples where out is not below ref are
    // skipped too.
    for (int i = 0; i < kBlock; ++i)
    {
        const float ref = std::fabs(path.referenceBuffer[0][i]);
        const float out = std::fabs(path.workBuffer[0][i]);
        if (ref > 1.0e-3f && out > 1.0e-3f && ref > out)
        {
            // The work buffer has been through colour and makeup since; with both neutral it
            // still holds the compressor's output.
            ASSERT_NEAR(path.grTrace[i], 20.0f * std::log10(ref / out), 1.0e-3f) << "sample " << i;
            // The gain trace is the exact negation of the reduction trace.
            ASSERT_EQ(path.gainTrace[i], -path.grTrace[i]);
        }
    }
    VrelTelemetrySnapshot lastGood;
    EXPECT_GT(core.telemetry(lastGood).gainReductionDb, 3.0f);
}

TEST_F(VrelSignalPathProcessTest, ASkippedBlockTracesNoReduction)
{
    run(sineSignal(1000.0, 0.03, kBlock));
    ASSERT_EQ(core.signalPath.lastCompressionStep, Step::ObserveSubthreshold);
    for (int i = 0; i < kBlock; ++i)
    {
        ASSERT_EQ(core.signalPath.grTrace[i], 0.0f);
        // A skipped block writes a reduction of 0 and a gain of -0.0, so the gain trace stays the
        // negation of the reduction trace here as well.
        ASSERT_TRUE(std::signbit(core.signalPath.gainTrace[i]));
    }
}

TEST_F(VrelSignalPathProcessTest, TelemetryDescribesTheBlock)
{
    params.channelMode = 2;
    params.colorMode = 3;
    // The missing sidechain must raise externalSidechainMissing, while the route still reports
    // Processed.
    params.detectorSource = 1; // external, but the host gives no sidechain
    apply();
    run(sineSignal(1000.0, 0.5, kSecond / 10));
    VrelTelemetrySnapshot lastGood;
    const VrelTelemetrySnapshot t = core.telemetry(lastGood);
    // A peak of 0.5 is about -6.02 dBFS, checked to within 0.5 dB.
    EXPECT_NEAR(t.inputPeakDb, dbOf(0.5), 0.5);
    EXPECT_EQ(t.channelModeCode, 2);
    EXPECT_EQ(t.colorModeCode, 3);
    EXPECT_EQ(t.detectorSourceCode, 1);
    EXPECT_TRUE(t.externalSidechainMissing);
    EXPECT_FALSE(t.stateMissingParameters);
    EXPECT_EQ(t.qualityCode, 0);
    EXPECT_EQ(t.routeCode, static_cast<std::uint8_t>(RuntimeRoute::Processed));
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

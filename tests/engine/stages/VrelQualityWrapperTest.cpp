/*
 * Tests VrelQualityWrapper, which holds quality requests pending until completeSetupBoundarySwitch
 * applies them to its engine. Whatever mode is requested, the idle telemetry reports Live at a
 * factor of 1 with zero latency. The static sanitizers and isValid are checked directly.
 */
#include "engine/stages/VrelQualityWrapper.h"

#include <gtest/gtest.h>
#include <limits>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
// The telemetry expected of an idle wrapper: Live both active and requested, factor 1, no latency,
// and nothing pending or changed.
void expectOneTimesIdle(const QualityTelemetry& t)
{
    EXPECT_EQ(t.activeMode, QualityMode::Live);
    EXPECT_EQ(t.requestedMode, QualityMode::Live);
    EXPECT_EQ(t.factor, 1);
    EXPECT_EQ(t.latencySamples, 0);
    EXPECT_EQ(t.publishedLatencySamples, 0);
    EXPECT_FALSE(t.switchPending);
    EXPECT_FALSE(t.latencyChanged);
}

TEST(VrelQualityWrapper, EveryModeRunsAtOneTimesWithoutLatency)
{
    // isValid rejects code 4 and 255 lies beyond it, so invalid codes must also run at factor 1.
    for (const int code : { 0, 1, 2, 3, 4, 255 })
    {
        SCOPED_TRACE(code);
        const auto mode = static_cast<QualityMode>(code);
        VrelQualityWrapper quality;
        quality.prepare({ mode, 96000.0, 256 });
        expectOneTimesIdle(quality.telemetry());
        EXPECT_EQ(quality.engine.getFactor(), 1);
        EXPECT_EQ(quality.engine.getMaxBlockSize(), 256);

        // The signal path's hand-over: request, then the setup boundary.
        quality.requestQuality(mode);
        expectOneTimesIdle(quality.telemetry());
        quality.completeSetupBoundarySwitch();
        expectOneTimesIdle(quality.telemetry());
    }
}

TEST(VrelQualityWrapper, RequestBeforePrepareWaitsForTheBoundary)
{
    VrelQualityWrapper quality;
    // A request made before prepare stays pending, and the boundary call is what prepares the
    // engine.
    quality.requestQuality(QualityMode::Master);
    EXPECT_TRUE(quality.telemetry().switchPending);
    EXPECT_FALSE(quality.engine.isPrepared());
    quality.completeSetupBoundarySwitch();
    EXPECT_TRUE(quality.engine.isPrepared());
    expectOneTimesIdle(quality.telemetry());
}

TEST(VrelQualityWrapper, StateRecallRequestIsAppliedAtTheBoundary)
{
    VrelQualityWrapper quality;
    quality.prepare({ QualityMode::Live, 48000.0, 512 });
    quality.requestStateRecallQuality(QualityMode::Mix, 44100.0, 1024);
    EXPECT_TRUE(quality.telemetry().switchPending);
    quality.completeSetupBoundarySwitch();
    expectOneTimesIdle(quality.telemetry());
    // The recalled rate and block size reach the engine only at the boundary.
    EXPECT_EQ(quality.engine.getOversampledRate(), 44100.0);
    EXPECT_EQ(quality.engine.getMaxBlockSize(), 1024);
    // invariantHolds passes for the engine's 44100 and 1024 even though Master is named and Mix
    // was requested, but fails at 48000.
    EXPECT_TRUE(quality.invariantHolds(QualityMode::Master, 44100.0, 1024));
    EXPECT_FALSE(quality.invariantHolds(QualityMode::Live, 48000.0, 1024));
}

TEST(VrelQualityWrapper, ResetAudioStateKeepsThePolicyFlags)
{
    VrelQualityWrapper quality;
    quality.prepare({ QualityMode::Live, 48000.0, 512 });
    quality.requestStateRecallQuality(QualityMode::Live, 96000.0, 512);
    // resetAudioState leaves a pending switch pending; only the boundary call clears it.
    quality.resetAudioState();
    EXPECT_TRUE(quality.telemetry().switchPending);
    quality.completeSetupBoundarySwitch();
    quality.resetAudioState();
    expectOneTimesIdle(quality.telemetry());
}

TEST(VrelQualityWrapper, Sanitizers)
{
    // Non-positive rates become 1.0 while NaN becomes 48000, and non-positive block sizes become
    // 1.
    EXPECT_EQ(VrelQualityWrapper::sanitizeSampleRate(-1.0), 1.0);
    EXPECT_EQ(VrelQualityWrapper::sanitizeSampleRate(0.0), 1.0);
    EXPECT_EQ(VrelQualityWrapper::sanitizeSampleRate(std::numeric_limits<double>::quiet_NaN()), 48000.0);
    EXPECT_EQ(VrelQualityWrapper::sanitizeSampleRate(96000.0), 96000.0);
    EXPECT_EQ(VrelQualityWrapper::sanitizeMaxBlockSize(0), 1);
    EXPECT_EQ(VrelQualityWrapper::sanitizeMaxBlockSize(-5), 1);
    EXPECT_EQ(VrelQualityWrapper::sanitizeMaxBlockSize(300), 300);
    EXPECT_TRUE(VrelQualityWrapper::isValid(QualityMode::Master));
    EXPECT_FALSE(VrelQualityWrapper::isValid(static_cast<QualityMode>(4)));
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

// Automatic gain-reduction targeting: the step, the hand-offs from the message thread and from
// other threads, the channel-listen reset and the deferred notifications.
#include "parameters/VrelParameterIds.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using test_support::heldPlainValue;
using test_support::hostParameter;
using test_support::rawValue;
using test_support::runSineBlocks;
using test_support::setPlainNotifying;

constexpr double kAutoGrRate = 48000.0;
constexpr int kAutoGrBlock = 512;
// 512 / 48000 s, about 0.010667 s; the step intervals below are counted in these blocks.
constexpr float kBlockSeconds = static_cast<float>(kAutoGrBlock / kAutoGrRate);
constexpr double kLoud = 0.1;     // -20 dBFS: far below every default threshold, well above -90 dBFS
constexpr double kQuiet = 1.8e-5; // about -95 dBFS

/// Runs `action` on a thread that is not the message thread, as host automation does.
template <typename Action>
void onAnotherThread(Action&& action)
{
    // The thread is joined at once, so the action has finished before the caller goes on, yet it
    // ran off the message thread.
    std::thread(std::forward<Action>(action)).join();
}

/// A prepared processor whose telemetry has seen a loud input, so the step is not frozen.
void prepareWithLoudInput(PluginProcessor& processor)
{
    processor.prepareToPlay(kAutoGrRate, kAutoGrBlock);
    // One block at kLoud gives the telemetry a level above the quiet limit, so the step is not
    // frozen.
    runSineBlocks(processor, 1, kAutoGrBlock, kAutoGrRate, kLoud);
}

TEST(PluginProcessorAutoGrTest, FirstStepAfterAResetComesWithTheFirstQualifyingBlock)
{
    PluginProcessor processor;
    // Auto GR on for the low band of lane A, target 3 dB; the rest keeps its defaults.
    setPlainNotifying(processor, ids::bandLowAAutoGr, 1.0f);
    setPlainNotifying(processor, ids::bandLowATargetGrDb, 3.0f);
    processor.prepareToPlay(kAutoGrRate, kAutoGrBlock);
    // Releasing and preparing again is the reset this case is about.
    processor.releaseResources();
    processor.prepareToPlay(kAutoGrRate, kAutoGrBlock);

    // The first block measures no gain reduction: error 3 dB, slope 0.75 (4:1), so a step of
    // -4 dB limited to 2 x (0.2 + 512/48000) s.
    runSineBlocks(processor, 1, kAutoGrBlock, kAutoGrRate, kLoud);
    // -2 x (0.2 + 0.010667) = -0.42133 dB, the rate limit on the -4 dB step the error asks for.
    const float expected = -2.0f * (0.2f + kBlockSeconds);
    // Both lanes carry the step, since in the default mode lane B follows lane A.
    for (int lane = 0; lane < 2; ++lane)
    {
        SCOPED_TRACE(lane);
        EXPECT_NEAR(processor.runtimeThresholdOffsetDb[lane][0].load(), expected, 1.0e-5f);
        EXPECT_EQ(processor.runtimeMakeupOffsetDb[lane][0].load(), 0.0f);
    }
    EXPECT_NEAR(expected, -0.4213f, 1.0e-4f);
    // The timer restarts at 0 once a step has been taken.
    EXPECT_EQ(processor.autoGrTimerSeconds[0][0].load(), 0.0f);

    // The next step waits for 0.2 s of audio.
    const int blocksToNextStep = static_cast<int>(std::ceil(0.2 / kBlockSeconds));
    // 18 blocks, about 0.192 s, are not yet the 0.2 s interval: the offset stays put.
    runSineBlocks(processor, blocksToNextStep - 1, kAutoGrBlock, kAutoGrRate, kLoud);
    EXPECT_NEAR(processor.runtimeThresholdOffsetDb[0][0].load(), expected, 1.0e-5f);
    // The 19th block, about 0.203 s, brings the second step, which lowers the threshold by more
    // than 0.1 dB.
    runSineBlocks(processor, 1, kAutoGrBlock, kAutoGrRate, kLoud);
    EXPECT_LT(processor.runtimeThresholdOffsetDb[0][0].load(), expected - 0.1f);
}

TEST(PluginProcessorAutoGrTest, ANewProcessorWaitsForAFirstStepInterval)
{
    PluginProcessor processor;
    setPlainNotifying(processor, ids::bandLowAAutoGr, 1.0f);
    processor.prepareToPlay(kAutoGrRate, kAutoGrBlock);
    // 19 blocks, as in the case above; here the processor was prepared only once.
    const int blocksToFirstStep = static_cast<int>(std::ceil(0.2 / kBlockSeconds));
    runSineBlocks(processor, blocksToFirstStep - 1, kAutoGrBlock, kAutoGrRate, kLoud);
    // After 18 blocks no step has been taken yet.
    EXPECT_EQ(processor.runtimeThresholdOffsetDb[0][0].load(), 0.0f);
    runSineBlocks(processor, 1, kAutoGrBlock, kAutoGrRate, kLoud);
    EXPECT_LT(processor.runtimeThresholdOffsetDb[0][0].load(), 0.0f);
}

TEST(PluginProcessorAutoGrTest, SplitModesSteerLaneBWithItsOwnParameters)
{
    PluginProcessor processor;
    // Channel mode 1 is a split mode, so lane B's mid band answers to its own Auto GR switch and
    // target.
    setPlainNotifying(processor, ids::channelMode, 1.0f);
    setPlainNotifying(processor, ids::bandMidBAutoGr, 1.0f);
    setPlainNotifying(processor, ids::bandMidBTargetGrDb, 6.0f);
    prepareWithLoudInput(processor);

    // Lane 1, band 1, measured 0 dB against a 6 dB target: the threshold must go down, and the
    // call reports that it moved.
    EXPECT_TRUE(processor.updateAutoThresholdForTarget(1, 1, 0.0f, 0.25f));
    EXPECT_LT(processor.runtimeThresholdOffsetDb[1][1].load(), 0.0f);
    // Lane A is not linked to lane B in this mode and keeps a zero offset.
    EXPECT_EQ(processor.runtimeThresholdOffsetDb[0][1].load(), 0.0f);

    // Lane A's switch is off: its step clears lane A only.
    processor.runtimeMakeupOffsetDb[0][1].store(2.0f);
    // Lane A's switch is off, so the call moves nothing and reports false.
    EXPECT_FALSE(processor.updateAutoThresholdForTarget(0, 1, 0.0f, 0.25f));
    EXPECT_EQ(processor.runtimeMakeupOffsetDb[0][1].load(), 0.0f);
    EXPECT_LT(processor.runtimeThresholdOffsetDb[1][1].load(), 0.0f);
}

TEST(PluginProcessorAutoGrTest, MakeupFollowsTheMeasurementInsideTheCloseEnoughZone)
{
    PluginProcessor processor;
    setPlainNotifying(processor, ids::bandLowAAutoGr, 1.0f);
    prepareWithLoudInput(processor);
    // A measured 2.7 dB lies close enough to the default target that the threshold stays and
    // makeup takes the measured value instead; the call reports no threshold move.
    EXPECT_FALSE(processor.updateAutoThresholdForTarget(0, 0, 2.7f, 0.25f));
    EXPECT_FLOAT_EQ(processor.runtimeMakeupOffsetDb[0][0].load(), 2.7f);
    EXPECT_FLOAT_EQ(processor.runtimeMakeupOffsetDb[1][0].load(), 2.7f); // lane B follows lane A
    EXPECT_EQ(processor.runtimeThresholdOffsetDb[0][0].load(), 0.0f);
}

TEST(PluginProcessorAutoGrTest, ThresholdStepFollowsRatioErrorAndRate)
{
    struct Case
    {
        const char* name;
        float ratioChoice; // NaN: the ratio cannot be read
        float measured;
        float target;
        float rate;
        float expectedStep;
    };
    // Step = -error / slope, slope 1 - 1/ratio: 0.6 / 0.75 = 0.8, 0.6 / (1/3) = 1.8; the error is
    // capped at 12 dB and the step limited to 2 x rate dB, so rate 0.05 allows 0.1 dB; an error of
    // 0.2 dB falls in the dead band.
    const Case cases[] = {
        { "4:1, error 0.6", 3.0f, 2.4f, 3.0f, 1.0f, -0.8f },
        { "1.5:1 gives slope 1/3", 0.0f, 2.4f, 3.0f, 1.0f, -1.8f },
        { "unreadable ratio counts as 4:1", NAN, 2.4f, 3.0f, 1.0f, -0.8f },
        { "too much reduction raises the threshold", 3.0f, 3.6f, 3.0f, 1.0f, 0.8f },
        { "error 20 counts as 12, limited to 2 dB", 3.0f, 0.0f, 20.0f, 1.0f, -2.0f },
        { "rate 0.05 limits to 0.1 dB", 3.0f, 0.0f, 3.0f, 0.05f, -0.1f },
        { "dead band", 3.0f, 2.8f, 3.0f, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PluginProcessor processor;
        // -10 dB leaves room in both directions for every step in the table.
        setPlainNotifying(processor, ids::bandLowAThresholdDb, -10.0f);
        prepareWithLoudInput(processor);
        // A null raw handle is how the ratio becomes unreadable.
        if (std::isnan(c.ratioChoice))
            processor.rawParameters[vrelParameterRowIndex(findVrelParameter(ids::bandLowARatio))] = nullptr;
        else
            setPlainNotifying(processor, ids::bandLowARatio, c.ratioChoice);

        // Measured and target go straight into the nudge; the return value is true only when the
        // offset moved.
        const bool moved = processor.nudgeThresholdTowardTarget(0, 0, c.measured, c.target, c.rate);
        EXPECT_EQ(moved, c.expectedStep != 0.0f);
        EXPECT_NEAR(processor.runtimeThresholdOffsetDb[0][0].load(), c.expectedStep, 1.0e-5f);
        // Lane B receives the same step as lane A.
        EXPECT_NEAR(processor.runtimeThresholdOffsetDb[1][0].load(), c.expectedStep, 1.0e-5f);
    }
}

TEST(PluginProcessorAutoGrTest, ThresholdStaysWithinItsRangeAndHandsOffClamped)
{
    PluginProcessor processor;
    setPlainNotifying(processor, ids::bandLowAThresholdDb, -38.0f);
    setPlainNotifying(processor, ids::bandLowAAutoGr, 1.0f);
    prepareWithLoudInput(processor);
    // -38 + -5 = -43 dB, already past the -40 dB floor the hand-off clamps to below.
    processor.runtimeThresholdOffsetDb[0][0].store(-5.0f);
    processor.runtimeThresholdOffsetDb[1][0].store(-5.0f);

    // Measured 0 dB against a 6 dB target asks for a lower threshold, which the floor refuses, so
    // nothing moves.
    EXPECT_FALSE(processor.nudgeThresholdTowardTarget(0, 0, 0.0f, 6.0f, 1.0f));
    // Switching off folds -38 + -5 into the threshold, clamped to -40.
    setPlainNotifying(processor, ids::bandLowAAutoGr, 0.0f);
    EXPECT_FLOAT_EQ(rawValue(processor, ids::bandLowAThresholdDb), -40.0f);
}

TEST(PluginProcessorAutoGrTest, AQuietInputFreezesTheStepButNotTheHandOff)
{
    PluginProcessor processor;
    setPlainNotifying(processor, ids::bandMidAAutoGr, 1.0f);
    setPlainNotifying(processor, ids::bandMidAThresholdDb, -20.0f);
    processor.prepareToPlay(kAutoGrRate, kAutoGrBlock);
    // Offsets and timer stored by hand, so any change by the 30 quiet blocks would show.
    processor.runtimeThresholdOffsetDb[0][1].store(-3.0f);
    processor.runtimeMakeupOffsetDb[0][1].store(1.5f);
    processor.autoGrTimerSeconds[0][1].store(0.5f);

    // At about -95 dBFS the step is frozen: offsets and timer stay as stored.
    runSineBlocks(processor, 30, kAutoGrBlock, kAutoGrRate, kQuiet);
    EXPECT_EQ(processor.runtimeThresholdOffsetDb[0][1].load(), -3.0f);
    EXPECT_EQ(processor.runtimeMakeupOffsetDb[0][1].load(), 1.5f);
    EXPECT_EQ(processor.autoGrTimerSeconds[0][1].load(), 0.5f);

    // The hand-off does not wait for loud input: -20 + -3 = -23 dB, and makeup takes the 1.5 dB
    // offset.
    setPlainNotifying(processor, ids::bandMidAAutoGr, 0.0f);
    EXPECT_FLOAT_EQ(rawValue(processor, ids::bandMidAThresholdDb), -23.0f);
    EXPECT_FLOAT_EQ(rawValue(processor, ids::bandMidAMakeupDb), 1.5f);
}

TEST(PluginProcessorAutoGrTest, StereoLinkedHandOffFromLaneAWritesBothLanes)
{
    PluginProcessor processor;
    setPlainNotifying(processor, ids::bandLowAThresholdDb, -20.0f);
    setPlainNotifying(processor, ids::bandLowBThresholdDb, -10.0f);
    setPlainNotifying(processor, ids::bandLowAAutoGr, 1.0f);
    setPlainNotifying(processor, ids::bandLowBAutoGr, 1.0f);
    for (int lane = 0; lane < 2; ++lane)
    {
        processor.runtimeThresholdOffsetDb[lane][0].store(-2.0f);
        processor.runtimeMakeupOffsetDb[lane][0].store(1.0f);
    }

    // Turning off lane B's switch in the default mode folds nothing, so lane B's threshold and
    // offset stay.
    setPlainNotifying(processor, ids::bandLowBAutoGr, 0.0f); // lane B: nothing
    EXPECT_FLOAT_EQ(rawValue(processor, ids::bandLowBThresholdDb), -10.0f);
    EXPECT_EQ(processor.runtimeThresholdOffsetDb[1][0].load(), -2.0f);

    // Lane A's switch folds both lanes: -20 - 2 = -22 and -10 - 2 = -12, makeups +1 each.
    setPlainNotifying(processor, ids::bandLowAAutoGr, 0.0f); // lane A: both lanes
    EXPECT_FLOAT_EQ(rawValue(processor, ids::bandLowAThresholdDb), -22.0f);
    EXPECT_FLOAT_EQ(rawValue(processor, ids::bandLowBThresholdDb), -12.0f);
    EXPECT_FLOAT_EQ(rawValue(processor, ids::bandLowAMakeupDb), 1.0f);
    EXPECT_FLOAT_EQ(rawValue(processor, ids::bandLowBMakeupDb), 1.0f);
    for (int lane = 0; lane < 2; ++lane)
    {
        EXPECT_EQ(processor.runtimeThresholdOffsetDb[lane][0].load(), 0.0f);
        EXPECT_EQ(processor.runtimeMakeupOffsetDb[lane][0].load(), 0.0f);
        // The switch was turned off on this thread, so nothing waits for the timer.
        EXPECT_EQ(processor.pendingHandoff[lane][0].load(), 0u); // sent at once on this thread
    }
}

TEST(PluginProcessorAutoGrTest, AHandOffOnAnotherThreadReachesTheHostFromTheTimer)
{
    PluginProcessor processor;
    // Channel mode 1 is a split mode, so lane B's high band owns its own switch.
    setPlainNotifying(processor, ids::channelMode, 1.0f);
    setPlainNotifying(processor, ids::bandHighBThresholdDb, -12.0f);
    setPlainNotifying(processor, ids::bandHighBAutoGr, 1.0f);
    processor.runtimeThresholdOffsetDb[1][2].store(-6.0f);
    processor.runtimeMakeupOffsetDb[1][2].store(2.0f);

    // Switched off on another thread: the offsets fold into the held values, but the host is told
    // later.
    onAnotherThread([&] { setPlainNotifying(processor, ids::bandHighBAutoGr, 0.0f); });
    EXPECT_NE(processor.pendingHandoff[1][2].load(), 0u);
    // The held value is already -12 + -6 = -18, while the host-facing value still reads -12.
    EXPECT_FLOAT_EQ(heldPlainValue(processor, ids::bandHighBThresholdDb), -18.0f);
    EXPECT_FLOAT_EQ(rawValue(processor, ids::bandHighBThresholdDb), -12.0f); // the host has not heard yet

    // The timer sends the pending hand-off: both values reach the host and the pending mark
    // clears.
    processor.timerCallback();
    EXPECT_EQ(processor.pendingHandoff[1][2].load(), 0u);
    EXPECT_FLOAT_EQ(rawValue(processor, ids::bandHighBThresholdDb), -18.0f);
    EXPECT_FLOAT_EQ(rawValue(processor, ids::bandHighBMakeupDb), 2.0f);
}

TEST(PluginProcessorAutoGrTest, ANewerValueReplacesAPendingHandOff)
{
    PluginProcessor processor;
    setPlainNotifying(processor, ids::bandMidAThresholdDb, -12.0f);
    setPlainNotifying(processor, ids::bandMidAAutoGr, 1.0f);
    processor.runtimeThresholdOffsetDb[0][1].store(-6.0f);
    onAnotherThread([&] { setPlainNotifying(processor, ids::bandMidAAutoGr, 0.0f); });

    // A newer threshold set before the timer replaces the folded -18 dB waiting in the hand-off.
    setPlainNotifying(processor, ids::bandMidAThresholdDb, -5.0f);
    processor.timerCallback();
    // The timer must not overwrite the newer -5 dB with the older folded value.
    EXPECT_FLOAT_EQ(rawValue(processor, ids::bandMidAThresholdDb), -5.0f);
    EXPECT_EQ(processor.pendingHandoff[0][1].load(), 0u);
}

TEST(PluginProcessorAutoGrTest, EveryHandedOffValueReachesTheHost)
{
    // Many folded thresholds do not survive the normalised round trip unchanged (-24.0404 dB,
    // for one): the pending value must be the one the parameter holds after the silent write,
    // or the notification is never sent and the host keeps the old value.
    PluginProcessor processor;
    int handOffs = 0;
    // About 22.7 / 0.0137, some 1656 offsets, each folded into -17.3 dB while staying above -40
    // dB.
    for (float offset = -0.0137f; - 17.3f + offset > -40.0f; offset -= 0.0137f)
    {
        // Each round starts from the same threshold with the switch on, so every hand-off folds
        // one fresh offset.
        setPlainNotifying(processor, ids::bandLowAThresholdDb, -17.3f);
        setPlainNotifying(processor, ids::bandLowAAutoGr, 1.0f);
        processor.runtimeThresholdOffsetDb[0][0].store(offset);
        processor.runtimeThresholdOffsetDb[1][0].store(offset);
        onAnotherThread([&] { setPlainNotifying(processor, ids::bandLowAAutoGr, 0.0f); });
        processor.timerCallback();
        ASSERT_EQ(processor.pendingHandoff[0][0].load(), 0u) << "offset " << offset;
        // Exact equality: the host hears exactly what the parameter holds after the silent write.
        ASSERT_EQ(rawValue(processor, ids::bandLowAThresholdDb),
                  heldPlainValue(processor, ids::bandLowAThresholdDb))
            << "offset " << offset;
        ASSERT_NEAR(rawValue(processor, ids::bandLowAThresholdDb), -17.3f + offset, 1.0e-4f);
        ++handOffs;
    }
    // Shows the loop walked the whole range rather than stopping early.
    EXPECT_GT(handOffs, 1600);
}

TEST(PluginProcessorAutoGrTest, OffsetsStayWhileTheBandIsHandingOff)
{
    PluginProcessor processor;
    setPlainNotifying(processor, ids::bandLowAAutoGr, 1.0f);
    prepareWithLoudInput(processor);
    processor.runtimeThresholdOffsetDb[0][0].store(-4.0f);

    // The switch already reads off, but its hand-off has not folded the offsets in yet.
    hostParameter(processor, ids::bandLowAAutoGr).setValue(0.0f);
    *processor.rawParameters[vrelParameterRowIndex(findVrelParameter(ids::bandLowAAutoGr))] = 0.0f;
    // Set by hand: neither the on nor the handing-off state may clear the offset, since the fold
    // has not taken place yet.
    for (int state : { PluginProcessor::kSwitchOn, PluginProcessor::kSwitchHandingOff })
    {
        processor.autoGrSwitchState[0][0].store(state);
        processor.updateAutoThresholdForTarget(0, 0, 0.0f, 0.25f);
        EXPECT_EQ(processor.runtimeThresholdOffsetDb[0][0].load(), -4.0f) << "state " << state;
    }
    // Only the off state lets the update clear the offset.
    processor.autoGrSwitchState[0][0].store(PluginProcessor::kSwitchOff);
    processor.updateAutoThresholdForTarget(0, 0, 0.0f, 0.25f);
    EXPECT_EQ(processor.runtimeThresholdOffsetDb[0][0].load(), 0.0f);
}

TEST(PluginProcessorAutoGrTest, SwitchRecordGoesThroughHandingOffToOff)
{
    PluginProcessor processor;
    EXPECT_EQ(processor.autoGrSwitchState[1][1].load(), PluginProcessor::kSwitchOff);
    // Called directly, as the tree's listener would be; the switch record follows the value.
    processor.parameterChanged("vrel.band_mid_b.auto_gr", 1.0f);
    EXPECT_EQ(processor.autoGrSwitchState[1][1].load(), PluginProcessor::kSwitchOn);
    // Turned off on this thread, the record has already reached off when the call returns.
    processor.parameterChanged("vrel.band_mid_b.auto_gr", 0.0f);
    EXPECT_EQ(processor.autoGrSwitchState[1][1].load(), PluginProcessor::kSwitchOff);
}

TEST(PluginProcessorAutoGrTest, ChannelModeChangeFromTheEditorResetsChannelListenAtOnce)
{
    PluginProcessor processor;
    setPlainNotifying(processor, ids::channelMode, 1.0f);
    // Mode 1 with channel listen set, so leaving the mode has something to reset.
    setPlainNotifying(processor, ids::msListen, 1.0f);
    const auto requestBefore = processor.channelListenRequestSequence.load();

    // The change is made on this thread, so the reset happens within the call and nothing is left
    // pending.
    setPlainNotifying(processor, ids::channelMode, 2.0f);
    EXPECT_FLOAT_EQ(rawValue(processor, ids::msListen), 0.0f);
    EXPECT_FALSE(processor.channelListenResetIsPending());
    // The processor's own notification is no channel-listen change.
    EXPECT_EQ(processor.channelListenRequestSequence.load(), requestBefore);
    // The split mode now in force is remembered.
    EXPECT_EQ(processor.lastSplitChannelMode.load(), 2);
}

TEST(PluginProcessorAutoGrTest, ChannelListenChangeBeforeTheTimerWinsOverTheReset)
{
    PluginProcessor processor;
    setPlainNotifying(processor, ids::channelMode, 1.0f);
    setPlainNotifying(processor, ids::msListen, 2.0f);
    // On another thread the reset only waits, but the snapshot already reads channel listen off.
    onAnotherThread([&] { setPlainNotifying(processor, ids::channelMode, 2.0f); });
    EXPECT_EQ(processor.snapshotFromApvts().msListen, 0);

    // A channel-listen change made after the reset was requested is read as it is.
    onAnotherThread([&] { setPlainNotifying(processor, ids::msListen, 1.0f); });
    EXPECT_EQ(processor.snapshotFromApvts().msListen, 1);
    // The timer must not apply the older reset over the newer value.
    processor.timerCallback();
    EXPECT_FLOAT_EQ(rawValue(processor, ids::msListen), 1.0f);
}

TEST(PluginProcessorAutoGrTest, ChannelModeBookkeepingIgnoresFirstSightingsAndRepeats)
{
    PluginProcessor processor;
    setPlainNotifying(processor, ids::msListen, 2.0f);
    // -1 marks a channel mode never seen, so the next value counts as a first sighting.
    processor.lastSeenChannelMode.store(-1);
    processor.parameterChanged("vrel.channel_mode", 2.0f); // a first sighting
    EXPECT_FALSE(processor.channelListenResetIsPending());
    EXPECT_FLOAT_EQ(rawValue(processor, ids::msListen), 2.0f);

    // The same mode again resets nothing and leaves the remembered split mode.
    processor.parameterChanged("vrel.channel_mode", 2.0f); // no change
    EXPECT_FLOAT_EQ(rawValue(processor, ids::msListen), 2.0f);
    EXPECT_EQ(processor.lastSplitChannelMode.load(), 2);

    // Leaving a split mode resets channel listen, yet 0 does not replace the remembered split
    // mode.
    processor.parameterChanged("vrel.channel_mode", 0.0f);
    EXPECT_EQ(processor.lastSplitChannelMode.load(), 2); // Stereo Linked is no split mode
    EXPECT_FLOAT_EQ(rawValue(processor, ids::msListen), 0.0f);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

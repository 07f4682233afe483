// The audio thread never allocates or locks: both block entries, the Auto GR step, and the
// hand-offs and channel-mode changes that automation makes on the audio thread; streams of host
// automation through both wrappers' roads allocate nothing there either.
#include "parameters/VrelParameterIds.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/AllocationAndLockCounter.h"
#include "support/HostAutomation.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using test_support::fillSine;
using test_support::hostParameter;
using test_support::setPlainNotifying;
using test_support::startCountingThisThread;
using test_support::stopCounting;

constexpr double kAllocationRate = 48000.0;
constexpr int kAllocationBlock = 256;

/// A processor with everything switched on that can cost work per block: three bands in M/S,
/// a stereo sidechain as key, colour, Auto GR on every band.
void configureBusy(PluginProcessor& processor)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    ASSERT_TRUE(processor.setBusesLayout(layout));
    processor.setCurrentProgram(5);
    setPlainNotifying(processor, ids::channelMode, 2.0f);
    setPlainNotifying(processor, ids::detectorSource, 1.0f);
    setPlainNotifying(processor, ids::colorMode, 3.0f);
    for (auto id : { ids::bandLowAAutoGr, ids::bandMidAAutoGr, ids::bandHighAAutoGr, ids::bandLowBAutoGr,
                     ids::bandMidBAutoGr, ids::bandHighBAutoGr })
        setPlainNotifying(processor, id, 1.0f);
    processor.prepareToPlay(kAllocationRate, kAllocationBlock);
}

/// Allocations and locks of the calling thread over `blocks` blocks through both entries.
template <typename Sample>
test_support::AllocationAndLockCounts countOverBlocks(PluginProcessor& processor, int blocks)
{
    juce::AudioBuffer<Sample> buffer(processor.getTotalNumInputChannels(), kAllocationBlock);
    juce::MidiBuffer midi;
    test_support::AllocationAndLockCounts total;
    for (int block = 0; block < blocks; ++block)
    {
        fillSine(buffer, kAllocationRate, 220.0, 0.7, static_cast<long>(block) * kAllocationBlock);
        startCountingThisThread();
        processor.processBlock(buffer, midi);
        processor.processBlockBypassed(buffer, midi);
        const auto counts = stopCounting();
        total.allocations += counts.allocations;
        total.locks += counts.locks;
    }
    return total;
}

TEST(PluginProcessorAllocationTest, BlockEntriesNeitherAllocateNorLock)
{
    PluginProcessor single;
    configureBusy(single);
    const auto floats = countOverBlocks<float>(single, 200);
    EXPECT_EQ(floats.allocations, 0);
    EXPECT_EQ(floats.locks, 0);

    PluginProcessor twice;
    configureBusy(twice);
    const auto doubles = countOverBlocks<double>(twice, 200);
    EXPECT_EQ(doubles.allocations, 0);
    EXPECT_EQ(doubles.locks, 0);
}

TEST(PluginProcessorAllocationTest, TheAutoGrStepNeitherAllocatesNorLocks)
{
    PluginProcessor processor;
    configureBusy(processor);
    countOverBlocks<float>(processor, 2);
    startCountingThisThread();
    for (int i = 0; i < 100; ++i)
    {
        processor.serviceAutoGrAfterBlock(kAllocationBlock);
        processor.updateAutoThresholdForTarget(i % 2, i % 3, 0.1f * static_cast<float>(i % 40), 1.0f);
    }
    const auto counts = stopCounting();
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.locks, 0);
}

TEST(PluginProcessorAllocationTest, HandOffsAndResetsOnTheAudioThreadNeitherAllocateNorLock)
{
    PluginProcessor processor;
    configureBusy(processor);
    countOverBlocks<float>(processor, 2);
    processor.runtimeThresholdOffsetDb[1][1].store(-3.0f);
    juce::String midB("vrel.band_mid_b.auto_gr");
    juce::String mode("vrel.channel_mode");

    // What the parameter tree calls on the thread of a host's automation.
    test_support::AllocationAndLockCounts counts;
    std::thread audio(
        [&]
        {
            startCountingThisThread();
            processor.parameterChanged(midB, 0.0f); // a hand-off in M/S: lane B's mid band
            processor.parameterChanged(mode, 1.0f); // requests a channel-listen reset
            counts = stopCounting();
        });
    audio.join();

    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.locks, 0);
    EXPECT_NE(processor.pendingHandoff[1][1].load(), 0u); // the hand-off happened, and waits
    EXPECT_TRUE(processor.channelListenResetIsPending());
}

TEST(PluginProcessorAllocationTest, ResetNeitherAllocatesNorLocks)
{
    PluginProcessor processor;
    configureBusy(processor);
    countOverBlocks<float>(processor, 20);

    // Between two blocks, as a CLAP host's reset comes; once with a whole set handed to the core
    // and not yet taken by a block (the reset takes it).
    startCountingThisThread();
    processor.reset();
    auto counts = stopCounting();
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.locks, 0);

    processor.setCurrentProgram(7);
    startCountingThisThread();
    processor.reset();
    counts = stopCounting();
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.locks, 0);
    EXPECT_EQ(countOverBlocks<float>(processor, 4).allocations, 0);
}

TEST(PluginProcessorAllocationTest, AutomationThroughTheParameterTreeAllocatesNothing)
{
    PluginProcessor processor;
    configureBusy(processor);
    countOverBlocks<float>(processor, 2);

    // Looked up before counting: finding a parameter by its id builds text. The framework's
    // own listener lists lock, so only allocations are counted here.
    auto& lowA = hostParameter(processor, ids::bandLowAAutoGr);
    auto& mode = hostParameter(processor, ids::channelMode);
    test_support::AllocationAndLockCounts counts;
    std::thread audio(
        [&]
        {
            startCountingThisThread();
            lowA.setValueNotifyingHost(0.0f);
            mode.setValueNotifyingHost(mode.convertTo0to1(0.0f));
            counts = stopCounting();
        });
    audio.join();

    EXPECT_EQ(counts.allocations, 0);
    EXPECT_NE(processor.pendingHandoff[0][0].load(), 0u);
}

TEST(PluginProcessorAllocationTest, StreamsOfHostAutomationAllocateNothingOnTheAudioThread)
{
    // 20 s of blocks with ten value events each on random automatable parameters (switches,
    // modes and Auto GR among them), the message loop's turn after every fourth block. The
    // framework's listener lists lock, so only allocations are counted.
    constexpr int kBlocks = 3750;
    constexpr int kBlocksPerTurn = 4;
    for (const auto road : { test_support::HostRoad::Vst3, test_support::HostRoad::Clap })
    {
        SCOPED_TRACE(test_support::hostRoadName(road));
        PluginProcessor processor;
        configureBusy(processor);
        test_support::RandomHostAutomation automation(processor, road, 47);
        juce::AudioBuffer<float> buffer(processor.getTotalNumInputChannels(), kAllocationBlock);
        juce::MidiBuffer midi;
        std::int64_t allocations = 0;
        for (int block = 0; block < kBlocks; block += kBlocksPerTurn)
        {
            std::thread audio(
                [&]
                {
                    for (int b = block; b < block + kBlocksPerTurn; ++b)
                    {
                        fillSine(buffer, kAllocationRate, 220.0, 0.7, static_cast<long>(b) * kAllocationBlock);
                        startCountingThisThread();
                        automation.deliver(10);
                        processor.processBlock(buffer, midi);
                        allocations += stopCounting().allocations;
                    }
                });
            audio.join();
            test_support::recordAndRunMessages(processor);
        }
        EXPECT_EQ(allocations, 0);
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

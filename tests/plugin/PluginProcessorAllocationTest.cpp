// The audio thread never allocates: both block entries, the Auto GR step and hand-offs and
// channel-mode changes made by automation on the audio thread.
#include "parameters/VrelParameterIds.h"
#include "plugin/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using test_support::fillSine;
using test_support::hostParameter;
using test_support::setPlainNotifying;
using tarvesh::test_support::ScopedAllocationCounter;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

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
    processor.prepareToPlay(kRate, kBlock);
}

template <typename Sample>
std::size_t allocationsOverBlocks(PluginProcessor& processor, int blocks)
{
    juce::AudioBuffer<Sample> buffer(processor.getTotalNumInputChannels(), kBlock);
    juce::MidiBuffer midi;
    std::size_t allocations = 0;
    for (int block = 0; block < blocks; ++block)
    {
        fillSine(buffer, kRate, 220.0, 0.7, static_cast<long>(block) * kBlock);
        const ScopedAllocationCounter counter;
        processor.processBlock(buffer, midi);
        processor.processBlockBypassed(buffer, midi);
        allocations += counter.count();
    }
    return allocations;
}

TEST(PluginProcessorAllocationTest, TheCounterSeesAllocations)
{
    const ScopedAllocationCounter counter;
    auto* leak = new std::vector<int>(16);
    delete leak;
    EXPECT_GE(counter.count(), 2u);
}

TEST(PluginProcessorAllocationTest, BlockEntriesAllocateNothing)
{
    PluginProcessor single;
    configureBusy(single);
    EXPECT_EQ(allocationsOverBlocks<float>(single, 200), 0u);

    PluginProcessor twice;
    configureBusy(twice);
    EXPECT_EQ(allocationsOverBlocks<double>(twice, 200), 0u);
}

TEST(PluginProcessorAllocationTest, TheAutoGrStepAllocatesNothing)
{
    PluginProcessor processor;
    configureBusy(processor);
    allocationsOverBlocks<float>(processor, 2);
    const ScopedAllocationCounter counter;
    for (int i = 0; i < 100; ++i)
    {
        processor.serviceAutoGrAfterBlock(kBlock);
        processor.updateAutoThresholdForTarget(i % 2, i % 3, 0.1f * static_cast<float>(i % 40), 1.0f);
    }
    EXPECT_EQ(counter.count(), 0u);
}

TEST(PluginProcessorAllocationTest, AutomationOnTheAudioThreadAllocatesNothing)
{
    PluginProcessor processor;
    configureBusy(processor);
    allocationsOverBlocks<float>(processor, 2);
    processor.runtimeThresholdOffsetDb[1][1].store(-3.0f);

    // Looked up before counting: finding a parameter by its id builds text.
    auto& midB = hostParameter(processor, ids::bandMidBAutoGr);
    auto& lowA = hostParameter(processor, ids::bandLowAAutoGr);
    auto& mode = hostParameter(processor, ids::channelMode);
    std::size_t allocations = 0;
    std::thread audio([&] {
        const ScopedAllocationCounter counter;
        midB.setValueNotifyingHost(0.0f); // a hand-off in M/S: lane B's mid band
        mode.setValueNotifyingHost(mode.convertTo0to1(1.0f)); // requests a channel-listen reset
        lowA.setValueNotifyingHost(0.0f);
        allocations = counter.count();
    });
    audio.join();

    EXPECT_EQ(allocations, 0u);
    EXPECT_NE(processor.pendingHandoff[1][1].load(), 0u); // the hand-off happened, and waits
    EXPECT_TRUE(processor.channelListenResetIsPending());
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

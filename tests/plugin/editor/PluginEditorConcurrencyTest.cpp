// The editor's refresh against the audio thread: the editor ticks on the message thread (and
// serves the messages that automation from the audio thread posts to its attachments) while
// another thread processes blocks and automates the channel mode, band values, crossovers,
// Auto GR and bypass; the editor also closes and opens again mid-processing. Run under
// ThreadSanitizer by scripts/test.sh; any data race fails the run.
#include "parameters/VrelParameterIds.h"
#include "plugin/editor/PluginEditor.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/ProcessorFixture.h"
#include "ui_pro/support/MessageLoopSteps.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <string_view>
#include <thread>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using test_support::fillSine;
using test_support::hostParameter;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

/// What the host automates, one write per block in turn, as normalised values over a cycle.
struct AutomatedParameter
{
    std::string_view id;
    float first;
    float second;
};
constexpr AutomatedParameter kAutomation[] = {
    { ids::channelMode, 0.0f, 0.5f },          // Stereo Linked and L/R
    { ids::channelMode, 1.0f, 0.0f },          // M/S and Stereo Linked
    { ids::bandMidAThresholdDb, 0.2f, 0.8f },  //
    { ids::bandLowBThresholdDb, 0.3f, 0.6f },  //
    { ids::crossoverALowMidHz, 0.0f, 0.4f },   // parked and pulled back
    { ids::crossoverBMidHighHz, 1.0f, 0.5f },  //
    { ids::bandMidAAutoGr, 1.0f, 0.0f },       // Auto GR on and handed off
    { ids::bandLowEnable, 1.0f, 0.0f },        //
    { ids::bandHighEnable, 1.0f, 0.0f },       //
    { ids::bandMidBMakeupDb, 0.7f, 0.4f },     //
    { ids::inputTrimDb, 0.6f, 0.5f },          //
    { ids::bypass, 0.0f, 0.0f },               // stays active, but is written
};

// The ThreadSanitizer tree allows no modal loops, so the test pumps step by step.
void pumpMessages()
{
    ui_pro::uitest::dispatchReadyMessages();
}

/// Processes blocks and automates on its own thread until stopped.
class AutomatingAudioThread
{
public:
    explicit AutomatingAudioThread(PluginProcessor& processorToRun) : processor(processorToRun)
    {
        for (std::size_t i = 0; i < std::size(kAutomation); ++i)
            parameters[i] = &hostParameter(processor, kAutomation[i].id);
        thread = std::thread([this] { run(); });
    }

    ~AutomatingAudioThread() { stop(); }

    AutomatingAudioThread(const AutomatingAudioThread&) = delete;
    AutomatingAudioThread& operator=(const AutomatingAudioThread&) = delete;

    void stop()
    {
        stopping.store(true);
        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> blocks{ 0 };
    std::atomic<int> nonFiniteBlocks{ 0 };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer(2, kBlock);
        juce::MidiBuffer midi;
        for (int block = 0; ! stopping.load(); ++block)
        {
            const auto index = static_cast<std::size_t>(block) % std::size(kAutomation);
            const auto& entry = kAutomation[index];
            const bool second = (block / static_cast<int>(std::size(kAutomation))) % 2 == 1;
            parameters[index]->setValueNotifyingHost(second ? entry.second : entry.first);

            fillSine(buffer, kRate, 440.0, 0.7, static_cast<long>(block) * kBlock);
            processor.processBlock(buffer, midi);
            if (! std::isfinite(test_support::peakOf(buffer)))
                nonFiniteBlocks.fetch_add(1);
            blocks.fetch_add(1);
            std::this_thread::yield();
        }
    }

    PluginProcessor& processor;
    std::array<juce::RangedAudioParameter*, std::size(kAutomation)> parameters{};
    std::thread thread;
    std::atomic<bool> stopping{ false };
};

TEST(PluginEditorConcurrencyTest, TicksWhileAnotherThreadProcessesAndAutomatesAndClosesMidProcessing)
{
    PluginProcessor processor;
    processor.setRateAndBufferSizeDetails(kRate, kBlock);
    processor.prepareToPlay(kRate, kBlock);
    {
        AutomatingAudioThread audio(processor);
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE(round);
            auto editor = std::make_unique<PluginEditor>(processor);
            editor->setSize(1440, 710);
            // Enough ticks to see every automated value go both ways at least once.
            const int blocksToSee = audio.blocks.load() + 3 * static_cast<int>(std::size(kAutomation));
            for (int tick = 0; tick < 60 || audio.blocks.load() < blocksToSee; ++tick)
            {
                editor->timerCallback();
                processor.timerCallback(); // the processor's deferred host notifications
                pumpMessages();
                std::this_thread::yield();
            }
            editor.reset(); // closed while the audio thread runs
            pumpMessages();
        }
        audio.stop();
        EXPECT_EQ(audio.nonFiniteBlocks.load(), 0);
    }
    pumpMessages();
    processor.releaseResources();
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

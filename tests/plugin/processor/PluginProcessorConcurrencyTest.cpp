// The audio thread against program changes, state loads and Auto GR switches made on other
// threads, with the message thread sending the deferred notifications and reading what the
// editor reads; programs, states and names from two threads at once. Run under ThreadSanitizer
// by scripts/test.sh; any data race fails the run.
#include "parameters/VrelParameterIds.h"
#include "parameters/VrelStateSerializer.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using test_support::fillSine;
using test_support::hostParameter;
using test_support::setPlainNotifying;

constexpr double kRate = 48000.0;
constexpr int kBlock = 128;

const std::string_view kSwitches[] = { ids::bandLowAAutoGr, ids::bandMidAAutoGr, ids::bandHighAAutoGr,
                                       ids::bandLowBAutoGr, ids::bandMidBAutoGr, ids::bandHighBAutoGr };

/// Processes blocks on its own thread until stopped, alternating the two precisions; counts
/// the blocks whose output was not finite.
class AudioThread
{
public:
    /// `betweenBlocks` runs on the audio thread after every block (host automation); may be empty.
    explicit AudioThread(PluginProcessor& processorToRun, std::function<void(int block)> betweenBlocks = {})
        : processor(processorToRun), afterBlock(std::move(betweenBlocks))
    {
        thread = std::thread([this] { run(); });
    }

    ~AudioThread() { stop(); }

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
        juce::AudioBuffer<float> floats(2, kBlock);
        juce::AudioBuffer<double> doubles(2, kBlock);
        juce::MidiBuffer midi;
        for (int block = 0; !stopping.load(); ++block)
        {
            const long start = static_cast<long>(block) * kBlock;
            double peak = 0.0;
            if (block % 3 == 2)
            {
                fillSine(doubles, kRate, 330.0, 0.5, start);
                processor.processBlock(doubles, midi);
                peak = test_support::peakOf(doubles);
            }
            else
            {
                fillSine(floats, kRate, 330.0, 0.5, start);
                processor.processBlock(floats, midi);
                peak = test_support::peakOf(floats);
            }
            if (!std::isfinite(peak))
                nonFiniteBlocks.fetch_add(1);
            if (afterBlock)
                afterBlock(block);
            blocks.fetch_add(1);
        }
    }

    PluginProcessor& processor;
    const std::function<void(int block)> afterBlock;
    std::atomic<bool> stopping{ false };
    std::thread thread;
};

/// What the editor reads on the message thread while blocks run.
void readLikeTheEditor(PluginProcessor& processor, VrelTelemetrySnapshot& record)
{
    float sum = 0.0f;
    for (int lane = 0; lane < 2; ++lane)
        for (int band = 0; band < 3; ++band)
            sum += processor.runtimeMakeupOffsetDb[lane][band].load() +
                   processor.runtimeThresholdOffsetDb[lane][band].load() +
                   processor.core.bandGainReductionDb(band, lane);
    sum += processor.core.telemetry(record).outputPeakDb;
    sum += static_cast<float>(processor.lastSplitChannelMode.load());
    EXPECT_FALSE(std::isnan(sum));
}

/// Waits until the audio thread has run `count` more blocks.
void awaitBlocks(const AudioThread& audio, int count)
{
    const int target = audio.blocks.load() + count;
    while (audio.blocks.load() < target)
        std::this_thread::yield();
}

void expectEveryHandOffSent(PluginProcessor& processor)
{
    processor.timerCallback();
    for (int lane = 0; lane < 2; ++lane)
    {
        for (int band = 0; band < 3; ++band)
        {
            EXPECT_EQ(processor.pendingHandoff[lane][band].load(), 0u);
            for (auto* parameter : { processor.autoGrThresholdParameters[lane][band],
                                     processor.autoGrMakeupParameters[lane][band] })
            {
                const auto* raw = processor.apvts.getRawParameterValue(parameter->getParameterID());
                EXPECT_FLOAT_EQ(raw->load(), parameter->convertFrom0to1(parameter->getValue()));
            }
        }
    }
    EXPECT_FALSE(processor.channelListenResetIsPending());
}

TEST(PluginProcessorConcurrencyTest, ProgramsStatesAndSwitchesFromAHostThreadWhileBlocksRun)
{
    PluginProcessor processor;
    processor.setCurrentProgram(12);
    setPlainNotifying(processor, ids::channelMode, 1.0f);
    juce::MemoryBlock savedState;
    processor.getStateInformation(savedState);
    processor.prepareToPlay(kRate, kBlock);

    // Found before the threads start: finding a parameter by id builds text.
    std::vector<juce::RangedAudioParameter*> switches;
    for (auto id : kSwitches)
        switches.push_back(&hostParameter(processor, id));
    auto* channelMode = &hostParameter(processor, ids::channelMode);
    auto* channelListen = &hostParameter(processor, ids::msListen);

    AudioThread audio(processor);
    std::atomic<bool> hostDone{ false };
    std::thread host(
        [&]
        {
            juce::MemoryBlock chunk;
            for (int i = 0; i < 240; ++i)
            {
                switch (i % 6)
                {
                    case 0: processor.setCurrentProgram(i % 20); break;
                    case 1:
                        test_support::loadChunk(processor, savedState);
                        break;
                    case 2: processor.getStateInformation(chunk); break;
                    case 3:
                        channelMode->setValueNotifyingHost(
                            channelMode->convertTo0to1(static_cast<float>(i % 3)));
                        break;
                    case 4:
                        channelListen->setValueNotifyingHost(
                            channelListen->convertTo0to1(static_cast<float>(i % 3)));
                        break;
                    default: break;
                }
                // Auto GR switched on, left to steer for a few blocks, then handed off.
                auto* autoGr = switches[static_cast<std::size_t>(i) % switches.size()];
                autoGr->setValueNotifyingHost(1.0f);
                awaitBlocks(audio, 2);
                autoGr->setValueNotifyingHost(0.0f);
            }
            hostDone.store(true);
        });

    VrelTelemetrySnapshot editorRecord;
    while (!hostDone.load())
    {
        processor.timerCallback();
        readLikeTheEditor(processor, editorRecord);
        std::this_thread::yield();
    }
    host.join();
    audio.stop();

    EXPECT_GT(audio.blocks.load(), 200);
    EXPECT_EQ(audio.nonFiniteBlocks.load(), 0);
    expectEveryHandOffSent(processor);
}

/// The preset name and the parameters of a state chunk.
std::pair<std::string, VrelParameters> readChunk(const juce::MemoryBlock& chunk)
{
    VrelStatePayload payload = VrelStateSerializer::makeDefaultPayload();
    const std::string text(static_cast<const char*>(chunk.getData()), chunk.getSize());
    if (!VrelStateSerializer::deserialize(text, payload).ok)
        return {};
    return { payload.presetId, VrelStateSerializer::makeParameters(payload) };
}

/// Every name a chunk may carry in the test below, with the values that go with it.
class NamedSets
{
public:
    NamedSets()
    {
        for (int program = 0; program < 20; ++program)
        {
            PluginProcessor lone;
            lone.setCurrentProgram(program);
            add(lone);
        }
        userState(hostSession, 3, "Host Session A", { { ids::kneeDb, 10.0f }, { ids::outputTrimDb, -12.0f } });
        userState(editorSlot, 12, "Editor Slot B",
                  { { ids::channelMode, 2.0f }, { ids::msListen, 2.0f }, { ids::bypass, 1.0f } });
    }

    /// True when the chunk's name is one of the sets and its values are that set's.
    bool holdsOneWholeSet(const juce::MemoryBlock& chunk) const
    {
        const auto [name, values] = readChunk(chunk);
        for (const auto& [knownName, knownValues] : sets)
            if (knownName == name)
                return std::memcmp(&knownValues, &values, sizeof(VrelParameters)) == 0;
        return false;
    }

    bool isKnownName(const juce::String& shown) const
    {
        for (const auto& set : sets)
            if (shown.toStdString() == set.first)
                return true;
        return false;
    }

    juce::MemoryBlock hostSession;
    juce::MemoryBlock editorSlot;

private:
    void add(PluginProcessor& processor)
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation(chunk);
        sets.push_back(readChunk(chunk));
    }

    void userState(juce::MemoryBlock& chunk, int program, const char* name,
                   std::initializer_list<std::pair<std::string_view, float>> edits)
    {
        PluginProcessor lone;
        lone.setCurrentProgram(program);
        for (const auto& [id, value] : edits)
            setPlainNotifying(lone, id, value);
        lone.setCurrentPresetDisplayName(name);
        lone.getStateInformation(chunk);
        add(lone);
    }

    std::vector<std::pair<std::string, VrelParameters>> sets;
};

// The audio thread processes; a host thread saves and loads chunks and changes programs; the
// message thread does what the editor does (program changes, A/B and paste loads, display-name
// reads, state copies) and runs the timer. Every chunk saved on either thread is one whole set:
// a name with the values that go with it. Under ThreadSanitizer, any data race fails the run.
TEST(PluginProcessorConcurrencyTest, ProgramsStatesAndNamesFromEveryThreadSaveWholeSets)
{
    const NamedSets named;
    PluginProcessor processor;
    processor.prepareToPlay(kRate, kBlock);
    AudioThread audio(processor);

    std::atomic<int> brokenChunks{ 0 };
    std::atomic<int> unknownNames{ 0 };
    std::atomic<bool> hostDone{ false };
    std::thread host(
        [&]
        {
            juce::MemoryBlock chunk;
            for (int i = 0; i < 160; ++i)
            {
                switch (i % 4)
                {
                    case 0: processor.setCurrentProgram(i % 20); break;
                    case 1:
                        test_support::loadChunk(processor, named.hostSession);
                        break;
                    default:
                        processor.getStateInformation(chunk);
                        if (!named.holdsOneWholeSet(chunk))
                            brokenChunks.fetch_add(1);
                        break;
                }
                if (i % 8 == 0)
                    awaitBlocks(audio, 1);
            }
            hostDone.store(true);
        });

    juce::MemoryBlock copy;
    for (int i = 0; !hostDone.load() || i < 40; ++i)
    {
        switch (i % 5)
        {
            case 0: processor.setCurrentProgram((i * 7) % 20); break;
            case 1:
                test_support::loadChunk(processor, named.editorSlot);
                break;
            case 2:
                if (!named.isKnownName(processor.getCurrentPresetDisplayName()))
                    unknownNames.fetch_add(1);
                break;
            default:
                processor.getStateInformation(copy);
                if (!named.holdsOneWholeSet(copy))
                    brokenChunks.fetch_add(1);
                break;
        }
        processor.timerCallback();
        std::this_thread::yield();
    }
    host.join();
    audio.stop();

    EXPECT_EQ(brokenChunks.load(), 0);
    EXPECT_EQ(unknownNames.load(), 0);
    EXPECT_EQ(audio.nonFiniteBlocks.load(), 0);
    processor.getStateInformation(copy);
    EXPECT_TRUE(named.holdsOneWholeSet(copy));
}

TEST(PluginProcessorConcurrencyTest, AutomationOnTheAudioThreadAgainstTheTimer)
{
    PluginProcessor processor;
    setPlainNotifying(processor, ids::channelMode, 2.0f);
    setPlainNotifying(processor, ids::bandLowEnable, 1.0f);
    setPlainNotifying(processor, ids::bandHighEnable, 1.0f);
    processor.prepareToPlay(kRate, kBlock);

    std::vector<juce::RangedAudioParameter*> switches;
    for (auto id : kSwitches)
        switches.push_back(&hostParameter(processor, id));
    auto* channelMode = &hostParameter(processor, ids::channelMode);

    // Host automation arrives on the audio thread: switches go on and off, the mode moves.
    AudioThread audio(processor,
                      [&](int block)
                      {
                          auto* autoGr = switches[static_cast<std::size_t>(block / 4) % switches.size()];
                          autoGr->setValueNotifyingHost(block % 4 < 2 ? 1.0f : 0.0f);
                          if (block % 50 == 49)
                              channelMode->setValueNotifyingHost(
                                  channelMode->convertTo0to1(static_cast<float>(1 + (block / 50) % 2)));
                      });

    VrelTelemetrySnapshot editorRecord;
    while (audio.blocks.load() < 1200)
    {
        processor.timerCallback();
        readLikeTheEditor(processor, editorRecord);
        std::this_thread::yield();
    }
    audio.stop();

    EXPECT_EQ(audio.nonFiniteBlocks.load(), 0);
    expectEveryHandOffSent(processor);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

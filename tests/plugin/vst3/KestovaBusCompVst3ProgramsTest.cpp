// Programs and state through JUCE's VST3 hosting, in the orders DAWs and validators use them: a
// program selected through the host's "Program" parameter, edits, a saved session reopened
// (program first, then the state), edits made in the same moment as a program change, and a
// state restored after automation that moved the program. Between the calls the host processes
// blocks, which carry whatever parameter changes it queued and return what the plug-in reports,
// and its UI loop runs, which takes the plug-in's reports of whole programs and states.
// Whatever the order, the processor (read from the state it saves), the values the host shows
// and the saved state agree, and the last word a user or the state had holds.
#include "Vst3Host.h"
#include "ui_pro/support/MessageLoopSteps.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::vst3::testing
{
namespace
{
constexpr int kBlock = 256;
constexpr int kLimiterLikeClamp = 18;
constexpr int kParallelDrumSmash = 5;

class KestovaBusCompVst3ProgramsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(host.description(), nullptr); }

    /// An instance prepared for blocks of kBlock, as a host starts one.
    std::unique_ptr<juce::AudioPluginInstance> startInstance()
    {
        auto instance = host.createInstance(kBlock);
        if (instance != nullptr)
            instance->prepareToPlay(kRate, kBlock);
        return instance;
    }

    Vst3Host host;
};

/// Counts what the host hears of the plug-in's restart requests.
struct RestartCounter final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override { ++restarts; }
    int restarts = 0;
};

/// Lets the host's UI loop run until the plug-in's reports have come in and it has been quiet
/// for a while: the plug-in reports a program or a state once the host's call has returned, from
/// its own message thread, and the host takes the report on its loop.
void runHostLoop(juce::AudioPluginInstance& instance)
{
    RestartCounter counter;
    instance.addListener(&counter);
    int seen = -1;
    for (int quietSlices = 0, slices = 0; quietSlices < 10 && slices < 200; ++slices)
    {
        ui_pro::uitest::runMessageLoopSteps(10);
        quietSlices = counter.restarts == seen ? quietSlices + 1 : 0;
        seen = counter.restarts;
    }
    instance.removeListener(&counter);
}

/// Runs blocks as the host does between its calls: each carries the parameter changes the host
/// queued, and what the plug-in reports goes back to the host; then the host's UI loop runs.
void processBlocks(juce::AudioPluginInstance& instance, int blocks)
{
    juce::AudioBuffer<float> buffer(instance.getTotalNumInputChannels(), kBlock);
    juce::MidiBuffer midi;
    for (int block = 0; block < blocks; ++block)
    {
        fillSine(buffer, 0.25, static_cast<long>(block) * kBlock);
        instance.processBlock(buffer, midi);
    }
    runHostLoop(instance);
}

/// Sets a parameter as the host's automation or its generic editor does.
void setPlain(juce::AudioPluginInstance& instance, const char* name, float plain, float minimum, float maximum)
{
    if (auto* parameter = parameterNamed(instance, name))
        parameter->setValueNotifyingHost((plain - minimum) / (maximum - minimum));
}

/// Selects a program through the host's "Program" parameter.
void selectProgram(juce::AudioPluginInstance& instance, int program)
{
    if (auto* parameter = programParameter(instance))
        parameter->setValueNotifyingHost(static_cast<float>(program) / 19.0f);
}

/// The normalised values the host shows for the plug-in's own parameters.
std::vector<float> hostValues(juce::AudioPluginInstance& instance)
{
    std::vector<float> values;
    for (auto* parameter : ownParameters(instance))
        values.push_back(parameter->getValue());
    return values;
}

/// The processor, the host and the saved state of `instance` hold `expected` (what the other
/// instance saved) and the values the host showed there.
void expectSameSession(juce::AudioPluginInstance& instance, const SavedState& expected,
                       const std::vector<float>& expectedHostValues)
{
    const auto saved = savedState(instance);
    EXPECT_EQ(saved.presetName, expected.presetName);
    ASSERT_EQ(saved.values.size(), expected.values.size());
    for (const auto& [id, value] : expected.values)
        EXPECT_FLOAT_EQ(saved.values.at(id), value) << id;

    const auto shown = hostValues(instance);
    ASSERT_EQ(shown.size(), expectedHostValues.size());
    const auto own = ownParameters(instance);
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_NEAR(shown[i], expectedHostValues[i], 1.0e-6f) << own[i]->getName(128);
}

TEST_F(KestovaBusCompVst3ProgramsTest, AProgramFollowedByEditsSurvivesSaveAndReopen)
{
    auto session = startInstance();
    ASSERT_NE(session, nullptr);
    selectProgram(*session, kLimiterLikeClamp);
    processBlocks(*session, 2);
    setPlain(*session, "Output Trim", -12.0f, -24.0f, 24.0f);
    setPlain(*session, "Bypass", 1.0f, 0.0f, 1.0f);
    processBlocks(*session, 2);

    const auto saved = savedState(*session);
    EXPECT_EQ(saved.presetName, "Limiter-Like Clamp");
    EXPECT_FLOAT_EQ(saved.values.at("vrel.output_trim_db"), -12.0f);
    EXPECT_FLOAT_EQ(saved.values.at("vrel.bypass"), 1.0f);
    juce::MemoryBlock chunk;
    session->getStateInformation(chunk);

    // Reopening: the host selects the saved program, then loads the state, then plays.
    auto reopened = startInstance();
    ASSERT_NE(reopened, nullptr);
    selectProgram(*reopened, kLimiterLikeClamp);
    reopened->setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    processBlocks(*reopened, 4);

    EXPECT_EQ(reopened->getCurrentProgram(), kLimiterLikeClamp);
    expectSameSession(*reopened, saved, hostValues(*session));
}

TEST_F(KestovaBusCompVst3ProgramsTest, AnEditInTheSameMomentAsAProgramChangeHoldsEverywhere)
{
    auto instance = startInstance();
    ASSERT_NE(instance, nullptr);
    selectProgram(*instance, kParallelDrumSmash);
    setPlain(*instance, "Output Trim", -12.0f, -24.0f, 24.0f);
    processBlocks(*instance, 4);

    const auto saved = savedState(*instance);
    EXPECT_EQ(saved.presetName, "Parallel Drum Smash");
    EXPECT_FLOAT_EQ(saved.values.at("vrel.output_trim_db"), -12.0f);
    EXPECT_FLOAT_EQ(saved.values.at("vrel.band_mid_a.threshold_db"), -18.0f) << "the program's own values";
    EXPECT_NEAR(parameterNamed(*instance, "Output Trim")->getValue(), 0.25f, 1.0e-6f);
    EXPECT_NEAR(parameterNamed(*instance, "Mid A Threshold")->getValue(), 22.0f / 60.0f, 1.0e-6f);
}

TEST_F(KestovaBusCompVst3ProgramsTest, AStateRestoredAfterProgramAutomationHoldsEveryValue)
{
    auto instance = startInstance();
    ASSERT_NE(instance, nullptr);
    selectProgram(*instance, 3);
    setPlain(*instance, "Bypass", 1.0f, 0.0f, 1.0f);
    setPlain(*instance, "Knee", 7.5f, 0.0f, 12.0f);
    processBlocks(*instance, 2);
    const auto saved = savedState(*instance);
    const auto shown = hostValues(*instance);
    juce::MemoryBlock chunk;
    instance->getStateInformation(chunk);

    // Automation moves the program and other values; the state comes back before the next block.
    juce::Random random(32);
    auto own = ownParameters(*instance);
    for (int round = 0; round < 6; ++round)
    {
        for (int i = 0; i < 8; ++i)
            own[static_cast<std::size_t>(random.nextInt(static_cast<int>(own.size())))]->setValueNotifyingHost(
                random.nextFloat());
        selectProgram(*instance, random.nextInt(20));
        if (round < 5)
            processBlocks(*instance, 1);
    }
    instance->setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    processBlocks(*instance, 4);

    EXPECT_EQ(instance->getCurrentProgram(), 3);
    expectSameSession(*instance, saved, shown);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::vst3::testing

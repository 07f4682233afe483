// The shipped VST3 module, loaded from the build tree through JUCE's VST3 hosting as a host loads
// it: factory and class info, buses, parameters, programs, state, and processing.
#include "Vst3Host.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/base/ipluginbase.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::vst3::testing
{
namespace
{
// The largest block the tests hand over. `processAtSeveralBlockSizes` prepares with this size and
// runs one block of exactly this length, so no block exceeds what `prepareToPlay` announced.
constexpr int kMaxBlock = 8192;

/// Describes and creates instances of the module; one per test.
class KestovaBusCompVst3Test : public ::testing::Test
{
protected:
    // A fatal assertion in `SetUp` keeps gtest from running the test body. Every test here relies
    // on the module having been found and described.
    void SetUp() override { ASSERT_NE(host.description(), nullptr); }

    // The instance is not prepared here. Tests that process call `prepareToPlay` themselves, with
    // the block size they need.
    std::unique_ptr<juce::AudioPluginInstance> createInstance() { return host.createInstance(); }

    Vst3Host host;
};

// This test loads the module as a bare host would, without JUCE's hosting. It calls `ModuleEntry`
// before `GetPluginFactory`, and releases the factory before `ModuleExit`.
TEST(KestovaBusCompVst3ModuleTest, ExportsTheEntryPointsAndItsFactoryInfo)
{
    // The path follows the bundle layout for 64-bit x86 Linux, so the test expects a build for
    // that platform.
    const auto binary = bundle().getChildFile("Contents/x86_64-linux/KestovaBusComp.so");
    ASSERT_TRUE(binary.existsAsFile());
    juce::DynamicLibrary library;
    ASSERT_TRUE(library.open(binary.getFullPathName()));
    using Entry = bool (*)(void*);
    using Exit = bool (*)();
    using GetFactory = Steinberg::IPluginFactory* (*)();
    auto moduleEntry = reinterpret_cast<Entry>(library.getFunction("ModuleEntry"));
    auto moduleExit = reinterpret_cast<Exit>(library.getFunction("ModuleExit"));
    auto getFactory = reinterpret_cast<GetFactory>(library.getFunction("GetPluginFactory"));
    ASSERT_NE(moduleEntry, nullptr);
    ASSERT_NE(moduleExit, nullptr);
    ASSERT_NE(getFactory, nullptr);

    // `ModuleEntry` gets the native library handle and has to succeed before the factory is asked
    // for. A failure stops the test here.
    ASSERT_TRUE(moduleEntry(library.getNativeHandle()));
    auto* factory = getFactory();
    ASSERT_NE(factory, nullptr);
    Steinberg::PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), Steinberg::kResultOk);
    EXPECT_STREQ(info.vendor, "Tarvesh");

    // The audio processor class: its id carries the manufacturer and plug-in codes.
    bool foundProcessor = false;
    // Every class is walked and only the audio processor category is checked. Classes of other
    // categories are skipped, and at least one processor class must be seen.
    for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
    {
        Steinberg::PClassInfo classInfo;
        ASSERT_EQ(factory->getClassInfo(i, &classInfo), Steinberg::kResultOk);
        if (std::strcmp(classInfo.category, "Audio Module Class") != 0)
            continue;
        foundProcessor = true;
        EXPECT_STREQ(classInfo.name, "KestovaBusComp");
        // Bytes 8 to 15 of the sixteen-byte class id are read as eight characters and compared as
        // text.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(classInfo.cid) + 8, 8), "TvshVrel");
    }
    EXPECT_TRUE(foundProcessor);
    // The factory reference is released before `ModuleExit`, so the test holds nothing from the
    // module when it exits.
    factory->release();
    EXPECT_TRUE(moduleExit());
}

TEST_F(KestovaBusCompVst3Test, DescribesItselfAsADynamicsEffect)
{
    const auto& d = *host.description();
    EXPECT_EQ(d.name, "KestovaBusComp");
    EXPECT_EQ(d.manufacturerName, "Tarvesh");
    EXPECT_EQ(d.category, "Fx|Dynamics");
    EXPECT_EQ(d.version, "1.0.0");
    EXPECT_EQ(d.pluginFormatName, "VST3");
    EXPECT_FALSE(d.isInstrument);
    EXPECT_EQ(d.numInputChannels, 2); // the sidechain starts disabled
    EXPECT_EQ(d.numOutputChannels, 2);
}

TEST_F(KestovaBusCompVst3Test, DeclaresItsBusesAndAcceptsMonoStereoAndSidechainLayouts)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    // Two input buses (main and sidechain) and one output bus. The indexing in the layout loop
    // below relies on this count.
    ASSERT_EQ(instance->getBusCount(true), 2);
    ASSERT_EQ(instance->getBusCount(false), 1);
    EXPECT_EQ(instance->getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(instance->getBus(true, 1)->getName(), "Sidechain");
    EXPECT_EQ(instance->getBus(false, 0)->getName(), "Output");
    EXPECT_FALSE(instance->acceptsMidi());
    EXPECT_FALSE(instance->producesMidi());

    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* name;
        Set main;
        Set sidechain;
        bool accepted;
    };
    // Every case is expected to be accepted; the `accepted` field is compared with what
    // `setBusesLayout` returns. All cases share one instance, so each layout is applied on top of
    // the previous one.
    const Case cases[] = {
        { "stereo", Set::stereo(), Set::disabled(), true },
        { "mono", Set::mono(), Set::disabled(), true },
        { "stereo with stereo sidechain", Set::stereo(), Set::stereo(), true },
        { "stereo with mono sidechain", Set::stereo(), Set::mono(), true },
        { "mono with mono sidechain", Set::mono(), Set::mono(), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::AudioProcessor::BusesLayout layout;
        // A disabled set for the sidechain turns that bus off. The check on `isEnabled` below
        // follows from this.
        layout.inputBuses = { c.main, c.sidechain };
        layout.outputBuses = { c.main };
        ASSERT_EQ(instance->setBusesLayout(layout), c.accepted);
        EXPECT_EQ(instance->getBus(true, 0)->getCurrentLayout(), c.main);
        EXPECT_EQ(instance->getBus(true, 1)->isEnabled(), !c.sidechain.isDisabled());

        // Preparing again after each layout change makes the block run with the new channel
        // counts. `releaseResources` at the end of the case pairs with it.
        instance->prepareToPlay(kRate, 256);
        // JUCE processes in place, so the buffer needs the larger of the two channel totals. With
        // a stereo sidechain the input total is 4 against 2 outputs.
        juce::AudioBuffer<float> buffer(
            std::max(instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), 256);
        fillSine(buffer, 0.25, 0);
        juce::MidiBuffer midi;
        instance->processBlock(buffer, midi);
        // Only the main channels are checked. A 0.25 sine that still peaks above 0.2 shows the
        // signal came through in every layout.
        for (int channel = 0; channel < c.main.size(); ++channel)
            EXPECT_GT(buffer.getMagnitude(channel, 0, 256), 0.2f);
        instance->releaseResources();
    }
}

TEST_F(KestovaBusCompVst3Test, ExposesItsParametersWithNamesUnitsTextsAndAutomation)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    const auto own = ownParameters(*instance);
    ASSERT_EQ(own.size(), 90u); // the host also sees the wrapper's "Bypass" and "Program"
    EXPECT_EQ(instance->getParameters().size(), 92);

    // Exactly nine names are listed, so 90 own parameters minus 9 gives the 81 automatable ones
    // counted below.
    const char* const notAutomatable[] = { "Threshold",
                                           "Ratio",
                                           "Attack",
                                           "Release",
                                           "Makeup",
                                           "Stereo Link",
                                           "Mid Threshold Offset",
                                           "Side Threshold Offset",
                                           "Quality (Fixed 1x)" };
    int automatable = 0;
    for (auto* parameter : own)
    {
        const auto name = parameter->getName(128);
        bool expected = true;
        // `expected` stays true unless the name equals one of the listed entries.
        for (const auto* fixed : notAutomatable)
            expected = expected && name != fixed;
        EXPECT_EQ(parameter->isAutomatable(), expected) << name;
        automatable += parameter->isAutomatable() ? 1 : 0;
    }
    EXPECT_EQ(automatable, 81);
    EXPECT_EQ(own.front()->getName(128), "Bypass");
    EXPECT_EQ(own.back()->getName(128), "Lane B Mid/High");

    struct Case
    {
        const char* name;
        const char* unit;
        float normalised;
        const char* text;
    };
    // Each normalised value is built from the parameter's range. For example, Lane A Low/Mid spans
    // 40 Hz plus 560, so 250 Hz maps to 210 / 560 = 0.375 and should read back as "250". `getText`
    // is asked for the value's text without changing the parameter.
    const Case cases[] = {
        { "Input Trim", "dB", 0.125f, "-18.0" },
        { "Knee", "dB", 2.5f / 12.0f, "2.5" },
        { "Lane A Low/Mid", "Hz", (250.0f - 40.0f) / 560.0f, "250" },
        { "Low A Ratio", "", 0.5f, "4:1" },
        { "Mid B Release", "", 1.0f, "Auto" },
        { "Channel Mode", "", 1.0f, "M/S" },
        { "Channel Listen", "", 0.5f, "Lane A" },
        { "Sidechain HPF", "", 1.0f, "320 Hz" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* parameter = parameterNamed(*instance, c.name);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->getLabel(), c.unit);
        EXPECT_EQ(parameter->getText(c.normalised, 64), c.text);
    }
    EXPECT_EQ(parameterNamed(*instance, "Mid B Release")->getNumSteps(), 7);
}

TEST_F(KestovaBusCompVst3Test, ListsTheTwentyPrograms)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->getNumPrograms(), 20);
    EXPECT_EQ(instance->getProgramName(0), "No Nonsense Default");
    EXPECT_EQ(instance->getProgramName(1), "Mix Bus Glue");
    EXPECT_EQ(instance->getProgramName(19), "Glue With Bite");
    // Beyond the three names pinned above, every program must have some name.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(instance->getProgramName(i).isNotEmpty()) << i;
}

TEST_F(KestovaBusCompVst3Test, StateTravelsBetweenTwoInstances)
{
    auto source = createInstance();
    auto target = createInstance();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    // These are normalised values, set directly on the source's parameters as a host's automation
    // would set them.
    const std::pair<const char*, float> changes[] = {
        { "Knee", 0.75f },        { "Channel Mode", 1.0f }, { "Lane B Mid/High", 0.3f },
        { "High A Ratio", 1.0f }, { "Output Trim", 0.6f },
    };
    for (const auto& [name, value] : changes)
        parameterNamed(*source, name)->setValueNotifyingHost(value);

    juce::MemoryBlock state;
    source->getStateInformation(state);
    // An empty state would make the transfer below pass without testing anything.
    ASSERT_GT(state.getSize(), 0u);
    target->setStateInformation(state.getData(), static_cast<int>(state.getSize()));

    const auto sourceParameters = ownParameters(*source);
    const auto targetParameters = ownParameters(*target);
    ASSERT_EQ(sourceParameters.size(), targetParameters.size());
    // All own parameters are compared, not just the changed ones, so the target's untouched values
    // must also match the source's.
    for (std::size_t i = 0; i < sourceParameters.size(); ++i)
        EXPECT_NEAR(targetParameters[i]->getValue(), sourceParameters[i]->getValue(), 1.0e-6f)
            << sourceParameters[i]->getName(128);
    // This pins the exact value set on the source. The loop alone would still pass if the source
    // had dropped the change and both instances kept their defaults.
    EXPECT_NEAR(parameterNamed(*target, "Knee")->getValue(), 0.75f, 1.0e-6f);
}

template <typename Sample>
void processAtSeveralBlockSizes(juce::AudioPluginInstance& instance)
{
    // The precision is set before `prepareToPlay`, so preparation already knows which buffers will
    // arrive.
    instance.setProcessingPrecision(std::is_same_v<Sample, double> ? juce::AudioProcessor::doublePrecision
                                                                   : juce::AudioProcessor::singlePrecision);
    instance.prepareToPlay(kRate, kMaxBlock);
    juce::MidiBuffer midi;
    // `start` accumulates the samples played, so the sine continues without a jump from one block
    // to the next.
    long start = 0;
    // The sizes include an empty block, a single sample, an odd size and the maximum, and end with
    // a smaller block after the largest one.
    for (int size : { 0, 1, 64, 511, 4096, kMaxBlock, 256 })
    {
        SCOPED_TRACE(size);
        juce::AudioBuffer<Sample> buffer(instance.getTotalNumInputChannels(), size);
        fillSine(buffer, 0.5, start + 1); // never starting at a zero crossing
        instance.processBlock(buffer, midi);
        // Two channels are checked, which assumes the default stereo layout.
        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < size; ++i)
            {
                ASSERT_TRUE(std::isfinite(static_cast<double>(buffer.getSample(c, i))));
            }
        }
        // An empty block has no magnitude to check, so only its finiteness loop (which runs zero
        // times) applies.
        if (size > 0)
        {
            EXPECT_GT(buffer.getMagnitude(0, 0, size), 0.0);
        }
        start += size;
    }
    instance.releaseResources();
}

TEST_F(KestovaBusCompVst3Test, ProcessesSingleAndDoublePrecisionAtSeveralBlockSizes)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->supportsDoublePrecisionProcessing());
    // Both precisions then run with these two values set rather than at their defaults.
    parameterNamed(*instance, "Low Band")->setValueNotifyingHost(1.0f);
    parameterNamed(*instance, "Mid A Threshold")->setValueNotifyingHost(0.25f);
    processAtSeveralBlockSizes<float>(*instance);
    // The same instance runs in float and then in double. `releaseResources` at the end of each
    // pass separates the two preparations.
    processAtSeveralBlockSizes<double>(*instance);
}

TEST_F(KestovaBusCompVst3Test, ADefaultInstancePassesAudioUnchanged)
{
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    // With no latency and no tail, output can be compared sample for sample with the input of the
    // same block.
    EXPECT_EQ(instance->getLatencySamples(), 0);
    EXPECT_EQ(instance->getTailLengthSeconds(), 0.0);
    instance->prepareToPlay(kRate, 512);
    juce::AudioBuffer<float> buffer(instance->getTotalNumInputChannels(), 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 20; ++block)
    {
        fillSine(buffer, 0.25, static_cast<long>(block) * 512);
        // The input is copied before processing, because `processBlock` overwrites the buffer in
        // place.
        const auto input = buffer;
        instance->processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_NEAR(buffer.getSample(c, i), input.getSample(c, i), 1.0e-6f) << "block " << block;
    }
    instance->releaseResources();
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::vst3::testing

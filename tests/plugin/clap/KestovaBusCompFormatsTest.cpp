/*
 * Checks that the product's VST3 and CLAP builds agree: state saved by either loads into the other
 * with the same parameter values, and the same settings give bit-identical audio. SetUp creates a
 * CLAP instance through ClapTestHost and a VST3 instance through JUCE's VST3PluginFormat. Helpers
 * unwrap and rewrap the VST3 component chunk from JUCE's XML and base64 wrapper, so the raw chunk
 * can pass between the formats. Parameters are set only on the CLAP side, with a params flush, and
 * reach the VST3 through state.
 */
#include "ClapTestHost.h"

#include "parameters/VrelParameterIds.h"
#include "parameters/VrelParameterSchema.h"
#include "plugin/clap/ClapParameterIdentity.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

// The two shipped modules side by side: KestovaBusComp.vst3 through JUCE's VST3 hosting and
// KestovaBusComp.clap through our own CLAP host. The same state chunk loads in both, and the
// same parameters give the same output.
namespace tarvesh::dunmeresaucebuscomp::clap::testing
{
namespace
{
namespace ids = param_ids;

// Both instances are prepared at this rate and block size, so their processing runs under the same
// conditions.
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

ClapModule& productModule()
{
    // The product module is found at the path the build supplies as KBC_KESTOVA_CLAP_PATH.
    return ClapModule::require(KBC_KESTOVA_CLAP_PATH);
}

std::vector<std::byte> bytesOf(const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const std::byte*>(block.getData());
    // Copies the whole block, so an empty block gives an empty vector.
    return { data, data + block.getSize() };
}

class KestovaBusCompFormatsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp keeps the test body from running, so the tests never touch a
        // half-built fixture.
        ASSERT_TRUE(clap.create(productModule()));
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format.findAllTypesForFile(descriptions, KBC_VST3_BUNDLE);
        // The bundle must describe exactly one plug-in, because descriptions[0] is taken as the
        // product.
        ASSERT_EQ(descriptions.size(), 1);
        juce::String error;
        vst3 = format.createInstanceFromDescription(*descriptions[0], kRate, kBlock, error);
        ASSERT_NE(vst3, nullptr) << error;
    }

    /// The VST3 component's own state: the chunk inside JUCE's hosting wrapper.
    std::vector<std::byte> vst3ComponentState()
    {
        juce::MemoryBlock wrapped;
        vst3->getStateInformation(wrapped);
        // JUCE's VST3 host stores state as binary XML whose IComponent child holds the component
        // chunk in base64.
        const auto xml = juce::AudioProcessor::getXmlFromBinary(wrapped.getData(), static_cast<int>(wrapped.getSize()));
        EXPECT_NE(xml, nullptr);
        juce::MemoryBlock component;
        // A missing XML or child leaves the block empty, and the caller asserts that the result is
        // not empty.
        if (auto* child = xml != nullptr ? xml->getChildByName("IComponent") : nullptr)
            component.fromBase64Encoding(child->getAllSubText());
        return bytesOf(component);
    }

    /// Hands a chunk to the VST3 component as its state.
    void loadVst3ComponentState(const std::vector<std::byte>& chunk)
    {
        // Rebuilds only the component half of the wrapper, so the VST3 gets exactly the chunk the
        // CLAP side saved.
        juce::XmlElement wrapped("VST3PluginState");
        wrapped.createNewChildElement("IComponent")
            ->addTextElement(juce::MemoryBlock(chunk.data(), chunk.size()).toBase64Encoding());
        juce::MemoryBlock binary;
        juce::AudioProcessor::copyXmlToBinary(wrapped, binary);
        vst3->setStateInformation(binary.getData(), static_cast<int>(binary.getSize()));
    }

    /// The VST3 parameter with this schema name, as a plain value of the schema row.
    double vst3PlainValue(const VrelParameterSpec& row)
    {
        // Matches on the display name, truncated to 128 characters, against the schema row's name.
        for (auto* parameter : vst3->getParameters())
            if (parameter->getName(128) == juce::String(std::string(row.name)))
                return row.minValue + parameter->getValue() * (row.maxValue - row.minValue);
        // A non-fatal failure, so the caller's loop goes on through the remaining rows.
        ADD_FAILURE() << "no VST3 parameter " << row.name;
        return 0.0;
    }

    void setClapValues(std::initializer_list<std::pair<std::string_view, double>> values)
    {
        InputEvents in;
        for (const auto& [id, value] : values)
            in.addValue(clapParameterId(id), value);
        OutputEvents out;
        // Applies the events outside processing, and any output events are dropped.
        clap.params().flush(clap.plugin(), in.list(), out.list());
    }

    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> vst3;
    ClapTestHost clap;
};

TEST_F(KestovaBusCompFormatsTest, AClapStateLoadsIntoTheVst3AndBack)
{
    setClapValues({ { ids::kneeDb, 6.0 },
                    { ids::channelMode, 2.0 },
                    { ids::msListen, 2.0 },
                    { ids::crossoverBMidHighHz, 5000.0 },
                    { ids::bandHighARatio, 6.0 },
                    { ids::outputTrimDb, 3.5 } });
    // CLAP state goes into the VST3 as its raw component chunk.
    loadVst3ComponentState(clap.saveState());
    for (const auto& row : getVrelParameterSchema())
        EXPECT_NEAR(vst3PlainValue(row), clap.parameterValue(clapParameterId(row.id)), 1e-4) << row.id;

    // And the VST3's own state, as its component writes it, loads into a fresh CLAP instance.
    const auto vst3State = vst3ComponentState();
    ASSERT_FALSE(vst3State.empty());
    // A fresh instance, so the values it reports can only have come from the loaded chunk.
    ClapTestHost fresh;
    ASSERT_TRUE(fresh.create(productModule()));
    ASSERT_TRUE(fresh.loadState(vst3State));
    for (const auto& row : getVrelParameterSchema())
        EXPECT_EQ(fresh.parameterValue(clapParameterId(row.id)), clap.parameterValue(clapParameterId(row.id))) << row.id;
}

TEST_F(KestovaBusCompFormatsTest, TheSameParametersGiveTheSameOutput)
{
    // Three compressing bands with colour, set in the CLAP instance and carried over by state.
    setClapValues({ { ids::bandLowEnable, 1.0 },
                    { ids::bandHighEnable, 1.0 },
                    { ids::bandLowAThresholdDb, -30.0 },
                    { ids::bandMidAThresholdDb, -30.0 },
                    { ids::bandHighAThresholdDb, -30.0 },
                    { ids::bandLowBThresholdDb, -30.0 },
                    { ids::bandMidBThresholdDb, -30.0 },
                    { ids::bandHighBThresholdDb, -30.0 },
                    { ids::bandMidARatio, 5.0 },
                    { ids::colorMode, 2.0 },
                    { ids::drivePct, 40.0 },
                    { ids::dryWetPct, 80.0 } });
    loadVst3ComponentState(clap.saveState());

    ASSERT_TRUE(clap.activate(kRate, kBlock));
    vst3->prepareToPlay(kRate, kBlock);
    juce::MidiBuffer midi;
    double largestDifference = 0.0;
    double outputLevel = 0.0;
    // Forty blocks of 512 samples is 20480 samples, about 0.43 s at 48 kHz, which gives the bands
    // time to settle.
    for (int b = 0; b < 40; ++b)
    {
        // The last argument advances by kBlock each block, so the tones continue across blocks. A
        // 120 Hz tone at 0.3 is added to the 997 Hz tone at 0.5.
        auto input = sineChannels(2, kBlock, 997.0, kRate, 0.5, static_cast<long>(b) * kBlock);
        const auto low = sineChannels(2, kBlock, 120.0, kRate, 0.3, static_cast<long>(b) * kBlock);
        for (std::size_t c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                input[c][static_cast<std::size_t>(i)] += low[c][static_cast<std::size_t>(i)];

        // Sized by the VST3's total input channel count and cleared, so any channels beyond the
        // first two stay silent.
        juce::AudioBuffer<float> vst3Buffer(vst3->getTotalNumInputChannels(), kBlock);
        vst3Buffer.clear();
        for (int c = 0; c < 2; ++c)
            vst3Buffer.copyFrom(c, 0, input[static_cast<std::size_t>(c)].data(), kBlock);
        vst3->processBlock(vst3Buffer, midi);

        AudioBlock block{ input, {}, {} };
        OutputEvents out;
        ASSERT_EQ(clap.process(block, InputEvents(), out), CLAP_PROCESS_CONTINUE);
        // Compares every sample of both channels, and the EXPECT_EQ below demands bit-identical
        // output.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                largestDifference = std::max(largestDifference,
                                             std::abs(static_cast<double>(vst3Buffer.getSample(c, i))
                                                      - block.output[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)]));
        // Only the last block's left-channel level is kept, once the compressors have settled.
        outputLevel = rms(block.output[0]);
    }
    vst3->releaseResources();
    EXPECT_EQ(largestDifference, 0.0);
    EXPECT_GT(outputLevel, 0.01);
    // The reference is the 997 Hz tone alone, RMS about 0.5 / √2 ≈ 0.354, so the compressed mix
    // must fall below it while staying above 0.01.
    EXPECT_LT(outputLevel, rms(sineChannels(1, kBlock, 997.0, kRate, 0.5)[0])) << "the settings compress";
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::clap::testing

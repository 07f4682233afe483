// Preparation and release, the block entries in both precisions, bus handling and the
// per-block parameter snapshot.
#include "parameters/VrelParameterIds.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/ParameterComparison.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <limits>
#include <thread>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using test_support::fillSine;
using test_support::runSineBlocks;
using test_support::hostParameter;
using test_support::peakOf;
using test_support::rawValue;
using test_support::setPlainNotifying;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// Exact sample-by-sample equality; buffers of different shapes are never equal.
template <typename Sample>
bool sameSamples(const juce::AudioBuffer<Sample>& a, const juce::AudioBuffer<Sample>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample(c, i) != b.getSample(c, i))
                return false;
    return true;
}

/// True when one block of a sine comes out of the processor exactly as it went in.
template <typename Sample>
bool passesUntouched(PluginProcessor& processor, int samples)
{
    // Two channels, matching the default stereo main buses.
    juce::AudioBuffer<Sample> buffer(2, samples);
    fillSine(buffer, kRate, 1000.0, 0.25);
    // A copy of the input, so any touch by the processor shows in the exact comparison.
    const auto input = buffer;
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    return sameSamples(buffer, input);
}

/// Stereo in and out with the given sidechain bus.
juce::AudioProcessor::BusesLayout stereoWithSidechain(const juce::AudioChannelSet& sidechain)
{
    // Main input first, sidechain second: the bus order the processor reads its channels in.
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.inputBuses.add(sidechain);
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    return layout;
}

/// A processor whose output is plainly not its input: +12 dB of output trim.
void makeAudible(PluginProcessor& processor)
{
    // +12 dB, about x3.98, turns any pass-through into a visible difference.
    setPlainNotifying(processor, ids::outputTrimDb, 12.0f);
}

TEST(PluginProcessorBlockTest, PrepareSanitizesRateAndBlockSize)
{
    struct Case
    {
        const char* name;
        double rate;
        int size;
        double preparedRate;
        int preparedSize;
    };
    // Rates that are zero or not finite fall back to 48000 Hz; sizes below 1 become 1 and sizes
    // above 8192 become 8192; a usable pair is kept.
    const Case cases[] = {
        { "zero rate, zero size", 0.0, 0, 48000.0, 1 },
        { "negative size", 44100.0, -5, 44100.0, 1 },
        { "size above the limit", 44100.0, 20000, 44100.0, 8192 },
        { "not a number", std::nan(""), 256, 48000.0, 256 },
        { "infinite rate", INFINITY, 8192, 48000.0, 8192 },
        { "usable", 96000.0, 64, 96000.0, 64 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PluginProcessor processor;
        processor.prepareToPlay(c.rate, c.size);
        EXPECT_TRUE(processor.prepared.load());
        EXPECT_EQ(processor.preparedSampleRate.load(), c.preparedRate);
        EXPECT_EQ(processor.preparedBlockSize.load(), c.preparedSize);
        // Every scratch channel, main and sidechain alike, is sized to the prepared block size.
        for (const auto* scratch : { &processor.mainScratch, &processor.sidechainScratch })
            for (const auto& channel : *scratch)
                EXPECT_EQ(channel.size(), static_cast<std::size_t>(c.preparedSize));
    }
}

TEST(PluginProcessorBlockTest, UnpreparedProcessorPassesAudioThrough)
{
    PluginProcessor processor;
    // The output trim is set, so only a bypass of the engine leaves both precisions untouched.
    makeAudible(processor);
    EXPECT_TRUE(passesUntouched<float>(processor, kBlock));
    EXPECT_TRUE(passesUntouched<double>(processor, kBlock));
    // Nothing prepared, no latency reported.
    EXPECT_EQ(processor.getLatencySamples(), 0);
}

TEST(PluginProcessorBlockTest, PreparedProcessorRunsTheEngine)
{
    PluginProcessor processor;
    makeAudible(processor);
    processor.prepareToPlay(kRate, kBlock);
    // 20 blocks let the output settle; the peak against the 0.05 input must sit within 0.2 dB of
    // the +12 dB trim.
    const auto out = test_support::runSineBlocks(processor, 20, kBlock, kRate, 0.05);
    EXPECT_NEAR(20.0 * std::log10(peakOf(out) / 0.05), 12.0, 0.2);
}

TEST(PluginProcessorBlockTest, DefaultProcessorPassesAudioUnchanged)
{
    PluginProcessor processor;
    // Defaults with no changed values: the output must equal the input to within 1e-6 in every
    // block.
    processor.prepareToPlay(kRate, kBlock);
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    for (int block = 0; block < 10; ++block)
    {
        fillSine(buffer, kRate, 440.0, 0.3, static_cast<long>(block) * kBlock);
        const auto input = buffer;
        processor.processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                ASSERT_NEAR(buffer.getSample(c, i), input.getSample(c, i), 1.0e-6f) << "block " << block;
    }
}

TEST(PluginProcessorBlockTest, ReleasedProcessorProcessesNothingAndReportsNoLatency)
{
    PluginProcessor processor;
    makeAudible(processor);
    // The audible trim shows that after release the engine is bypassed, not merely running at
    // unity.
    processor.prepareToPlay(kRate, kBlock);
    processor.releaseResources();
    EXPECT_FALSE(processor.prepared.load());
    // Release clears the prepared rate and size back to 0.
    EXPECT_EQ(processor.preparedSampleRate.load(), 0.0);
    EXPECT_EQ(processor.preparedBlockSize.load(), 0);
    EXPECT_EQ(processor.getLatencySamples(), 0);
    EXPECT_TRUE(passesUntouched<float>(processor, kBlock));
}

/// `blocks` blocks of a loud sine through the processor, every block's output in a row.
std::vector<float> outputsOf(PluginProcessor& processor, int blocks)
{
    std::vector<float> outputs;
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    for (int block = 0; block < blocks; ++block)
    {
        // The start offset keeps the sine continuous across blocks.
        fillSine(buffer, kRate, 997.0, 0.7, static_cast<long>(block) * kBlock);
        processor.processBlock(buffer, midi);
        // Both channels of each block are appended, channel 0 first.
        for (int c = 0; c < 2; ++c)
            outputs.insert(outputs.end(), buffer.getReadPointer(c), buffer.getReadPointer(c) + kBlock);
    }
    return outputs;
}

// reset clears what processing left behind (the engine's state and the Auto GR offsets) as
// releasing and preparing again does, and keeps every value: also a whole set handed to the
// engine that no block has taken yet.
TEST(PluginProcessorBlockTest, ResetLeavesWhatAFreshPreparationLeavesAndKeepsTheValues)
{
    PluginProcessor reset;
    PluginProcessor prepared;
    // Both processors get the same program, Auto GR on lane A's mid band and 30 blocks, so their
    // state matches before they part.
    for (auto* processor : { &reset, &prepared })
    {
        processor->setCurrentProgram(18);
        setPlainNotifying(*processor, ids::bandMidAAutoGr, 1.0f);
        processor->prepareToPlay(kRate, kBlock);
        outputsOf(*processor, 30);
    }
    // Without a moved offset the reset below would have nothing to clear.
    ASSERT_NE(reset.runtimeThresholdOffsetDb[0][1].load(), 0.0f) << "Auto GR should have steered";

    for (auto* processor : { &reset, &prepared })
        processor->setCurrentProgram(5); // the engine takes the set with the next block (or a reset)
    // The text of the state before the reset; the reset must leave it unchanged.
    const auto before = test_support::stateText(reset);
    reset.reset();
    prepared.releaseResources();
    prepared.prepareToPlay(kRate, kBlock);

    EXPECT_EQ(test_support::stateText(reset), before);
    const VrelParameters afterReset = reset.core.currentParameters();
    const VrelParameters afterPreparing = prepared.core.currentParameters();
    // The reset takes the waiting set just as a fresh preparation does.
    EXPECT_TRUE(test_support::sameParameters(afterPreparing, afterReset)) << "the set handed over is in effect";
    EXPECT_EQ(reset.runtimeThresholdOffsetDb[0][1].load(), 0.0f);
    // The reset leaves the timer at a full step interval rather than at 0.
    EXPECT_EQ(reset.autoGrTimerSeconds[0][1].load(), PluginProcessor::kAutoGrStepIntervalSeconds);
    // Exact equality of 30 more blocks, both channels, shows no state left over in the reset
    // processor.
    EXPECT_TRUE(outputsOf(reset, 30) == outputsOf(prepared, 30));
}

TEST(PluginProcessorBlockTest, DoubleBlocksLongerThanPreparedPassUntouched)
{
    PluginProcessor processor;
    makeAudible(processor);
    processor.prepareToPlay(kRate, kBlock);
    // 600 samples, more than the 512 prepared: the double block passes untouched.
    EXPECT_TRUE(passesUntouched<double>(processor, kBlock + 88));
    // At the prepared size the trim applies, so the block differs from its input.
    EXPECT_FALSE(passesUntouched<double>(processor, kBlock));
}

TEST(PluginProcessorBlockTest, DoubleBlocksGiveTheFloatResult)
{
    PluginProcessor single;
    PluginProcessor twice;
    for (auto* processor : { &single, &twice })
    {
        makeAudible(*processor);
        // A low band and a -30 dB threshold add compression, so the comparison covers more than
        // the trim.
        setPlainNotifying(*processor, ids::bandLowEnable, 1.0f);
        setPlainNotifying(*processor, ids::bandMidAThresholdDb, -30.0f);
        processor->prepareToPlay(kRate, kBlock);
    }
    juce::AudioBuffer<float> floats(2, kBlock);
    juce::AudioBuffer<double> doubles(2, kBlock);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        fillSine(floats, kRate, 1000.0, 0.5, static_cast<long>(block) * kBlock);
        fillSine(doubles, kRate, 1000.0, 0.5, static_cast<long>(block) * kBlock);
        // The engine sees the double input rounded to float, as the float processor does.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                doubles.setSample(c, i, static_cast<double>(floats.getSample(c, i)));
        single.processBlock(floats, midi);
        twice.processBlock(doubles, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                ASSERT_EQ(doubles.getSample(c, i), static_cast<double>(floats.getSample(c, i)));
    }
    // Above the 0.5 input peak, so the trim really acted.
    EXPECT_GT(peakOf(doubles), 0.5);
}

TEST(PluginProcessorBlockTest, EmptyBlocksAreIgnored)
{
    PluginProcessor processor;
    processor.prepareToPlay(kRate, kBlock);
    juce::AudioBuffer<float> floats(2, 0);
    juce::AudioBuffer<double> doubles(2, 0);
    juce::MidiBuffer midi;
    processor.processBlock(floats, midi);
    processor.processBlock(doubles, midi);
    // Only that zero-sample blocks in either precision run without failing.
    SUCCEED();
}

TEST(PluginProcessorBlockTest, ChannelsWithoutInputAreCleared)
{
    PluginProcessor processor;
    processor.prepareToPlay(kRate, kBlock);
    // One channel more than the stereo buses provide.
    juce::AudioBuffer<float> buffer(3, kBlock); // one channel more than the stereo buses
    fillSine(buffer, kRate, 1000.0, 0.25);
    const auto input = buffer;
    juce::MidiBuffer midi;
    // The bypassed entry keeps the two bus channels and clears the third, which no bus feeds.
    processor.processBlockBypassed(buffer, midi);
    for (int i = 0; i < kBlock; ++i)
    {
        EXPECT_EQ(buffer.getSample(0, i), input.getSample(0, i));
        EXPECT_EQ(buffer.getSample(1, i), input.getSample(1, i));
        EXPECT_EQ(buffer.getSample(2, i), 0.0f);
    }
}

TEST(PluginProcessorBlockTest, MonoBusesProcessOneChannel)
{
    PluginProcessor processor;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add(juce::AudioChannelSet::mono());
    // The sidechain bus is disabled; only the mono main is used.
    mono.inputBuses.add(juce::AudioChannelSet::disabled());
    mono.outputBuses.add(juce::AudioChannelSet::mono());
    ASSERT_TRUE(processor.setBusesLayout(mono));
    EXPECT_EQ(processor.mainChannelCount(), 1);
    makeAudible(processor);
    processor.prepareToPlay(kRate, kBlock);

    juce::AudioBuffer<float> buffer(1, kBlock);
    juce::MidiBuffer midi;
    for (int block = 0; block < 20; ++block)
    {
        // 20 blocks of a 0.05 sine; the last block's peak must sit within 0.2 dB of +12 dB.
        fillSine(buffer, kRate, 1000.0, 0.05, static_cast<long>(block) * kBlock);
        processor.processBlock(buffer, midi);
    }
    EXPECT_NEAR(20.0 * std::log10(peakOf(buffer) / 0.05), 12.0, 0.2);
}

TEST(PluginProcessorBlockTest, StereoInWithMonoOutProcessesTheFirstChannelAsAMonoMain)
{
    // A mono track that keeps its width: the block holds both input channels (and the sidechain
    // after them); the one output is the first input channel processed as a mono main does it,
    // and the second input channel reaches it nowhere.
    constexpr int kBlocks = 20;
    const auto prepared = [](PluginProcessor& processor, const juce::AudioChannelSet& in,
                             const juce::AudioChannelSet& sidechain)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(in);
        layout.inputBuses.add(sidechain);
        layout.outputBuses.add(juce::AudioChannelSet::mono());
        EXPECT_TRUE(processor.setBusesLayout(layout));
        EXPECT_EQ(processor.mainChannelCount(), 1);
        makeAudible(processor);
        processor.prepareToPlay(kRate, kBlock);
    };
    // The 1000 Hz, 0.5 sine used as channel 0, rebuilt from its start sample so the mono reference
    // and the stereo runs get identical samples.
    const auto firstChannel = [](long start)
    {
        juce::AudioBuffer<float> buffer(1, kBlock);
        fillSine(buffer, kRate, 1000.0, 0.5, start);
        return buffer;
    };

    PluginProcessor mono;
    prepared(mono, juce::AudioChannelSet::mono(), juce::AudioChannelSet::disabled());
    std::vector<juce::AudioBuffer<float>> expected;
    juce::MidiBuffer midi;
    for (int block = 0; block < kBlocks; ++block)
    {
        // The reference buffer is processed in place and kept as that block's expected output.
        expected.push_back(firstChannel(static_cast<long>(block) * kBlock));
        mono.processBlock(expected.back(), midi);
    }

    struct Case
    {
        const char* name;
        juce::AudioChannelSet sidechain;
    };
    for (const Case& c : { Case{ "no sidechain", juce::AudioChannelSet::disabled() },
                           Case{ "mono sidechain", juce::AudioChannelSet::mono() },
                           Case{ "stereo sidechain", juce::AudioChannelSet::stereo() } })
    {
        SCOPED_TRACE(c.name);
        PluginProcessor processor;
        prepared(processor, juce::AudioChannelSet::stereo(), c.sidechain);
        for (int block = 0; block < kBlocks; ++block)
        {
            const long start = static_cast<long>(block) * kBlock;
            juce::AudioBuffer<float> buffer(processor.getTotalNumInputChannels(), kBlock);
            fillSine(buffer, kRate, 3100.0, 0.4, start); // the second channel and the sidechain
            // Channel 0 is overwritten with the reference input; the other channels keep the 3100
            // Hz sine.
            buffer.copyFrom(0, 0, firstChannel(start), 0, 0, kBlock);
            processor.processBlock(buffer, midi);
            const auto& want = expected[static_cast<std::size_t>(block)];
            for (int i = 0; i < kBlock; ++i)
                ASSERT_EQ(buffer.getSample(0, i), want.getSample(0, i)) << "block " << block << " sample " << i;
        }
    }
}

TEST(PluginProcessorBlockTest, AnEnabledSidechainReachesTheEngine)
{
    struct Case
    {
        const char* name;
        juce::AudioChannelSet sidechain;
        bool active;
    };
    const Case cases[] = {
        { "mono sidechain", juce::AudioChannelSet::mono(), true },
        { "stereo sidechain", juce::AudioChannelSet::stereo(), true },
        { "sidechain left disabled", juce::AudioChannelSet::disabled(), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PluginProcessor processor;
        ASSERT_TRUE(processor.setBusesLayout(stereoWithSidechain(c.sidechain)));
        // The disabled sidechain is the only case that does not count as active.
        EXPECT_EQ(processor.hasActiveExternalSidechain(), c.active);

        // Detector source 1 is external, so the engine needs the sidechain.
        setPlainNotifying(processor, ids::detectorSource, 1.0f); // external
        processor.prepareToPlay(kRate, kBlock);
        juce::AudioBuffer<float> buffer(processor.getTotalNumInputChannels(), kBlock);
        fillSine(buffer, kRate, 1000.0, 0.25);
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);

        VrelTelemetrySnapshot record;
        // The telemetry reports the sidechain missing exactly when the bus is not active.
        EXPECT_EQ(processor.core.telemetry(record).externalSidechainMissing, !c.active);
    }
}

TEST(PluginProcessorBlockTest, TheSidechainChannelsAreOnlyRead)
{
    // The CLAP bridge hands a missing sidechain channel as silence it wrote once, at prepare:
    // whatever the settings, a block must leave its sidechain channels as the host gave them.
    struct Case
    {
        const char* name;
        float detectorSource;
        float sidechainListen;
        juce::AudioChannelSet sidechain;
    };
    const Case cases[] = {
        { "internal, stereo", 0.0f, 0.0f, juce::AudioChannelSet::stereo() },
        { "external, stereo", 1.0f, 0.0f, juce::AudioChannelSet::stereo() },
        { "external, listened to", 1.0f, 1.0f, juce::AudioChannelSet::stereo() },
        { "external, mono", 1.0f, 0.0f, juce::AudioChannelSet::mono() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PluginProcessor processor;
        // Each case has a sidechain bus, so channels 2 and on are sidechain channels.
        ASSERT_TRUE(processor.setBusesLayout(stereoWithSidechain(c.sidechain)));
        setPlainNotifying(processor, ids::detectorSource, c.detectorSource);
        setPlainNotifying(processor, ids::sidechainListen, c.sidechainListen);
        makeAudible(processor);
        processor.prepareToPlay(kRate, kBlock);
        juce::MidiBuffer midi;
        for (int b = 0; b < 3; ++b)
        {
            juce::AudioBuffer<float> buffer(processor.getTotalNumInputChannels(), kBlock);
            fillSine(buffer, kRate, 1000.0, 0.5);
            const auto given = buffer;
            processor.processBlock(buffer, midi);
            // Channels 0 and 1 are the main ones and may change; every channel from 2 on must come
            // back bit for bit.
            for (int channel = 2; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < kBlock; ++i)
                    ASSERT_EQ(buffer.getSample(channel, i), given.getSample(channel, i))
                        << "block " << b << " channel " << channel << " sample " << i;
        }
    }
}

TEST(PluginProcessorBlockTest, ALayoutChangedAfterPreparingMovesTheChannelsOfTheNextBlock)
{
    // The block road keeps where its channels are between blocks: a layout changed without a
    // new preparation (a host enabling the sidechain) must reach the very next block.
    PluginProcessor processor;
    // External detection, so the telemetry's missing flag shows which channels the block read.
    setPlainNotifying(processor, ids::detectorSource, 1.0f); // external
    processor.prepareToPlay(kRate, kBlock);
    juce::MidiBuffer midi;
    struct Step
    {
        const char* name;
        juce::AudioChannelSet sidechain;
        bool missing;
    };
    // Alternating disabled and enabled sidechains, with no preparation between them.
    for (const Step& step : { Step{ "disabled", juce::AudioChannelSet::disabled(), true },
                              Step{ "stereo", juce::AudioChannelSet::stereo(), false },
                              Step{ "disabled again", juce::AudioChannelSet::disabled(), true },
                              Step{ "mono", juce::AudioChannelSet::mono(), false } })
    {
        SCOPED_TRACE(step.name);
        // The layout changes with no new preparation; the very next block must follow it.
        ASSERT_TRUE(processor.setBusesLayout(stereoWithSidechain(step.sidechain)));
        juce::AudioBuffer<float> buffer(processor.getTotalNumInputChannels(), kBlock);
        fillSine(buffer, kRate, 1000.0, 0.25);
        processor.processBlock(buffer, midi);
        VrelTelemetrySnapshot record;
        EXPECT_EQ(processor.core.telemetry(record).externalSidechainMissing, step.missing);
    }
}

TEST(PluginProcessorBlockTest, SnapshotParksCrossoversOfEnabledOuterBands)
{
    struct Case
    {
        const char* name;
        float lowEnable;
        float highEnable;
        float lowMidHz;
        float midHighHz;
        float expectedLowMidHz;
        float expectedMidHighHz;
    };
    // 40 Hz for an enabled low band and 8000 Hz for an enabled high band are parked at 20 Hz and
    // 20000 Hz; 40.5 Hz and a disabled band keep their values.
    const Case cases[] = {
        { "low band on, at its limit", 1.0f, 0.0f, 40.0f, 8000.0f, 20.0f, 8000.0f },
        { "low band on, above its limit", 1.0f, 0.0f, 40.5f, 2500.0f, 40.5f, 2500.0f },
        { "low band off", 0.0f, 0.0f, 40.0f, 2500.0f, 40.0f, 2500.0f },
        { "high band on, at its limit", 0.0f, 1.0f, 250.0f, 8000.0f, 250.0f, 20000.0f },
        { "both on", 1.0f, 1.0f, 40.0f, 8000.0f, 20.0f, 20000.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PluginProcessor processor;
        setPlainNotifying(processor, ids::bandLowEnable, c.lowEnable);
        setPlainNotifying(processor, ids::bandHighEnable, c.highEnable);
        // Both lanes' crossovers get the same value and must be parked alike.
        for (auto id : { ids::crossoverALowMidHz, ids::crossoverBLowMidHz })
            setPlainNotifying(processor, id, c.lowMidHz);
        for (auto id : { ids::crossoverAMidHighHz, ids::crossoverBMidHighHz })
            setPlainNotifying(processor, id, c.midHighHz);
        const auto p = processor.snapshotFromApvts();
        EXPECT_FLOAT_EQ(p.crossoverALowMidHz, c.expectedLowMidHz);
        EXPECT_FLOAT_EQ(p.crossoverBLowMidHz, c.expectedLowMidHz);
        EXPECT_FLOAT_EQ(p.crossoverAMidHighHz, c.expectedMidHighHz);
        EXPECT_FLOAT_EQ(p.crossoverBMidHighHz, c.expectedMidHighHz);
    }
}

TEST(PluginProcessorBlockTest, SnapshotReadsTheLiveValues)
{
    PluginProcessor processor;
    setPlainNotifying(processor, ids::quality, 3.0f);
    setPlainNotifying(processor, ids::bandHighBRatio, 6.0f);
    setPlainNotifying(processor, ids::bandMidAMute, 1.0f);
    setPlainNotifying(processor, ids::kneeDb, 7.25f);
    setPlainNotifying(processor, ids::channelMode, 2.0f);
    // The runtime arrays are indexed lane first, then band, while vrelBandIndex takes band, then
    // lane: [1][2] is vrelBandIndex(2, 1).
    processor.runtimeThresholdOffsetDb[1][2].store(-3.5f);
    processor.runtimeMakeupOffsetDb[0][1].store(1.25f);

    const auto p = processor.snapshotFromApvts();
    EXPECT_EQ(p.quality, 0); // one fixed quality, whatever the host says
    // The ratio reaches the snapshot as the stored choice, 6.
    EXPECT_EQ(p.bands[vrelBandIndex(2, 1)].ratio, 6);
    EXPECT_TRUE(p.bands[vrelBandIndex(1, 0)].mute);
    EXPECT_FLOAT_EQ(p.kneeDb, 7.25f);
    EXPECT_EQ(p.channelMode, 2);
    EXPECT_FLOAT_EQ(p.bands[vrelBandIndex(2, 1)].autoThresholdOffsetDb, -3.5f);
    EXPECT_FLOAT_EQ(p.bands[vrelBandIndex(1, 0)].autoMakeupOffsetDb, 1.25f);
}

TEST(PluginProcessorBlockTest, SnapshotUsesMissingHandlesAsDefaults)
{
    PluginProcessor processor;
    setPlainNotifying(processor, ids::kneeDb, 9.0f);
    const auto row = vrelParameterRowIndex(findVrelParameter(ids::kneeDb));
    // A null handle stands for a parameter that could not be found.
    processor.rawParameters[row] = nullptr;
    // With the handle gone the snapshot falls back to the default, 2.5, not to the 9 stored
    // earlier.
    EXPECT_FLOAT_EQ(processor.snapshotFromApvts().kneeDb, 2.5f);
    // Looking the handles up again restores the live value.
    processor.cacheRawParameters();
    EXPECT_FLOAT_EQ(processor.snapshotFromApvts().kneeDb, 9.0f);
}

TEST(PluginProcessorBlockTest, SnapshotTakesAHandedOffThresholdBeforeTheHostHearsOfIt)
{
    PluginProcessor processor;
    setPlainNotifying(processor, ids::bandLowAThresholdDb, -20.0f);
    setPlainNotifying(processor, ids::bandLowAAutoGr, 1.0f);
    processor.runtimeThresholdOffsetDb[0][0].store(-4.0f);
    processor.runtimeThresholdOffsetDb[1][0].store(-4.0f);

    // Switched off by automation on another thread: the host hears of it from the timer.
    std::thread([&] { setPlainNotifying(processor, ids::bandLowAAutoGr, 0.0f); }).join();

    // The host-facing value still reads -20: the timer has not run.
    EXPECT_FLOAT_EQ(rawValue(processor, ids::bandLowAThresholdDb), -20.0f);
    auto p = processor.snapshotFromApvts();
    // The snapshot already folds the offset in, -20 + -4 = -24, and reports no runtime offsets.
    EXPECT_NEAR(p.bands[vrelBandIndex(0, 0)].thresholdDb, -24.0f, 1.0e-4f);
    EXPECT_EQ(p.bands[vrelBandIndex(0, 0)].autoThresholdOffsetDb, 0.0f);
    EXPECT_EQ(p.bands[vrelBandIndex(0, 0)].autoMakeupOffsetDb, 0.0f);

    // Automation moves the threshold before the notification: the newer value wins.
    setPlainNotifying(processor, ids::bandLowAThresholdDb, -10.0f);
    p = processor.snapshotFromApvts();
    // A threshold set after the hand-off replaces the folded value in the snapshot.
    EXPECT_FLOAT_EQ(p.bands[vrelBandIndex(0, 0)].thresholdDb, -10.0f);
}

TEST(PluginProcessorBlockTest, SnapshotReadsChannelListenOffWhileItsResetIsPending)
{
    PluginProcessor processor;
    setPlainNotifying(processor, ids::channelMode, 1.0f);
    setPlainNotifying(processor, ids::msListen, 2.0f);
    // On another thread the channel-listen reset only waits for the timer.
    std::thread([&] { setPlainNotifying(processor, ids::channelMode, 2.0f); }).join();

    EXPECT_TRUE(processor.channelListenResetIsPending());
    EXPECT_FLOAT_EQ(rawValue(processor, ids::msListen), 2.0f);
    // The host-facing value still reads 2, but the snapshot already reads channel listen off.
    EXPECT_EQ(processor.snapshotFromApvts().msListen, 0);

    // The timer applies the reset to the parameter itself and clears the pending mark.
    processor.timerCallback();
    EXPECT_FALSE(processor.channelListenResetIsPending());
    EXPECT_FLOAT_EQ(rawValue(processor, ids::msListen), 0.0f);
}
TEST(PluginProcessorBlockTest, EveryBlockHandsTheCoreTheSnapshotOfTheValuesLiveThen)
{
    // The block road sanitizes the raw values again only when one changed: after each step
    // below, one block hands the core what a fresh snapshot gives just before it (every value
    // of every row and the runtime offsets), also for steps that change no raw value. (The
    // Auto GR step after the block may change the offsets again.)
    PluginProcessor processor;
    processor.prepareToPlay(kRate, kBlock);
    // A raw value stored by hand is followed by the call the tree makes to the parameter's
    // listeners after its own store.
    const auto storeRaw = [&processor](std::string_view id, float value)
    {
        // The raw value is stored directly, bypassing the parameter's own range handling.
        processor.rawParameters[vrelParameterRowIndex(findVrelParameter(id))]->store(value);
        // The empty id is what the change listener receives here; only the call itself is needed.
        processor.rawValueChanges.parameterChanged(juce::String(), value);
    };
    struct Step
    {
        const char* name;
        std::function<void()> change;
    };
    // Steps that change no raw value are included: a repeat, nothing at all, and the runtime
    // offsets alone.
    const Step steps[] = {
        { "nothing changed", [] {} },
        { "a threshold", [&] { setPlainNotifying(processor, ids::bandMidAThresholdDb, -31.0f); } },
        { "a switch", [&] { setPlainNotifying(processor, ids::bandLowEnable, 1.0f); } },
        { "the same value again", [&] { setPlainNotifying(processor, ids::bandLowEnable, 1.0f); } },
        { "a crossover to its parked limit", [&] { setPlainNotifying(processor, ids::crossoverALowMidHz, 40.0f); } },
        { "a raw value not finite", [&] { storeRaw(ids::kneeDb, std::numeric_limits<float>::quiet_NaN()); } },
        { "that raw value back", [&] { storeRaw(ids::kneeDb, 6.0f); } },
        { "a runtime offset alone", [&] { processor.runtimeThresholdOffsetDb[0][1].store(-2.5f); } },
        { "a runtime offset back to 0", [&] { processor.runtimeThresholdOffsetDb[0][1].store(0.0f); } },
        { "a channel mode", [&] { setPlainNotifying(processor, ids::channelMode, 1.0f); } },
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.change();
        // Taken just before the block, so the expectation is the set of values live when the block
        // starts.
        const VrelParameters expected = VrelPluginCore::sanitize(processor.snapshotFromApvts());
        runSineBlocks(processor, 1, kBlock, kRate, 0.25);
        const VrelParameters inEffect = processor.core.currentParameters();
        // Every row is compared, and the band offsets separately, since the rows do not hold them.
        for (std::size_t row = 0; row < kVrelParameterCount; ++row)
            EXPECT_EQ(detail::valueAtRow(inEffect, row), detail::valueAtRow(expected, row)) << "row " << row;
        for (std::size_t band = 0; band < inEffect.bands.size(); ++band)
        {
            EXPECT_EQ(inEffect.bands[band].autoThresholdOffsetDb, expected.bands[band].autoThresholdOffsetDb);
            EXPECT_EQ(inEffect.bands[band].autoMakeupOffsetDb, expected.bands[band].autoMakeupOffsetDb);
        }
    }
}

TEST(PluginProcessorBlockTest, AChangeOfAnyRowFromAnyThreadReachesTheNextBlock)
{
    // The block road reads the raw values again only when their change count moved: every row
    // must move it, set the ways the processor's callers set values (the host or the editor
    // notifying, our CLAP wrapper storing and then telling the listeners, a state load), on
    // another thread as well as on this one. (A value set silently does not reach the raw value
    // at all until the listeners are told.)
    PluginProcessor processor;
    processor.prepareToPlay(kRate, kBlock);
    // A first block so the comparisons below start from a running state.
    runSineBlocks(processor, 1, kBlock, kRate, 0.25);
    struct Road
    {
        const char* name;
        bool otherThread;
        std::function<void(juce::RangedAudioParameter&, float)> set;
    };
    // Every road changes a row's value in a way the listeners hear of; only the third stores first
    // and tells afterwards.
    const Road roads[] = {
        { "notifying", false, [](auto& parameter, float value) { parameter.setValueNotifyingHost(value); } },
        { "notifying from another thread", true,
          [](auto& parameter, float value) { parameter.setValueNotifyingHost(value); } },
        { "stored, then the listeners told", true,
          [](auto& parameter, float value)
          {
              parameter.setValue(value);
              parameter.sendValueChangedMessageToListeners(value);
          } },
    };
    const auto expectInEffect = [&processor]
    {
        // Snapshot, then one block, then the core's set: every row must match.
        const VrelParameters expected = VrelPluginCore::sanitize(processor.snapshotFromApvts());
        runSineBlocks(processor, 1, kBlock, kRate, 0.25);
        const VrelParameters inEffect = processor.core.currentParameters();
        for (std::size_t row = 0; row < kVrelParameterCount; ++row)
            EXPECT_EQ(detail::valueAtRow(inEffect, row), detail::valueAtRow(expected, row)) << "row " << row;
    };
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.name);
        for (std::size_t row = 0; row < kVrelParameterCount; ++row)
        {
            SCOPED_TRACE(row);
            // The schema's row order is the row order the comparison uses.
            juce::RangedAudioParameter* parameter = &hostParameter(processor, getVrelParameterSchema()[row].id);
            // Another valid value: a step away from the present one, inside the range.
            const float now = parameter->getValue();
            // 1 when below 0.5, else 0: the normalised value always moves by at least half its
            // range.
            const float next = now < 0.5f ? 1.0f : 0.0f;
            if (road.otherThread)
                std::thread([&] { road.set(*parameter, next); }).join();
            else
                road.set(*parameter, next);
            expectInEffect();
        }
    }

    SCOPED_TRACE("a state load");
    // The state saved after every row has been changed.
    const std::string chunk = test_support::stateText(processor);
    for (std::size_t row = 0; row < kVrelParameterCount; ++row)
        hostParameter(processor, getVrelParameterSchema()[row].id).setValueNotifyingHost(0.5f);
    runSineBlocks(processor, 1, kBlock, kRate, 0.25);
    // Loading the saved state must reach the very next block, like any other change.
    processor.setStateInformation(chunk.data(), static_cast<int>(chunk.size()));
    expectInEffect();
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

#pragma once

#include "plugin/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <random>
#include <vector>

// Host automation as the format wrappers hand it to the processor: values set on the host's
// audio thread, with no gesture and no undo step of their own; between a host's blocks the
// message loop records them into the parameter tree.
namespace tarvesh::dunmeresaucebuscomp::test_support
{
/// The wrapper a host value comes through.
enum class HostRoad
{
    Vst3, ///< JUCE's VST3 wrapper: setValueNotifyingHost when the value differs
    Clap, ///< our CLAP wrapper: setValue, then sendValueChangedMessageToListeners
};

const char* hostRoadName(HostRoad road) noexcept;

/// One host value (normalised) applied as the road's wrapper applies it. Any thread.
void deliverHostValue(HostRoad road, juce::AudioProcessorParameter& parameter, float normalised) noexcept;

/// Value events on automatable parameters and values drawn from a fixed seed, so two runs from
/// the same seed deliver the same stream.
class RandomHostAutomation
{
public:
    RandomHostAutomation(PluginProcessor& processor, unsigned seed);

    /// `events` values through `road` on the calling thread; allocates nothing.
    void deliver(HostRoad road, int events) noexcept;

    /// The automatable host parameters, in schema order.
    const std::vector<juce::AudioProcessorParameter*>& parameters() const noexcept { return automatable; }

private:
    std::vector<juce::AudioProcessorParameter*> automatable;
    std::mt19937 random;
    std::uniform_int_distribution<std::size_t> pick;
    std::uniform_real_distribution<float> value{ 0.0f, 1.0f };
};

/// The live raw (plain) values of `parameters`, as the processor reads them.
std::vector<float> liveRawValues(PluginProcessor& processor,
                                 const std::vector<juce::AudioProcessorParameter*>& parameters);

/// `blocks` host blocks of `eventsPerBlock` values each through `road`, in runs of
/// `blocksPerTurn` blocks on a thread of their own (a host's audio thread), with the message
/// loop's turn (recordAndRunMessages) on this thread after each run. Message thread.
void automateBlocks(PluginProcessor& processor, RandomHostAutomation& automation, HostRoad road, int blocks,
                    int eventsPerBlock, int blocksPerTurn);

/// What the message loop does between a host's blocks: records the values the tree holds back
/// into the undo step open now (the work of the tree's timer), then runs every message waiting
/// on this thread (the undo manager's listeners among them). Message thread.
void recordAndRunMessages(PluginProcessor& processor);
} // namespace tarvesh::dunmeresaucebuscomp::test_support

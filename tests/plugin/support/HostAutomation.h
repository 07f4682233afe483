#pragma once

#include "plugin/clap/ClapParameters.h"
#include "plugin/processor/PluginProcessor.h"

#include <clap/events.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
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
    Vst3, ///< JUCE's VST3 wrapper: the last value of each queue, set and announced when it differs
    Clap, ///< our CLAP wrapper: the process call's value events, applied by its parameter bridge
};

const char* hostRoadName(HostRoad road) noexcept;

/// Value events on automatable parameters and values drawn from a fixed seed, so two runs from
/// the same seed deliver the same stream, through one road (for the CLAP road, a parameter bridge
/// of the wrapper's own on the processor, as a CLAP instance has). Made and destroyed on the
/// message thread.
class RandomHostAutomation
{
public:
    RandomHostAutomation(PluginProcessor& processor, HostRoad road, unsigned seed);
    ~RandomHostAutomation();

    /// One host block's `events` values (at most 64), on the calling thread (the host's audio
    /// thread); allocates nothing.
    void deliver(int events) noexcept;

    /// The automatable host parameters, in schema order.
    const std::vector<juce::RangedAudioParameter*>& parameters() const noexcept { return automatable; }

private:
    static constexpr int kMaxEventsPerBlock = 64;

    HostRoad road;
    std::vector<juce::RangedAudioParameter*> automatable;
    std::vector<clap_id> clapIds;
    std::unique_ptr<clap::ClapParameters> clapParameters;
    std::array<clap_event_param_value_t, kMaxEventsPerBlock> clapEvents{};
    std::uint32_t clapEventCount = 0;
    clap_input_events_t clapEventList{};
    std::mt19937 random;
    std::uniform_int_distribution<std::size_t> pick;
    std::uniform_real_distribution<float> value{ 0.0f, 1.0f };
};

/// The live raw (plain) values of `parameters`, as the processor reads them.
std::vector<float> liveRawValues(PluginProcessor& processor,
                                 const std::vector<juce::RangedAudioParameter*>& parameters);

/// The undo manager's limit: at most this many units, unless fewer than 30 steps would be left.
inline constexpr int kUndoUnitLimit = 30000;
/// The automation the undo tests play: value events per block of 256 samples, blocks between two
/// recordings of the tree (its timer records every 20 ms while values move: every fourth block),
/// and the seed.
inline constexpr int kEventsPerBlock = 10;
inline constexpr int kBlocksBetweenRecordings = 4;
inline constexpr unsigned kAutomationSeed = 47;

/// `blocks` host blocks of `eventsPerBlock` values each, in runs of `blocksPerTurn` blocks on a
/// thread of their own (a host's audio thread), with the message loop's turn
/// (recordAndRunMessages) on this thread after each run. Message thread.
void automateBlocks(PluginProcessor& processor, RandomHostAutomation& automation, int blocks,
                    int eventsPerBlock, int blocksPerTurn);

/// What the message loop does between a host's blocks: records the values the tree holds back
/// into the undo step open now (the work of the tree's timer), then runs every message waiting
/// on this thread (the undo manager's listeners among them). Message thread.
void recordAndRunMessages(PluginProcessor& processor);
} // namespace tarvesh::dunmeresaucebuscomp::test_support

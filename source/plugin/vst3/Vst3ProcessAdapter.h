#pragma once

#include "plugin/vst3/Vst3BusShape.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
/// Fits a host's process buffers to what JUCE's VST3 wrapper accepts. The wrapper processes only
/// buffers that give each bus it counts on exactly that bus's channels; any other buffers (a host
/// that processes with the layout it asked for after the plug-in refused it, as Ardour does) get a
/// silent block and cleared outputs. Here such a block goes to the wrapper with every bus of the
/// processor in its own channel count, read from the host's channels (the first one repeated when
/// the wrapper wants more than the host gave, the first ones when fewer; silence for a bus the
/// host did not give), and the wrapper's output goes back to every output channel the host gave
/// (its last channel repeated when the host has more).
///
/// Where that cannot be done (a block longer than prepared, no preparation, a bus of more than two
/// channels) the host's main input passes to its outputs unprocessed, and the wrapper still gets
/// the block's parameter changes in a call without audio; where the wrapper writes no output (the
/// host activated no bus), the main input passes through too.
///
/// Threads: prepare on a non-audio thread while the host does not process; the rest on the host's
/// audio thread, without allocating, locking or calling the system.
class Vst3ProcessAdapter
{
public:
    static constexpr int kMaxChannels = 2;
    /// Longest block prepared for: hosts announce far longer maximums than they use.
    static constexpr int kMaxPreparedSamples = 1 << 16;

    /// Whether the wrapper takes `data` as given: every enabled bus of `shape` is there with its
    /// channel count and no null channel, and the host gives no more buses than the processor has.
    static bool fitsAsGiven(const Steinberg::Vst::ProcessData& data, const Vst3BusShape& shape,
                            bool doublePrecision) noexcept;

    /// Scratch for blocks of up to `maxSamples` (at most kMaxPreparedSamples) in both precisions,
    /// for `outputBuses` output buses. Nothing is adapted (only passed through) when it fails.
    void prepare(int maxSamples, int outputBuses);

    /// Runs one block the host gave in buffers that do not fit (see the class) through `wrapper`;
    /// returns the wrapper's answer.
    Steinberg::tresult process(Steinberg::Vst::ProcessData& data, Steinberg::Vst::IAudioProcessor& wrapper,
                               const Vst3BusShape& shape, bool doublePrecision) noexcept;

private:
    template <typename Sample>
    struct Scratch
    {
        std::vector<Sample> silence;
        std::vector<Sample> outputs;
        std::array<std::array<Sample*, kMaxChannels>, Vst3BusShape::kMaxBuses> inputPointers{};
        std::array<std::array<Sample*, kMaxChannels>, Vst3BusShape::kMaxBuses> outputPointers{};
    };

    template <typename Sample>
    Scratch<Sample>& scratchFor() noexcept;
    template <typename Sample>
    Steinberg::tresult adapt(Steinberg::Vst::ProcessData& data, Steinberg::Vst::IAudioProcessor& wrapper,
                             const Vst3BusShape& shape) noexcept;
    template <typename Sample>
    static void passThrough(Steinberg::Vst::ProcessData& data) noexcept;
    /// The block's parameter changes, context and events without audio.
    static Steinberg::tresult forwardWithoutAudio(const Steinberg::Vst::ProcessData& data,
                                                  Steinberg::Vst::IAudioProcessor& wrapper) noexcept;

    Scratch<float> singleScratch;
    Scratch<double> doubleScratch;
    std::array<Steinberg::Vst::AudioBusBuffers, Vst3BusShape::kMaxBuses> inputs{};
    std::array<Steinberg::Vst::AudioBusBuffers, Vst3BusShape::kMaxBuses> outputs{};
    /// Samples the scratch holds per channel (0 while none), published after the scratch itself;
    /// and the output buses it holds two channels for.
    std::atomic<int> preparedSamples{ 0 };
    std::atomic<int> preparedOutputBuses{ 0 };
};
} // namespace tarvesh::dunmeresaucebuscomp

/*
 * Decides whether a host's process buffers already suit the processor's bus shape, and otherwise
 * rebuilds them around scratch memory. adapt points every input bus of the shape at host channels
 * or at shared silence, fills output scratch with the main input or silence, runs the wrapper on
 * those buses, then copies the result back into each host channel. prepare sizes the float and
 * double scratch and publishes the sample count last, with release order, so adapt's acquire load
 * sees a count only once scratch of that length exists; a count of 0 makes every nonempty block
 * take the fallback. When adapting cannot be done, passThrough copies the main input to the
 * outputs and forwardWithoutAudio still hands the block's parameter changes to the wrapper.
 */
#include "plugin/vst3/Vst3ProcessAdapter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace tarvesh::dunmeresaucebuscomp
{
using namespace Steinberg;

namespace
{
// Chosen at compile time, so each instantiation reads only the channel array of the precision the
// block was set up in.
template <typename Sample>
Sample** channelsOf(const Vst::AudioBusBuffers& bus) noexcept
{
    if constexpr (std::is_same_v<Sample, double>)
        return bus.channelBuffers64;
    else
        return bus.channelBuffers32;
}

template <typename Sample>
void setChannels(Vst::AudioBusBuffers& bus, Sample** channels) noexcept
{
    if constexpr (std::is_same_v<Sample, double>)
        bus.channelBuffers64 = channels;
    else
        bus.channelBuffers32 = channels;
}

/// The buses the wrapper reads of those given: up to the first that has channels but no channel
/// array (the wrapper stops there too, for a host that miscounts its buses).
template <typename Sample>
int countedBuses(const Vst::AudioBusBuffers* buses, int32 given) noexcept
{
    // A null bus array or a count of zero or less gives 0, so callers never index a null array.
    if (buses == nullptr || given <= 0)
        return 0;
    int counted = 0;
    // A bus with no channels counts even without an array: buses of 2, 0 and then 2 channels where
    // only the last lacks its array count as 2.
    while (counted < given &&
           (channelsOf<Sample>(buses[counted]) != nullptr || buses[counted].numChannels <= 0))
        ++counted;
    return counted;
}

template <typename Sample>
bool busesFit(const Vst::AudioBusBuffers* buses, int32 given, const Vst3BusShape& shape, bool input) noexcept
{
    // A negative count, or more buses than the shape has, never fits.
    if (given < 0 || given > shape.busCount(input))
        return false;
    const int counted = countedBuses<Sample>(buses, given);
    for (int bus = 0; bus < shape.busCount(input); ++bus)
    {
        if (!shape.enabled(input, bus))
            continue;
        // An enabled bus beyond the counted ones, or with another channel count, rejects the
        // block; disabled buses are never checked.
        if (bus >= counted || buses[bus].numChannels != shape.channels(input, bus))
            return false;
        Sample* const* channels = channelsOf<Sample>(buses[bus]);
        // One null channel pointer among the bus's channels is enough to reject the block.
        if (std::any_of(channels, channels + buses[bus].numChannels,
                        [](const Sample* c) { return c == nullptr; }))
            return false;
    }
    return true;
}

/// Whether every bus of the shape is one the scratch can stand in for.
bool adaptable(const Vst3BusShape& shape, int outputBuses) noexcept
{
    // A shape of unknown layout, more output buses than the scratch was prepared for, or any bus
    // above kMaxChannels sends the block to the fallback.
    if (!shape.fits() || shape.busCount(false) > outputBuses)
        return false;
    for (const bool input : { true, false })
        for (int bus = 0; bus < shape.busCount(input); ++bus)
            if (shape.channels(input, bus) > Vst3ProcessAdapter::kMaxChannels)
                return false;
    return true;
}
} // namespace

bool Vst3ProcessAdapter::fitsAsGiven(const Vst::ProcessData& data, const Vst3BusShape& shape,
                                     bool doublePrecision) noexcept
{
    if (!shape.fits())
        return true; // nothing known to fit the buffers to: the wrapper decides, as without this
    if (doublePrecision)
        return busesFit<double>(data.inputs, data.numInputs, shape, true) &&
               busesFit<double>(data.outputs, data.numOutputs, shape, false);
    return busesFit<float>(data.inputs, data.numInputs, shape, true) &&
           busesFit<float>(data.outputs, data.numOutputs, shape, false);
}

void Vst3ProcessAdapter::prepare(int maxSamples, int outputBuses)
{
    // Zero goes out first, so adapt falls back instead of reading vectors while they are
    // reassigned.
    preparedSamples.store(0, std::memory_order_release);
    // A request of 100000 samples becomes 65536, and a negative one becomes 0, which leaves every
    // nonempty block unadaptable.
    const int samples = std::clamp(maxSamples, 0, kMaxPreparedSamples);
    const int buses = std::clamp(outputBuses, 0, Vst3BusShape::kMaxBuses);
    const auto channelSamples = static_cast<std::size_t>(samples);
    // Two channel slots per output bus, each a full prepared length: 2 buses at 512 samples give 2
    // * 2 * 512 = 2048 values.
    const auto outputSamples = static_cast<std::size_t>(buses * kMaxChannels) * channelSamples;
    try
    {
        singleScratch.silence.assign(channelSamples, 0.0f);
        singleScratch.outputs.assign(outputSamples, 0.0f);
        doubleScratch.silence.assign(channelSamples, 0.0);
        doubleScratch.outputs.assign(outputSamples, 0.0);
    }
    catch (const std::bad_alloc&)
    {
        return; // unprepared: blocks that do not fit pass through
    }
    // Buses are stored before samples, so an acquire load that sees the new sample count also sees
    // this relaxed store and the filled vectors.
    preparedOutputBuses.store(buses, std::memory_order_relaxed);
    preparedSamples.store(samples, std::memory_order_release);
}

tresult Vst3ProcessAdapter::process(Vst::ProcessData& data, Vst::IAudioProcessor& wrapper,
                                    const Vst3BusShape& shape, bool doublePrecision) noexcept
{
    return doublePrecision ? adapt<double>(data, wrapper, shape) : adapt<float>(data, wrapper, shape);
}

template <typename Sample>
Vst3ProcessAdapter::Scratch<Sample>& Vst3ProcessAdapter::scratchFor() noexcept
{
    if constexpr (std::is_same_v<Sample, double>)
        return doubleScratch;
    else
        return singleScratch;
}

template <typename Sample>
tresult Vst3ProcessAdapter::adapt(Vst::ProcessData& data, Vst::IAudioProcessor& wrapper,
                                  const Vst3BusShape& shape) noexcept
{
    // Pairs with prepare's release store: a nonzero count guarantees scratch at least that long. A
    // block exactly as long as prepared still adapts.
    const int samples = preparedSamples.load(std::memory_order_acquire);
    if (data.numSamples < 0 || data.numSamples > samples ||
        !adaptable(shape, preparedOutputBuses.load(std::memory_order_relaxed)))
    {
        passThrough<Sample>(data);
        return forwardWithoutAudio(data, wrapper);
    }

    auto& scratch = scratchFor<Sample>();
    const auto frames = static_cast<std::size_t>(data.numSamples);
    const int hostInputs = countedBuses<Sample>(data.inputs, data.numInputs);
    for (int bus = 0; bus < shape.busCount(true); ++bus)
    {
        const auto b = static_cast<std::size_t>(bus);
        // An input bus of the shape that the host did not give, or whose array is missing, reads
        // silence on every channel.
        Sample** given = bus < hostInputs ? channelsOf<Sample>(data.inputs[bus]) : nullptr;
        const int givenCount = given != nullptr ? data.inputs[bus].numChannels : 0;
        const int count = shape.channels(true, bus);
        for (int c = 0; c < count; ++c)
        {
            // Channel c reads host channel min(c, givenCount - 1), so a mono host bus feeding a
            // stereo shape bus supplies its one channel twice. A null host channel reads silence,
            // which is at least a full block long.
            Sample* channel = givenCount > 0 ? given[std::min(c, givenCount - 1)] : nullptr;
            scratch.inputPointers[b][static_cast<std::size_t>(c)] =
                channel != nullptr ? channel : scratch.silence.data();
        }
        inputs[b] = {};
        inputs[b].numChannels = count;
        setChannels<Sample>(inputs[b], scratch.inputPointers[b].data());
    }
    // The wrapper writes no bus the host did not activate: the main output starts as the main input
    // (passed through where the host activated nothing), any other as silence.
    const int mainInputs = shape.busCount(true) > 0 ? shape.channels(true, 0) : 0;
    for (int bus = 0; bus < shape.busCount(false); ++bus)
    {
        const auto b = static_cast<std::size_t>(bus);
        const int count = shape.channels(false, bus);
        for (int c = 0; c < count; ++c)
        {
            // Each slot sits at (bus * kMaxChannels + c) * samples, spaced by the prepared length
            // rather than this block's, so slots never overlap: with 512 prepared samples, bus 1
            // channel 0 starts at 1024.
            Sample* channel = scratch.outputs.data() + static_cast<std::size_t>(bus * kMaxChannels + c) *
                                                           static_cast<std::size_t>(samples);
            // When mainInputs is 0 this index is meaningless, but start then falls to silence and
            // never uses it.
            const auto input = static_cast<std::size_t>(std::min(c, mainInputs - 1));
            const Sample* start = bus == 0 && mainInputs > 0 ? scratch.inputPointers[0][input] : scratch.silence.data();
            std::copy_n(start, frames, channel);
            scratch.outputPointers[b][static_cast<std::size_t>(c)] = channel;
        }
        outputs[b] = {};
        outputs[b].numChannels = count;
        setChannels<Sample>(outputs[b], scratch.outputPointers[b].data());
    }

    // The copy keeps the host's events, parameter changes and context, and swaps only the bus
    // counts and arrays.
    Vst::ProcessData fitted = data;
    fitted.numInputs = shape.busCount(true);
    fitted.inputs = inputs.data();
    fitted.numOutputs = shape.busCount(false);
    fitted.outputs = outputs.data();
    const tresult result = wrapper.process(fitted);

    // Host channel c takes scratch channel min(c, count - 1), so a stereo host bus behind a mono
    // shape bus gets the mono result on both channels; host buses beyond the shape are zeroed.
    const int hostOutputs = countedBuses<Sample>(data.outputs, data.numOutputs);
    for (int bus = 0; bus < hostOutputs; ++bus)
    {
        auto& hostBus = data.outputs[bus];
        Sample** channels = channelsOf<Sample>(hostBus);
        const int count = bus < shape.busCount(false) ? shape.channels(false, bus) : 0;
        for (int c = 0; c < hostBus.numChannels; ++c)
        {
            if (channels[c] == nullptr)
                continue;
            if (count > 0)
                std::copy_n(scratch.outputPointers[static_cast<std::size_t>(bus)]
                                                  [static_cast<std::size_t>(std::min(c, count - 1))],
                            frames, channels[c]);
            else
                std::fill_n(channels[c], frames, Sample{});
        }
        // The written channels are not checked for silence, so none is flagged silent.
        hostBus.silenceFlags = 0;
    }
    return result;
}

template <typename Sample>
void Vst3ProcessAdapter::passThrough(Vst::ProcessData& data) noexcept
{
    // An empty or negative block leaves the outputs untouched.
    if (data.numSamples <= 0)
        return;
    const auto frames = static_cast<std::size_t>(data.numSamples);
    Sample** main =
        countedBuses<Sample>(data.inputs, data.numInputs) > 0 ? channelsOf<Sample>(data.inputs[0]) : nullptr;
    const int mainCount = main != nullptr ? data.inputs[0].numChannels : 0;
    const int hostOutputs = countedBuses<Sample>(data.outputs, data.numOutputs);
    for (int bus = 0; bus < hostOutputs; ++bus)
    {
        auto& hostBus = data.outputs[bus];
        Sample** channels = channelsOf<Sample>(hostBus);
        for (int c = 0; c < hostBus.numChannels; ++c)
        {
            Sample* out = channels[c];
            const Sample* in = bus == 0 && mainCount > 0 ? main[std::min(c, mainCount - 1)] : nullptr;
            // A host that processes in place already has the input in the output buffer, so
            // nothing is copied.
            if (out == nullptr || out == in)
                continue;
            if (in != nullptr)
                std::memmove(out, in, frames * sizeof(Sample)); // a host may hand overlapping buffers
            else
                std::fill_n(out, frames, Sample{});
        }
        hostBus.silenceFlags = 0;
    }
}

tresult Vst3ProcessAdapter::forwardWithoutAudio(const Vst::ProcessData& data,
                                                Vst::IAudioProcessor& wrapper) noexcept
{
    // No samples, no buses: the wrapper takes the parameter changes and reports its own, nothing
    // else.
    Vst::ProcessData changesOnly = data;
    // Zero counts with null arrays leave the wrapper no audio to touch, while every other field of
    // the host's block is passed on.
    changesOnly.numSamples = 0;
    changesOnly.numInputs = 0;
    changesOnly.numOutputs = 0;
    changesOnly.inputs = nullptr;
    changesOnly.outputs = nullptr;
    return wrapper.process(changesOnly);
}
} // namespace tarvesh::dunmeresaucebuscomp

#include "plugin/clap/ClapAudioBridge.h"

#include "plugin/ScopedFlushDenormals.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace tarvesh::dunmeresaucebuscomp::clap
{
namespace
{
// One channel of a host buffer as a pointer of the host's sample type; null when missing.
template <typename HostSample>
const HostSample* hostChannel(const clap_audio_buffer_t* buffer, std::uint32_t channel)
{
    if (buffer == nullptr || channel >= buffer->channel_count)
        return nullptr;
    if constexpr (std::is_same_v<HostSample, float>)
        return buffer->data32 != nullptr ? buffer->data32[channel] : nullptr;
    else
        return buffer->data64 != nullptr ? buffer->data64[channel] : nullptr;
}

template <typename HostSample, typename Sample>
void copyIn(const clap_audio_buffer_t* buffer, std::uint32_t hostChannelIndex, Sample* destination,
            std::uint32_t offset, std::uint32_t frames)
{
    const HostSample* source = hostChannel<HostSample>(buffer, hostChannelIndex);
    if (source == nullptr)
        std::fill(destination, destination + frames, Sample{});
    else
        std::copy(source + offset, source + offset + frames, destination);
}

// Host output channels beyond the processor's main channels carry silence.
template <typename HostSample>
void clearBeyond(const clap_audio_buffer_t& buffer, std::uint32_t firstChannel, std::uint32_t offset,
                 std::uint32_t frames)
{
    for (std::uint32_t c = firstChannel; c < buffer.channel_count; ++c)
        if (auto* destination = const_cast<HostSample*>(hostChannel<HostSample>(&buffer, c)))
            std::fill(destination + offset, destination + offset + frames, HostSample{});
}

template <typename HostSample, typename Sample>
void copyOut(const Sample* source, const clap_audio_buffer_t& buffer, std::uint32_t hostChannelIndex,
             std::uint32_t offset, std::uint32_t frames)
{
    if (auto* destination = const_cast<HostSample*>(hostChannel<HostSample>(&buffer, hostChannelIndex)))
        std::copy(source, source + frames, destination + offset);
}

// Whether two channels of `frames` samples share any sample.
bool overlap(const float* a, const float* b, std::uint32_t frames) noexcept
{
    const auto x = reinterpret_cast<std::uintptr_t>(a);
    const auto y = reinterpret_cast<std::uintptr_t>(b);
    const std::uintptr_t bytes = std::uintptr_t{ frames } * sizeof(float);
    return x < y + bytes && y < x + bytes;
}

bool overlapsAny(const float* channel, const float* const* channels, std::uint32_t count, std::uint32_t frames) noexcept
{
    for (std::uint32_t c = 0; c < count; ++c)
        if (overlap(channel, channels[c], frames))
            return true;
    return false;
}
} // namespace

void ClapAudioBridge::prepare(juce::AudioProcessor& processor, std::uint32_t mainChannels,
                              std::uint32_t sidechainChannels, std::uint32_t maxFrames)
{
    mainChannelCount = mainChannels;
    sidechainChannelCount = sidechainChannels;
    maxFrameCount = std::max<std::uint32_t>(maxFrames, 1);
    doublePath = processor.supportsDoublePrecisionProcessing();
    allocate(floatScratch);
    if (doublePath)
        allocate(doubleScratch);
    hostPointers.assign(mainChannelCount + sidechainChannelCount, nullptr);
    sidechainSilence.assign(std::size_t{ sidechainChannelCount } * maxFrameCount, 0.0f);
    checkedHostKnown = false;
    hostChannelsFit = mainChannelCount <= 2 && sidechainChannelCount <= 2;
    stereoWithSidechain = mainChannelCount == 2 && sidechainChannelCount == 2;
}

void ClapAudioBridge::release()
{
    floatScratch = {};
    doubleScratch = {};
    hostPointers = {};
    sidechainSilence = {};
    checkedHostKnown = false;
    maxFrameCount = 0;
}

template <typename Sample>
void ClapAudioBridge::allocate(Scratch<Sample>& scratch)
{
    const std::uint32_t channels = mainChannelCount + sidechainChannelCount;
    scratch.channels.assign(channels, std::vector<Sample>(maxFrameCount));
    scratch.pointers.clear();
    for (auto& channel : scratch.channels)
        scratch.pointers.push_back(channel.data());
}

bool ClapAudioBridge::process(juce::AudioProcessor& processor, const clap_process_t& block)
{
    if (maxFrameCount == 0 || block.audio_outputs == nullptr || block.audio_outputs_count == 0)
        return false;
    const clap_audio_buffer_t& output = block.audio_outputs[0];
    const bool hostIs64Bit = output.data32 == nullptr && output.data64 != nullptr;
    if (output.data32 == nullptr && output.data64 == nullptr)
        return false;

    const ScopedFlushDenormals noDenormals;
    if (! hostIs64Bit && processInHostBuffers(processor, block))
        return true;
    if (hostIs64Bit && doublePath)
        processSlices(processor, doubleScratch, block, true);
    else
        processSlices(processor, floatScratch, block, hostIs64Bit);
    return true;
}

bool ClapAudioBridge::hostChannelsUsable(const HostChannels& host)
{
    const std::uint32_t frames = host.frames;
    const float* const* const outputs = host.channels.data();
    const float* const* const inputs = outputs + mainChannelCount;
    const float* const* const keys = inputs + mainChannelCount;
    for (std::uint32_t c = 0; c < mainChannelCount; ++c)
        if (outputs[c] == nullptr || overlapsAny(outputs[c], outputs, c, frames))
            return false;
    for (std::uint32_t c = 0; c < mainChannelCount; ++c)
        if (inputs[c] == nullptr || (inputs[c] != outputs[c] && overlapsAny(inputs[c], outputs, mainChannelCount, frames)))
            return false;
    for (std::uint32_t s = 0; s < sidechainChannelCount; ++s)
        if (keys[s] != nullptr && overlapsAny(keys[s], outputs, mainChannelCount, frames))
            return false;

    for (std::uint32_t c = 0; c < mainChannelCount; ++c)
        hostPointers[c] = const_cast<float*>(outputs[c]);
    // A missing sidechain channel reads as silence from a buffer of its own, which nothing writes.
    for (std::uint32_t s = 0; s < sidechainChannelCount; ++s)
        hostPointers[mainChannelCount + s] = keys[s] != nullptr
                                                 ? const_cast<float*>(keys[s])
                                                 : sidechainSilence.data() + std::size_t{ s } * maxFrameCount;
    return true;
}

bool ClapAudioBridge::processInHostBuffers(juce::AudioProcessor& processor, const clap_process_t& block)
{
    // The usual layout (a stereo main bus and a stereo sidechain) runs with its counts known.
    if (stereoWithSidechain)
        return runInHostBuffers<2, 2>(processor, block);
    return runInHostBuffers<-1, -1>(processor, block);
}

template <int kMain, int kSidechain>
bool ClapAudioBridge::runInHostBuffers(juce::AudioProcessor& processor, const clap_process_t& block)
{
    const std::uint32_t mains = kMain >= 0 ? static_cast<std::uint32_t>(kMain) : mainChannelCount;
    const std::uint32_t keys = kSidechain >= 0 ? static_cast<std::uint32_t>(kSidechain) : sidechainChannelCount;
    const std::uint32_t frames = block.frames_count;
    const clap_audio_buffer_t& output = block.audio_outputs[0];
    if (! hostChannelsFit || frames > maxFrameCount || block.audio_inputs_count == 0
        || output.channel_count < mains)
        return false;
    const clap_audio_buffer_t& input = block.audio_inputs[0];
    if (input.data32 == nullptr || input.channel_count < mains)
        return false;
    const clap_audio_buffer_t* sidechain = block.audio_inputs_count > 1 ? &block.audio_inputs[1] : nullptr;

    HostChannels host;
    host.frames = frames;
    for (std::uint32_t c = 0; c < mains; ++c)
    {
        host.channels[c] = output.data32[c];
        host.channels[mains + c] = input.data32[c];
    }
    for (std::uint32_t s = 0; s < keys; ++s)
        host.channels[2 * mains + s] = hostChannel<float>(sidechain, s);
    // Everything is checked before anything is written, so a refusal leaves the copy road intact.
    if (! checkedHostKnown || ! (host == checkedHost))
    {
        checkedHostUsable = hostChannelsUsable(host);
        checkedHost = host;
        checkedHostKnown = true;
    }
    if (! checkedHostUsable)
        return false;

    float* const* const channels = hostPointers.data();
    for (std::uint32_t c = 0; c < mains; ++c)
        if (host.channels[mains + c] != channels[c])
            std::memcpy(channels[c], host.channels[mains + c], std::size_t{ frames } * sizeof(float));

    // The view is set again only when it no longer refers to these channels as set: the host's
    // addresses moved, or the processor changed or cleared it.
    const int viewChannels = static_cast<int>(mains + keys);
    const float* const* viewed = hostView.getArrayOfReadPointers();
    if (hostView.getNumChannels() != viewChannels || hostView.getNumSamples() != static_cast<int>(frames)
        || hostView.hasBeenCleared() || ! std::equal(channels, channels + viewChannels, viewed))
        hostView.setDataToReferTo(channels, viewChannels, static_cast<int>(frames));
    processor.processBlock(hostView, midi);
    midi.clear();
    clearBeyond<float>(output, mains, 0, frames);
    return true;
}

template <typename Sample>
void ClapAudioBridge::processSlices(juce::AudioProcessor& processor, Scratch<Sample>& scratch,
                                    const clap_process_t& block, bool hostIs64Bit)
{
    const clap_audio_buffer_t* mainInput = block.audio_inputs_count > 0 ? &block.audio_inputs[0] : nullptr;
    const clap_audio_buffer_t* sidechain = block.audio_inputs_count > 1 ? &block.audio_inputs[1] : nullptr;
    const clap_audio_buffer_t& output = block.audio_outputs[0];

    for (std::uint32_t offset = 0; offset < block.frames_count;)
    {
        const std::uint32_t frames = std::min(block.frames_count - offset, maxFrameCount);
        for (std::uint32_t c = 0; c < mainChannelCount + sidechainChannelCount; ++c)
        {
            const bool isMain = c < mainChannelCount;
            const auto* source = isMain ? mainInput : sidechain;
            const std::uint32_t hostIndex = isMain ? c : c - mainChannelCount;
            if (hostIs64Bit)
                copyIn<double>(source, hostIndex, scratch.pointers[c], offset, frames);
            else
                copyIn<float>(source, hostIndex, scratch.pointers[c], offset, frames);
        }

        scratch.view.setDataToReferTo(scratch.pointers.data(), static_cast<int>(scratch.pointers.size()),
                                      static_cast<int>(frames));
        processor.processBlock(scratch.view, midi);
        midi.clear();

        for (std::uint32_t c = 0; c < mainChannelCount; ++c)
        {
            if (hostIs64Bit)
                copyOut<double>(scratch.pointers[c], output, c, offset, frames);
            else
                copyOut<float>(scratch.pointers[c], output, c, offset, frames);
        }
        if (hostIs64Bit)
            clearBeyond<double>(output, mainChannelCount, offset, frames);
        else
            clearBeyond<float>(output, mainChannelCount, offset, frames);
        offset += frames;
    }
}
} // namespace tarvesh::dunmeresaucebuscomp::clap

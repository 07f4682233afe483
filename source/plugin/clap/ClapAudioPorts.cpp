/*
 * Turns the processor's bus layouts into CLAP audio ports and port configurations. The constructor
 * tries each candidate configuration on the processor through layoutOf and keeps the accepted ones
 * in order. A configuration's id is its index in that list, so getConfig, select and the selected
 * index share one numbering. get, selectedLayout and the channel-count getters read whichever
 * configuration select last chose, and the first accepted one until then.
 */
#include "plugin/clap/ClapAudioPorts.h"

#include <array>

namespace tarvesh::dunmeresaucebuscomp::clap
{
namespace
{
// The main input and output share id 0, which lets each name the other as its in-place pair; the
// sidechain input is id 1 and has no pair.
constexpr clap_id kMainPortId = 0;
constexpr clap_id kSidechainPortId = 1;

// Any count other than 1 maps to stereo. A sidechain bus only reaches this with 1 or 2, because
// without a second input bus layoutOf never asks for index 1.
juce::AudioChannelSet channelSet(std::uint32_t channels)
{
    return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
}

const char* portType(std::uint32_t channels)
{
    return channels == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
}

const char* widthName(std::uint32_t channels)
{
    return channels == 1 ? "Mono" : "Stereo";
}

// Prefers the processor's own bus name and falls back when the bus is missing or has an empty
// name.
juce::String busName(juce::AudioProcessor& processor, bool isInput, int index, const char* fallback)
{
    const auto* bus = processor.getBus(isInput, index);
    return bus != nullptr && bus->getName().isNotEmpty() ? bus->getName() : juce::String(fallback);
}
} // namespace

ClapAudioPorts::ClapAudioPorts(juce::AudioProcessor& processorToUse)
    : processor(processorToUse)
    , hasSidechain(processorToUse.getBusCount(true) >= 2)
{
    // The two flags go together, so the host sends 64-bit samples on every port or on none.
    if (processor.supportsDoublePrecisionProcessing())
        sampleSizeFlags = CLAP_AUDIO_PORT_SUPPORTS_64BITS | CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE;

    // Each main width with a sidechain of the same width first, then of the other width.
    for (const std::uint32_t main : { 2u, 1u })
    {
        // For main 2 this gives {2, 1} and for main 1 {1, 2}. A processor that accepts everything
        // therefore gets ids 0 to 3: Stereo, Stereo with mono sidechain, Mono, Mono with stereo
        // sidechain.
        const std::array<std::uint32_t, 2> sidechainWidths{ main, 3u - main };
        for (const std::uint32_t sidechain : sidechainWidths)
        {
            Config config{ widthName(main), main, hasSidechain ? sidechain : 0u };
            if (hasSidechain && sidechain != main)
                config.name += sidechain == 1 ? ", mono sidechain" : ", stereo sidechain";
            if (processor.checkBusesLayoutSupported(layoutOf(config)))
                configs.push_back(config);
            // Without a sidechain every sidechain width gives the same layout, so only the first
            // is tried.
            if (! hasSidechain)
                break;
        }
    }
    // If the processor accepts none of the candidates, a stereo configuration is offered anyway,
    // so selected always indexes an existing entry.
    if (configs.empty())
        configs.push_back({ widthName(2), 2, hasSidechain ? 2u : 0u });
}

std::uint32_t ClapAudioPorts::count(bool isInput) const noexcept
{
    return isInput ? (hasSidechain ? 2u : 1u) : 1u;
}

bool ClapAudioPorts::get(std::uint32_t index, bool isInput, clap_audio_port_info_t& info) const
{
    if (index >= count(isInput))
        return false;
    const Config& config = configs[selected];
    const bool isMain = index == 0;
    info = {};
    info.id = isMain ? kMainPortId : kSidechainPortId;
    const char* fallback = ! isInput ? "Output" : (isMain ? "Input" : "Sidechain");
    busName(processor, isInput, static_cast<int>(index), fallback).copyToUTF8(info.name, sizeof(info.name));
    info.flags = sampleSizeFlags | (isMain ? static_cast<std::uint32_t>(CLAP_AUDIO_PORT_IS_MAIN) : 0u);
    info.channel_count = isMain ? config.mainChannels : config.sidechainChannels;
    info.port_type = portType(info.channel_count);
    info.in_place_pair = isMain ? kMainPortId : CLAP_INVALID_ID;
    return true;
}

bool ClapAudioPorts::getConfig(std::uint32_t index, ClapAudioPortsConfigInfo& info) const
{
    if (index >= configs.size())
        return false;
    const Config& config = configs[index];
    info = {};
    info.id = index;
    juce::String(config.name).copyToUTF8(info.name, sizeof(info.name));
    info.inputPortCount = count(true);
    info.outputPortCount = count(false);
    info.hasMainInput = true;
    info.mainInputChannelCount = config.mainChannels;
    info.mainInputPortType = portType(config.mainChannels);
    info.hasMainOutput = true;
    info.mainOutputChannelCount = config.mainChannels;
    info.mainOutputPortType = portType(config.mainChannels);
    return true;
}

bool ClapAudioPorts::select(clap_id configId)
{
    if (configId >= configs.size())
        return false;
    selected = configId;
    return true;
}

juce::AudioProcessor::BusesLayout ClapAudioPorts::selectedLayout() const
{
    return layoutOf(configs[selected]);
}

std::uint32_t ClapAudioPorts::mainChannelCount() const noexcept
{
    return configs[selected].mainChannels;
}

std::uint32_t ClapAudioPorts::sidechainChannelCount() const noexcept
{
    return configs[selected].sidechainChannels;
}

juce::AudioProcessor::BusesLayout ClapAudioPorts::layoutOf(const Config& config) const
{
    // Every bus the processor has gets an entry; buses beyond main and sidechain stay off.
    juce::AudioProcessor::BusesLayout layout;
    for (int i = 0; i < processor.getBusCount(true); ++i)
        layout.inputBuses.add(i == 0 ? channelSet(config.mainChannels)
                              : i == 1 ? channelSet(config.sidechainChannels)
                                       : juce::AudioChannelSet::disabled());
    for (int i = 0; i < processor.getBusCount(false); ++i)
        layout.outputBuses.add(i == 0 ? channelSet(config.mainChannels) : juce::AudioChannelSet::disabled());
    return layout;
}
} // namespace tarvesh::dunmeresaucebuscomp::clap

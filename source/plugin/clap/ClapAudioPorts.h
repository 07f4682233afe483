#pragma once

#include "plugin/clap/ClapAudioPortsConfig.h"

#include <clap/ext/audio-ports.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::clap
{
/// The processor's buses as CLAP audio ports: a main input and output of the same width and,
/// when the processor has a second input bus, a sidechain input. The host picks the widths
/// among the configurations the processor accepts (stereo first, then mono, each with a
/// sidechain of either width). Main thread; the selection changes only while inactive.
class ClapAudioPorts
{
public:
    /// Lists the configurations the processor accepts. Main thread.
    explicit ClapAudioPorts(juce::AudioProcessor& processor);

    /// Number of input or output ports.
    std::uint32_t count(bool isInput) const noexcept;

    /// Describes a port of the selected configuration; false for an unknown index.
    bool get(std::uint32_t index, bool isInput, clap_audio_port_info_t& info) const;

    /// Number of configurations.
    std::uint32_t configCount() const noexcept { return static_cast<std::uint32_t>(configs.size()); }

    /// Describes configuration `index`; false for an unknown index.
    bool getConfig(std::uint32_t index, ClapAudioPortsConfigInfo& info) const;

    /// Selects a configuration by id; false for an unknown id.
    bool select(clap_id configId);

    /// The processor's bus layout for the selected configuration.
    juce::AudioProcessor::BusesLayout selectedLayout() const;

    /// Channels of the main ports and of the sidechain port (0 without one).
    std::uint32_t mainChannelCount() const noexcept;
    std::uint32_t sidechainChannelCount() const noexcept;

private:
    struct Config
    {
        std::string name;
        std::uint32_t mainChannels = 2;
        std::uint32_t sidechainChannels = 0;
    };

    juce::AudioProcessor::BusesLayout layoutOf(const Config& config) const;

    juce::AudioProcessor& processor;
    bool hasSidechain = false;
    std::uint32_t sampleSizeFlags = 0;
    std::vector<Config> configs;
    std::size_t selected = 0;
};
} // namespace tarvesh::dunmeresaucebuscomp::clap

#pragma once

#include <clap/process.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::clap
{
/// Runs the processor on the host's audio buffers. The host's main input and sidechain are
/// copied into buffers of our own laid out the way the processor expects them (main channels,
/// then sidechain channels), processed there in place, and the main channels copied to the
/// host's output. So in-place and separate host buffers behave alike, a missing or narrower
/// host buffer reads as silence, and 32- and 64-bit host buffers both work: 64-bit ones through
/// the processor's double path when it has one, else converted to 32 bits and back.
class ClapAudioBridge
{
public:
    /// Allocates for the given channel counts and the longest block. Main thread, inactive.
    void prepare(juce::AudioProcessor& processor, std::uint32_t mainChannels, std::uint32_t sidechainChannels,
                 std::uint32_t maxFrames);

    /// Frees the buffers. Main thread, inactive.
    void release();

    /// Processes one host block in slices of at most the prepared length. Returns false (and
    /// touches nothing) when not prepared or the host gave no usable main output. Audio thread;
    /// no allocation.
    bool process(juce::AudioProcessor& processor, const clap_process_t& block);

private:
    template <typename Sample>
    struct Scratch
    {
        std::vector<std::vector<Sample>> channels;
        std::vector<Sample*> pointers;
        juce::AudioBuffer<Sample> view;
    };

    template <typename Sample>
    void allocate(Scratch<Sample>& scratch);

    template <typename Sample>
    void processSlices(juce::AudioProcessor& processor, Scratch<Sample>& scratch, const clap_process_t& block,
                       bool hostIs64Bit);

    std::uint32_t mainChannelCount = 0;
    std::uint32_t sidechainChannelCount = 0;
    std::uint32_t maxFrameCount = 0;
    bool doublePath = false;
    Scratch<float> floatScratch;
    Scratch<double> doubleScratch;
    juce::MidiBuffer midi;
};
} // namespace tarvesh::dunmeresaucebuscomp::clap

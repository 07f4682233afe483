#pragma once

#include <clap/process.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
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
/// A 32-bit block that fits the prepared length, with every main channel present and no channel
/// overlapping a main output other than its own in-place input, skips the copies: the processor
/// works in the host's output channels (the input copied over first unless in place) and reads
/// the host's sidechain channels where they are, a missing one as silence. The processor reads
/// its sidechain channels and never writes them (PluginProcessor takes read pointers), so the
/// silence of a missing one is written at prepare only.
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

    /// The road without the copies, when the block allows it; false (nothing touched) when not.
    bool processInHostBuffers(juce::AudioProcessor& processor, const clap_process_t& block);
    /// processInHostBuffers for kMain main and kSidechain sidechain channels; -1 for the prepared counts.
    template <int kMain, int kSidechain>
    bool runInHostBuffers(juce::AudioProcessor& processor, const clap_process_t& block);

    template <typename Sample>
    void processSlices(juce::AudioProcessor& processor, Scratch<Sample>& scratch, const clap_process_t& block,
                       bool hostIs64Bit);

    std::uint32_t mainChannelCount = 0;
    std::uint32_t sidechainChannelCount = 0;
    std::uint32_t maxFrameCount = 0;
    bool doublePath = false;
    Scratch<float> floatScratch;
    Scratch<double> doubleScratch;
    /// The host's channels of one block as processInHostBuffers checks them: main outputs,
    /// main inputs, then sidechain channels (null where missing), and the block's length.
    struct HostChannels
    {
        std::array<const float*, 6> channels{};
        std::uint32_t frames = 0;
        bool operator==(const HostChannels&) const = default;
    };
    /// Whether the road without copies may work in `host`'s channels; fills hostPointers when so.
    bool hostChannelsUsable(const HostChannels& host);

    /// The channels processInHostBuffers hands the processor, main then sidechain.
    std::vector<float*> hostPointers;
    /// Silent channels of the prepared length, one per sidechain channel, for the missing ones
    /// on the road without copies; zeroed at prepare, written by nothing.
    std::vector<float> sidechainSilence;
    juce::AudioBuffer<float> hostView;
    /// The last block's host channels and the verdict on them: hosts hand the same buffers
    /// block after block, and the verdict depends on nothing else.
    HostChannels checkedHost;
    bool checkedHostUsable = false;
    bool checkedHostKnown = false;
    /// The prepared channels fit HostChannels (a main bus and a sidechain of at most two each).
    bool hostChannelsFit = false;
    /// The prepared layout is a stereo main bus with a stereo sidechain.
    bool stereoWithSidechain = false;
    juce::MidiBuffer midi;
};
} // namespace tarvesh::dunmeresaucebuscomp::clap

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp
{
/// Parameter values the host is to hear of as output parameter changes of its next process call,
/// the way a VST3 processor tells the host of values that changed on its side. Each carries the
/// value the parameter holds at the end of that block, after the block's own input changes: a
/// value the host wrote since the request is what it gets back, never an older one.
///
/// The framework collects output changes through its edit controller's listener, which on any
/// thread but the message thread only adds the value to the processor's list of changes for the
/// host; the block's report is handed to it there.
///
/// Threads: request from any thread; attach and detach on a non-audio thread; flush on the audio
/// thread, without allocating or locking.
class Vst3OutputParameterReports
{
public:
    static constexpr int kCapacity = 128;

    /// Reports go to `controller` from the next block on.
    void attach(juce::AudioProcessorListener& controller) noexcept;
    /// No report reaches the controller once this returns (it waits for a block reporting now).
    void detach() noexcept;

    /// The parameter at `index` of the processor is to be reported (indices from kCapacity on are
    /// ignored).
    void request(int index) noexcept;

    /// Reports every requested parameter's value. The audio thread, at the end of a block; a host
    /// that processes on the framework's message thread gets them at its next block elsewhere.
    void flush(juce::AudioProcessor& processor) noexcept;

private:
    static constexpr int kWordBits = 64;
    std::array<std::atomic<std::uint64_t>, kCapacity / kWordBits> requested{};
    std::atomic<bool> anyRequested{ false };
    std::atomic<juce::AudioProcessorListener*> target{ nullptr };
    std::atomic<int> blocksReporting{ 0 };
};
} // namespace tarvesh::dunmeresaucebuscomp

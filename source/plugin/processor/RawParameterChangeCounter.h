#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp
{
/// Counts the changes of a tree's live raw parameter values, so the audio thread can tell that
/// none changed without reading them all. The tree stores a parameter's raw value and then tells
/// that parameter's listeners, on whatever thread changed it; this listener counts after that
/// store. A reader that loads the count before it reads the raw values therefore sees every value
/// stored before the count it loaded, and a later change always moves the count again.
///
/// Threads: parameterChanged on any thread (several at once); count on any thread.
class RawParameterChangeCounter final : public juce::AudioProcessorValueTreeState::Listener
{
public:
    /// Counts one change. Any thread.
    void parameterChanged(const juce::String& parameterID, float newValue) override;

    /// The number of changes so far (it wraps). Load it before reading the raw values. Any thread.
    std::uint64_t count() const noexcept { return changes.load(std::memory_order_acquire); }

    static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the audio thread reads the count");

private:
    std::atomic<std::uint64_t> changes{ 0 };
};
} // namespace tarvesh::dunmeresaucebuscomp

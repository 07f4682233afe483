#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp
{
/// The processor's audio buses as JUCE's VST3 wrapper maps a host's buffers onto them: for each
/// bus the channel count of its last enabled layout (what the wrapper expects from the host) and
/// whether it is enabled. Eight bytes, so the audio thread takes a whole picture with one atomic
/// load (toWord, fromWord).
struct Vst3BusShape
{
    static constexpr int kMaxBuses = 3;
    static constexpr std::uint8_t kEnabled = 0x80;
    static constexpr std::uint8_t kChannelsMask = 0x7f;
    static constexpr std::uint8_t kDoesNotFit = 0xff;

    /// The processor's buses now; a shape that does not fit when it has more than kMaxBuses either
    /// way. A non-audio thread that may read the processor's layout.
    static Vst3BusShape of(const juce::AudioProcessor& processor) noexcept;

    static Vst3BusShape fromWord(std::uint64_t word) noexcept;
    std::uint64_t toWord() const noexcept;

    /// Whether every bus of the processor is described here.
    bool fits() const noexcept { return inputCount != kDoesNotFit; }
    int busCount(bool input) const noexcept { return input ? inputCount : outputCount; }
    /// Channels the wrapper expects on the bus (its last enabled layout's), 0 past the last bus.
    int channels(bool input, int bus) const noexcept;
    bool enabled(bool input, int bus) const noexcept;

    std::uint8_t inputCount = 0;
    std::uint8_t outputCount = 0;
    /// Per bus: the channel count (at most kChannelsMask), plus kEnabled when enabled.
    std::array<std::uint8_t, kMaxBuses> inputs{};
    std::array<std::uint8_t, kMaxBuses> outputs{};
};
static_assert(sizeof(Vst3BusShape) == sizeof(std::uint64_t), "one atomic word");
} // namespace tarvesh::dunmeresaucebuscomp

/*
 * Packs the processor's bus layout into eight bytes: input and output bus counts, and one byte per
 * bus holding its last enabled layout's channel count plus an enabled bit. The whole picture
 * converts to and from a 64-bit word with bit_cast. Readers go through byteOf, which answers 0 for
 * any bus out of range.
 */
#include "plugin/vst3/Vst3BusShape.h"

#include <algorithm>
#include <bit>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
std::uint8_t busByte(const juce::AudioProcessor::Bus* bus) noexcept
{
    if (bus == nullptr)
        return 0;
    // Clamped to 0..127 so the count never reaches the enabled bit; 130 channels would store 127.
    const auto channels = static_cast<std::uint8_t>(
        std::clamp(bus->getLastEnabledLayout().size(), 0, static_cast<int>(Vst3BusShape::kChannelsMask)));
    // An enabled stereo bus stores 2 | kEnabled, which is 0x82.
    return static_cast<std::uint8_t>(channels | (bus->isEnabled() ? Vst3BusShape::kEnabled : 0));
}

std::uint8_t byteOf(const std::array<std::uint8_t, Vst3BusShape::kMaxBuses>& buses, int count,
                    int bus) noexcept
{
    // The min with kMaxBuses also protects a kDoesNotFit count of 255 from indexing past the
    // three-element arrays.
    return bus >= 0 && bus < std::min(count, Vst3BusShape::kMaxBuses) ? buses[static_cast<std::size_t>(bus)]
                                                                      : 0;
}
} // namespace

Vst3BusShape Vst3BusShape::of(const juce::AudioProcessor& processor) noexcept
{
    Vst3BusShape shape;
    const int ins = processor.getBusCount(true);
    const int outs = processor.getBusCount(false);
    // Only inputCount marks the misfit; the output count and the bus bytes stay zero.
    if (ins > kMaxBuses || outs > kMaxBuses)
    {
        shape.inputCount = kDoesNotFit;
        return shape;
    }
    shape.inputCount = static_cast<std::uint8_t>(ins);
    shape.outputCount = static_cast<std::uint8_t>(outs);
    for (int bus = 0; bus < ins; ++bus)
        shape.inputs[static_cast<std::size_t>(bus)] = busByte(processor.getBus(true, bus));
    for (int bus = 0; bus < outs; ++bus)
        shape.outputs[static_cast<std::size_t>(bus)] = busByte(processor.getBus(false, bus));
    return shape;
}

Vst3BusShape Vst3BusShape::fromWord(std::uint64_t word) noexcept
{
    return std::bit_cast<Vst3BusShape>(word);
}

std::uint64_t Vst3BusShape::toWord() const noexcept
{
    return std::bit_cast<std::uint64_t>(*this);
}

int Vst3BusShape::channels(bool input, int bus) const noexcept
{
    return byteOf(input ? inputs : outputs, busCount(input), bus) & kChannelsMask;
}

bool Vst3BusShape::enabled(bool input, int bus) const noexcept
{
    return (byteOf(input ? inputs : outputs, busCount(input), bus) & kEnabled) != 0;
}
} // namespace tarvesh::dunmeresaucebuscomp

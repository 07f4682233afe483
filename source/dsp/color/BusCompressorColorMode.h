#pragma once

#include <cstdint>

namespace tarvesh::color
{
/// Character of the colour drive. Values above 3 are invalid.
enum class BusCompressorColorMode : std::uint8_t
{
    Clean = 0,      // the input passes
    ClassicVca = 1, // odd-order (cubic) saturation
    Console = 2,    // odd- and even-order saturation, DC blocked
    Drive = 3,      // stronger odd- and even-order saturation, DC blocked
};
} // namespace tarvesh::color

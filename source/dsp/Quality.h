#pragma once

#include <cstdint>

namespace tarvesh::dsp
{
/// Oversampling quality on the engine side; values above 3 are invalid.
enum class Quality : std::uint8_t
{
    Factor1x = 0,
    Factor2x = 1,
    Factor4x = 2,
    Factor8x = 3,
};

/// Oversampling factor of a quality: 1, 2, 4 or 8 (1 for an invalid value).
constexpr int qualityFactor(Quality quality) noexcept
{
    switch (quality)
    {
    case Quality::Factor2x:
        return 2;
    case Quality::Factor4x:
        return 4;
    case Quality::Factor8x:
        return 8;
    default:
        return 1;
    }
}
} // namespace tarvesh::dsp

#pragma once

#include <cstdint>

namespace tarvesh::ui_pro::controls
{

/// A processing quality the oversampling tile offers, with its oversampling factor.
enum class OversamplingQuality : std::int32_t
{
    Live = 0,   ///< 1x
    Design = 1, ///< 2x
    Mix = 2,    ///< 4x
    Master = 3, ///< 8x
};

} // namespace tarvesh::ui_pro::controls

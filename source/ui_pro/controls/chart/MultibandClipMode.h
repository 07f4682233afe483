#pragma once

#include <cstdint>

namespace tarvesh::ui_pro::controls
{

/// How a band of the multiband overlay clips (MultibandChartOverlay::ClipMode).
enum class MultibandClipMode : std::int32_t
{
    Clean = 0, ///< no clipping; also any value other than 1 and 2
    Soft = 1,
    Hard = 2,
};

/// The mode itself when it is Soft or Hard, else Clean. Any thread.
constexpr MultibandClipMode sanitizedClipMode(MultibandClipMode mode) noexcept
{
    return mode == MultibandClipMode::Soft || mode == MultibandClipMode::Hard ? mode : MultibandClipMode::Clean;
}

} // namespace tarvesh::ui_pro::controls

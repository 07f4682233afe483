#pragma once

#include <cstdint>

namespace tarvesh::ui_pro::style
{

/// A signal lane, the key of a lane accent family. Values outside 1..4 count as Stereo.
enum class SignalLaneRole : std::int32_t
{
    Stereo = 0, ///< both channels linked
    Left = 1,
    Right = 2,
    Mid = 3,
    Side = 4,
};

} // namespace tarvesh::ui_pro::style

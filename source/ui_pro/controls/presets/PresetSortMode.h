#pragma once

#include <cstdint>

namespace tarvesh::ui_pro::controls
{

/// Name order of the preset browser's table; equal names keep ascending preset indexes in both.
enum class PresetSortMode : std::int32_t
{
    AToZ = 0,
    ZToA = 1,
};

} // namespace tarvesh::ui_pro::controls

#pragma once

#include <cstdint>

namespace tarvesh::ui_pro::controls
{

/// Where a knob shows its value text.
enum class KnobValuePlacement : std::int32_t
{
    Right = 0, ///< in a box at the knob's right, below the title
    Below = 1, ///< title, knob and value stacked (the default)
};

} // namespace tarvesh::ui_pro::controls

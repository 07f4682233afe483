#pragma once

#include <cstdint>

namespace tarvesh::ui_pro::controls
{

/// The channel layout the output-mode tile names. The tile stores any value it is given and
/// shows no value text for one outside the enumeration.
enum class OutputMode : std::int32_t
{
    Mono = 0,
    Stereo = 1,
    Multi = 2,
};

} // namespace tarvesh::ui_pro::controls

#pragma once

#include <cstdint>

namespace tarvesh::ui_pro::style
{

/// A band within a lane's accent family.
enum class SignalBandRole : std::int32_t
{
    Low = 0,
    Mid = 1,
    High = 2,
};

} // namespace tarvesh::ui_pro::style

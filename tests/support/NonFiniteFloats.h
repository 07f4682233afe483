#pragma once

#include <limits>

namespace tarvesh
{
/// The non-finite floats that tests feed where a host or a file could.
inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();
} // namespace tarvesh

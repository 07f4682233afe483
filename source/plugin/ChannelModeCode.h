#pragma once

#include <algorithm>
#include <cmath>

namespace tarvesh::dunmeresaucebuscomp
{
/// A channel-mode value rounded (halves away from zero) to its integer code; a non-finite
/// value counts as 0 (Stereo Linked). The processor and the editor read the mode alike.
inline int channelModeCode(float value) noexcept
{
    if (!std::isfinite(value))
        return 0;
    // A whole value (what a choice parameter holds) is its own code, without the call to round.
    const float limited = std::clamp(value, -1.0e6f, 1.0e6f);
    const auto whole = static_cast<int>(limited);
    if (static_cast<float>(whole) == limited)
        return whole;
    return static_cast<int>(std::clamp(std::round(value), -1.0e6f, 1.0e6f));
}
} // namespace tarvesh::dunmeresaucebuscomp

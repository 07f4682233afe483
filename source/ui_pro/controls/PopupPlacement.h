#pragma once

namespace tarvesh::ui_pro::controls
{

/// One coordinate of a pop-up kept inside its host: the candidate raised to the lower limit, then
/// lowered to the upper one only where the limits leave room (in a host too small for the pop-up
/// the lower limit wins, so its top left stays visible). Any thread.
inline int placeWithin(int candidate, int lowerLimit, int upperLimit) noexcept
{
    const int raised = candidate > lowerLimit ? candidate : lowerLimit;
    return lowerLimit <= upperLimit && raised > upperLimit ? upperLimit : raised;
}

} // namespace tarvesh::ui_pro::controls

/*
 * Reduces a block's routing snapshot to the single route that the telemetry reports, testing
 * conditions in a fixed priority so that, for example, an active safety mute outranks bypass.
 */
#include "engine/core/VrelRuntimeRouter.h"

#include <cmath>

namespace tarvesh::dunmeresaucebuscomp
{
RuntimeRoute VrelRuntimeRouter::decide(const RuntimeRoutingSnapshot& snapshot) noexcept
{
    if (snapshot.safetyActive)
        return RuntimeRoute::SafetyMute;
    if (snapshot.sidechainListen)
        return RuntimeRoute::SidechainListen;
    if (snapshot.listen == 1)
        return RuntimeRoute::ListenLaneA;
    if (snapshot.listen == 2)
        return RuntimeRoute::ListenLaneB;
    if (snapshot.bypass)
        return RuntimeRoute::Bypass;
    // A NaN or infinite wet percentage is not read as dry and falls through to Processed.
    if (std::isfinite(snapshot.wetPercent) && snapshot.wetPercent <= 0.0f)
        return RuntimeRoute::DryOnly;
    return RuntimeRoute::Processed;
}
} // namespace tarvesh::dunmeresaucebuscomp

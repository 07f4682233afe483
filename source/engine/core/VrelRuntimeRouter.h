#pragma once

#include "engine/core/RuntimeRoute.h"

#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp
{
/// The block state that decides the reported route. Plain value.
struct RuntimeRoutingSnapshot
{
    bool safetyActive = false;    ///< the emergency mute is running
    bool sidechainListen = false; ///< sidechain listen is on
    std::uint8_t listen = 0;      ///< channel listen: 0 none, 1 lane A, 2 lane B
    bool bypass = false;
    float wetPercent = 100.0f;
};

/// Names the route of a block for the telemetry; it does not steer audio. Any thread.
class VrelRuntimeRouter
{
public:
    /// First match wins: safety mute, sidechain listen, lane A listen, lane B listen, bypass, dry
    /// only (a finite wet percentage of 0 or less), processed.
    static RuntimeRoute decide(const RuntimeRoutingSnapshot& snapshot) noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp

/*
 * Tests the routing decision that turns a routing snapshot into one output route. The first test
 * pins the priority order among safety mute, sidechain listen, lane listen, bypass, dry-only and
 * processed output, including odd wet values. The second pins each route's numeric code.
 */
#include "engine/core/VrelRuntimeRouter.h"

#include <gtest/gtest.h>
#include <limits>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
TEST(VrelRuntimeRouter, FirstMatchingRouteWins)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each snapshot lists, as the case names show, the safety flag, the sidechain-listen flag, the
    // lane listen code, the bypass flag and the wet percentage, in that order.
    struct Case
    {
        const char* name;
        RuntimeRoutingSnapshot snapshot;
        RuntimeRoute route;
    };
    // Only a finite wet value at or below 0 gives DryOnly: NaN, minus infinity, 150 and even 1e-6
    // all fall through to Processed. Listen code 3 selects no lane and is ignored.
    const Case cases[] = {
        { "nothing special", { false, false, 0, false, 100.0f }, RuntimeRoute::Processed },
        { "safety beats everything", { true, true, 1, true, 0.0f }, RuntimeRoute::SafetyMute },
        { "sidechain listen beats lane listen",
          { false, true, 2, true, 0.0f },
          RuntimeRoute::SidechainListen },
        { "lane A listen", { false, false, 1, true, 0.0f }, RuntimeRoute::ListenLaneA },
        { "lane B listen", { false, false, 2, true, 0.0f }, RuntimeRoute::ListenLaneB },
        { "unknown listen code", { false, false, 3, false, 50.0f }, RuntimeRoute::Processed },
        { "bypass beats dry only", { false, false, 0, true, 0.0f }, RuntimeRoute::Bypass },
        { "wet 0", { false, false, 0, false, 0.0f }, RuntimeRoute::DryOnly },
        { "wet -3", { false, false, 0, false, -3.0f }, RuntimeRoute::DryOnly },
        { "wet NaN", { false, false, 0, false, nan }, RuntimeRoute::Processed },
        { "wet -infinity",
          { false, false, 0, false, -std::numeric_limits<float>::infinity() },
          RuntimeRoute::Processed },
        { "wet 150", { false, false, 0, false, 150.0f }, RuntimeRoute::Processed },
        { "wet just above 0", { false, false, 0, false, 1e-6f }, RuntimeRoute::Processed },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VrelRuntimeRouter::decide(c.snapshot), c.route);
    }
}

// These codes are what telemetry publishes as routeCode, where the process tests cast the enum to
// uint8_t. Renumbering changes what readers of the telemetry see.
TEST(VrelRuntimeRouter, RouteCodes)
{
    EXPECT_EQ(static_cast<int>(RuntimeRoute::SafetyMute), 0);
    EXPECT_EQ(static_cast<int>(RuntimeRoute::SidechainListen), 1);
    EXPECT_EQ(static_cast<int>(RuntimeRoute::ListenLaneA), 2);
    EXPECT_EQ(static_cast<int>(RuntimeRoute::ListenLaneB), 3);
    EXPECT_EQ(static_cast<int>(RuntimeRoute::Bypass), 4);
    EXPECT_EQ(static_cast<int>(RuntimeRoute::DryOnly), 5);
    EXPECT_EQ(static_cast<int>(RuntimeRoute::Processed), 6);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

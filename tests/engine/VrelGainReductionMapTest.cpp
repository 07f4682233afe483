/*
 * Tests the reduction-shaping curves of `VrelGainReductionMap`. `condition` maps a static gain
 * reduction in dB through a curve that has a dead zone near 0. `ballisticLookup` maps a reduction
 * through a table chosen by compressor ratio. Unusable inputs, meaning zero, positive or
 * non-finite values, must give 0.
 */
#include "engine/VrelGainReductionMap.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using Map = VrelGainReductionMap;

TEST(VrelGainReductionMap, ConditioningOfStaticReductions)
{
    // The conditioning scales by 0.993 first (ratio 4), then maps.
    const struct Case
    {
        const char* name;
        float reductionDb;
        float expectedDb;
    } cases[] = {
        { "dead zone", -0.4f, 0.0f },
        { "first segment", -1.0f, -0.4052f },
        { "mid segments", -10.0f, -9.6979f },
        { "beyond the last point", -30.0f, -25.3227f },
    };
    // The cases cover the dead zone, the first segment, a middle segment and input past the last
    // point; −0.4 × 0.993 falls in the dead zone and gives 0.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Map::condition(c.reductionDb * 0.993f), c.expectedDb, 1.0e-4f);
    }
}

TEST(VrelGainReductionMap, ConditioningIgnoresUnusableValues)
{
    // Zero, positive, NaN and negative-infinite reductions all give no reduction.
    for (const float v : { 0.0f, -0.0f, 3.0f, std::numeric_limits<float>::quiet_NaN(),
                           -std::numeric_limits<float>::infinity() })
        EXPECT_EQ(Map::condition(v), 0.0f) << v;
    // An input of −27.4926 dB must map to −24.2 dB.
    EXPECT_FLOAT_EQ(Map::condition(-27.4926f), -24.2f);
}

TEST(VrelGainReductionMap, BallisticTablesByRatio)
{
    const struct Case
    {
        const char* name;
        float ratio;
        float reductionDb;
        float expectedDb;
    } cases[] = {
        { "ratio 2 on a point", 2.0f, -1.05436f, -2.12941f },
        { "ratio 2 halfway", 2.0f, -0.185325f, -0.80074f },
        { "ratio 2 beyond", 2.0f, -10.9f, -15.0197f },
        { "ratio 20 flat start", 20.0f, -0.02f, 0.0f },
        { "ratio 20 halfway", 20.0f, -12.20581f, -12.961895f },
        { "ratio 4 on a point", 4.0f, -8.0f, -9.25f },
        { "ratio 4 flat segment", 4.0f, -18.1f, -19.55f },
        { "ratio 3 beyond", 3.0f, -60.0f, -63.3f },
    };
    // For each ratio, the cases probe a table point, a point between points and input past the
    // end.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Map::ballisticLookup(c.reductionDb, c.ratio), c.expectedDb, 2.0e-4f);
    }
    // A positive or NaN reduction gives 0, whatever the ratio.
    EXPECT_EQ(Map::ballisticLookup(0.5f, 4.0f), 0.0f);
    EXPECT_EQ(Map::ballisticLookup(std::numeric_limits<float>::quiet_NaN(), 4.0f), 0.0f);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::dsp

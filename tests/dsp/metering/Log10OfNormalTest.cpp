#include "dsp/metering/Log10OfNormal.h"

#include "support/FloatSweep.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace tarvesh::metering
{
namespace
{
using test_support::bits;

TEST(Log10OfNormal, MatchesTheLibrarysLog10BitForBit)
{
    // Every positive normal float agreed when checked one by one; here a stride through all of
    // them (an odd step reaches every mantissa pattern class), then the edges of each binade
    // where the reduction turns: powers of two, their neighbours and the largest mantissas.
    constexpr std::uint32_t kFirst = 0x00800000u;
    constexpr std::uint32_t kEnd = 0x7f800000u;
    int mismatches = 0;
    for (std::uint32_t u = kFirst; u < kEnd; u += 4099u)
    {
        const float x = std::bit_cast<float>(u);
        mismatches += bits(log10OfNormal(x)) != bits(std::log10(x)) ? 1 : 0;
    }
    for (std::uint32_t exponent = 1; exponent < 255; ++exponent)
        for (const std::uint32_t mantissa : { 0u, 1u, 2u, 0x3fffffu, 0x400000u, 0x7ffffeu, 0x7fffffu })
        {
            const float x = std::bit_cast<float>((exponent << 23) | mantissa);
            EXPECT_EQ(bits(log10OfNormal(x)), bits(std::log10(x))) << x;
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(bits(log10OfNormal(1.0f)), bits(0.0f));
    EXPECT_EQ(log10OfNormal(std::numeric_limits<float>::max()), std::log10(std::numeric_limits<float>::max()));
}
} // namespace
} // namespace tarvesh::metering

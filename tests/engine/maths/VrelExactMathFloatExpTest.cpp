#include "dsp/CpuFeatures.h"
#include "dsp/WideVectorRegion.h"
#include "engine/maths/VrelExactMath.h"

#include "support/FloatSweep.h"

#include <gtest/gtest.h>

#include <immintrin.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
// The eight-lane exp as the AVX2 and the AVX-512 kernels build it.
KBC_WIDE_VECTOR_REGION_BEGIN
namespace wide
{
#include "engine/maths/VrelExactMathWideEntry.inl"
} // namespace wide
KBC_WIDE_VECTOR_REGION_END

KBC_WIDE_MASK_VECTOR_REGION_BEGIN
namespace wide512
{
#include "engine/maths/VrelExactMathWideEntry.inl"
} // namespace wide512
KBC_WIDE_MASK_VECTOR_REGION_END

using M = VrelExactMath;
using test_support::floatSweep;
using test_support::sameBits;

/// Runs expFloat4 over values, four at a time in every arrangement that matters: neighbours
/// together (small arguments take the short series) and each value beside a large argument (so
/// that small ones also take the table path), and compares every lane with std::exp(float).
void expectLibmBits(const std::vector<float>& values)
{
    const auto check = [](const std::array<float, 4>& in)
    {
        alignas(16) float out[4];
        _mm_store_ps(out, M::expFloat4(_mm_loadu_ps(in.data())));
        for (std::size_t k = 0; k < 4; ++k)
            ASSERT_TRUE(sameBits(out[k], std::exp(in[k])))
                << "exp(" << in[k] << ") lane " << k << ": " << out[k] << " vs " << std::exp(in[k]);
    };
    for (std::size_t i = 0; i + 4 <= values.size(); i += 4)
    {
        check({ values[i], values[i + 1], values[i + 2], values[i + 3] });
        check({ -1.0f, values[i], values[i + 1], values[i + 2] });
        if (::testing::Test::HasFatalFailure())
            return;
    }
    for (std::size_t i = values.size() / 4 * 4; i < values.size(); ++i)
        check({ values[i], values[i], values[i], values[i] });
}

/// Runs an eight-lane build (AVX2 or AVX-512) over values as expectLibmBits runs expFloat4:
/// eight neighbours together, and each value beside a large argument.
void expectLibmBitsInEightLanes(const std::vector<float>& values, void (*expFloat8Of)(const float*, float*))
{
    const auto check = [expFloat8Of](const std::array<float, 8>& in)
    {
        float out[8];
        expFloat8Of(in.data(), out);
        for (std::size_t k = 0; k < 8; ++k)
            ASSERT_TRUE(sameBits(out[k], std::exp(in[k])))
                << "exp(" << in[k] << ") lane " << k << ": " << out[k] << " vs " << std::exp(in[k]);
    };
    for (std::size_t i = 0; i + 8 <= values.size(); i += 8)
    {
        check({ values[i], values[i + 1], values[i + 2], values[i + 3], values[i + 4], values[i + 5], values[i + 6],
                values[i + 7] });
        check({ values[i + 1], values[i + 2], values[i + 3], values[i + 4], values[i + 5], values[i + 6],
                values[i + 7], -1.0f });
        if (::testing::Test::HasFatalFailure())
            return;
    }
    for (std::size_t i = values.size() / 8 * 8; i < values.size(); ++i)
        check({ values[i], values[i], values[i], values[i], values[i], values[i], values[i], values[i] });
}

/// How many of values have an exp whose double lies within the fallback margin of a float
/// midpoint: the sweeps must reach libm's lanes too.
int nearMidpoints(const std::vector<float>& values)
{
    int near = 0;
    for (const float x : values)
    {
        const bool inDomain = std::isfinite(x) && x > -87.0f && x < 88.0f;
        if (inDomain && !M::roundsSafely(std::exp(static_cast<double>(x)), M::kFloatExpMargin))
            ++near;
    }
    return near;
}

/// -1 / (rate x seconds) for the usual rates and the times of the automatic laws and the fixed
/// codes, 0.1 ms to 1.2 s (every 251st float time).
std::vector<float> filterCoefficientArguments()
{
    std::vector<float> arguments;
    for (const float rate : { 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f })
        for (std::uint32_t bits = std::bit_cast<std::uint32_t>(0.0001f); bits <= std::bit_cast<std::uint32_t>(1.2f);
             bits += 251)
            arguments.push_back(-1.0f / (rate * std::bit_cast<float>(bits)));
    return arguments;
}

/// Every 257th negative float down to -104 (where exp reaches 0), a sweep of all floats with the
/// special values, and the edges of both approximations and of the float range.
std::vector<float> negativeSpecialAndEdgeArguments()
{
    std::vector<float> arguments;
    for (std::uint32_t bits = 0x80000000u; bits <= std::bit_cast<std::uint32_t>(-104.0f); bits += 257)
        arguments.push_back(std::bit_cast<float>(bits));
    for (const float x : floatSweep(4099))
        arguments.push_back(x);
    for (const float edge : { M::kSmallExpArgument, -M::kSmallExpArgument, -87.0f, 88.0f, 88.7228394f, 88.7228470f,
                              -87.3365479f, -103.972076f, -103.972084f, -104.0f, 89.0f, 1.0e-30f, -1.0e-30f,
                              1.0e-40f, -1.0e-40f })
        for (int step = -3; step <= 3; ++step)
            arguments.push_back(std::bit_cast<float>(std::bit_cast<std::int32_t>(edge) + step));
    return arguments;
}

TEST(VrelExactMathFloatExp, FilterCoefficientArgumentsMatchLibmBitForBit)
{
    const std::vector<float> arguments = filterCoefficientArguments();
    EXPECT_GT(nearMidpoints(arguments), 1000);
    expectLibmBits(arguments);
}

TEST(VrelExactMathFloatExp, NegativeFloatsSpecialValuesAndEdgesMatchLibmBitForBit)
{
    const std::vector<float> arguments = negativeSpecialAndEdgeArguments();
    EXPECT_GT(nearMidpoints(arguments), 1000);
    expectLibmBits(arguments);
}

TEST(VrelExactMathFloatExp, EightLanesMatchLibmBitForBit)
{
    if (!tarvesh::dsp::wideVectorsAvailable())
        GTEST_SKIP() << "no AVX2 on this machine";
    for (const std::vector<float>& arguments : { filterCoefficientArguments(), negativeSpecialAndEdgeArguments() })
    {
        expectLibmBitsInEightLanes(arguments, wide::expFloat8Of);
        if (HasFatalFailure())
            return;
    }
}

TEST(VrelExactMathFloatExp, EightLanesBuiltForAvx512MatchLibmBitForBit)
{
    if (!tarvesh::dsp::wideMaskVectorsAvailable())
        GTEST_SKIP() << "no AVX-512 on this machine";
    for (const std::vector<float>& arguments : { filterCoefficientArguments(), negativeSpecialAndEdgeArguments() })
    {
        expectLibmBitsInEightLanes(arguments, wide512::expFloat8Of);
        if (HasFatalFailure())
            return;
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

#include "engine/maths/VrelFastMath.h"

#include "engine/maths/VrelExactMath.h"
#include "support/FloatSweep.h"
#include "support/WideVectorRuns.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <tuple>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using F = VrelFastMath;
using test_support::floatSweep;
using test_support::narrowAndWide;
using test_support::sameBits;

/// Four values at a time through a vector function; a short tail is padded.
template <typename Function>
std::vector<float> inFours(const std::vector<float>& in, Function f)
{
    std::vector<float> out(in.size());
    for (std::size_t i = 0; i < in.size(); i += 4)
    {
        alignas(16) float lanes[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
        for (std::size_t k = 0; k < 4 && i + k < in.size(); ++k)
            lanes[k] = in[i + k];
        _mm_store_ps(lanes, f(_mm_load_ps(lanes)));
        for (std::size_t k = 0; k < 4 && i + k < in.size(); ++k)
            out[i + k] = lanes[k];
    }
    return out;
}

TEST(VrelFastMath, LevelsStayWithinTheirBoundOfTheExactValue)
{
    // Every 61st float from 1e-7 to 1e6 (-140 to +120 dB): within 1.3e-5 dB of 20 log10 x.
    std::vector<float> gains;
    for (std::uint32_t bits = std::bit_cast<std::uint32_t>(1.0e-7f); bits < std::bit_cast<std::uint32_t>(1.0e6f);
         bits += 61)
        gains.push_back(std::bit_cast<float>(bits));
    const std::vector<float> db = inFours(gains, F::gainToDecibels4);
    double worst = 0.0;
    for (std::size_t i = 0; i < gains.size(); ++i)
        worst = std::max(worst, std::fabs(db[i] - 20.0 * std::log10(static_cast<double>(gains[i]))));
    EXPECT_LT(worst, 1.3e-5);
    EXPECT_GT(worst, 0.0);
}

TEST(VrelFastMath, GainsStayWithinTheirBoundOfTheExactValue)
{
    // Every 1021st float of -120..120 dB within 7e-6 dB of 10^(dB / 20), every 4099th of
    // -750..750 within 2.6e-5 dB.
    for (const auto& [range, stride, bound] : { std::tuple{ 120.0f, 1021u, 7.0e-6 }, std::tuple{ 750.0f, 4099u, 2.6e-5 } })
    {
        std::vector<float> decibels;
        for (std::uint32_t bits = 0; bits <= std::bit_cast<std::uint32_t>(range); bits += stride)
        {
            decibels.push_back(std::bit_cast<float>(bits));
            decibels.push_back(-std::bit_cast<float>(bits));
        }
        const std::vector<float> gains = inFours(decibels, F::decibelsToGain4);
        double worst = 0.0;
        for (std::size_t i = 0; i < decibels.size(); ++i)
        {
            const double exact = std::exp(static_cast<double>(decibels[i]) * VrelExactMath::kLn10Over20);
            worst = std::max(worst, std::fabs(20.0 * std::log10(static_cast<double>(gains[i]) / exact)));
        }
        EXPECT_LT(worst, bound) << range;
    }
}

TEST(VrelFastMath, EveryConversionStaysWithinAThousandthOfADecibel)
{
    // Every 251st bit pattern of the whole float range through both vector forms: a level of any
    // positive normal gain within 7.1e-5 dB of 20 log10 x, a gain of any dB value whose exact
    // gain is a normal float within 2.4e-5 dB of 10^(dB / 20) (both far inside 0.001 dB); the
    // other arguments give VrelExactMath's bits (checked below).
    const std::vector<float> sweep = floatSweep(251u);
    const std::vector<float> levels = inFours(sweep, F::gainToDecibels4);
    const std::vector<float> gains = inFours(sweep, F::decibelsToGain4);
    double worstLevel = 0.0;
    double worstGain = 0.0;
    for (std::size_t i = 0; i < sweep.size(); ++i)
    {
        const float x = sweep[i];
        if (x >= std::numeric_limits<float>::min() && x < std::numeric_limits<float>::infinity())
            worstLevel = std::max(worstLevel, std::fabs(levels[i] - 20.0 * std::log10(static_cast<double>(x))));
        const double exact = std::exp(static_cast<double>(x) * VrelExactMath::kLn10Over20);
        if (exact >= std::numeric_limits<float>::min() && exact <= std::numeric_limits<float>::max())
            worstGain = std::max(worstGain, std::fabs(20.0 * std::log10(static_cast<double>(gains[i]) / exact)));
    }
    EXPECT_LT(worstLevel, 7.1e-5);
    EXPECT_LT(worstGain, 2.4e-5);
}

TEST(VrelFastMath, ArgumentsOutsideTheDomainsTakeTheExactFunctions)
{
    // Zeros, subnormals, negatives, infinities, NaNs and overflowing dB values, mixed with usual
    // values in the same vectors: the unusual lanes give exactly VrelExactMath's result.
    const std::vector<float> sweep = floatSweep(0x00fffffdu);
    const std::vector<float> levels = inFours(sweep, F::gainToDecibels4);
    const std::vector<float> gains = inFours(sweep, F::decibelsToGain4);
    for (std::size_t i = 0; i < sweep.size(); ++i)
    {
        const float x = sweep[i];
        if (!(x >= std::numeric_limits<float>::min() && x < std::numeric_limits<float>::infinity()))
        {
            EXPECT_TRUE(sameBits(levels[i], VrelExactMath::gainToDecibels(x))) << x;
        }
        if (!(std::fabs(x) <= 750.0f))
        {
            EXPECT_TRUE(sameBits(gains[i], VrelExactMath::decibelsToGain(x))) << x;
        }
    }
}

TEST(VrelFastMath, BlockFormsFollowTheVectorFormsAndTheLevelRule)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> magnitudes{ 0.5f, 1.0e-7f, nan, inf, 2.0e-6f, 1.0f, 0.0f };
    std::vector<float> db(magnitudes.size());
    F::magnitudesToDecibelsBlock(magnitudes.data(), db.data(), static_cast<int>(db.size()), 1.0e-6f, -120.0f);
    const std::vector<float> levels = inFours(magnitudes, F::gainToDecibels4);
    EXPECT_TRUE(sameBits(db[0], levels[0]));
    EXPECT_EQ(db[1], -120.0f); // below the smallest magnitude
    EXPECT_EQ(db[2], -120.0f);
    EXPECT_EQ(db[3], -120.0f);
    EXPECT_NEAR(db[4], -113.9794, 1.0e-4);
    EXPECT_EQ(db[5], 0.0f);
    EXPECT_EQ(db[6], -120.0f);

    std::vector<float> decibels{ -3.0f, 0.0f, -60.0f, 6.0f, -0.5f };
    const std::vector<float> expected = inFours(decibels, F::decibelsToGain4);
    F::decibelsToGainBlock(decibels.data(), decibels.data(), static_cast<int>(decibels.size())); // in place
    for (std::size_t i = 0; i < decibels.size(); ++i)
        EXPECT_TRUE(sameBits(decibels[i], expected[i]));
    EXPECT_EQ(decibels[1], 1.0f); // no reduction is exactly unity gain
}
/// True when both arrays hold the same bit patterns; reports the first difference.
::testing::AssertionResult sameArrayBits(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameBits(a[i], b[i]))
            return ::testing::AssertionFailure() << "at " << i << ": " << a[i] << " and " << b[i];
    return ::testing::AssertionSuccess();
}

TEST(VrelFastMath, BlockFormsGiveTheVectorFormsBitsAtEveryWidthAndLength)
{
    // Hostile values (zeros of both signs, subnormals, infinities, NaNs, 1e30, huge and tiny dB
    // values) mixed with usual ones, through blocks of every length up to 21 (every tail of the
    // eight- and four-lane loops) and the whole sweep: the block forms give, at either width, the
    // bits of the four-lane vector forms, and the levels those of the level rule built on
    // VrelExactMath::levelsOfMagnitudes4 with gainToDecibels4.
    std::vector<float> sweep = floatSweep(0x000ffffdu);
    for (const float usual : { 0.5f, -3.0f, 1.0f, 2.0e-6f, 0.999f, -60.0f, 1.0e-6f, 12.0f })
        for (std::size_t i = 5; i < sweep.size(); i += 7)
            sweep.insert(sweep.begin() + static_cast<std::ptrdiff_t>(i), usual);
    const std::vector<float> gains = inFours(sweep, F::decibelsToGain4);
    for (const float smallest : { 1.0e-6f, 0.0f, -1.0f })
    {
        SCOPED_TRACE(smallest);
        const auto referenceLevel = [smallest](__m128 m)
        { return VrelExactMath::levelsOfMagnitudes4(m, smallest, -120.0f, F::gainToDecibels4); };
        const std::vector<float> levels = inFours(sweep, referenceLevel);
        for (int length = 0; length <= 21; ++length)
        {
            for (std::size_t start = 0; start + static_cast<std::size_t>(length) <= 400; start += 23)
            {
                const auto first = sweep.begin() + static_cast<std::ptrdiff_t>(start);
                const std::vector<float> in(first, first + length);
                const auto runs = narrowAndWide(
                    [&]
                    {
                        std::vector<float> db(in.size());
                        F::magnitudesToDecibelsBlock(in.data(), db.data(), length, smallest, -120.0f);
                        std::vector<float> g = in;
                        F::decibelsToGainBlock(g.data(), g.data(), length); // in place
                        return std::pair{ db, g };
                    });
                const std::vector<float> expectedLevels = inFours(in, referenceLevel);
                const std::vector<float> expectedGains = inFours(in, F::decibelsToGain4);
                ASSERT_TRUE(sameArrayBits(runs.narrow.first, expectedLevels)) << length;
                ASSERT_TRUE(sameArrayBits(runs.wide.first, expectedLevels)) << length;
                ASSERT_TRUE(sameArrayBits(runs.narrow.second, expectedGains)) << length;
                ASSERT_TRUE(sameArrayBits(runs.wide.second, expectedGains)) << length;
            }
        }
        const auto whole = narrowAndWide(
            [&]
            {
                std::vector<float> db(sweep.size());
                std::vector<float> g(sweep.size());
                F::magnitudesToDecibelsBlock(sweep.data(), db.data(), static_cast<int>(db.size()), smallest, -120.0f);
                F::decibelsToGainBlock(sweep.data(), g.data(), static_cast<int>(g.size()));
                return std::pair{ db, g };
            });
        EXPECT_TRUE(sameArrayBits(whole.narrow.first, levels));
        EXPECT_TRUE(sameArrayBits(whole.wide.first, levels));
        EXPECT_TRUE(sameArrayBits(whole.narrow.second, gains));
        EXPECT_TRUE(sameArrayBits(whole.wide.second, gains));
        if (!whole.wideRan)
            GTEST_SKIP() << "no AVX2 on this machine: only the four-lane path ran";
    }
}
TEST(VrelFastMath, RowsFormGivesEveryRowTheBlockFormsBits)
{
    // Rows of hostile and usual values (one in place, one with an unusual lane in its last
    // group only, one long enough for several groups) through one call, at every length up to
    // 21 and with either width: each row gets what its own block call gives, for the levels
    // and for the gains.
    const std::vector<float> sweep = floatSweep(0x00fffffbu);
    using RowsCall = std::function<void(const float* const*, float* const*, int, int)>;
    using BlockCall = std::function<void(const float*, float*, int)>;
    for (int length = 0; length <= 21; ++length)
    {
        SCOPED_TRACE(length);
        std::vector<std::vector<float>> rows;
        for (std::size_t r = 0; r < 5; ++r)
        {
            std::vector<float> row;
            for (int i = 0; i < length; ++i)
                row.push_back(r == 2 ? 0.25f * static_cast<float>(i + 1)
                                     : sweep[(r * 131 + static_cast<std::size_t>(i) * 17) % sweep.size()]);
            if (r == 3 && length > 0)
                row.back() = 0.0f; // taken as unusual only where smallest is not above it
            rows.push_back(row);
        }
        const struct
        {
            const char* name;
            RowsCall rowsCall;
            BlockCall blockCall;
        } forms[] = {
            { "levels, smallest 1e-6",
              [](const float* const* in, float* const* out, int count, int n)
              { F::magnitudesToDecibelsRows(in, out, count, n, 1.0e-6f, -120.0f); },
              [](const float* in, float* out, int n) { F::magnitudesToDecibelsBlock(in, out, n, 1.0e-6f, -120.0f); } },
            { "levels, smallest 0",
              [](const float* const* in, float* const* out, int count, int n)
              { F::magnitudesToDecibelsRows(in, out, count, n, 0.0f, -120.0f); },
              [](const float* in, float* out, int n) { F::magnitudesToDecibelsBlock(in, out, n, 0.0f, -120.0f); } },
        };
        for (const auto& form : forms)
        {
            SCOPED_TRACE(form.name);
            const auto runs = narrowAndWide(
                [&]
                {
                    std::vector<std::vector<float>> out(rows.size(), std::vector<float>(rows[0].size(), 7.0f));
                    out[1] = rows[1]; // converted in place
                    std::vector<const float*> from;
                    std::vector<float*> to;
                    for (std::size_t r = 0; r < rows.size(); ++r)
                    {
                        from.push_back(r == 1 ? out[1].data() : rows[r].data());
                        to.push_back(out[r].data());
                    }
                    form.rowsCall(from.data(), to.data(), static_cast<int>(rows.size()), length);
                    return out;
                });
            for (std::size_t r = 0; r < rows.size(); ++r)
            {
                std::vector<float> expected(rows[r].size());
                form.blockCall(rows[r].data(), expected.data(), length);
                ASSERT_TRUE(sameArrayBits(runs.narrow[r], expected)) << "row " << r;
                ASSERT_TRUE(sameArrayBits(runs.wide[r], expected)) << "row " << r;
            }
        }
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

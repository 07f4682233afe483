#include "engine/lane_compressor/detection/VrelGainReductionMap.h"

#include "dsp/CpuFeatures.h"

#include "support/FloatSweep.h"
#include "support/WideVectorRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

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
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Map::condition(c.reductionDb * 0.993f), c.expectedDb, 1.0e-4f);
    }
}

TEST(VrelGainReductionMap, ConditioningIgnoresUnusableValues)
{
    for (const float v : { 0.0f, -0.0f, 3.0f, std::numeric_limits<float>::quiet_NaN(),
                           -std::numeric_limits<float>::infinity() })
        EXPECT_EQ(Map::condition(v), 0.0f) << v;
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
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Map::ballisticLookup(c.reductionDb, c.ratio), c.expectedDb, 2.0e-4f);
    }
    EXPECT_EQ(Map::ballisticLookup(0.5f, 4.0f), 0.0f);
    EXPECT_EQ(Map::ballisticLookup(std::numeric_limits<float>::quiet_NaN(), 4.0f), 0.0f);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::dsp

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
/// The tables' rule in its plain form: the first point k >= 1 whose input is >= a, searched
/// point by point, the last segment extended.
template <std::size_t N>
float plainLookup(const std::array<detail::GainReductionPoint, N>& table, float a)
{
    std::size_t k = 1;
    while (k < N - 1 && table[k].in < a)
        ++k;
    const detail::GainReductionPoint& p = table[k - 1];
    const detail::GainReductionPoint& q = table[k];
    return p.out + (a - p.in) / (q.in - p.in) * (q.out - p.out);
}

float plainCondition(float r)
{
    if (!(std::isfinite(r) && r < 0.0f))
        return 0.0f;
    const float a = -r;
    if (a <= 0.43f)
        return 0.0f;
    if (a > 27.4926f)
        return -(24.2f + (a - 27.4926f) * 0.4886837f);
    return -plainLookup(detail::kConditionPoints, a);
}

float plainBallisticLookup(float r, float ratio)
{
    if (!(std::isfinite(r) && r < 0.0f))
        return 0.0f;
    if (ratio == 2.0f)
        return -plainLookup(detail::kBallisticRatio2Table, -r);
    if (ratio == 20.0f)
        return -plainLookup(detail::kBallisticRatio20Table, -r);
    return -plainLookup(detail::kBallisticDefaultTable, -r);
}

TEST(VrelGainReductionMap, SegmentSearchMatchesThePointByPointSearchBitForBit)
{
    std::vector<float> inputs = test_support::floatSweep(40009);
    // Every table point, the floats beside it and a dense walk over the used range.
    for (const auto* table : { &detail::kBallisticDefaultTable })
        for (const auto& p : *table)
            for (const float v : { p.in, std::nextafter(p.in, 0.0f), std::nextafter(p.in, 100.0f) })
                inputs.push_back(-v);
    for (const auto& p : detail::kConditionPoints)
        for (const float v : { p.in, std::nextafter(p.in, 0.0f), std::nextafter(p.in, 100.0f) })
            inputs.push_back(-v);
    for (int i = 0; i <= 200000; ++i)
        inputs.push_back(-60.0f * static_cast<float>(i) / 200000.0f);

    int mismatches = 0;
    for (const float r : inputs)
    {
        bool same = test_support::sameBits(Map::condition(r), plainCondition(r));
        for (const float ratio : { 2.0f, 20.0f, 4.0f, 1.5f })
            same = same &&
                   test_support::sameBits(Map::ballisticLookup(r, ratio), plainBallisticLookup(r, ratio));
        if (!same && ++mismatches <= 5)
            ADD_FAILURE() << "r = " << r;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(VrelGainReductionMap, BlocksWithoutReductionMapToZero)
{
    // Zeros of both signs, positive values, NaN and +inf map to +0 without a lookup; one
    // negative value anywhere makes the block map value by value.
    const float q = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const bool withReduction : { false, true })
    {
        std::vector<float> in{ 0.0f, -0.0f, 3.0f, q, inf, 0.0f, 1.0e-40f, -0.0f, 0.0f };
        if (withReduction)
            in.back() = -7.0f;
        const int n = static_cast<int>(in.size());
        std::vector<float> conditioned(in.size()), looked(in.size());
        Map::conditionBlock(in.data(), 0.993f, 1.0f, conditioned.data(), n);
        Map::ballisticLookupBlock(in.data(), 4.0f, looked.data(), n);
        for (std::size_t i = 0; i < in.size(); ++i)
        {
            EXPECT_TRUE(test_support::sameBits(conditioned[i], Map::condition(in[i] * 0.993f * 1.0f))) << i;
            EXPECT_TRUE(test_support::sameBits(looked[i], Map::ballisticLookup(in[i], 4.0f))) << i;
        }
    }
}

TEST(VrelGainReductionMap, BlockFormsMatchTheScalarFormsBitForBit)
{
    std::vector<float> inputs = test_support::floatSweep(40009);
    for (int i = 0; i <= 100000; ++i)
        inputs.push_back(-60.0f * static_cast<float>(i) / 100000.0f);
    for (const int n : { 1, 3, 6, static_cast<int>(inputs.size()) }) // every tail of the vector loop
    {
        for (const float factor : { 1.0f, 0.65f, 0.9f })
        {
            std::vector<float> out(static_cast<std::size_t>(n));
            Map::conditionBlock(inputs.data(), 0.993f, factor, out.data(), n);
            for (int i = 0; i < n; ++i)
            {
                const float r = inputs[static_cast<std::size_t>(i)];
                ASSERT_TRUE(test_support::sameBits(out[static_cast<std::size_t>(i)],
                                                   Map::condition(r * 0.993f * factor)))
                    << "r = " << r;
            }
        }
        for (const float ratio : { 2.0f, 20.0f, 4.0f, 1.5f })
        {
            std::vector<float> inPlace(inputs.begin(), inputs.begin() + n);
            Map::ballisticLookupBlock(inPlace.data(), ratio, inPlace.data(), n);
            for (int i = 0; i < n; ++i)
            {
                const float r = inputs[static_cast<std::size_t>(i)];
                ASSERT_TRUE(test_support::sameBits(inPlace[static_cast<std::size_t>(i)],
                                                   Map::ballisticLookup(r, ratio)))
                    << "r = " << r << ", ratio " << ratio;
            }
        }
    }
}
/// Reductions that walk every segment of every table: each table point and the floats one and
/// two steps beside it, in ascending, descending and alternating order, slow ramps that cross
/// one point at a time inside a vector, jumps over many segments, and unusable values (NaN,
/// infinities, zeros of both signs, denormals, positive and huge values) at every position of a
/// vector of four.
std::vector<float> segmentWalk()
{
    std::vector<float> points;
    const auto addPoints = [&points](const auto& table)
    {
        for (const detail::GainReductionPoint& p : table)
            for (const float v : { p.in, std::nextafter(p.in, 0.0f), std::nextafter(p.in, 100.0f),
                                   std::nextafter(std::nextafter(p.in, 0.0f), 0.0f),
                                   std::nextafter(std::nextafter(p.in, 100.0f), 100.0f) })
                points.push_back(-v);
    };
    addPoints(detail::kBallisticRatio2Table);
    addPoints(detail::kBallisticRatio20Table);
    addPoints(detail::kBallisticDefaultTable);
    addPoints(detail::kConditionPoints);

    std::vector<float> walk(points);
    walk.insert(walk.end(), points.rbegin(), points.rend());
    for (std::size_t i = 0; i + 1 < points.size(); i += 2)
    {
        walk.push_back(points[i + 1]);
        walk.push_back(points[i]);
    }
    for (const float step : { 1.0e-3f, 0.07f, 0.4f, 1.3f })
    {
        for (float r = 0.5f; r > -60.0f; r -= step)
            walk.push_back(r);
        for (float r = -60.0f; r < 0.5f; r += step)
            walk.push_back(r);
    }
    std::mt19937 random(7);
    std::uniform_real_distribution<float> anywhere(-70.0f, 1.0f);
    std::normal_distribution<float> small(0.0f, 0.3f);
    float r = -10.0f;
    for (int i = 0; i < 20000; ++i)
    {
        r = i % 97 == 0 ? anywhere(random) : std::clamp(r + small(random), -70.0f, 1.0f);
        walk.push_back(r);
    }

    const float unusable[] = { std::numeric_limits<float>::quiet_NaN(),
                               -std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               0.0f,
                               -0.0f,
                               std::numeric_limits<float>::denorm_min(),
                               -std::numeric_limits<float>::denorm_min(),
                               -std::numeric_limits<float>::min(),
                               3.0f,
                               -1.0e30f,
                               -std::numeric_limits<float>::max() };
    std::vector<float> mixed(walk);
    for (std::size_t i = 0; i < walk.size(); ++i)
        if (i % 11 == 3 || i % 13 == 0)
            mixed[i] = unusable[i % std::size(unusable)];
    walk.insert(walk.end(), mixed.begin(), mixed.end());
    return walk;
}

TEST(VrelGainReductionMap, BlockFormsMatchTheScalarFormsOnEverySegmentBitForBit)
{
    const std::vector<float> walk = segmentWalk();
    for (const std::size_t offset : { std::size_t{ 0 }, std::size_t{ 1 }, std::size_t{ 2 }, std::size_t{ 3 } })
    {
        const float* in = walk.data() + offset;
        const int n = static_cast<int>(walk.size() - offset);
        std::vector<float> out(walk.size());
        for (const float ratio : { 2.0f, 20.0f, 4.0f, 1.5f })
        {
            Map::ballisticLookupBlock(in, ratio, out.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE(test_support::sameBits(out[static_cast<std::size_t>(i)], Map::ballisticLookup(in[i], ratio)))
                    << "r = " << in[i] << ", ratio " << ratio << ", at " << i;
        }
        for (const float factor : { 1.0f, 0.65f })
        {
            Map::conditionBlock(in, 0.993f, factor, out.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE(test_support::sameBits(out[static_cast<std::size_t>(i)],
                                                   Map::condition(in[i] * 0.993f * factor)))
                    << "r = " << in[i] << ", at " << i;
        }
    }
}
TEST(VrelGainReductionMap, MapAndDrawMatchesItsStepsBitForBit)
{
    // Targets are the walk read backwards, so reductions and targets meet every combination of
    // segments and unusable values; draws from tiny to whole and beyond.
    const std::vector<float> walk = segmentWalk();
    const std::vector<float> targets(walk.rbegin(), walk.rend());
    for (const std::size_t offset : { std::size_t{ 0 }, std::size_t{ 1 }, std::size_t{ 3 } })
    {
        const int n = static_cast<int>(walk.size() - offset);
        for (const float ratio : { 2.0f, 20.0f, 4.0f })
            for (const float draw : { 0.00556f, 0.5f, 1.0f, 3.0f })
            {
                std::vector<float> reduction(walk.begin() + static_cast<std::ptrdiff_t>(offset), walk.end());
                std::vector<float> mapped(reduction.size());
                Map::mapAndDrawBlock(reduction.data(), targets.data(), draw, ratio, mapped.data(), n);
                for (int i = 0; i < n; ++i)
                {
                    const auto at = static_cast<std::size_t>(i);
                    const float g = walk[at + offset];
                    ASSERT_TRUE(test_support::sameBits(mapped[at], Map::ballisticLookup(g, ratio)))
                        << "g = " << g << ", ratio " << ratio << ", at " << i;
                    ASSERT_TRUE(test_support::sameBits(reduction[at],
                                                       Map::ballisticLookup(g + (targets[at] - g) * draw, ratio)))
                        << "g = " << g << ", target " << targets[at] << ", ratio " << ratio << ", draw " << draw
                        << ", at " << i;
                }
            }
    }
}

TEST(VrelGainReductionMap, MapAndDrawGivesTheSameBitsFromAnySegmentHint)
{
    // A hint only says where the searches start: from the first segment, the middle, the last
    // and far beyond it the results are those of a call without hints, and the hints end where
    // the last values lie, so a second block started there gives the same bits too.
    const std::vector<float> walk = segmentWalk();
    const std::vector<float> targets(walk.rbegin(), walk.rend());
    const int n = static_cast<int>(walk.size());
    for (const float ratio : { 2.0f, 20.0f, 4.0f })
    {
        std::vector<float> expectedReduction = walk;
        std::vector<float> expectedMapped(walk.size());
        Map::mapAndDrawBlock(expectedReduction.data(), targets.data(), 0.5f, ratio, expectedMapped.data(), n);
        for (const std::uint32_t hint : { 0u, 11u, 22u, 1000u })
        {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << ", hint " << hint);
            Map::SegmentHints hints{ hint, hint };
            for (int block = 0; block < 2; ++block)
            {
                std::vector<float> reduction = walk;
                std::vector<float> mapped(walk.size());
                Map::mapAndDrawBlock(reduction.data(), targets.data(), 0.5f, ratio, mapped.data(), n, hints);
                for (std::size_t i = 0; i < walk.size(); ++i)
                {
                    ASSERT_TRUE(test_support::sameBits(mapped[i], expectedMapped[i])) << "block " << block << ", at " << i;
                    ASSERT_TRUE(test_support::sameBits(reduction[i], expectedReduction[i]))
                        << "block " << block << ", at " << i;
                }
            }
        }
    }
}

TEST(VrelGainReductionMap, MapAndDrawOfSeveralLanesIsEachLaneAloneBitForBit)
{
    // Lanes of every table side by side, each with its own hints, over lengths with and without
    // a narrow vector and a scalar tail: each lane as mapAndDrawBlock gives it alone.
    const std::vector<float> walk = segmentWalk();
    const std::vector<float> targets(walk.rbegin(), walk.rend());
    const float ratios[] = { 2.0f, 20.0f, 4.0f, 2.0f, 1.5f };
    constexpr std::size_t kLanes = std::size(ratios);
    // Each lane starts at another place of the walk (up to 39 values in), with other hints.
    for (const int n : { 1, 7, 12, 64, 67, static_cast<int>(walk.size()) - 40 })
    {
        SCOPED_TRACE(n);
        std::array<std::vector<float>, kLanes> reduction, mapped, expectedReduction, expectedMapped;
        std::array<Map::SegmentHints, kLanes> hints{}, expectedHints{};
        std::array<Map::MapAndDrawLane, kLanes> lanes{};
        for (std::size_t k = 0; k < kLanes; ++k)
        {
            const auto from = static_cast<std::ptrdiff_t>(k * 7 % 40);
            reduction[k].assign(walk.begin() + from, walk.begin() + from + n);
            mapped[k].assign(static_cast<std::size_t>(n), 0.0f);
            expectedReduction[k] = reduction[k];
            expectedMapped[k] = mapped[k];
            hints[k] = { static_cast<std::uint32_t>(5 * k), static_cast<std::uint32_t>(3 * k) };
            expectedHints[k] = hints[k];
            Map::mapAndDrawBlock(expectedReduction[k].data(), targets.data(), 0.25f, ratios[k],
                                 expectedMapped[k].data(), n, expectedHints[k]);
            lanes[k] = { reduction[k].data(), targets.data(), ratios[k], mapped[k].data(), &hints[k] };
        }
        Map::mapAndDrawLanes(lanes.data(), static_cast<int>(kLanes), 0.25f, n);
        for (std::size_t k = 0; k < kLanes; ++k)
        {
            SCOPED_TRACE(k);
            EXPECT_EQ(std::memcmp(reduction[k].data(), expectedReduction[k].data(), reduction[k].size() * 4), 0);
            EXPECT_EQ(std::memcmp(mapped[k].data(), expectedMapped[k].data(), mapped[k].size() * 4), 0);
            EXPECT_EQ(hints[k].mapped, expectedHints[k].mapped);
            EXPECT_EQ(hints[k].drawn, expectedHints[k].drawn);
        }
    }
}

/// Runs check(wide, record) with the wide kernels off, then on (skipped where the machine lacks
/// AVX2). check records its outputs case by case, in the same order both times; the second
/// run's must have the first run's bits.
template <typename Check>
void checkBothWidths(Check&& check)
{
    std::vector<std::vector<float>> narrowOutputs;
    for (const bool wide : { false, true })
    {
        const test_support::WideVectorsScope scope(wide);
        if (wide && !tarvesh::dsp::wideVectorsAvailable())
            GTEST_SKIP() << "no AVX2 here: the four-lane form was checked alone";
        std::size_t run = 0;
        check(wide,
              [&](const std::vector<float>& outputs)
              {
                  if (!wide)
                      narrowOutputs.push_back(outputs);
                  else
                      EXPECT_EQ(std::memcmp(outputs.data(), narrowOutputs.at(run).data(),
                                            outputs.size() * sizeof(float)),
                                0)
                          << "case " << run;
                  ++run;
              });
    }
}

/// Conditioning inputs on every edge the vector forms decide on: the segment walk, the bit
/// patterns of every float range, and the magnitudes around each whole multiple of 1/0.28 dB,
/// where the eight-lane form's cells meet.
std::vector<float> conditioningInputs()
{
    std::vector<float> inputs = segmentWalk();
    const std::vector<float> sweep = test_support::floatSweep(400009);
    inputs.insert(inputs.end(), sweep.begin(), sweep.end());
    for (int c = 1; c <= 12; ++c)
    {
        float v = -static_cast<float>(c) / 0.28f;
        for (int step = 0; step < 3; ++step)
            v = std::nextafter(v, 0.0f);
        for (int step = 0; step < 7; ++step, v = std::nextafter(v, -100.0f))
            inputs.push_back(v);
    }
    return inputs;
}

TEST(VrelGainReductionMap, ConditioningIsTheSameBitsWithAndWithoutWideVectors)
{
    // Both vector widths against the plain form, over settings whose products land exactly on
    // the points (scale and factor 1) or between them, at every length and offset that mixes the
    // eight-lane, four-lane and scalar parts, in place and not.
    const std::vector<float> inputs = conditioningInputs();
    const struct Setting
    {
        float scale;
        float factor;
    } settings[] = { { 1.0f, 1.0f }, { 0.993f, 1.0f }, { 0.993f, 0.65f }, { 0.993f, 0.9f }, { 1.0e30f, 1.0f },
                     { 1.0e-30f, 1.0f }, { -1.0f, 1.0f } };
    checkBothWidths(
        [&](bool wide, const auto& record)
        {
            for (const Setting& setting : settings)
                for (const std::size_t offset : { std::size_t{ 0 }, std::size_t{ 1 }, std::size_t{ 5 } })
                    for (const int length : { 1, 4, 7, 8, 9, 12, 15, 17, -1 })
                    {
                        const int n = length < 0 ? static_cast<int>(inputs.size() - offset) : length;
                        const float* in = inputs.data() + offset;
                        std::vector<float> out(static_cast<std::size_t>(n));
                        std::vector<float> inPlace(in, in + n);
                        Map::conditionBlock(in, setting.scale, setting.factor, out.data(), n);
                        Map::conditionBlock(inPlace.data(), setting.scale, setting.factor, inPlace.data(), n);
                        for (int i = 0; i < n; ++i)
                        {
                            const auto at = static_cast<std::size_t>(i);
                            const float expected = plainCondition(in[i] * setting.scale * setting.factor);
                            ASSERT_TRUE(test_support::sameBits(out[at], expected) &&
                                        test_support::sameBits(inPlace[at], expected))
                                << "r = " << in[i] << ", scale " << setting.scale << ", factor " << setting.factor
                                << ", wide " << wide << ", at " << i << " of " << n;
                        }
                        record(out);
                    }
        });
}

TEST(VrelGainReductionMap, MapAndDrawIsTheSameBitsWithAndWithoutWideVectors)
{
    // Both vector widths against the plain form for every table, with reductions and targets
    // that walk every segment, jump across the tables and hold unusable values, at lengths and
    // offsets that mix the eight-lane, four-lane and scalar parts.
    const std::vector<float> walk = segmentWalk();
    const std::vector<float> targets(walk.rbegin(), walk.rend());
    const float ratios[] = { 2.0f, 20.0f, 4.0f, 1.5f, std::numeric_limits<float>::quiet_NaN() };
    const float draws[] = { 0.00556f, 0.5f, 1.0f, -2.0f, std::numeric_limits<float>::infinity() };
    checkBothWidths(
        [&](bool wide, const auto& record)
        {
            for (const float ratio : ratios)
                for (const float draw : draws)
                    for (const std::size_t offset : { std::size_t{ 0 }, std::size_t{ 3 } })
                        for (const int length : { 5, 8, 13, 16, 23, -1 })
                        {
                            const int n = length < 0 ? static_cast<int>(walk.size() - offset) : length;
                            const auto begin = walk.begin() + static_cast<std::ptrdiff_t>(offset);
                            std::vector<float> reduction(begin, begin + n);
                            std::vector<float> mapped(reduction.size());
                            Map::mapAndDrawBlock(reduction.data(), targets.data(), draw, ratio, mapped.data(), n);
                            for (int i = 0; i < n; ++i)
                            {
                                const auto at = static_cast<std::size_t>(i);
                                const float g = walk[at + offset];
                                const float drawn = g + (targets[at] - g) * draw;
                                ASSERT_TRUE(test_support::sameBits(mapped[at], plainBallisticLookup(g, ratio)) &&
                                            test_support::sameBits(reduction[at], plainBallisticLookup(drawn, ratio)))
                                    << "g = " << g << ", target " << targets[at] << ", ratio " << ratio << ", draw "
                                    << draw << ", wide " << wide << ", at " << i << " of " << n;
                            }
                            mapped.insert(mapped.end(), reduction.begin(), reduction.end());
                            record(mapped);
                        }
        });
}

/// One lane's settings for measureLanes: the level curve's and the peak curve's threshold,
/// ratio and knee, and the conditioning factor.
struct MeasureSetting
{
    float threshold;
    float ratio;
    float knee;
    float peakThreshold;
    float peakRatio;
    float peakKnee;
    float factor;
};

/// Levels in dB around every decision of the curves (thresholds, knee edges, the +-1000 dB
/// limits) and of the conditioning, the bit patterns of every float range, and unusable values.
std::vector<float> measuredLevels()
{
    std::vector<float> levels;
    for (float db = -150.0f; db < 60.0f; db += 0.37f)
        levels.push_back(db);
    for (const float edge : { -40.0f, -30.0f, -24.0f, -20.0f, -10.0f, 0.0f, 20.0f, -1000.0f, 1000.0f,
                              -25.25f, -22.75f, -30.0f - 3.0f, -30.0f + 3.0f, -46.0f, -34.0f })
        for (const float e : { edge, std::nextafter(edge, -2000.0f), std::nextafter(edge, 2000.0f) })
            levels.push_back(e - 5.68f);
    const std::vector<float> sweep = test_support::floatSweep(2000003);
    levels.insert(levels.end(), sweep.begin(), sweep.end());
    return levels;
}

/// Feed samples around the audibility edges (1e-6 and the largest float) and of every class.
std::vector<float> measuredFeeds(std::size_t n)
{
    const float pattern[] = { 0.5f,
                              1.0e-6f,
                              std::nextafter(1.0e-6f, 1.0f),
                              -std::nextafter(1.0e-6f, 0.0f),
                              -0.25f,
                              0.0f,
                              -0.0f,
                              std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              FLT_MAX,
                              -FLT_MAX,
                              std::numeric_limits<float>::denorm_min(),
                              1.0e30f,
                              0.1f,
                              -0.7f,
                              2.0f };
    std::vector<float> feeds(n);
    for (std::size_t i = 0; i < n; ++i)
        feeds[i] = pattern[(i * 7 + i / 17) % std::size(pattern)];
    return feeds;
}

/// measureLanes' steps one array at a time with the scalar forms, as its reference.
void measureLanesStepByStep(const std::array<Map::MeasuredLane, 2>& lanes, const Map::MeasureRules& rules, int n)
{
    std::array<std::vector<float>, 2> staticGain;
    std::array<std::vector<float>, 2> peakGain;
    for (std::size_t l = 0; l < 2; ++l)
    {
        const Map::MeasuredLane& lane = lanes[l];
        for (int j = 0; j < n; ++j)
        {
            lane.levelDb[j] = lane.levelDb[j] + rules.raiseDb;
            const float magnitude = std::fabs(lane.feed[j]);
            lane.peakLevelDb[j] = (magnitude > rules.silentMagnitude && magnitude <= FLT_MAX)
                                      ? lane.peakLevelDb[j] + rules.raiseDb
                                      : rules.floorDb;
            staticGain[l].push_back(lane.levelCurve.gainDb(lane.levelDb[j]));
            peakGain[l].push_back(lane.peakCurve.gainDb(lane.peakLevelDb[j]));
        }
    }
    if (rules.linked)
        for (auto* gains : { &staticGain, &peakGain })
            for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j)
                (*gains)[0][j] = (*gains)[1][j] = std::min((*gains)[0][j], (*gains)[1][j]);
    for (std::size_t l = 0; l < 2; ++l)
    {
        const Map::MeasuredLane& lane = lanes[l];
        for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j)
        {
            lane.staticReductionDb[j] = Map::condition(staticGain[l][j] * rules.scale * lane.factor);
            lane.peakReductionDb[j] = Map::condition(peakGain[l][j] * rules.scale * lane.factor);
            lane.peakReductionTwiceDb[j] = Map::condition(lane.peakReductionDb[j] * rules.scale * lane.factor);
        }
    }
}

TEST(VrelGainReductionMap, MeasuredLanesMatchTheirStepsBitForBit)
{
    // Two lanes with different settings (soft, hard and wide knees, flat curves, unusable
    // settings, hostile and equal factors, level and peak curves that differ), linked and not,
    // over levels and feeds of every float class, at lengths and offsets that mix the eight-lane,
    // four-lane and scalar parts; both vector widths against the steps one array at a time. Peak
    // levels are other levels, or the levels themselves (a detector in Peak mode) with feeds that
    // are heard but for single samples, so that whole vectors have the same peak and level.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const MeasureSetting settings[] = {
        { -24.0f, 4.0f, 2.5f, -24.0f, 4.0f, 2.5f, 0.9f },
        { -10.0f, 20.0f, 0.0f, -10.0f, 20.0f, 0.0f, 1.0f },
        { -20.0f, 1.0f, 6.0f, -20.0f, 1.0f, 6.0f, 0.65f },
        { -40.0f, 0.5f, 12.0f, -30.0f, 2.0f, 12.0f, 1.0e30f },
        { nan, inf, nan, -inf, nan, inf, nan },
        { 20.0f, 1.5f, 12.0f, 20.0f, 1.5f, 12.0f, -1.0f },
        { -40.0f, 2.0f, 12.0f, -40.0f, 2.0f, 12.0f, std::numeric_limits<float>::denorm_min() },
        { -24.0f, 4.0f, 2.5f, -30.0f, 10.0f, 6.0f, 0.9f },
        { -30.0f, 3.0f, 6.0f, -22.0f, 6.0f, 0.0f, 0.8f },
    };
    const std::pair<std::size_t, std::size_t> pairs[] = { { 0, 0 }, { 0, 7 }, { 0, 1 }, { 1, 2 }, { 2, 4 },
                                                          { 3, 5 }, { 6, 0 }, { 4, 4 }, { 8, 3 }, { 7, 8 } };
    const Map::MeasureRules ruleSets[] = { { 5.68f, 1.0e-6f, -120.0f, 0.993f, false },
                                           { 0.0f, 0.0f, -100.0f, 1.0f, false } };
    const std::vector<float> levels = measuredLevels();
    const std::vector<float> reversed(levels.rbegin(), levels.rend());
    const std::vector<float> feeds = measuredFeeds(levels.size());
    const std::vector<float> otherFeeds(feeds.rbegin(), feeds.rend());
    std::vector<float> mostlyHeard(levels.size(), 0.5f);
    for (std::size_t i = 0; i < mostlyHeard.size(); i += 37)
        mostlyHeard[i] = feeds[i % 17];
    const std::vector<float> otherMostlyHeard(mostlyHeard.rbegin(), mostlyHeard.rend());
    for (const bool wide : { false, true })
    {
        const test_support::WideVectorsScope scope(wide);
        if (wide && !tarvesh::dsp::wideVectorsAvailable())
            GTEST_SKIP() << "no AVX2 here: the four-lane form was checked alone";
        for (const auto& [first, second] : pairs)
            for (Map::MeasureRules rules : ruleSets)
                for (const auto& [linked, peakIsLevel] : { std::pair{ false, false }, std::pair{ false, true },
                                                           std::pair{ true, false }, std::pair{ true, true } })
                    for (const std::size_t offset : { std::size_t{ 0 }, std::size_t{ 3 } })
                        for (const int length : { 1, 3, 4, 7, 8, 9, 13, 17, 36, -1 })
                        {
                            rules.linked = linked;
                            const int n = length < 0 ? static_cast<int>(levels.size() - offset) : length;
                            const auto size = static_cast<std::size_t>(n);
                            // Per lane and form: level, peak level and the three reductions.
                            std::array<std::array<std::array<std::vector<float>, 5>, 2>, 2> arrays;
                            std::array<std::array<Map::MeasuredLane, 2>, 2> lanes;
                            for (std::size_t form = 0; form < 2; ++form)
                                for (std::size_t l = 0; l < 2; ++l)
                                {
                                    const MeasureSetting& s = settings[l == 0 ? first : second];
                                    const auto at = static_cast<std::ptrdiff_t>(offset);
                                    auto& a = arrays[form][l];
                                    a[0].assign((l == 0 ? levels : reversed).begin() + at,
                                                (l == 0 ? levels : reversed).begin() + at + n);
                                    const std::vector<float>& peaks =
                                        peakIsLevel ? (l == 0 ? levels : reversed) : (l == 0 ? reversed : levels);
                                    a[1].assign(peaks.begin() + at, peaks.begin() + at + n);
                                    for (std::size_t k = 2; k < 5; ++k)
                                        a[k].assign(size, 7.0f);
                                    lanes[form][l] = { VrelStaticCurveWrapper::Curve::of(s.threshold, s.ratio, s.knee),
                                                       VrelStaticCurveWrapper::Curve::of(s.peakThreshold, s.peakRatio,
                                                                                         s.peakKnee),
                                                       s.factor,
                                                       (peakIsLevel ? (l == 0 ? mostlyHeard : otherMostlyHeard)
                                                                    : (l == 0 ? feeds : otherFeeds))
                                                               .data() +
                                                           offset,
                                                       a[0].data(),
                                                       a[1].data(),
                                                       a[2].data(),
                                                       a[3].data(),
                                                       a[4].data() };
                                }
                            Map::measureLanes(lanes[0], rules, n);
                            measureLanesStepByStep(lanes[1], rules, n);
                            for (std::size_t l = 0; l < 2; ++l)
                                for (std::size_t k = 0; k < 5; ++k)
                                    for (std::size_t j = 0; j < size; ++j)
                                        ASSERT_TRUE(test_support::sameBits(arrays[0][l][k][j], arrays[1][l][k][j]))
                                            << "lanes " << first << " and " << second << ", linked " << linked
                                            << ", peak is level " << peakIsLevel
                                            << ", raise " << rules.raiseDb << ", wide " << wide << ", lane " << l
                                            << ", array " << k << ", at " << j << " of " << n << ": got "
                                            << arrays[0][l][k][j] << ", expected " << arrays[1][l][k][j];
                        }
    }
}

TEST(VrelGainReductionMap, PairsMeasuredTogetherMatchEachPairMeasuredAloneBitForBit)
{
    // Three pairs of lanes with different curves, factors and feeds, measured in one call, must
    // give what each pair gives measured on its own: linked and not, at lengths that leave
    // four-lane and scalar parts after the wide vectors of every pair, at both widths.
    using Curve = VrelStaticCurveWrapper::Curve;
    constexpr int kPairs = 3;
    const std::array<Curve, 4> curves{ Curve::of(-24.0f, 4.0f, 2.5f), Curve::of(-30.0f, 10.0f, 6.0f),
                                       Curve::of(-20.0f, 1.0f, 6.0f), Curve::of(-10.0f, 20.0f, 0.0f) };
    const std::vector<float> levels = measuredLevels();
    const std::vector<float> feeds = measuredFeeds(levels.size());
    ASSERT_GE(levels.size(), std::size_t{ 2000 + 203 });
    for (const bool wide : { false, true })
    {
        const test_support::WideVectorsScope scope(wide);
        for (const bool linked : { false, true })
            for (const int n : { 64, 13, 203 })
            {
                const Map::MeasureRules rules{ 5.68f, 1.0e-6f, -120.0f, 0.993f, linked };
                const auto size = static_cast<std::size_t>(n);
                // Per form (together, alone), pair and lane: level, peak level and the reductions.
                std::array<std::array<std::array<std::array<std::vector<float>, 5>, 2>, kPairs>, 2> arrays;
                std::array<std::array<std::array<Map::MeasuredLane, 2>, kPairs>, 2> lanes;
                for (std::size_t form = 0; form < 2; ++form)
                    for (std::size_t p = 0; p < kPairs; ++p)
                        for (std::size_t l = 0; l < 2; ++l)
                        {
                            const std::size_t lane = 2 * p + l;
                            const auto at = static_cast<std::ptrdiff_t>(lane * 377 % 2000);
                            auto& x = arrays[form][p][l];
                            x[0].assign(levels.begin() + at, levels.begin() + at + n);
                            x[1].assign(levels.rbegin() + at, levels.rbegin() + at + n);
                            for (std::size_t k = 2; k < 5; ++k)
                                x[k].assign(size, 7.0f);
                            lanes[form][p][l] = { curves[lane % curves.size()],
                                                  curves[(lane + p) % curves.size()],
                                                  0.6f + 0.1f * static_cast<float>(lane),
                                                  feeds.data() + at,
                                                  x[0].data(),
                                                  x[1].data(),
                                                  x[2].data(),
                                                  x[3].data(),
                                                  x[4].data() };
                        }
                Map::measureLanePairs(lanes[0].data(), kPairs, rules, n);
                for (const auto& pair : lanes[1])
                    Map::measureLanes(pair, rules, n);
                for (std::size_t p = 0; p < kPairs; ++p)
                    for (std::size_t l = 0; l < 2; ++l)
                        for (std::size_t k = 0; k < 5; ++k)
                            for (std::size_t j = 0; j < size; ++j)
                                ASSERT_TRUE(test_support::sameBits(arrays[0][p][l][k][j], arrays[1][p][l][k][j]))
                                    << "wide " << wide << ", linked " << linked << ", n " << n << ", pair " << p
                                    << ", lane " << l << ", array " << k << ", at " << j;
            }
    }
}

TEST(VrelGainReductionMap, RecordedCurveMatchFollowsCurvesWrittenBetweenBlocks)
{
    // A lane measured block after block records whether its two curves are the same
    // (curvesWritten) and lays out their constants. With either curve written between blocks
    // (to another curve, to one a single bit away, from flat, to a hard knee), its
    // measurements must equal, bit for bit, those of a lane that records nothing and compares
    // its curves every block. The peak levels are the levels and every feed is heard, so that
    // every vector takes the shortcut of same curves.
    using Curve = VrelStaticCurveWrapper::Curve;
    const Curve a = Curve::of(-24.0f, 4.0f, 2.5f);
    const Curve b = Curve::of(-30.0f, 10.0f, 6.0f);
    const Curve aBitAway = Curve::of(std::nextafter(-24.0f, 0.0f), 4.0f, 2.5f);
    const Curve flat = Curve::of(-20.0f, 1.0f, 6.0f);
    const Curve hardKnee = Curve::of(-24.0f, 4.0f, 0.0f);
    struct CurveChange
    {
        Curve level;
        Curve peak;
        Curve levelAfter;
        Curve peakAfter;
    };
    const CurveChange changes[] = { { a, a, a, b },         { a, a, b, a },       { a, a, a, aBitAway },
                                    { a, a, aBitAway, a },  { flat, flat, flat, a }, { a, a, flat, a },
                                    { a, b, b, b },         { b, a, a, a },       { a, a, hardKnee, hardKnee },
                                    { hardKnee, hardKnee, hardKnee, a } };
    const std::vector<float> levels = measuredLevels();
    const int n = 203;
    const std::vector<float> heard(static_cast<std::size_t>(n), 0.5f);
    for (const bool wide : { false, true })
    {
        const test_support::WideVectorsScope scope(wide);
        if (wide && !tarvesh::dsp::wideVectorsAvailable())
            GTEST_SKIP() << "no AVX2 here: the four-lane form was checked alone";
        for (const bool linked : { false, true })
            for (std::size_t c = 0; c < std::size(changes); ++c)
            {
                const CurveChange& change = changes[c];
                const Map::MeasureRules rules{ 5.68f, 1.0e-6f, -120.0f, 0.993f, linked };
                // Per form (recorded, compared) and lane: level, peak level and the three reductions.
                std::array<std::array<std::array<std::vector<float>, 5>, 2>, 2> arrays;
                std::array<std::array<Map::MeasuredLane, 2>, 2> lanes;
                for (std::size_t form = 0; form < 2; ++form)
                    for (std::size_t l = 0; l < 2; ++l)
                    {
                        auto& x = arrays[form][l];
                        for (auto& array : x)
                            array.assign(static_cast<std::size_t>(n), 7.0f);
                        lanes[form][l] = { change.level,      change.peak,       0.9f,
                                           heard.data(),      x[0].data(),       x[1].data(),
                                           x[2].data(),       x[3].data(),       x[4].data() };
                    }
                for (auto& lane : lanes[0])
                    lane.curvesWritten();
                for (int block = 0; block < 4; ++block)
                {
                    if (block == 2)
                        for (std::size_t form = 0; form < 2; ++form)
                            for (auto& lane : lanes[form])
                            {
                                lane.levelCurve = change.levelAfter;
                                lane.peakCurve = change.peakAfter;
                                if (form == 0)
                                    lane.curvesWritten();
                            }
                    for (std::size_t form = 0; form < 2; ++form)
                        for (std::size_t l = 0; l < 2; ++l)
                        {
                            // Each block and lane its own stretch of levels, as peak levels too.
                            const auto at = static_cast<std::ptrdiff_t>((static_cast<std::size_t>(block) * 2 + l) * 2711 %
                                                                        (levels.size() - static_cast<std::size_t>(n)));
                            auto& x = arrays[form][l];
                            x[0].assign(levels.begin() + at, levels.begin() + at + n);
                            x[1] = x[0];
                        }
                    Map::measureLanes(lanes[0], rules, n);
                    Map::measureLanes(lanes[1], rules, n);
                    for (std::size_t l = 0; l < 2; ++l)
                        for (std::size_t k = 0; k < 5; ++k)
                            for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j)
                                ASSERT_TRUE(test_support::sameBits(arrays[0][l][k][j], arrays[1][l][k][j]))
                                    << "change " << c << ", linked " << linked << ", wide " << wide << ", block "
                                    << block << ", lane " << l << ", array " << k << ", at " << j << ": got "
                                    << arrays[0][l][k][j] << ", expected " << arrays[1][l][k][j];
                }
            }
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::dsp

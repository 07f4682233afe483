#include "engine/lane_compressor/voicing/VrelVoicingFreeRun.h"
#include "engine/lane_compressor/voicing/VrelVoicingSectionBank.h"

#include "support/WideVectorRuns.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using Voicing = VrelLaneOutputVoicing;
using Bank = VrelVoicingSectionBank;

/// The filters-only image of a voicing's filter bank.
VrelVoicingFreeRun::Image imageOf(const Voicing& voicing)
{
    VrelVoicingBankImage layout;
    Bank::buildFreeRun(voicing.bank, layout);
    VrelVoicingFreeRun::Image image;
    VrelVoicingFreeRun::buildImage(layout, image);
    return image;
}

/// Calls body(wide, reset, build name) in every vector build the machine runs, without and with
/// a silence reset.
template <typename Body>
void forEachBuildAndReset(const Body& body)
{
    for (const test_support::VectorTier tier : test_support::kVectorTiers)
    {
        if (!test_support::machineRuns(tier))
            continue; // the wide kernel must not run here
        const test_support::VectorTierScope scope(tier);
        const bool wide = tier != test_support::VectorTier::FourLanes;
        for (const bool reset : { false, true })
            body(wide, reset, test_support::nameOf(tier));
    }
}

TEST(VrelVoicingFreeRun, TheWarmLowPassStaysPlainOnlyWhileEachOutputIsBelowThePlainMagnitude)
{
    // With the warm low-pass sections passing their input through, its output is the sample
    // itself, so a table of samples probes the check at its edge: the largest float below
    // kPlainMagnitude is plain, kPlainMagnitude itself, infinities and NaN (of either sign) are
    // not, in either lane, with and without a silence reset at that sample, in every vector build.
    constexpr float kEdge = VrelVoicingFreeRun::kPlainMagnitude;
    const float below = std::nextafter(kEdge, 0.0f);
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        float a;
        float b;
        bool plain;
    };
    const std::array<Row, 10> rows{ {
        { 0.5f, -0.5f, true },
        { below, -below, true },
        { 1.0e-45f, -0.0f, true },
        { kEdge, 0.5f, false },
        { 0.5f, -kEdge, false },
        { kInf, 0.5f, false },
        { 0.5f, -kInf, false },
        { nan, 0.5f, false },
        { 0.5f, -nan, false },
        { std::nextafter(kEdge, kInf), 0.25f, false },
    } };
    Voicing voicing;
    voicing.prepare(48000.0);
    for (int s = Voicing::V3a; s <= Voicing::V3c; ++s)
        voicing.bank[static_cast<std::size_t>(s)] = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    const VrelVoicingFreeRun::Image image = imageOf(voicing);
    constexpr int n = 24;
    const std::vector<int> activeTime(n, 0);
    std::vector<std::uint8_t> resets(n, 0);
    resets[9] = 1;
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        forEachBuildAndReset(
            [&](bool wide, bool reset, const char* build)
            {
                std::array<std::vector<float>, 2> samples{ std::vector<float>(n, 0.25f),
                                                           std::vector<float>(n, -0.25f) };
                samples[0][9] = rows[r].a;
                samples[1][9] = rows[r].b;
                std::array<Voicing::LaneBlock, 2> block{};
                for (std::size_t l = 0; l < 2; ++l)
                    block[l] = { samples[l].data(), {}, activeTime.data(), resets.data(), reset && l == 1 };
                std::array<Voicing::LaneState, 2> lanes{};
                const VrelVoicingFreeRun::Outcome outcome = VrelVoicingFreeRun::run(block, image, lanes, 0, n, wide);
                EXPECT_EQ(outcome.plain, rows[r].plain) << "row " << r << " " << build << " reset " << reset;
            });
    }
    if (!test_support::machineHasWideVectors())
        GTEST_SKIP() << "no AVX2 here: only the four-lane run was checked";
}

TEST(VrelVoicingFreeRun, ANonFiniteStateWordAnywhereFailsTheRunAndLeavesTheLanesAlone)
{
    // One state word of one section set before a run, far from the warm low-pass: a non-finite
    // one must fail the run (its lanes stay as they were), large finite ones must not, in
    // every vector build and with and without a silence reset of the other lane.
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Row
    {
        std::size_t lane;
        int section;
        float word;
        bool finite;
    };
    const std::array<Row, 8> rows{ {
        { 0, Voicing::V1, 0.5f, true },
        { 1, Voicing::V16e, 1.0e30f, true },
        { 0, Voicing::V14a + 2, -1.0e30f, true },
        { 0, Voicing::V1, std::numeric_limits<float>::quiet_NaN(), false },
        { 1, Voicing::V16e, kInf, false },
        { 0, Voicing::V14a + 2, -kInf, false },
        { 1, Voicing::V19, kInf, false },
        { 1, Voicing::V7, -std::numeric_limits<float>::quiet_NaN(), false },
    } };
    Voicing voicing;
    voicing.prepare(48000.0);
    const VrelVoicingFreeRun::Image image = imageOf(voicing);
    constexpr int n = 24;
    const std::vector<int> activeTime(n, 0);
    std::vector<std::uint8_t> resets(n, 0);
    resets[20] = 1;
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        forEachBuildAndReset(
            [&](bool wide, bool reset, const char* build)
            {
                std::array<std::vector<float>, 2> samples{ std::vector<float>(n, 0.25f),
                                                           std::vector<float>(n, -0.25f) };
                std::array<Voicing::LaneBlock, 2> block{};
                for (std::size_t l = 0; l < 2; ++l)
                    block[l] = { samples[l].data(), {}, activeTime.data(), resets.data(), reset && l != rows[r].lane };
                std::array<Voicing::LaneState, 2> lanes{};
                lanes[rows[r].lane].sections[static_cast<std::size_t>(rows[r].section)].z2 = rows[r].word;
                const std::array<Voicing::LaneState, 2> before = lanes;
                const VrelVoicingFreeRun::Outcome outcome = VrelVoicingFreeRun::run(block, image, lanes, 0, n, wide);
                EXPECT_EQ(outcome.plain && outcome.finite, rows[r].finite)
                    << "row " << r << " " << build << " reset " << reset;
                if (!rows[r].finite)
                {
                    EXPECT_EQ(std::memcmp(&lanes, &before, sizeof lanes), 0)
                        << "row " << r << " " << build << " reset " << reset;
                }
            });
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::dsp

/*
 * Checks the wide-vector natural log of mantissas against std::log, bit for bit, on every float
 * from 0.5 up to 2. Batches go through naturalLogsOfMantissasWide, and any result whose bit
 * pattern differs is counted. A sentinel one past each batch catches writes beyond count. The test
 * is skipped on machines without AVX2.
 */
#include "dsp/metering/LibraryLogWide.h"

#include "support/WideVectorRuns.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace tarvesh::metering
{
namespace
{
TEST(LibraryLogWide, NaturalLogsMatchTheLibraryOnEveryFloatFromHalfToTwo)
{
    if (!test_support::machineHasWideVectors())
        GTEST_SKIP() << "no AVX2 on this machine";
    // All 2^24 floats in [0.5, 2), in batches of an odd length so every short last group shows.
    constexpr std::uint32_t kFirst = 0x3f000000u; // 0.5
    constexpr std::uint32_t kEnd = 0x40000000u;   // 2
    constexpr std::uint32_t kBatch = 1021;
    std::vector<float> mantissas(kBatch);
    // One extra slot holds the 7.0f sentinel right after the last entry of even a full batch.
    std::vector<float> logs(kBatch + 1);
    std::uint32_t mismatches = 0;
    std::uint32_t firstMismatch = 0;
    for (std::uint32_t start = kFirst; start < kEnd; start += kBatch)
    {
        // kEnd - start shortens only the final batch, so the sweep stops exactly at 2.
        const std::uint32_t count = std::min(kBatch, kEnd - start);
        for (std::uint32_t i = 0; i < count; ++i)
            mantissas[i] = std::bit_cast<float>(start + i);
        logs[count] = 7.0f;
        naturalLogsOfMantissasWide(mantissas.data(), logs.data(), static_cast<int>(count));
        ASSERT_EQ(logs[count], 7.0f) << "written past the batch at " << start;
        // Bit patterns are compared, so a sign or last-bit difference counts; the post-increment
        // test is true once, keeping only the first mismatch.
        for (std::uint32_t i = 0; i < count; ++i)
            if (std::bit_cast<std::uint32_t>(logs[i]) != std::bit_cast<std::uint32_t>(std::log(mantissas[i])) &&
                mismatches++ == 0)
                firstMismatch = start + i;
    }
    EXPECT_EQ(mismatches, 0u) << "first at " << std::bit_cast<float>(firstMismatch);
}
} // namespace
} // namespace tarvesh::metering

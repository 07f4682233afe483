/*
 * Checks two hand-over types on a four-integer record. VrelSnapshotHandOver gives take the newest
 * record handed over, only once, and take leaves its argument untouched when nothing is pending;
 * discard drops a pending record. VrelSnapshotMirror's read returns the constructor's value until
 * publish replaces it.
 */
#include "engine/core/VrelSnapshotHandOver.h"
#include "engine/core/VrelSnapshotMirror.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
struct Record
{
    std::array<std::int32_t, 4> values{};
};

Record recordOf(std::int32_t v)
{
    // Each record holds four distinct values, so a mix of two records would fail the comparison.
    return { { v, v + 1, v + 2, v + 3 } };
}

TEST(VrelSnapshotHandOverTest, TakesNothingUntilAValueIsHandedOver)
{
    VrelSnapshotHandOver<Record, 4> handOver;
    // out is preset to 7, so a failed take can be seen leaving it unchanged.
    Record out = recordOf(7);
    EXPECT_FALSE(handOver.hasPending());
    EXPECT_FALSE(handOver.take(out));
    EXPECT_EQ(out.values[0], 7);
}

TEST(VrelSnapshotHandOverTest, TheNewestValueWinsAndIsTakenOnce)
{
    VrelSnapshotHandOver<Record, 4> handOver;
    // Far more hand-overs than slots: every replaced slot must come back to the pool.
    for (int i = 0; i < 100; ++i)
        handOver.handOver(recordOf(i));
    Record out;
    ASSERT_TRUE(handOver.take(out));
    EXPECT_EQ(out.values, recordOf(99).values);
    EXPECT_FALSE(handOver.take(out));

    handOver.handOver(recordOf(5));
    handOver.discard();
    EXPECT_FALSE(handOver.hasPending());
    EXPECT_FALSE(handOver.take(out));
    // After discard, each hand-over is taken at once and must yield that same record.
    for (int i = 0; i < 10; ++i)
    {
        handOver.handOver(recordOf(i));
        ASSERT_TRUE(handOver.take(out));
        EXPECT_EQ(out.values, recordOf(i).values);
    }
}

TEST(VrelSnapshotMirrorTest, ReadsTheLastPublishedValue)
{
    VrelSnapshotMirror<Record> mirror(recordOf(1));
    EXPECT_EQ(mirror.read().values, recordOf(1).values);
    mirror.publish(recordOf(40));
    EXPECT_EQ(mirror.read().values, recordOf(40).values);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

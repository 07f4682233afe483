/*
 * Checks that the latency tile prints milliseconds with one decimal and the unit. Infinity, NaN,
 * -0 and negative values all show 0.0, and anything above 999.9 is capped there. The static
 * formatter and a live tile must give the same text, and a repaint happens only when the sanitized
 * value changes.
 */
#include "support/NonFiniteFloats.h"
#include "ui_pro/controls/footer/LatencyControl.h"

#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"

#include <gtest/gtest.h>


namespace tarvesh::ui_pro::controls
{
namespace
{

TEST(LatencyControlTest, PrintsOneDecimalThenMilliseconds)
{
    struct Case
    {
        float milliseconds;
        const char* text;
    };
    // Each case goes through both valueTextFor and a fresh tile, so the two paths cannot drift
    // apart; 10.6666 rounds to 10.7 and 5000 caps at 999.9.
    const Case cases[] = { { kInf, "0.0 ms" },     { kNaN, "0.0 ms" },       { -0.0f, "0.0 ms" },
                           { -1.0f, "0.0 ms" },    { 10.6666f, "10.7 ms" },  { 999.9f, "999.9 ms" },
                           { 5000.0f, "999.9 ms" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.milliseconds);
        EXPECT_EQ(LatencyControl::valueTextFor(c.milliseconds), c.text);
        LatencyControl tile;
        tile.setLatencyMilliseconds(c.milliseconds);
        EXPECT_EQ(tile.getValueText(), c.text);
    }
}

TEST(LatencyControlTest, RepaintsOnlyWhenTheSanitizedValueChanges)
{
    LatencyControl tile;
    uitest::RepaintCounter repaints(tile);
    // Both -0.0 and infinity sanitize to the 0.0 a new tile already holds, so neither may repaint.
    tile.setLatencyMilliseconds(-0.0f);
    tile.setLatencyMilliseconds(kInf);
    EXPECT_EQ(repaints.count(), 0);
    tile.setLatencyMilliseconds(1.5f);
    tile.setLatencyMilliseconds(1.5f);
    EXPECT_EQ(repaints.count(), 1);
    // A different value repaints once more, and the text is rebuilt from 1.25 rather than left as
    // it was.
    tile.setLatencyMilliseconds(1.25f);
    EXPECT_EQ(repaints.count(), 2);
    EXPECT_EQ(tile.getValueText(), "1.2 ms"); // never the stale 1.5
}

} // namespace
} // namespace tarvesh::ui_pro::controls

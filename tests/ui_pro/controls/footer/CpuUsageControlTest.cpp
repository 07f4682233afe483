/*
 * Checks how CpuUsageControl turns a percentage into text and when it repaints. The static
 * valueTextFor and the tile's setCpuPercent/getValueText must agree for every input. NaN,
 * infinities and negatives show 0.0%, and values round to one decimal and stop at 999.9%. A
 * repaint happens only when the value left after sanitizing differs from the one already shown.
 */
#include "support/NonFiniteFloats.h"
#include "ui_pro/controls/footer/CpuUsageControl.h"

#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"

#include <gtest/gtest.h>


namespace tarvesh::ui_pro::controls
{
namespace
{

TEST(CpuUsageControlTest, PrintsOneDecimalAndAPercentSignWithoutABlank)
{
    struct Case
    {
        float percent;
        const char* text;
    };
    const Case cases[] = { { kNaN, "0.0%" },    { -kInf, "0.0%" },  { kInf, "0.0%" },     { -5.0f, "0.0%" },
                           { -0.0f, "0.0%" },   { 0.0f, "0.0%" },   { 0.04f, "0.0%" },    { 12.5f, "12.5%" },
                           { 12.46f, "12.5%" }, { 999.9f, "999.9%" }, { 1000.0f, "999.9%" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(CpuUsageControl::valueTextFor(c.percent), c.text);
        CpuUsageControl tile;
        tile.setCpuPercent(c.percent);
        EXPECT_EQ(tile.getValueText(), c.text);
    }
    // Negative zero must come out as positive zero, so no "-0.0%" can ever be printed.
    EXPECT_FALSE(std::signbit(CpuUsageControl::sanitizeCpuPercent(-0.0f)));
}

TEST(CpuUsageControlTest, RepaintsOnlyWhenTheSanitizedValueChanges)
{
    CpuUsageControl tile;
    uitest::RepaintCounter repaints(tile);
    struct Step
    {
        float percent;
        int repaints; // after this step
        const char* text;
    };
    // 0, -0 and NaN all sanitize to the starting 0, so they never repaint. 1000 and then 999.9
    // both end at 999.9, so the second of them adds nothing. -3 drops back to 0 and makes the
    // third repaint.
    const Step steps[] = { { 0.0f, 0, "0.0%" },      { -0.0f, 0, "0.0%" },      { kNaN, 0, "0.0%" },
                           { 12.5f, 1, "12.5%" },    { 12.5f, 1, "12.5%" },     { 1000.0f, 2, "999.9%" },
                           { 999.9f, 2, "999.9%" },  { -3.0f, 3, "0.0%" } };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.percent);
        tile.setCpuPercent(step.percent);
        EXPECT_EQ(repaints.count(), step.repaints);
        EXPECT_EQ(tile.getValueText(), step.text);
    }
}

} // namespace
} // namespace tarvesh::ui_pro::controls

/*
 * Checks the pixel layout and the dB arithmetic of GainReductionIntelligenceControl without any
 * mouse input. Each geometry test builds a fresh panel, picks a layout and size through setConfig
 * and setSize or setBounds, and compares the rectangles the panel reports with exact values. The
 * later tests cover the conversions between meter x and dB, rounding to tenths, clamping of
 * out-of-range and non-finite input, and the spacing of the meter's scale labels.
 */
#include "support/NonFiniteFloats.h"
#include "ui_pro/intelligence/GainReductionIntelligenceControl.h"

#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarvesh::ui_pro
{
namespace
{

using Rect = juce::Rectangle<int>;

// Largest finite float, used to check that rounding leaves extreme values unchanged and that scale
// building stays bounded over the widest possible range.
constexpr float kFloatMax = std::numeric_limits<float>::max();

/// A panel in the layout with both header buttons shown, at the layout's natural size.
void showLayout(GainReductionIntelligenceControl& panel, int layout)
{
    // The fourth and fifth switches are the selector and AUTO flags, as
    // HeaderButtonsFollowTheirSwitches shows, and the 0..12 dB range fixes where a 3 dB marker
    // lands.
    panel.setConfig({ layout, 0.0f, 12.0f, true, true, true, true });
    // Canonical bounds give 520 x 210 for layout 1, 520 x 252 for layout 0 and 520 x 92 for layout
    // 2, the sizes the table below names.
    panel.setBounds(panel.getCanonicalBounds());
}

// Every layout keeps an 18 px margin, so content is 520 - 36 = 484 wide and the panel height minus
// 36 tall (210 gives 174). The meter is inset 4 px more, at x 22 and 476 wide. The 12 px marker is
// centred on 22 + 476 * 0.25 = 141, hence x 135, and the 112 px readout is centred there too, at
// 85. The guidance strip ends at the content bottom and is 0 px high in the compact and meter-only
// layouts.
TEST(GainReductionIntelligenceGeometry, CanonicalSizesOfTheThreeLayouts)
{
    // One row per layout: the number passed to setConfig and the expected rectangle of each
    // region, where an empty Rect means the region is absent.
    struct Case
    {
        const char* name;
        int layout;
        Rect content, stats, meter, marker, readout, selector, autoButton, guidance;
    };
    // The target is 3 dB of 0..12: a quarter of the meter's width.
    const Case cases[] {
        { "compact 520 x 210", 1, { 18, 18, 484, 174 }, { 18, 58, 484, 38 }, { 22, 133, 476, 24 },
          { 135, 125, 12, 44 }, { 85, 172, 112, 28 }, { 259, 9, 170, 22 }, { 439, 9, 58, 22 },
          { 18, 192, 484, 0 } },
        { "full 520 x 252", 0, { 18, 18, 484, 216 }, { 18, 62, 484, 64 }, { 22, 142, 476, 28 },
          { 135, 134, 12, 48 }, { 85, 185, 112, 28 }, { 259, 9, 170, 22 }, { 439, 9, 58, 22 },
          { 18, 221, 484, 13 } },
        { "meter only 520 x 92", 2, { 18, 18, 484, 56 }, { 18, 58, 484, 16 }, { 22, 26, 476, 22 },
          { 135, 18, 12, 42 }, { 85, 63, 112, 21 }, {}, {}, { 18, 74, 484, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GainReductionIntelligenceControl panel;
        showLayout(panel, c.layout);
        // Each getter is compared on its own so a failure names the region that moved.
        EXPECT_EQ(panel.contentBounds(), c.content);
        EXPECT_EQ(panel.statsBounds(), c.stats);
        EXPECT_EQ(panel.getMeterBounds(), c.meter);
        EXPECT_EQ(panel.getTargetMarkerBounds(), c.marker);
        EXPECT_EQ(panel.getTargetReadoutBounds(), c.readout);
        EXPECT_EQ(panel.getProfileSelectorBounds(), c.selector);
        EXPECT_EQ(panel.getAutoThresholdBounds(), c.autoButton);
        EXPECT_EQ(panel.guidanceBounds(), c.guidance);
    }
}

// With AUTO hidden, the selector takes the rightmost slot and ends at x 497 (327 + 170). Once AUTO
// is shown, AUTO holds that slot (439 + 58 = 497) and the selector moves left by its own width
// plus a 10 px gap, to 259.
TEST(GainReductionIntelligenceGeometry, HeaderButtonsFollowTheirSwitches)
{
    GainReductionIntelligenceControl panel; // selector shown, AUTO hidden
    EXPECT_EQ(panel.getProfileSelectorBounds(), Rect(327, 9, 170, 22));
    EXPECT_TRUE(panel.getAutoThresholdBounds().isEmpty());

    panel.setConfig({ 1, 0.0f, 12.0f, false, true, true, true });
    EXPECT_TRUE(panel.getProfileSelectorBounds().isEmpty());
    EXPECT_EQ(panel.getAutoThresholdBounds(), Rect(439, 9, 58, 22));

    // Narrow panels squeeze the selector first; very short ones flatten both buttons.
    panel.setConfig({ 1, 0.0f, 12.0f, true, true, true, true });
    // At 200 x 20, AUTO keeps its 58 px width and ends at 200 - 23 = 177. The selector gets what
    // is left from x 23 up to 10 px before AUTO: 109 - 23 = 86.
    panel.setSize(200, 20);
    EXPECT_EQ(panel.getAutoThresholdBounds(), Rect(119, 9, 58, 7));
    EXPECT_EQ(panel.getProfileSelectorBounds(), Rect(23, 9, 86, 7));
    // At 100 x 10, the selector shrinks to nothing, and AUTO, still ending at 100 - 23 = 77, is
    // cut to 54 px. Both heights reach zero rather than going negative.
    panel.setSize(100, 10);
    EXPECT_EQ(panel.getAutoThresholdBounds(), Rect(23, 9, 54, 0));
    EXPECT_EQ(panel.getProfileSelectorBounds(), Rect(23, 9, 0, 0));
}

// A default panel has the compact 520 x 210 geometry. Raising it to 260 leaves the meter at y 133
// and opens a 34 px guidance strip from y 208 down to 260 - 18 = 242.
TEST(GainReductionIntelligenceGeometry, TallerPanelOpensTheGuidanceArea)
{
    GainReductionIntelligenceControl panel;
    panel.setSize(520, 260);
    EXPECT_EQ(panel.getMeterBounds(), Rect(22, 133, 476, 24)); // the meter keeps its place
    EXPECT_EQ(panel.guidanceBounds(), Rect(18, 208, 484, 34));
}

// The marker stays centred on the target's x, so it overhangs the meter ends: 22 - 6 = 16 at 0 dB
// and 498 - 6 = 492 at 12 dB. The readout is instead held 8 px inside the panel on both sides (8,
// and 442 + 70 = 512), and it is narrower there than the 112 px seen at 3 dB.
TEST(GainReductionIntelligenceGeometry, MarkerAndReadoutFollowTheTargetAndStayInside)
{
    GainReductionIntelligenceControl panel;
    panel.setTargetGainReduction(0.0f);
    EXPECT_EQ(panel.getTargetMarkerBounds(), Rect(16, 125, 12, 44));
    EXPECT_EQ(panel.getTargetReadoutBounds(), Rect(8, 172, 70, 28));
    panel.setTargetGainReduction(12.0f);
    EXPECT_EQ(panel.getTargetMarkerBounds(), Rect(492, 125, 12, 44));
    EXPECT_EQ(panel.getTargetReadoutBounds(), Rect(442, 172, 70, 28));
}

// Sweeps every layout over zero, tiny, zero-height and zero-width sizes. Every region, the profile
// editor rectangles included, must keep a non-negative width and height.
TEST(GainReductionIntelligenceGeometry, DegenerateSizesGiveNoNegativeRectangles)
{
    const juce::Point<int> sizes[] { { 0, 0 }, { 1, 1 }, { 30, 20 }, { 520, 0 }, { 0, 400 }, { 40, 60 } };
    for (const int layout : { 0, 1, 2 })
        for (const auto size : sizes)
        {
            SCOPED_TRACE(juce::String(layout) + ": " + size.toString());
            GainReductionIntelligenceControl panel;
            panel.setConfig({ layout, 0.0f, 12.0f, true, true, true, true });
            panel.setSize(size.x, size.y);
            for (const auto r :
                 { panel.contentBounds(), panel.statsBounds(), panel.getMeterBounds(), panel.getTargetMarkerBounds(),
                   panel.getTargetReadoutBounds(), panel.getProfileSelectorBounds(), panel.getAutoThresholdBounds(),
                   panel.guidanceBounds(), panel.profileEditorOverlayBounds(), panel.profileEditorNameEditorBounds(),
                   panel.profileEditorNumericEditorBounds(0), panel.profileEditorNumericEditorBounds(5),
                   panel.profileEditorSaveBounds(), panel.profileEditorCancelBounds() })
            {
                EXPECT_GE(r.getWidth(), 0);
                EXPECT_GE(r.getHeight(), 0);
            }
            // With no meter width there is nothing to map across, so any x reads as the range
            // minimum.
            if (panel.getMeterBounds().getWidth() == 0)
            {
                EXPECT_EQ(panel.xToTargetDb(100.0f), 0.0f);
            }
            // 6 dB is the middle of 0..12, so it maps to the meter's centre. This holds even for a
            // zero-wide meter, where the centre is just the meter's x.
            EXPECT_FLOAT_EQ(panel.targetDbToX(6.0f), static_cast<float>(panel.getMeterBounds().getX()) +
                                                         0.5f * static_cast<float>(panel.getMeterBounds().getWidth()));
        }
}

// The overlay sits 10 px in from each side and 9 px from the top and bottom (9 + 192 = 201 = 210 -
// 9). The name editor and Save both end 16 px inside its right edge, at 494, and Cancel sits 12 px
// left of Save.
TEST(GainReductionIntelligenceGeometry, ProfileOverlaysAtTheCompactSize)
{
    GainReductionIntelligenceControl panel; // 520 x 210
    EXPECT_EQ(panel.profileEditorOverlayBounds(), Rect(10, 9, 500, 192));
    EXPECT_EQ(panel.profileEditorNameEditorBounds(), Rect(90, 59, 404, 22));
    // The rows close up from 28 to 24 px so that the last one ends 4 px above the buttons.
    const Rect fields[] { { 98, 89, 134, 21 },  { 338, 89, 134, 21 },  { 98, 113, 134, 21 },
                          { 338, 113, 134, 21 }, { 98, 137, 134, 21 }, { 338, 137, 134, 21 } };
    // Field k sits in row k / 2 and column k % 2, so fields 0 and 1 share the first row, at x 98
    // and x 338.
    for (int k = 0; k < 6; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(panel.profileEditorNumericEditorBounds(k), fields[k]);
    }
    EXPECT_EQ(panel.profileEditorSaveBounds(), Rect(378, 162, 116, 26));
    EXPECT_EQ(panel.profileEditorCancelBounds(), Rect(250, 162, 116, 26));
    // The delete confirmation reuses the editor's two button slots rather than having its own.
    EXPECT_EQ(panel.profileDeleteConfirmBounds(), panel.profileEditorSaveBounds());
    EXPECT_EQ(panel.profileDeleteCancelBounds(), panel.profileEditorCancelBounds());
}

// The row pitch is 28 px at heights of 218 and up. Below that it shrinks with the height (217
// gives 27, 210 gives 24) and stops at 21 px, which both 200 and 120 give.
TEST(GainReductionIntelligenceGeometry, ValueRowsNeverRunIntoTheButtons)
{
    struct Case
    {
        int height;
        int pitch;
    };
    for (const auto c : { Case { 260, 28 }, Case { 218, 28 }, Case { 217, 27 }, Case { 210, 24 }, Case { 200, 21 },
                          Case { 120, 21 } })
    {
        SCOPED_TRACE(c.height);
        GainReductionIntelligenceControl panel;
        panel.setSize(520, c.height);
        const auto first = panel.profileEditorNumericEditorBounds(0);
        const auto last = panel.profileEditorNumericEditorBounds(5);
        // Fields 0 and 2 are in adjacent rows of the left column, so their y values differ by one
        // pitch.
        EXPECT_EQ(panel.profileEditorNumericEditorBounds(2).getY() - first.getY(), c.pitch);
        // Field 5 is in the third row, two pitches below field 0.
        EXPECT_EQ(last.getY() - first.getY(), 2 * c.pitch);
        // The 4 px gap above the buttons is checked only above the 21 px floor, where the rows can
        // still give way.
        if (c.pitch > 21)
        {
            EXPECT_LE(last.getBottom(), panel.profileEditorSaveBounds().getY() - 4);
        }
    }
}

// At 640 x 260 the overlay keeps its 10 px and 9 px insets. The rows get the full 28 px pitch (89
// + 28 = 117 for field 3), and Save still ends 16 px inside the overlay, at 614.
TEST(GainReductionIntelligenceGeometry, ProfileOverlaysGrowWithThePanel)
{
    GainReductionIntelligenceControl panel;
    panel.setSize(640, 260);
    EXPECT_EQ(panel.profileEditorOverlayBounds(), Rect(10, 9, 620, 242));
    EXPECT_EQ(panel.profileEditorNameEditorBounds(), Rect(90, 59, 524, 22));
    // Columns of (620 - 44) / 2 = 288: fields 288 - 72 - 22 wide, the right one 300 further.
    EXPECT_EQ(panel.profileEditorNumericEditorBounds(0), Rect(98, 89, 194, 21));
    EXPECT_EQ(panel.profileEditorNumericEditorBounds(3), Rect(398, 117, 194, 21));
    EXPECT_EQ(panel.profileEditorSaveBounds(), Rect(498, 212, 116, 26));
    EXPECT_EQ(panel.profileEditorCancelBounds(), Rect(370, 212, 116, 26));
    // Field numbers outside 0..5 give the nearest field.
    EXPECT_EQ(panel.profileEditorNumericEditorBounds(-1), panel.profileEditorNumericEditorBounds(0));
    EXPECT_EQ(panel.profileEditorNumericEditorBounds(9), panel.profileEditorNumericEditorBounds(5));
}

// With a range of -6..18 dB, finite values outside the range are held at the nearer end, so 40
// gives 18. NaN and both infinities all give the minimum, -6, even +infinity.
TEST(GainReductionIntelligenceGeometry, ClampDisplayDb)
{
    GainReductionIntelligenceControl panel;
    panel.setConfig({ 1, -6.0f, 18.0f, true, false, true, true });
    struct Case
    {
        float db;
        float expected;
    };
    for (const auto c : { Case { 3.0f, 3.0f }, Case { -7.0f, -6.0f }, Case { 40.0f, 18.0f }, Case { kNaN, -6.0f },
                          Case { kInf, -6.0f }, Case { -kInf, -6.0f }, Case { -6.0f, -6.0f } })
    {
        SCOPED_TRACE(c.db);
        EXPECT_EQ(panel.clampDisplayDb(c.db), c.expected);
    }
}

// Positions map linearly as dB = (x - 22) / 476 * 12 and are then rounded to a tenth. So 141 gives
// 3.0, and 202.88 gives 180.88 / 476 * 12 = 4.56, which rounds to 4.6. 24 gives 0.05 and rounds up
// to 0.1, while 23 gives 0.025 and rounds to 0.0. Positions off the meter clamp to 0 or 12, and
// NaN gives 0.
TEST(GainReductionIntelligenceGeometry, MeterPositionsMapToTenthsOfADecibel)
{
    GainReductionIntelligenceControl panel; // meter x 22, width 476, 0..12 dB
    struct Case
    {
        float x;
        float db;
    };
    const Case cases[] { { 22.0f, 0.0f },       { 498.0f, 12.0f },  { 141.0f, 3.0f },   { -50.0f, 0.0f },
                         { 1000.0f, 12.0f },    { 202.88f, 4.6f },  { 260.0f, 6.0f },   { 24.0f, 0.1f },
                         { 23.0f, 0.0f },       { kNaN, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_FLOAT_EQ(panel.xToTargetDb(c.x), c.db);
    }

    struct Back
    {
        float db;
        float x;
    };
    // The reverse map clamps the same way: 20 dB stops at the right edge, 498, while -1 and NaN
    // land on the left edge, 22.
    for (const auto b : { Back { 0.0f, 22.0f }, Back { 12.0f, 498.0f }, Back { 3.0f, 141.0f }, Back { 6.0f, 260.0f },
                          Back { 20.0f, 498.0f }, Back { -1.0f, 22.0f }, Back { kNaN, 22.0f } })
    {
        SCOPED_TRACE(b.db);
        EXPECT_FLOAT_EQ(panel.targetDbToX(b.db), b.x);
    }
}

// Rounds half away from zero, so 0.25 and -0.25 become 0.3 and -0.3. Values too large to carry
// tenths, up to the largest float, come back unchanged with no overflow to infinity.
TEST(GainReductionIntelligenceGeometry, RoundToTenthDbGoesHalfAwayFromZeroWithoutOverflow)
{
    struct Case
    {
        float db;
        float expected;
    };
    const Case cases[] { { 4.56f, 4.6f },    { 2.04f, 2.0f },          { 2.06f, 2.1f },
                         { 0.25f, 0.3f },    { -0.25f, -0.3f },        { -0.04f, 0.0f },
                         { 1.0e30f, 1.0e30f }, { kFloatMax, kFloatMax }, { -kFloatMax, -kFloatMax } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.db);
        const float rounded = GainReductionIntelligenceControl::roundToTenthDb(c.db);
        EXPECT_FLOAT_EQ(rounded, c.expected);
        // Negative zero compares equal to 0.0f, so signbit is needed to catch -0.04 rounding to
        // -0.0.
        EXPECT_FALSE(std::signbit(rounded) && rounded == 0.0f); // never "-0.0"
    }
}

// Takes a double, so input can exceed float range: 1e40 and the infinities still clamp to 12 or 0,
// and NaN goes to the minimum, 0. 11.96 first rounds to 12.0, which is still inside the range.
TEST(GainReductionIntelligenceGeometry, StepAndClampHandlesEveryNumber)
{
    GainReductionIntelligenceControl panel;
    struct Case
    {
        const char* name;
        double db;
        float expected;
    };
    const Case cases[] {
        { "inside", 4.56, 4.6f },
        { "rounds up to the maximum", 11.96, 12.0f },
        { "above", 13.0, 12.0f },
        { "below", -7.0, 0.0f },
        { "beyond a float", 1.0e40, 12.0f },
        { "far below a float", -1.0e40, 0.0f },
        { "plus infinity", std::numeric_limits<double>::infinity(), 12.0f },
        { "minus infinity", -std::numeric_limits<double>::infinity(), 0.0f },
        { "NaN", std::numeric_limits<double>::quiet_NaN(), 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(panel.stepAndClampTargetDb(c.db), c.expected);
    }
}

TEST(GainReductionIntelligenceGeometry, ScaleCountsWholeStepsOfTwoDecibels)
{
    using Values = std::vector<double>;
    EXPECT_EQ(GainReductionIntelligenceControl::meterScaleValues(0.0f, 12.0f), Values({ 0, 2, 4, 6, 8, 10, 12 }));
    EXPECT_EQ(GainReductionIntelligenceControl::meterScaleValues(0.0f, 11.0f), Values({ 0, 2, 4, 6, 8, 10 }));
    EXPECT_EQ(GainReductionIntelligenceControl::meterScaleValues(-3.0f, 3.0f), Values({ -3, -1, 1, 3 }));
    EXPECT_EQ(GainReductionIntelligenceControl::meterScaleValues(0.0f, 1.0f), Values({ 0 }));
    EXPECT_EQ(GainReductionIntelligenceControl::meterScaleValues(0.0f, 11.995f).size(), 7u);
    EXPECT_TRUE(GainReductionIntelligenceControl::meterScaleValues(12.0f, 0.0f).empty());
    EXPECT_TRUE(GainReductionIntelligenceControl::meterScaleValues(kNaN, 12.0f).empty());
    EXPECT_TRUE(GainReductionIntelligenceControl::meterScaleValues(0.0f, kInf).empty());
}

// For ranges too wide to label every 2 dB, the labels are thinned to between half of
// kMaxScaleLabels and kMaxScaleLabels. They still start at 0, stay on multiples of 2, and reach
// past half the range without passing the maximum by more than 0.01.
TEST(GainReductionIntelligenceGeometry, HugeRangesDrawABoundedSpreadOfLabels)
{
    for (const float max : { 600.0f, 1.0e9f, 3.0e7f, kFloatMax })
    {
        SCOPED_TRACE(max);
        const auto values = GainReductionIntelligenceControl::meterScaleValues(0.0f, max);
        ASSERT_FALSE(values.empty());
        EXPECT_LE(values.size(), static_cast<size_t>(GainReductionIntelligenceControl::kMaxScaleLabels));
        EXPECT_GE(values.size(), static_cast<size_t>(GainReductionIntelligenceControl::kMaxScaleLabels / 2));
        EXPECT_EQ(values.front(), 0.0);
        EXPECT_LE(values.back(), static_cast<double>(max) + 0.01);
        EXPECT_GT(values.back(), static_cast<double>(max) / 2.0); // spread over the whole range
        for (size_t i = 1; i < values.size(); ++i)
        {
            ASSERT_GT(values[i], values[i - 1]);
            // The minimum is 0 here, so being a whole number of 2 dB steps from it means the
            // remainder after dividing by 2 is exactly zero.
            ASSERT_EQ(std::fmod(values[i], 2.0), 0.0); // whole steps of 2 from the minimum
        }
    }
}

} // namespace
} // namespace tarvesh::ui_pro

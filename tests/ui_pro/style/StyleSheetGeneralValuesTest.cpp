// The sheet's colours, general records and slots, as the editor and its panels read them.
#include "ui_pro/style/StyleSheet.h"

#include "ui_pro/support/RecordTables.h"

#include <gtest/gtest.h>

namespace tarvesh::ui_pro::style
{
namespace
{

using uitest::expectColours;
using uitest::expectFields;
using Rect = juce::Rectangle<int>;

// Every colour is compared as a full ARGB word, alpha included.
TEST(StyleSheetGeneralValues, ColoursThatTheLibraryReads)
{
    const auto& c = colors();
    expectColours({
        { "surfaceRaised", c.surfaceRaised, 0xff151b20 },
        { "surfaceDeep", c.surfaceDeep, 0xff07090b },
        { "surfaceOverlay", c.surfaceOverlay, 0xeb0c1114 },
        { "border", c.border, 0xff252d34 },
        { "borderStrong", c.borderStrong, 0xff3a4650 },
        { "borderDisabled", c.borderDisabled, 0x1a646e73 },
        { "textPrimary", c.textPrimary, 0xfff2f4f6 },
        { "textSecondary", c.textSecondary, 0xffaab2ba },
        { "textMuted", c.textMuted, 0xff68727d },
        { "accent", c.accent, 0xfff67f2d },
    });
}

// Metrics, spacing and radii are integers compared exactly, while border widths are floats and
// carry no font scale.
TEST(StyleSheetGeneralValues, MetricsSpacingRadiiAndBorders)
{
    expectFields<int>({
        { "headerHeight", metrics().headerHeight, 68 },
        { "footerHeight", metrics().footerHeight, 56 },
        { "outerMargin", spacing().outerMargin, 12 },
        { "headerInsetX", spacing().headerInsetX, 30 },
        { "headerInsetY", spacing().headerInsetY, 12 },
        { "radii.large", radii().large, 12 },
        { "radii.medium", radii().medium, 8 },
        { "radii.small", radii().small, 6 },
        { "radii.control", radii().control, 5 },
        { "radii.tiny", radii().tiny, 4 },
    });
    expectFields<float>({
        { "borders.thin", borders().thin, 1.0f },
        { "borders.regular", borders().regular, 1.25f },
        { "borders.strong", borders().strong, 1.5f },
    });
}

// Each label gives the design size, and the stored value is 1.5 times it, so 19 becomes 28.5 and
// 38 becomes 57.
TEST(StyleSheetGeneralValues, TypographyIsStoredWithTheFontScaleApplied)
{
    const auto& t = typography();
    expectFields<float>({
        { "brandSize (19)", t.brandSize, 28.5f },
        { "titleSize (38)", t.titleSize, 57.0f },
        { "subtitleSize (15)", t.subtitleSize, 22.5f },
        { "presetNameSize (15)", t.presetNameSize, 22.5f },
        { "buttonLabelSize (14)", t.buttonLabelSize, 21.0f },
        { "headingSize (18)", t.headingSize, 27.0f },
        { "tableTextSize (12)", t.tableTextSize, 18.0f },
        { "popupTextSize (14)", t.popupTextSize, 21.0f },
        { "footerTextSize (14)", t.footerTextSize, 21.0f },
    });
}

// Header slots are absolute canvas positions on one row at y 18 with height 32. Starting at the
// power slot at x 1074, they run left to right with 8 px gaps and end at the menu slot's right
// edge of 1658.
TEST(StyleSheetGeneralValues, HeaderSlotsInCanvasCoordinates)
{
    const auto& h = headerSlots();
    expectFields<Rect>({
        { "presetSelectorSlot", h.presetSelectorSlot, Rect(1114, 18, 286, 32) },
        { "undoRedoSlot", h.undoRedoSlot, Rect(1408, 18, 78, 32) },
        { "abSlot", h.abSlot, Rect(1494, 18, 70, 32) },
        { "copyPasteSlot", h.copyPasteSlot, Rect(1572, 18, 40, 32) },
        { "menuSlot", h.menuSlot, Rect(1620, 18, 38, 32) },
        { "powerSlot", h.powerSlot, Rect(1074, 18, 32, 32) },
    });
    // Only the group's left edge is pinned, at 945; the loop below then checks that no slot begins
    // left of it.
    EXPECT_EQ(h.rightGroupSlot.getX(), 945);

    // Every right-hand header component starts inside the right-anchored group.
    for (const auto& slot : { h.presetSelectorSlot, h.undoRedoSlot, h.abSlot, h.copyPasteSlot, h.menuSlot, h.powerSlot })
        EXPECT_GE(slot.getX(), h.rightGroupSlot.getX());
}

// The bar's bounds are in canvas coordinates, starting at the 12 px outer margin and ending at y
// 939.
TEST(StyleSheetGeneralValues, FooterBarAndItsSlots)
{
    const auto& bar = footerBar();
    EXPECT_EQ(bar.bounds, Rect(12, 883, 1648, 56));
    expectFields<int>({
        { "paddingX", bar.paddingX, 12 },
        { "paddingY", bar.paddingY, 6 },
        { "cornerRadius", bar.cornerRadius, 5 },
    });
    expectColours({
        { "background", bar.background, 0xff07090b },
        { "outline", bar.outline, 0xff252d34 },
        { "topLineColour", bar.topLineColour, 0xff1b2228 },
    });

    // Slot rectangles are relative to the bar's top-left corner, which is why the containment
    // check below moves the bar's origin to zero.
    const auto& f = footerSlots();
    expectFields<Rect>({
        { "oversamplingSlot", f.oversamplingSlot, Rect(12, 6, 84, 44) },
        { "latencySlot", f.latencySlot, Rect(104, 6, 100, 44) },
        { "sampleRateSlot", f.sampleRateSlot, Rect(212, 6, 100, 44) },
        { "inputMetersSlot", f.inputMetersSlot, Rect(366, 4, 459, 48) },
        { "outputMetersSlot", f.outputMetersSlot, Rect(845, 4, 432, 48) },
        { "outputModeSlot", f.outputModeSlot, Rect(1290, 6, 162, 44) },
        { "cpuUsageSlot", f.cpuUsageSlot, Rect(1464, 6, 72, 44) },
        { "versionLabelSlot", f.versionLabelSlot, Rect(1536, 26, 100, 18) },
    });

    // The footer bar is as high as the shell's footer and holds every slot.
    EXPECT_EQ(bar.bounds.getHeight(), metrics().footerHeight);
    // Against the zero-origin bar of 1648 by 56, the version label ends at x 1636 and y 44 and the
    // meters end at y 52, so all fit; toString shows any slot that does not.
    for (const auto& slot : { f.oversamplingSlot, f.latencySlot, f.sampleRateSlot, f.inputMetersSlot,
                              f.outputMetersSlot, f.outputModeSlot, f.cpuUsageSlot, f.versionLabelSlot })
        EXPECT_TRUE(bar.bounds.withZeroOrigin().contains(slot)) << slot.toString();
}

} // namespace
} // namespace tarvesh::ui_pro::style

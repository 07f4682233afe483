// The per-control records of the sheet, as the controls, tiles and popups read them.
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

// Each expectFields row reads as label, actual value and expected value. A float row whose label
// has a number in parentheses gives the design size, and the stored value is that size times the
// platform font scale of 1.5, so 11 becomes 16.5 and 13 becomes 19.5.
TEST(StyleSheetControlValues, KnobControl)
{
    const auto& k = knobControl();
    // Integer layout fields are compared exactly, so any change to a knob layout value in the
    // sheet must also be made here.
    expectFields<int>({
        { "canonicalWidth", k.canonicalWidth, 86 },
        { "canonicalHeight", k.canonicalHeight, 96 },
        { "horizontalPadding", k.horizontalPadding, 2 },
        { "titleHeight", k.titleHeight, 16 },
        { "valueHeight", k.valueHeight, 18 },
        { "sideValueWidth", k.sideValueWidth, 42 },
        { "titleToKnobSpacing", k.titleToKnobSpacing, 5 },
        { "knobToValueSpacing", k.knobToValueSpacing, 1 },
        { "maxKnobDiameter", k.maxKnobDiameter, 54 },
        { "dragPixels", k.dragPixels, 140 },
    });
    // fineDragFactor is a plain factor and stays at 0.2, while both font sizes carry the 1.5 font
    // scale.
    expectFields<float>({
        { "fineDragFactor", k.fineDragFactor, 0.2f },
        { "titleFontSize (11)", k.titleFontSize, 16.5f },
        { "valueFontSize (13)", k.valueFontSize, 19.5f },
    });
    // Colours are given as ARGB words, so a change to the alpha byte fails the check just as a
    // change to the colour channels does.
    expectColours({
        { "titleColour", k.titleColour, 0xfff2f4f6 },
        { "valueColour", k.valueColour, 0xfff2f4f6 },
        { "disabledTextColour", k.disabledTextColour, 0xff4a535b },
    });
}

// The three readout tiles share one record type and match in every field but width; the loop runs
// the same checks over each tile with its own expected width.
TEST(StyleSheetControlValues, ReadoutTilesDifferOnlyInWidth)
{
    // Holds a reference to the record returned by the accessor, so the checks read the sheet's
    // stored values and not a copy.
    struct Tile
    {
        const char* name;
        const ReadoutControlStyle& style;
        int width;
    };
    for (const Tile& tile : { Tile { "cpuUsageControl", cpuUsageControl(), 72 },
                              Tile { "latencyControl", latencyControl(), 86 },
                              Tile { "sampleRateControl", sampleRateControl(), 82 } })
    {
        // SCOPED_TRACE tags any failure in this pass with the tile's name, because the field
        // labels repeat for every tile.
        SCOPED_TRACE(tile.name);
        const auto& r = tile.style;
        expectFields<int>({
            { "width", r.width, tile.width },
            { "height", r.height, 44 },
            { "cornerRadius", r.cornerRadius, 4 },
            { "paddingX", r.paddingX, 8 },
            { "labelTop", r.labelTop, 6 },
            { "valueTop", r.valueTop, 20 },
        });
        // Design sizes 11 and 15 become 16.5 and 22.5 after the 1.5 font scale.
        expectFields<float>({
            { "labelFontSize (11)", r.labelFontSize, 16.5f },
            { "valueFontSize (15)", r.valueFontSize, 22.5f },
        });
        // All three tiles expect the same palette, so colour alone cannot tell them apart.
        expectColours({
            { "background", r.background, 0xff0b1013 },
            { "backgroundDisabled", r.backgroundDisabled, 0xff090c0e },
            { "outline", r.outline, 0xff252d34 },
            { "labelColour", r.labelColour, 0xffaab2ba },
            { "valueColour", r.valueColour, 0xfff2f4f6 },
            { "disabledTextColour", r.disabledTextColour, 0xff4a535b },
        });
    }
}

// The output-mode tile repeats the readout frame values and adds a text column width and a knob
// area.
TEST(StyleSheetControlValues, OutputModeTile)
{
    const auto& o = outputModeControl();
    expectFields<int>({
        { "width", o.width, 174 },
        { "height", o.height, 44 },
        { "cornerRadius", o.cornerRadius, 4 },
        { "paddingX", o.paddingX, 8 },
        { "labelTop", o.labelTop, 6 },
        { "valueTop", o.valueTop, 20 },
        { "textColumnWidth", o.textColumnWidth, 140 },
    });
    // The knob area runs from x 76 to 172, inside the tile's width of 174, and covers the tile's
    // full height of 44.
    EXPECT_EQ(o.knobBounds, Rect(76, 0, 96, 44));
    expectFields<float>({
        { "labelFontSize (11)", o.labelFontSize, 16.5f },
        { "valueFontSize (15)", o.valueFontSize, 22.5f },
    });
    expectColours({
        { "background", o.background, 0xff0b1013 },
        { "backgroundDisabled", o.backgroundDisabled, 0xff090c0e },
        { "outline", o.outline, 0xff252d34 },
        { "labelColour", o.labelColour, 0xffaab2ba },
        { "valueColour", o.valueColour, 0xfff2f4f6 },
        { "disabledTextColour", o.disabledTextColour, 0xff4a535b },
    });
}

// The oversampling record holds both the footer tile and the geometry and colours of the popup
// list it opens.
TEST(StyleSheetControlValues, OversamplingTileAndPopup)
{
    const auto& o = oversamplingControl();
    expectFields<int>({
        { "width", o.width, 72 },
        { "height", o.height, 44 },
        { "cornerRadius", o.cornerRadius, 4 },
        { "paddingX", o.paddingX, 8 },
        { "labelTop", o.labelTop, 6 },
        { "valueTop", o.valueTop, 20 },
        { "chevronWidth", o.chevronWidth, 14 },
        { "popupWidth", o.popupWidth, 180 },
        { "popupRowHeight", o.popupRowHeight, 38 },
        { "popupPadding", o.popupPadding, 8 },
        { "popupGap", o.popupGap, 8 },
        { "popupCornerRadius", o.popupCornerRadius, 8 },
        { "popupMargin", o.popupMargin, 12 },
        { "popupRowCornerRadius", o.popupRowCornerRadius, 5 },
    });
    // Three font sizes scale by 1.5, so 14 becomes 21, while chevronStrokeWidth is a stroke width
    // and keeps its written value.
    expectFields<float>({
        { "labelFontSize (11)", o.labelFontSize, 16.5f },
        { "valueFontSize (15)", o.valueFontSize, 22.5f },
        { "popupFontSize (14)", o.popupFontSize, 21.0f },
        { "chevronStrokeWidth (unscaled)", o.chevronStrokeWidth, 1.35f },
    });
    // Unlike the readout tiles, the oversampling value colour is expected to be 0xffffffff rather
    // than 0xfff2f4f6.
    expectColours({
        { "background", o.background, 0xff0b1013 },
        { "backgroundActive", o.backgroundActive, 0xff11181d },
        { "backgroundDisabled", o.backgroundDisabled, 0xff090c0e },
        { "outline", o.outline, 0xff252d34 },
        { "outlineOpen", o.outlineOpen, 0xbff67f2d },
        { "labelColour", o.labelColour, 0xffaab2ba },
        { "valueColour", o.valueColour, 0xffffffff },
        { "disabledTextColour", o.disabledTextColour, 0xff4a535b },
        { "chevronColour", o.chevronColour, 0xff8f9aa3 },
        { "glowColour", o.glowColour, 0xfff67f2d },
        { "popupBackdrop", o.popupBackdrop, 0x01000000 },
        { "popupBackground", o.popupBackground, 0xf80b1013 },
        { "popupOutline", o.popupOutline, 0xff2b343b },
        { "popupShadow", o.popupShadow, 0x66000000 },
        { "popupRowHoverFill", o.popupRowHoverFill, 0x2011181d },
        { "popupRowCurrentFill", o.popupRowCurrentFill, 0x33181512 },
    });
}

// The undo and redo buttons are laid out side by side within one control record.
TEST(StyleSheetControlValues, UndoRedoButtons)
{
    const auto& u = undoRedoControl();
    expectFields<int>({
        { "width", u.width, 78 },
        { "height", u.height, 32 },
        { "buttonWidth", u.buttonWidth, 36 },
        { "buttonHeight", u.buttonHeight, 32 },
        { "buttonGap", u.buttonGap, 6 },
        { "cornerRadius", u.cornerRadius, 5 },
    });
    // Stroke and arrow-head sizes are not font sizes, so they are expected exactly as written.
    expectFields<float>({
        { "iconStrokeWidth", u.iconStrokeWidth, 1.6f },
        { "arrowHeadLength", u.arrowHeadLength, 4.5f },
        { "arrowHeadSpread", u.arrowHeadSpread, 3.5f },
    });
    expectColours({
        { "background", u.background, 0xff0b1013 },
        { "backgroundDisabled", u.backgroundDisabled, 0xff090c0e },
        { "outline", u.outline, 0xff252d34 },
        { "iconColour", u.iconColour, 0xffaab2ba },
        { "iconHoverColour", u.iconHoverColour, 0xfff67f2d },
        { "iconDisabledColour", u.iconDisabledColour, 0xff4a535b },
    });
    // Two buttons and the gap fill the control.
    EXPECT_EQ(2 * u.buttonWidth + u.buttonGap, u.width);
}

// The widths are checked against each other at the end: 2 × 28 + 14 = 70. Changing one slot or
// separator width therefore means changing the control width too.
TEST(StyleSheetControlValues, ABControl)
{
    const auto& a = abControl();
    expectFields<int>({
        { "width", a.width, 70 },
        { "height", a.height, 32 },
        { "slotWidth", a.slotWidth, 28 },
        { "slotHeight", a.slotHeight, 32 },
        { "separatorWidth", a.separatorWidth, 14 },
        { "cornerRadius", a.cornerRadius, 5 },
        { "indicatorHeight", a.indicatorHeight, 2 },
        { "indicatorInset", a.indicatorInset, 7 },
        { "indicatorBottomGap", a.indicatorBottomGap, 4 },
    });
    expectColours({
        { "background", a.background, 0xff0b1013 },
        { "slotHoverFill", a.slotHoverFill, 0xff11181d },
        { "backgroundDisabled", a.backgroundDisabled, 0xff090c0e },
        { "slotTextColour", a.slotTextColour, 0xffaab2ba },
        { "activeSlotTextColour", a.activeSlotTextColour, 0xfff2f4f6 },
        { "separatorColour", a.separatorColour, 0xff68727d },
        { "disabledColour", a.disabledColour, 0xff4a535b },
        { "accent", a.accent, 0xfff67f2d },
    });
    // Slot A, the separator and slot B fill the control.
    EXPECT_EQ(2 * a.slotWidth + a.separatorWidth, a.width);
}

// The header menu record covers the button and its three icon values, plus the popup with separate
// heights for item, header and separator rows.
TEST(StyleSheetControlValues, HeaderMenu)
{
    const auto& m = menuControl();
    expectFields<int>({
        { "width", m.width, 38 },
        { "height", m.height, 32 },
        { "cornerRadius", m.cornerRadius, 5 },
        { "iconBarWidth", m.iconBarWidth, 16 },
        { "iconBarHeight", m.iconBarHeight, 2 },
        { "iconBarGap", m.iconBarGap, 4 },
        { "popupWidth", m.popupWidth, 440 },
        { "popupMinHeight", m.popupMinHeight, 220 },
        { "popupMaxHeight", m.popupMaxHeight, 620 },
        { "itemRowHeight", m.itemRowHeight, 42 },
        { "headerRowHeight", m.headerRowHeight, 34 },
        { "separatorRowHeight", m.separatorRowHeight, 12 },
        { "popupCornerRadius", m.popupCornerRadius, 8 },
        { "popupMargin", m.popupMargin, 12 },
        { "popupGap", m.popupGap, 8 },
        { "popupPadding", m.popupPadding, 8 },
        { "rowCornerRadius", m.rowCornerRadius, 5 },
    });
    // descriptionFontSize shows that a fractional design size scales too: 12.5 × 1.5 = 18.75.
    expectFields<float>({
        { "labelFontSize (15)", m.labelFontSize, 22.5f },
        { "descriptionFontSize (12.5)", m.descriptionFontSize, 18.75f },
        { "headerFontSize (12)", m.headerFontSize, 18.0f },
    });
    expectColours({
        { "background", m.background, 0xff0b1013 },
        { "backgroundHover", m.backgroundHover, 0xff11181d },
        { "backgroundDisabled", m.backgroundDisabled, 0xff090c0e },
        { "outline", m.outline, 0xff252d34 },
        { "outlineOpen", m.outlineOpen, 0xbff67f2d },
        { "popupBackground", m.popupBackground, 0xf80b1013 },
        { "popupOutline", m.popupOutline, 0xff2b343b },
        { "popupShadow", m.popupShadow, 0x66000000 },
        { "popupBackdrop", m.popupBackdrop, 0x01000000 },
        { "rowHoverFill", m.rowHoverFill, 0x2011181d },
        { "separatorColour", m.separatorColour, 0xff252d34 },
        { "labelColour", m.labelColour, 0xfff2f4f6 },
        { "descriptionColour", m.descriptionColour, 0xff8f9aa3 },
        { "headerColour", m.headerColour, 0xfff67f2d },
        { "iconColour", m.iconColour, 0xffaab2ba },
        { "accent", m.accent, 0xfff67f2d },
        { "alternateTextColour", m.alternateTextColour, 0xffff4d4f },
        { "disabledColour", m.disabledColour, 0xff4a535b },
    });
}

// The preset browser popup is 1052 by 660, and its panes are placed in coordinates relative to the
// popup.
TEST(StyleSheetControlValues, PresetBrowser)
{
    const auto& p = presetBrowser();
    expectFields<int>({
        { "popupWidth", p.popupWidth, 1052 },
        { "popupHeight", p.popupHeight, 660 },
        { "rowHeight", p.rowHeight, 34 },
    });
    // The side panes share y 70 and height 548, so they end at y 618, where the status row starts
    // and runs to 646. Across, navigation ends at 230, the table spans 238 to 808 and the
    // inspector spans 816 to 1036, with an 8 px gap between each pair.
    expectFields<Rect>({
        { "topFilterRowBounds", p.topFilterRowBounds, Rect(16, 18, 984, 38) },
        { "leftNavigationBounds", p.leftNavigationBounds, Rect(0, 70, 230, 548) },
        { "centerTableBounds", p.centerTableBounds, Rect(238, 70, 570, 548) },
        { "inspectorBounds", p.inspectorBounds, Rect(816, 70, 220, 548) },
        { "bottomStatusBounds", p.bottomStatusBounds, Rect(238, 618, 570, 28) },
        { "previewBounds", p.previewBounds, Rect(834, 154, 186, 74) },
    });
    expectColours({
        { "previewBackground", p.previewBackground, 0xff07090b },
        { "previewGridColour", p.previewGridColour, 0x243d4850 },
        { "previewAccent", p.previewAccent, 0xfff67f2d },
    });

    // Every pane lies inside the popup, and the preview inside the inspector.
    const Rect popup(0, 0, p.popupWidth, p.popupHeight);
    // Containment is tested against a popup rectangle at the origin because pane bounds are
    // popup-relative; toString shows which pane failed.
    for (const auto& pane : { p.topFilterRowBounds, p.leftNavigationBounds, p.centerTableBounds, p.inspectorBounds,
                              p.bottomStatusBounds })
        EXPECT_TRUE(popup.contains(pane)) << pane.toString();
    // The preview spans x 834 to 1020 and y 154 to 228, which lies within the inspector's 816 to
    // 1036 by 70 to 618.
    EXPECT_TRUE(p.inspectorBounds.contains(p.previewBounds));
}

} // namespace
} // namespace tarvesh::ui_pro::style

/*
 * Builds the per-control records of the style sheet from fixed design values: the knob control,
 * the three readout tiles, the output-mode and oversampling tiles, the undo/redo, A/B and menu
 * buttons, and the preset browser popup. Each make function returns one record through designated
 * initialisers, drawing most colours from the shared tile palette constants. assignControlRecords
 * then copies each result into its field of the sheet, replacing whatever was there. This has to
 * run before scaleFontSizes, because the font sizes written here are design sizes that the sheet
 * multiplies afterwards.
 */
#include "ui_pro/style/StyleSheetValues.h"

// Design values of the per-control records. Font sizes are written at design size here; the
// sheet scales them afterwards.
namespace tarvesh::ui_pro::style::detail
{
namespace
{

using juce::Colour;
using Rect = juce::Rectangle<int>;

// The recessed tile palette shared by the footer tiles and header buttons (plain ARGB words, so
// they are ready before any static initialiser could ask for the sheet).
constexpr juce::uint32 kTileFill = 0xff0b1013;
constexpr juce::uint32 kTileFillActive = 0xff11181d;
constexpr juce::uint32 kTileFillDisabled = 0xff090c0e;
constexpr juce::uint32 kTileOutline = 0xff252d34;
constexpr juce::uint32 kLabelGrey = 0xffaab2ba;
constexpr juce::uint32 kTextWhite = 0xfff2f4f6;
constexpr juce::uint32 kDisabledText = 0xff4a535b;
constexpr juce::uint32 kAccentOrange = 0xfff67f2d;
constexpr juce::uint32 kOpenOutline = 0xbff67f2d;
constexpr juce::uint32 kPopupFill = 0xf80b1013;
constexpr juce::uint32 kPopupOutline = 0xff2b343b;
constexpr juce::uint32 kPopupShadow = 0x66000000;
constexpr juce::uint32 kPopupBackdrop = 0x01000000;
constexpr juce::uint32 kRowHoverFill = 0x2011181d;
constexpr juce::uint32 kChevronGrey = 0xff8f9aa3;

// Designated initialisers must follow the order in which KnobControlStyle declares its fields. A
// field left out is initialised as if from empty braces, so adding a field to the struct without
// naming it here gives it zero or its default member value. The start and end angles are symmetric
// about zero, a sweep of 4.712 radians. titleFontSize and valueFontSize are the only fields here
// that scaleFontSizes later changes.
KnobControlStyle makeKnobControl()
{
    return { .canonicalWidth = 86,
             .canonicalHeight = 96,
             .horizontalPadding = 2,
             .titleHeight = 16,
             .valueHeight = 18,
             .sideValueWidth = 42,
             .titleToKnobSpacing = 5,
             .knobToValueSpacing = 1,
             .minKnobDiameter = 24,
             .maxKnobDiameter = 54,
             .dragPixels = 140,
             .fineDragFactor = 0.2f,
             .titleFontSize = 11.0f,
             .valueFontSize = 13.0f,
             .tickCount = 21,
             .tickLength = 3.0f,
             .tickWidth = 1.0f,
             .arcThickness = 3.0f,
             .arcInset = 2.0f,
             .startAngleRadians = -2.356f,
             .endAngleRadians = 2.356f,
             .pointerLengthRatio = 0.62f,
             .pointerWidth = 2.0f,
             .capDiameterRatio = 0.58f,
             .bodyShadowStrength = 0.35f,
             .sheenStrength = 0.2f,
             .titleColour = Colour(kTextWhite),
             .valueColour = Colour(kTextWhite),
             .disabledTextColour = Colour(kDisabledText),
             .bodyTopColour = Colour(0xff2a3238),
             .bodyBottomColour = Colour(0xff12171b),
             .rimColour = Colour(0xff3a4650),
             .capTopColour = Colour(0xff323b42),
             .capBottomColour = Colour(0xff181e23),
             .capOutlineColour = Colour(0xff0b1013),
             .pointerColour = Colour(kTextWhite),
             .pointerDisabledColour = Colour(kDisabledText),
             .tickColour = Colour(0xff3a4650),
             .tickActiveColour = Colour(kAccentOrange),
             .arcTrackColour = Colour(0xff161c21),
             .arcDisabledColour = Colour(0xff2b343b),
             .valueBoxBackground = Colour(kTileFill),
             .valueBoxOutline = Colour(kTileOutline),
             .editorBackground = Colour(0xeb0c1114),
             .editorOutline = Colour(kOpenOutline),
             .editorHighlight = Colour(0x66f67f2d),
             .focusOutline = Colour(kOpenOutline) };
}

// Only the width differs between the readout tiles and comes from the caller. Height, corner
// radius, padding, text offsets, fonts and colours are the same for all three. The two font sizes
// are later scaled for every tile.
ReadoutControlStyle makeReadout(int width)
{
    return { .width = width,
             .height = 44,
             .cornerRadius = 4,
             .paddingX = 8,
             .labelTop = 6,
             .valueTop = 20,
             .labelFontSize = 11.0f,
             .valueFontSize = 15.0f,
             .background = Colour(kTileFill),
             .backgroundDisabled = Colour(kTileFillDisabled),
             .outline = Colour(kTileOutline),
             .labelColour = Colour(kLabelGrey),
             .valueColour = Colour(kTextWhite),
             .disabledTextColour = Colour(kDisabledText) };
}

// Shares the readout tiles' height, corner radius, padding, text offsets, fonts and colours, and
// adds a text column width and a knob rectangle given as x, y, width, height. Only labelFontSize
// and valueFontSize are later scaled; the rectangle stays in design pixels.
OutputModeControlStyle makeOutputMode()
{
    return { .width = 174,
             .height = 44,
             .cornerRadius = 4,
             .paddingX = 8,
             .labelTop = 6,
             .valueTop = 20,
             .textColumnWidth = 140,
             .knobBounds = Rect(76, 0, 96, 44),
             .labelFontSize = 11.0f,
             .valueFontSize = 15.0f,
             .background = Colour(kTileFill),
             .backgroundDisabled = Colour(kTileFillDisabled),
             .outline = Colour(kTileOutline),
             .labelColour = Colour(kLabelGrey),
             .valueColour = Colour(kTextWhite),
             .disabledTextColour = Colour(kDisabledText) };
}

// labelFontSize, valueFontSize and popupFontSize are the three fields scaleFontSizes multiplies
// here. The popup geometry (width 180, rows 38 high, padding, gap, margin and corners) and the
// chevron stroke keep their design values under any font scale.
OversamplingControlStyle makeOversampling()
{
    return { .width = 72,
             .height = 44,
             .cornerRadius = 4,
             .paddingX = 8,
             .labelTop = 6,
             .valueTop = 20,
             .chevronWidth = 14,
             .popupWidth = 180,
             .popupRowHeight = 38,
             .popupPadding = 8,
             .popupGap = 8,
             .popupCornerRadius = 8,
             .popupMargin = 12,
             .popupRowCornerRadius = 5,
             .labelFontSize = 11.0f,
             .valueFontSize = 15.0f,
             .popupFontSize = 14.0f,
             .chevronStrokeWidth = 1.35f,
             .background = Colour(kTileFill),
             .backgroundActive = Colour(kTileFillActive),
             .backgroundDisabled = Colour(kTileFillDisabled),
             .outline = Colour(kTileOutline),
             .outlineOpen = Colour(kOpenOutline),
             .labelColour = Colour(kLabelGrey),
             .valueColour = Colour(0xffffffff),
             .disabledTextColour = Colour(kDisabledText),
             .chevronColour = Colour(kChevronGrey),
             .glowColour = Colour(kAccentOrange),
             .popupBackdrop = Colour(kPopupBackdrop),
             .popupBackground = Colour(kPopupFill),
             .popupOutline = Colour(kPopupOutline),
             .popupShadow = Colour(kPopupShadow),
             .popupRowHoverFill = Colour(kRowHoverFill),
             .popupRowCurrentFill = Colour(0x33181512) };
}

// The width of 78 is two 36 px buttons plus the 6 px gap, the same width as
// headerSlots().undoRedoSlot. No field here is a font size, so scaleFontSizes leaves this record
// as written.
UndoRedoControlStyle makeUndoRedo()
{
    return { .width = 78,
             .height = 32,
             .buttonWidth = 36,
             .buttonHeight = 32,
             .buttonGap = 6,
             .cornerRadius = 5,
             .iconStrokeWidth = 1.6f,
             .arrowHeadLength = 4.5f,
             .arrowHeadSpread = 3.5f,
             .background = Colour(kTileFill),
             .backgroundHover = Colour(kTileFillActive),
             .backgroundPressed = Colour(0xff0d1317),
             .backgroundDisabled = Colour(kTileFillDisabled),
             .outline = Colour(kTileOutline),
             .iconColour = Colour(kLabelGrey),
             .iconHoverColour = Colour(kAccentOrange),
             .iconDisabledColour = Colour(kDisabledText) };
}

// The width of 70 is two 28 px slots plus a 14 px separator, matching the 70 px width of
// headerSlots().abSlot. This record has no font sizes to scale.
ABControlStyle makeAB()
{
    return { .width = 70,
             .height = 32,
             .slotWidth = 28,
             .slotHeight = 32,
             .separatorWidth = 14,
             .cornerRadius = 5,
             .indicatorHeight = 2,
             .indicatorInset = 7,
             .indicatorBottomGap = 4,
             .background = Colour(kTileFill),
             .slotHoverFill = Colour(kTileFillActive),
             .backgroundDisabled = Colour(kTileFillDisabled),
             .slotTextColour = Colour(kLabelGrey),
             .activeSlotTextColour = Colour(kTextWhite),
             .separatorColour = Colour(0xff68727d),
             .disabledColour = Colour(kDisabledText),
             .accent = Colour(kAccentOrange) };
}

// The 38 px width matches headerSlots().menuSlot. The three font sizes are the ones scaleFontSizes
// multiplies. The row heights (42, 34 and 12) and the popup width and height limits are not
// scaled, so rows keep their design heights under any font scale.
MenuControlStyle makeMenu()
{
    return { .width = 38,
             .height = 32,
             .cornerRadius = 5,
             .iconBarWidth = 16,
             .iconBarHeight = 2,
             .iconBarGap = 4,
             .popupWidth = 440,
             .popupMinHeight = 220,
             .popupMaxHeight = 620,
             .itemRowHeight = 42,
             .headerRowHeight = 34,
             .separatorRowHeight = 12,
             .popupCornerRadius = 8,
             .popupMargin = 12,
             .popupGap = 8,
             .popupPadding = 8,
             .rowCornerRadius = 5,
             .labelFontSize = 15.0f,
             .descriptionFontSize = 12.5f,
             .headerFontSize = 12.0f,
             .background = Colour(kTileFill),
             .backgroundHover = Colour(kTileFillActive),
             .backgroundDisabled = Colour(kTileFillDisabled),
             .outline = Colour(kTileOutline),
             .outlineOpen = Colour(kOpenOutline),
             .popupBackground = Colour(kPopupFill),
             .popupOutline = Colour(kPopupOutline),
             .popupShadow = Colour(kPopupShadow),
             .popupBackdrop = Colour(kPopupBackdrop),
             .rowHoverFill = Colour(kRowHoverFill),
             .separatorColour = Colour(kTileOutline),
             .labelColour = Colour(kTextWhite),
             .descriptionColour = Colour(kChevronGrey),
             .headerColour = Colour(kAccentOrange),
             .iconColour = Colour(kLabelGrey),
             .accent = Colour(kAccentOrange),
             .alternateTextColour = Colour(0xffff4d4f),
             .disabledColour = Colour(kDisabledText) };
}

// The popup panes run side by side, each 8 px apart: navigation from x 0 to 230, the centre table
// from 238 to 808 and the inspector from 816 to 1036. The status strip starts at y 618 = 70 + 548,
// where the three panes end, and spans the centre table's x range. previewBounds, from x 834 to
// 1020 and y 154 to 228, lies inside the inspector. There are no font fields here.
PresetBrowserStyle makePresetBrowser()
{
    return { .popupWidth = 1052,
             .popupHeight = 660,
             .popupCornerRadius = 8,
             .popupMargin = 12,
             .rowHeight = 34,
             .topFilterRowBounds = Rect(16, 18, 984, 38),
             .leftNavigationBounds = Rect(0, 70, 230, 548),
             .centerTableBounds = Rect(238, 70, 570, 548),
             .inspectorBounds = Rect(816, 70, 220, 548),
             .bottomStatusBounds = Rect(238, 618, 570, 28),
             .previewBounds = Rect(834, 154, 186, 74),
             .previewBackground = Colour(0xff07090b),
             .previewGridColour = Colour(0x243d4850),
             .previewAccent = Colour(kAccentOrange) };
}

} // namespace

// Each record is replaced whole, so these calls undo any earlier change to those fields. The
// readout widths 72, 86 and 82 are the only values chosen here rather than inside the make
// functions.
void assignControlRecords(StyleSheet& sheet)
{
    sheet.knobControl = makeKnobControl();
    sheet.cpuUsageControl = makeReadout(72);
    sheet.latencyControl = makeReadout(86);
    sheet.sampleRateControl = makeReadout(82);
    sheet.outputModeControl = makeOutputMode();
    sheet.oversamplingControl = makeOversampling();
    sheet.undoRedoControl = makeUndoRedo();
    sheet.abControl = makeAB();
    sheet.menuControl = makeMenu();
    sheet.presetBrowser = makePresetBrowser();
}

} // namespace tarvesh::ui_pro::style::detail

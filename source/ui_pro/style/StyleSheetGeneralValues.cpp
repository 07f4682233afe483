/*
 * Fills the sheet's colours, the 31-entry accent scale, metrics, spacing, radii, borders,
 * typography, the header and footer slots, and the records other products use, all from fixed
 * design values. assignGeneralRecords is the only entry point. It runs its steps in a fixed order,
 * but each step writes separate fields, so the order among them does not change the result. Font
 * sizes are design sizes that scaleFontSizes later multiplies; every rectangle and pixel value
 * here stays as written.
 */
#include "ui_pro/style/StyleSheetValues.h"

#include <array>
#include <cstdint>

// Design values of the sheet's colours, accent scale, general records and slots. Font sizes are
// written at design size here; the sheet scales them afterwards.
namespace tarvesh::ui_pro::style::detail
{
namespace
{

using juce::Colour;
using Rect = juce::Rectangle<int>;

// The accent scale in role order. Roles 15 and 16 repeat role 0, roles 17..28 repeat 1..12 and
// role 29 repeats role 1, so a role chosen by number still lands on a lane family colour.
constexpr std::array<std::uint32_t, ColorScale::kSize> kAccentScaleArgb {
    0xfff67f2d, 0xffe8b51b, 0xffb8e620, 0xff4cd964, 0xff22d68a, 0xff20c7d8, 0xff3e87f5, 0xff7d82ff,
    0xffb26dff, 0xffe674ff, 0xffff78c9, 0xffff858c, 0xffff7668, 0xffff704f, 0xff5a2a16, 0xfff67f2d,
    0xfff67f2d, 0xffe8b51b, 0xffb8e620, 0xff4cd964, 0xff22d68a, 0xff20c7d8, 0xff3e87f5, 0xff7d82ff,
    0xffb26dff, 0xffe674ff, 0xffff78c9, 0xffff858c, 0xffff7668, 0xffe8b51b, 0xffaab2ba,
};

void assignColors(Colors& c)
{
    c.background = Colour(0xff0b0f12);
    c.backgroundAlt = Colour(0xff0e1316);
    c.surface = Colour(0xff11171b);
    c.surfaceLow = Colour(0xff0d1215);
    c.surfaceHigh = Colour(0xff1a2127);
    c.surfaceRaised = Colour(0xff151b20);
    c.surfaceDeep = Colour(0xff07090b);
    c.surfaceOverlay = Colour(0xeb0c1114);
    c.surfaceHover = Colour(0xff11181d);
    c.surfaceSunken = Colour(0xff0b1013);
    c.borderSubtle = Colour(0xff1b2228);
    c.border = Colour(0xff252d34);
    c.borderStrong = Colour(0xff3a4650);
    c.borderFocus = Colour(0xbff67f2d);
    c.borderPopup = Colour(0xff2b343b);
    c.borderDisabled = Colour(0x1a646e73);
    c.divider = Colour(0xff1b2228);
    c.shadow = Colour(0x66000000);
    c.textPrimary = Colour(0xfff2f4f6);
    c.textSecondary = Colour(0xffaab2ba);
    c.textMuted = Colour(0xff68727d);
    c.textDisabled = Colour(0xff4a535b);
    c.textInverse = Colour(0xff07090b);
    c.textHighlight = Colour(0xffffffff);
    c.accent = Colour(0xfff67f2d);
    c.accentHover = Colour(0xffff9447);
    c.accentPressed = Colour(0xffd96a1f);
    c.warning = Colour(0xffe8b51b);
    c.danger = Colour(0xffff4d4f);
}

// The loop bound is the array's size, which is ColorScale::kSize by the array's type. So every
// slot from 0 to 30 gets a colour and nothing is read past the table.
void assignColorScale(ColorScale& scale)
{
    for (std::size_t role = 0; role < kAccentScaleArgb.size(); ++role)
        scale.colours[role] = Colour(kAccentScaleArgb[role]);
}

void assignMetrics(Metrics& m)
{
    // Designated initialisers must follow the declaration order of Metrics, and a field dropped
    // here would be empty-initialised. headerHeight 68 equals the brand slot's top of 12 plus its
    // height of 44 plus 12 below it. footerHeight 56 equals the footer bar's height.
    m = { .controlHeight = 32,
          .compactControlHeight = 24,
          .iconSize = 16,
          .smallIconSize = 12,
          .knobSize = 54,
          .tileHeight = 44,
          .meterThickness = 8,
          .scrollbarThickness = 8,
          .sidePanelWidth = 220,
          .chartMinHeight = 120,
          .headerHeight = 68,
          .footerHeight = 56,
          .rowHeight = 34,
          .tabHeight = 28 };
}

void assignSpacing(Spacing& s)
{
    s = { .outerMargin = 12,
          .headerInsetX = 30,
          .headerInsetY = 12,
          .panelPadding = 18,
          .panelGap = 12,
          .sectionGap = 16,
          .groupGap = 10,
          .controlGap = 8,
          .rowGap = 6,
          .columnGap = 8,
          .labelGap = 4,
          .iconGap = 6,
          .tileGap = 8,
          .headerGap = 8,
          .footerGap = 8,
          .chartPadding = 10,
          .chartGap = 8,
          .meterGap = 4,
          .knobGap = 10,
          .buttonGap = 6,
          .popupPadding = 8,
          .popupGap = 8,
          .popupMargin = 12,
          .listIndent = 12,
          .tooltipPadding = 6,
          .xs = 2,
          .sm = 4,
          .md = 8,
          .lg = 16 };
}

void assignTypography(Typography& t)
{
    // Only the size fields are scaled later. Tracking values such as brandTracking 0.12 pass
    // through unchanged.
    t = { .baseSize = 13.0f,
          .smallSize = 11.0f,
          .tinySize = 9.0f,
          .largeSize = 16.0f,
          .displaySize = 24.0f,
          .brandSize = 19.0f,
          .brandTracking = 0.12f,
          .titleSize = 38.0f,
          .titleTracking = 0.02f,
          .subtitleSize = 15.0f,
          .subtitleTracking = 0.18f,
          .presetNameSize = 15.0f,
          .presetNameTracking = 0.0f,
          .buttonLabelSize = 14.0f,
          .buttonLabelTracking = 0.04f,
          .headingSize = 18.0f,
          .headingTracking = 0.06f,
          .sectionTitleSize = 12.0f,
          .sectionTitleTracking = 0.14f,
          .labelSize = 11.0f,
          .labelTracking = 0.08f,
          .valueSize = 13.0f,
          .valueTracking = 0.0f,
          .tableTextSize = 12.0f,
          .tableTextTracking = 0.0f,
          .captionSize = 10.0f,
          .captionTracking = 0.06f,
          .popupTextSize = 14.0f,
          .popupTextTracking = 0.0f,
          .tooltipSize = 12.0f,
          .tooltipTracking = 0.0f,
          .meterScaleSize = 9.0f,
          .meterScaleTracking = 0.0f,
          .badgeSize = 10.0f,
          .badgeTracking = 0.1f,
          .monoValueSize = 12.0f,
          .monoValueTracking = 0.0f,
          .footerTextSize = 14.0f,
          .footerTextTracking = 0.04f };
}

void assignSlots(StyleSheet& sheet)
{
    // The header slots, in canvas coordinates, sit 8 px apart along y 18. The preset selector ends
    // at 1114 + 286 = 1400 and undo/redo starts at 1408. The next gaps are 1486 to 1494 for A/B,
    // 1564 to 1572 for copy/paste and 1612 to 1620 for the menu. The menu ends at 1658, the same
    // right edge as rightGroupSlot (945 + 713). powerSlot ends at 1106, 8 px before the preset
    // selector.
    sheet.headerSlots = { .presetSelectorSlot = Rect(1114, 18, 286, 32),
                          .undoRedoSlot = Rect(1408, 18, 78, 32),
                          .abSlot = Rect(1494, 18, 70, 32),
                          .copyPasteSlot = Rect(1572, 18, 40, 32),
                          .menuSlot = Rect(1620, 18, 38, 32),
                          .brandSlot = Rect(30, 12, 880, 44),
                          .rightGroupSlot = Rect(945, 18, 713, 32),
                          .powerSlot = Rect(1074, 18, 32, 32) };

    // The bar spans x 12 to 1660 and y 883 to 939. Its 56 px height equals metrics().footerHeight.
    sheet.footerBar = { .bounds = Rect(12, 883, 1648, 56),
                        .paddingX = 12,
                        .paddingY = 6,
                        .cornerRadius = 5,
                        .background = Colour(0xff07090b),
                        .outline = Colour(0xff252d34),
                        .topLineColour = Colour(0xff1b2228) };

    // These slots are relative to the footer bar. The tiles sit at y 6 with height 44, ending at
    // 50 inside the 56 px bar, while the meter slots take y 4 to 52. Along x, oversampling ends at
    // 96, latency runs from 104 to 204 and sample rate from 212 to 312. The version label starts
    // at 1536, where the CPU tile (1464 + 72) ends.
    sheet.footerSlots = { .oversamplingSlot = Rect(12, 6, 84, 44),
                          .latencySlot = Rect(104, 6, 100, 44),
                          .sampleRateSlot = Rect(212, 6, 100, 44),
                          .inputMetersSlot = Rect(366, 4, 459, 48),
                          .outputMetersSlot = Rect(845, 4, 432, 48),
                          .outputModeSlot = Rect(1290, 6, 162, 44),
                          .cpuUsageSlot = Rect(1464, 6, 72, 44),
                          .versionLabelSlot = Rect(1536, 26, 100, 18) };
}

// Records that nothing in this product reads; they keep the library's look in one place.
void assignUnreadRecords(StyleSheet& sheet)
{
    // These records use positional braces, so each value goes to the field in declaration order.
    // For example, resizeHandle takes size 16, then colour, then hoverColour. Reordering
    // same-typed fields in one of these structs would silently swap the values they receive.
    sheet.shadows = { Colour(0x66000000), 12, Colour(0x66000000), 2 };
    sheet.controls = { 32, 5, Colour(0xff0b1013), Colour(0xff252d34), Colour(0xfff2f4f6) };
    sheet.graph = { Colour(0xff07090b), Colour(0x243d4850), 1.0f, Colour(0xfff67f2d), 2.0f };
    sheet.meter = { Colour(0xff070a0c), Colour(0xff161c21), Colour(0xfff2f4f6), 1 };
    sheet.knob = { Colour(0xff20272d), Colour(0xff3a4650), Colour(0xfff2f4f6), Colour(0xff161c21) };
    sheet.button = { 48, 32, 5, Colour(0xff0b1013), Colour(0xff181512), Colour(0xffaab2ba) };
    sheet.editorPlate = { Colour(0xff0b0f12), Colour(0xff1b2228), 12, 0.12f };
    sheet.insetPlate = { Colour(0xff0d1215), Colour(0xff252d34), 8, Colour(0xffaab2ba), 18 };
    sheet.resizeHandle = { 16, Colour(0xff3a4650), Colour(0xfff67f2d) };
    sheet.instrumentBelt = { 56, Colour(0xff0b1013), Colour(0xff252d34) };
    sheet.selectedInstrumentEditor = { Colour(0xff0d1215), Colour(0xff252d34), 12 };
    sheet.sharedVoiceControls = { Colour(0xff0d1215), Colour(0xff252d34), 12 };
    sheet.sequencerArea = { Colour(0xff07090b), Colour(0x243d4850), 2 };
    sheet.sequencerModeSwitch = { 28, Colour(0xff0b1013), Colour(0xfff67f2d) };
}

} // namespace

void assignGeneralRecords(StyleSheet& sheet)
{
    assignColors(sheet.colors);
    assignColorScale(sheet.colorScale);
    assignMetrics(sheet.metrics);
    assignSpacing(sheet.spacing);
    // Radii run from large 12 down to tiny 4. Border widths are floats that font scaling leaves
    // alone.
    sheet.radii = { .large = 12, .medium = 8, .small = 6, .control = 5, .tiny = 4 };
    sheet.borders = { .thin = 1.0f, .regular = 1.25f, .strong = 1.5f };
    assignTypography(sheet.typography);
    assignSlots(sheet);
    assignUnreadRecords(sheet);
}

} // namespace tarvesh::ui_pro::style::detail

/*
 * Builds the single style sheet and hands out read-only references into it. sheet() creates a
 * function-local static on its first call through buildStyleSheet, which fills a zeroed record in
 * three fixed steps: general records, then per-control records, then font scaling by
 * platformFontScale(). Every named accessor below goes through sheet(). Whichever accessor is
 * called first triggers the build, and all of them return references into the same static object,
 * which stay valid for the rest of the program.
 */
#include "ui_pro/style/StyleSheet.h"

#include "ui_pro/style/PlatformScale.h"
#include "ui_pro/style/StyleSheetValues.h"

namespace tarvesh::ui_pro::style
{
namespace detail
{

// Multiplies each listed font-size field in place. For example, a scale of 1.25 turns
// typography.baseSize 13 into 16.25 and knobControl.valueFontSize 13 into 16.25. Only the fields
// named here change, so a new font-size field added to any record stays at design size until it is
// added to one of these lists. Running it twice would multiply twice; buildStyleSheet calls it
// once.
void scaleFontSizes(StyleSheet& sheet, float scale)
{
    auto& type = sheet.typography;
    // The braced list holds pointers to the twenty-two typography size fields. The tracking fields
    // are left out, so letter spacing keeps its design value.
    for (float* size : { &type.baseSize, &type.smallSize, &type.tinySize, &type.largeSize,
                         &type.displaySize, &type.brandSize, &type.titleSize, &type.subtitleSize,
                         &type.presetNameSize, &type.buttonLabelSize, &type.headingSize,
                         &type.sectionTitleSize, &type.labelSize, &type.valueSize, &type.tableTextSize,
                         &type.captionSize, &type.popupTextSize, &type.tooltipSize, &type.meterScaleSize,
                         &type.badgeSize, &type.monoValueSize, &type.footerTextSize })
        *size *= scale;

    sheet.knobControl.titleFontSize *= scale;
    sheet.knobControl.valueFontSize *= scale;

    // The three readout tiles share ReadoutControlStyle, so one loop covers their label and value
    // sizes.
    for (auto* readout : { &sheet.cpuUsageControl, &sheet.latencyControl, &sheet.sampleRateControl })
    {
        readout->labelFontSize *= scale;
        readout->valueFontSize *= scale;
    }

    sheet.outputModeControl.labelFontSize *= scale;
    sheet.outputModeControl.valueFontSize *= scale;

    sheet.oversamplingControl.labelFontSize *= scale;
    sheet.oversamplingControl.valueFontSize *= scale;
    sheet.oversamplingControl.popupFontSize *= scale;

    sheet.menuControl.labelFontSize *= scale;
    sheet.menuControl.descriptionFontSize *= scale;
    sheet.menuControl.headerFontSize *= scale;
}

} // namespace detail

namespace
{

StyleSheet buildStyleSheet()
{
    StyleSheet built {}; // every field starts at zero
    // Scaling has to come last. Both assign steps overwrite whole records with design sizes, so
    // scaling before them would be undone.
    detail::assignGeneralRecords(built);
    detail::assignControlRecords(built);
    detail::scaleFontSizes(built, platformFontScale());
    return built;
}

} // namespace

const StyleSheet& sheet()
{
    // A function-local static: concurrent first calls are safe and all see the finished record.
    static const StyleSheet fixedStyleSheet = buildStyleSheet();
    return fixedStyleSheet;
}

// Each accessor returns a reference to a member of the static sheet, so callers can hold it for as
// long as they like instead of copying the record.
const Colors& colors() { return sheet().colors; }
const ColorScale& colorScale() { return sheet().colorScale; }
const Metrics& metrics() { return sheet().metrics; }
const Spacing& spacing() { return sheet().spacing; }
const Radii& radii() { return sheet().radii; }
const Borders& borders() { return sheet().borders; }
const Shadows& shadows() { return sheet().shadows; }
const Typography& typography() { return sheet().typography; }
const ControlsStyle& controls() { return sheet().controls; }
const GraphStyle& graph() { return sheet().graph; }
const MeterStyle& meter() { return sheet().meter; }
const KnobStyle& knob() { return sheet().knob; }
const KnobControlStyle& knobControl() { return sheet().knobControl; }
const ButtonStyle& button() { return sheet().button; }
const EditorPlateStyle& editorPlate() { return sheet().editorPlate; }
const InsetPlateStyle& insetPlate() { return sheet().insetPlate; }
const HeaderSlots& headerSlots() { return sheet().headerSlots; }
const FooterBarStyle& footerBar() { return sheet().footerBar; }
const FooterSlots& footerSlots() { return sheet().footerSlots; }
const ReadoutControlStyle& cpuUsageControl() { return sheet().cpuUsageControl; }
const ReadoutControlStyle& latencyControl() { return sheet().latencyControl; }
const ReadoutControlStyle& sampleRateControl() { return sheet().sampleRateControl; }
const OutputModeControlStyle& outputModeControl() { return sheet().outputModeControl; }
const OversamplingControlStyle& oversamplingControl() { return sheet().oversamplingControl; }
const UndoRedoControlStyle& undoRedoControl() { return sheet().undoRedoControl; }
const ABControlStyle& abControl() { return sheet().abControl; }
const MenuControlStyle& menuControl() { return sheet().menuControl; }
const ResizeHandleStyle& resizeHandle() { return sheet().resizeHandle; }
const PresetBrowserStyle& presetBrowser() { return sheet().presetBrowser; }
const InstrumentBeltStyle& instrumentBelt() { return sheet().instrumentBelt; }
const SelectedInstrumentEditorStyle& selectedInstrumentEditor() { return sheet().selectedInstrumentEditor; }
const SharedVoiceControlsStyle& sharedVoiceControls() { return sheet().sharedVoiceControls; }
const SequencerAreaStyle& sequencerArea() { return sheet().sequencerArea; }
const SequencerModeSwitchStyle& sequencerModeSwitch() { return sheet().sequencerModeSwitch; }

} // namespace tarvesh::ui_pro::style

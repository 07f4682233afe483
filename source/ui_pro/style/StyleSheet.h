#pragma once

#include "ui_pro/style/ABControlStyle.h"
#include "ui_pro/style/Borders.h"
#include "ui_pro/style/ButtonStyle.h"
#include "ui_pro/style/ColorScale.h"
#include "ui_pro/style/Colors.h"
#include "ui_pro/style/ControlsStyle.h"
#include "ui_pro/style/EditorPlateStyle.h"
#include "ui_pro/style/FooterBarStyle.h"
#include "ui_pro/style/FooterSlots.h"
#include "ui_pro/style/GraphStyle.h"
#include "ui_pro/style/HeaderSlots.h"
#include "ui_pro/style/InsetPlateStyle.h"
#include "ui_pro/style/InstrumentBeltStyle.h"
#include "ui_pro/style/KnobControlStyle.h"
#include "ui_pro/style/KnobStyle.h"
#include "ui_pro/style/MenuControlStyle.h"
#include "ui_pro/style/MeterStyle.h"
#include "ui_pro/style/Metrics.h"
#include "ui_pro/style/OutputModeControlStyle.h"
#include "ui_pro/style/OversamplingControlStyle.h"
#include "ui_pro/style/PresetBrowserStyle.h"
#include "ui_pro/style/Radii.h"
#include "ui_pro/style/ReadoutControlStyle.h"
#include "ui_pro/style/ResizeHandleStyle.h"
#include "ui_pro/style/SelectedInstrumentEditorStyle.h"
#include "ui_pro/style/SequencerAreaStyle.h"
#include "ui_pro/style/SequencerModeSwitchStyle.h"
#include "ui_pro/style/Shadows.h"
#include "ui_pro/style/SharedVoiceControlsStyle.h"
#include "ui_pro/style/Spacing.h"
#include "ui_pro/style/Typography.h"
#include "ui_pro/style/UndoRedoControlStyle.h"

namespace tarvesh::ui_pro::style
{

/// Every look value of the UI library in one read-only record, built once on first use. Font
/// sizes are stored already multiplied by platformFontScale().
struct StyleSheet
{
    Colors colors;
    ColorScale colorScale;
    Metrics metrics;
    Spacing spacing;
    Radii radii;
    Borders borders;
    Shadows shadows;
    Typography typography;
    ControlsStyle controls;
    GraphStyle graph;
    MeterStyle meter;
    KnobStyle knob;
    KnobControlStyle knobControl;
    ButtonStyle button;
    EditorPlateStyle editorPlate;
    InsetPlateStyle insetPlate;
    HeaderSlots headerSlots;
    FooterBarStyle footerBar;
    FooterSlots footerSlots;
    ReadoutControlStyle cpuUsageControl;
    ReadoutControlStyle latencyControl;
    ReadoutControlStyle sampleRateControl;
    OutputModeControlStyle outputModeControl;
    OversamplingControlStyle oversamplingControl;
    UndoRedoControlStyle undoRedoControl;
    ABControlStyle abControl;
    MenuControlStyle menuControl;
    ResizeHandleStyle resizeHandle;
    PresetBrowserStyle presetBrowser;
    InstrumentBeltStyle instrumentBelt;
    SelectedInstrumentEditorStyle selectedInstrumentEditor;
    SharedVoiceControlsStyle sharedVoiceControls;
    SequencerAreaStyle sequencerArea;
    SequencerModeSwitchStyle sequencerModeSwitch;
};

/// The one style sheet, built on the first call (thread-safe) and never changed. Any thread.
const StyleSheet& sheet();

// Each accessor returns its sub-record of sheet(), building the sheet first if needed. Any thread.

/// Base colours; the first sub-record, which begins the sheet.
const Colors& colors();
/// The 31-entry accent scale (look colours up with accentColor).
const ColorScale& colorScale();
/// General sizes, among them the header and footer heights.
const Metrics& metrics();
/// Margins and gaps.
const Spacing& spacing();
/// Corner radii.
const Radii& radii();
/// Stroke widths.
const Borders& borders();
/// Drop shadows.
const Shadows& shadows();
/// Font sizes (already font-scaled).
const Typography& typography();
/// General framed-control look.
const ControlsStyle& controls();
/// General graph look.
const GraphStyle& graph();
/// General meter look.
const MeterStyle& meter();
/// General plain-knob look.
const KnobStyle& knob();
/// The knob control's record.
const KnobControlStyle& knobControl();
/// General button look.
const ButtonStyle& button();
/// The editor plate's look.
const EditorPlateStyle& editorPlate();
/// Inset plate look.
const InsetPlateStyle& insetPlate();
/// Header component rectangles in canvas coordinates.
const HeaderSlots& headerSlots();
/// Footer bar look.
const FooterBarStyle& footerBar();
/// Footer component rectangles relative to the footer bar.
const FooterSlots& footerSlots();
/// CPU readout tile.
const ReadoutControlStyle& cpuUsageControl();
/// Latency readout tile.
const ReadoutControlStyle& latencyControl();
/// Sample-rate readout tile.
const ReadoutControlStyle& sampleRateControl();
/// Output-mode tile.
const OutputModeControlStyle& outputModeControl();
/// Oversampling tile and popup.
const OversamplingControlStyle& oversamplingControl();
/// Undo/redo (and copy/paste) buttons.
const UndoRedoControlStyle& undoRedoControl();
/// A/B compare control.
const ABControlStyle& abControl();
/// Header menu button and popup.
const MenuControlStyle& menuControl();
/// Window resize handle.
const ResizeHandleStyle& resizeHandle();
/// Preset browser popup.
const PresetBrowserStyle& presetBrowser();
/// Instrument belt (other products of the library).
const InstrumentBeltStyle& instrumentBelt();
/// Selected-instrument editor (other products of the library).
const SelectedInstrumentEditorStyle& selectedInstrumentEditor();
/// Shared voice controls (other products of the library).
const SharedVoiceControlsStyle& sharedVoiceControls();
/// Sequencer area (other products of the library).
const SequencerAreaStyle& sequencerArea();
/// Sequencer mode switch (other products of the library).
const SequencerModeSwitchStyle& sequencerModeSwitch();

} // namespace tarvesh::ui_pro::style

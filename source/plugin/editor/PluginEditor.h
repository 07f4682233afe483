#pragma once

#include "engine/core/VrelTelemetrySnapshot.h"
#include "plugin/editor/VrelBottomControls.h"
#include "ui_pro/controls/chart/CompressorChartComponent.h"
#include "ui_pro/controls/header/MenuItem.h"
#include "ui_pro/effect_editor_master/EffectEditorMaster.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
class PluginProcessor;

/// The preset name shown while no preset is loaded.
inline constexpr const char* kInitPresetName = "-- init --";

/// The two A/B compare slots.
enum class ABSlot : std::int32_t
{
    A = 0,
    B = 1,
};

/// The product's editor window: the editor shell scaled into the window, the
/// two lane charts in its chart slot and the bottom control panel in its
/// controls slot, bound to the processor's parameters. The window keeps the
/// aspect 152/75 within limits taken from the primary display; the shell is
/// laid out on its design canvas (951 high) and drawn scaled by window height /
/// 951. Holds a reference to its processor, which outlives it. Message thread.
class PluginEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    class BottomControlBindings;

    /// Width over height of the window.
    static constexpr double kAspectRatio = 152.0 / 75.0;
    /// Ticks of the refresh timer per second.
    static constexpr int kRefreshRateHz = 30;
    /// Gap between the two stacked charts and the lowest chart area that holds
    /// two.
    static constexpr int kChartGap = 10;
    static constexpr int kMinimumStackedChartHeight = 80;

    /// The window's limits and first size for one work area.
    struct WindowSizes
    {
        juce::Rectangle<int> maximum;
        juce::Rectangle<int> minimum;
        juce::Rectangle<int> initial;
    };

    /// Builds the complete editor for `processor`, starts the refresh timer and
    /// sizes the window.
    explicit PluginEditor(PluginProcessor& processor);
    /// Stops the timer first and takes the content out of the shell's slots.
    ~PluginEditor() override;

    PluginEditor(const PluginEditor&) = delete;
    PluginEditor& operator=(const PluginEditor&) = delete;

    /// Nothing: the shell covers the window and paints everything.
    void paint(juce::Graphics& g) override;
    /// The keyboard shortcuts; false for a key it does not handle.
    bool keyPressed(const juce::KeyPress& key) override;
    /// Runs layoutMaster.
    void resized() override;
    /// The host parameter index of a control (or of its nearest marked ancestor
    /// within the editor) for the host's context menu; -1 when there is none.
    int getControlParameterIndex(juce::Component& control) override;
    /// One refresh of the displays from the processor.
    void timerCallback() override;

    /// Lays the shell out on the canvas at the window's height and scales it into
    /// the window, then stacks the charts. A window without area shows the shell
    /// unscaled at its bounds.
    void layoutMaster();
    /// One chart over the whole chart area, or two stacked ones while the channel
    /// mode is L/R or M/S and the area is at least 80 high.
    void layoutChartStack();

    /// Makes lane 0 (A) or 1 (B) the one the user acts on (clamped) and tells the
    /// bindings.
    void setActiveLaneForUi(int lane);
    int getActiveLaneForUi() const { return activeLaneForUi; }

    /// The product's configuration of the shell.
    static ui_pro::effect_editor_master::EffectEditorMaster::Config makeMasterConfig();
    /// The primary display's user area, at most 1920 x 1040, at the origin.
    static juce::Rectangle<int> taskbarSafeFullHdWorkArea();
    /// The same for a given display; 1920 x 1040 without one or when its user
    /// area is not positive.
    static juce::Rectangle<int> workAreaForDisplay(const juce::Displays::Display* display);
    /// The largest bounds of the window's aspect inside the work area (1520 x 750
    /// for an empty one).
    static juce::Rectangle<int> scaledEditorBoundsForWorkArea(juce::Rectangle<int> workArea);
    /// Limits and first size for a work area: the largest bounds, half and three
    /// quarters of them.
    static WindowSizes windowSizesForWorkArea(juce::Rectangle<int> workArea);

    // Steps of construction (bindings of the presets, header actions, menu and charts) and of
    // the 30 Hz refresh (overlays, preset rows, header buttons, footer, gain-reduction panel,
    // chart meters).
    void configurePresetBindings();
    void configureUndoRedoBindings();
    void configureCopyPasteBindings();
    void configureAbCompareBindings();
    void configureMenuBindings();
    void configureChartMultibandBindings();
    void refreshMultibandOverlayFromParameters();
    void refreshPresetRows();
    void syncPresetDisplayFromProcessorState();
    void refreshHeaderActionState();
    void refreshFooterTelemetry();
    void refreshGainReductionIntelligence();
    void refreshChartMeters();
    /// Empties the clipboard and fills it with the processor's current state.
    void copyCurrentStateToClipboard();
    /// Loads the clipboard's state as one undo step; nothing while it is empty.
    void pasteStateFromClipboard();
    /// Stores the active slot's state and loads the target slot's.
    void switchAbSlot(ABSlot target);
    /// Loads a factory program.
    void loadPresetByIndex(int index);
    /// Puts every parameter back to its default.
    void resetToInit();
    /// Builds the header menu's items.
    void refreshMenuItems();

    // Presets, the header menu, undo/redo and the shortcuts: what the steps above share.
    /// Loads the program before the selector's current one (the last one from the first or from
    /// none); nothing without programs.
    void loadPreviousPreset();
    /// Loads the program after the selector's current one (the first one from the last or from
    /// none); nothing without programs.
    void loadNextPreset();
    /// Undoes the last step of the processor's undo manager, after recording the changes the
    /// parameter tree still holds back (so the step just made is the one undone and the redo
    /// history stays), then refreshes the header buttons.
    void undoLastStep();
    /// The same for redo.
    void redoNextStep();
    /// Undo (`back`) or redo as the user's edit, then the preset name and header buttons shown
    /// anew.
    void moveThroughUndoHistory(bool back);
    /// What the header menu does with a chosen item: reset, or open a link. Always false: the
    /// menu closes.
    bool handleMenuItem(const ui_pro::controls::MenuItem& item);
    /// Opens a web address in the desktop's default browser.
    static void openInDefaultBrowser(const juce::String& url);

    /// Creates the bindings of the bottom panel and of the shell controls that stand for
    /// parameters.
    void configureBottomControlBindings();
    /// Hides the footer's output level knob and fixes its oversampling readout at
    /// 1x.
    void configureFooterBindings();
    /// Hides the side panels' AUTO buttons and makes their link buttons
    /// display-only: neither stands for a parameter of this product.
    void configureSidePanels();

    /// The processor this editor shows (the base class's `processor` is the plain
    /// AudioProcessor).
    PluginProcessor& pluginProcessor;
    ui_pro::effect_editor_master::EffectEditorMaster master;
    juce::Component chartStack;
    ui_pro::controls::CompressorChartComponent chartA;
    ui_pro::controls::CompressorChartComponent chartB;
    std::unique_ptr<VrelBottomControls> bottomControls;
    std::unique_ptr<BottomControlBindings> bottomBindings;
    float uiScale = 1.0f;
    juce::MemoryBlock stateClipboard;
    std::array<juce::MemoryBlock, 2> abSlotStates;
    ABSlot activeAbSlot = ABSlot::A;
    int activeLaneForUi = 0;
    bool refreshingOverlays = false;
    /// How the header menu opens its links: replaceable, so that tests never start a browser.
    std::function<void(const juce::String& url)> openLink{ &PluginEditor::openInDefaultBrowser };

    // The refresh cycle and the chart bindings.
    /// Installs the overlay callbacks of one chart (0 `chartA`, lane A; 1 `chartB`, lane B).
    void bindChartMultiband(ui_pro::controls::CompressorChartComponent& chart, int chartIndex);
    /// Ends the crossover gestures that chart's drag began (nothing when none is open).
    void endCrossoverGestures(int chartIndex);
    /// The parameters whose gestures each chart's crossover drag began, ended exactly so even
    /// when the channel mode changes mid-drag or the editor closes mid-drag.
    std::array<std::vector<juce::RangedAudioParameter*>, 2> crossoverGestureParameters;
    /// The editor's own last good telemetry picture, returned while the engine is writing.
    VrelTelemetrySnapshot lastGoodTelemetry;

private:
    /// Limits, fixed aspect and first size from the primary display.
    void sizeWindow();
};
} // namespace tarvesh::dunmeresaucebuscomp

#pragma once

#include "ui_pro/controls/footer/EffectFooterControl.h"
#include "ui_pro/controls/footer/OutputMode.h"
#include "ui_pro/controls/footer/OversamplingActions.h"
#include "ui_pro/controls/header/ABControl.h"
#include "ui_pro/controls/header/CopyPasteControl.h"
#include "ui_pro/controls/header/MenuControl.h"
#include "ui_pro/controls/header/MenuItem.h"
#include "ui_pro/controls/header/PowerButton.h"
#include "ui_pro/controls/header/UndoRedoControl.h"
#include "ui_pro/controls/inputs/LaneBandSelectorControl.h"
#include "ui_pro/controls/meters/SmallMeter.h"
#include "ui_pro/controls/panels/EffectGlobalPanel.h"
#include "ui_pro/controls/panels/InputOutputPanel.h"
#include "ui_pro/controls/presets/PresetSelector.h"
#include "ui_pro/effect_editor_master/ChartActiveBar.h"
#include "ui_pro/effect_editor_master/ChartPlaceholderPanel.h"
#include "ui_pro/effect_editor_master/EffectSideIoPanel.h"
#include "ui_pro/layout/HeaderBar.h"
#include "ui_pro/primitives/SidePanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarvesh::ui_pro::effect_editor_master
{

/// The product-neutral editor shell: header (logo, brand, title, preset selector, undo/redo, A/B,
/// copy/paste, menu, power toggle), footer (readouts and meters), the side input/output panels, an
/// optional right bar (global panel over an input/output panel), a chart slot and a controls slot
/// with the chart active bar in a band at its top. It is laid out in design-canvas pixels (951
/// high, at least 1672 wide); its owner scales it into the window.
///
/// The owner feeds it through the setters below and reaches the public child controls to set
/// their callbacks, action bundles and values. Content handed to the slots stays the owner's: the
/// shell adds it as a child, places it and never deletes it; a content destroyed while set simply
/// leaves its slot (the slots watch their content). Message thread only.
class EffectEditorMaster : public juce::Component
{
public:
    /// The texts of the header and footer.
    struct ProductInfo
    {
        juce::String title { "Tarvesh" };         ///< product title in the header
        juce::String subtitle;                    ///< the line under the title
        juce::String version;                     ///< the footer's version label
        juce::String presetName { "-- init --" }; ///< preset shown at start
        juce::String brandName { "TARVESH" };     ///< maker word beside the logo
    };

    /// The shell's configuration, passed by value.
    struct Config
    {
        ProductInfo productInfo;
        bool abControlVisible = true;      ///< the A/B control exists and sits in the header
        float chartAreaRatio = 0.618f;     ///< chart share of the inner body (NaN 0.618, else 0.25..0.82)
        bool rightBarVisible = false;      ///< global panel and input/output panel at the right
        bool activeBandVisible = true;     ///< band row of the readout and band half of the selector
        int controlsHeaderBandHeight = 0;  ///< band atop the controls area in pixels; 0 or less: none
        int chartHeightTrim = 0;           ///< pixels taken off the computed chart height
        bool routingRowVisible = false;    ///< the chart active bar shows (in the band) with its routing row
        bool channelListenVisible = false; ///< the routing row holds the channel-listen control
    };

    /// Builds the shell at the design canvas size from the configuration (ratio sanitised), with
    /// every header control in its slot and the texts of productInfo applied.
    explicit EffectEditorMaster(Config configToUse);
    /// The same with a default configuration.
    EffectEditorMaster();
    /// Clears the header's slots first; never deletes slot content.
    ~EffectEditorMaster() override;

    EffectEditorMaster(const EffectEditorMaster&) = delete;
    EffectEditorMaster& operator=(const EffectEditorMaster&) = delete;

    // Header content and texts.

    /// Stores the name as given; the preset selector shows it in state (-1, 0) when it is the
    /// init name "-- init --" (trimmed, any case), else (0, 1); the header keeps it as given.
    void setPresetName(juce::String name);
    /// Stores both texts and shows them in the header.
    void setProductInfo(juce::String title, juce::String subtitle);
    /// Stores the version and shows it in the footer.
    void setVersion(juce::String version);
    /// Stores the brand name and shows it in the header.
    void setBrandName(juce::String brandName);
    /// The header's context label (not stored).
    void setBrandContextLabel(juce::String label);
    /// On: the header shows the label instead of the title and subtitle, the header controls hide
    /// and the close button shows. Off: the title and subtitle come back from productInfo, the
    /// controls show and the close button hides (the label argument is ignored).
    void setHeaderContextMode(bool on, juce::String label);
    /// The standard help menu entry.
    static controls::MenuItem makeStandardHelpMenuItem(bool ticked);

    /// What the preset selector's init button runs (the previous action is released).
    void setInitAction(std::function<void()> action);
    /// Runs the init action when one is set.
    void triggerInitAction();

    // Content slots (non-owning).

    /// Puts the component (or nothing, for null) in the chart slot; the same content again does
    /// nothing. A previous content is removed from the children, not deleted.
    void setChartContent(juce::Component* content);
    /// The same for the controls slot.
    void setControlsContent(juce::Component* content);
    void clearChartContent();
    void clearControlsContent();
    /// The live chart content, or null.
    juce::Component* getChartContent() const { return chartContent.live.getComponent(); }
    /// The live controls content, or null.
    juce::Component* getControlsContent() const { return controlsContent.live.getComponent(); }

    // Footer, passed on unchanged (the footer's children sanitise).

    void setFooterTelemetry(double sampleRateHz, double latencyMs, float cpuPercent);
    void setFooterFixedOversamplingRate(int factor);
    void setFooterOutputLevelKnobVisible(bool shouldBeVisible);
    void setFooterOutputMode(controls::OutputMode mode);
    /// Linear peaks: input left, input right, output left, output right.
    void setFooterMeterPeaks(float inputLeft, float inputRight, float outputLeft, float outputRight);
    void setFooterOutputMeterPeakWarningsDb(float leftDb, float rightDb,
                                            controls::SmallMeter::PeakWarning leftWarning,
                                            controls::SmallMeter::PeakWarning rightWarning);
    void setFooterInputLevelTargets(float upper, float lower);
    void setFooterOutputLevelTargets(float upper, float lower);
    void setFooterInputLevelTargetTexts(juce::String upper, juce::String lower);
    void setFooterOutputLevelTargetTexts(juce::String upper, juce::String lower);
    void setFooterMeterLinkedMode(bool shouldBeLinked);
    void setFooterInputMeterLinkedMode(bool shouldBeLinked);
    void setFooterOutputMeterLinkedMode(bool shouldBeLinked);
    void setFooterMeterMidSideMode(bool midSide);
    void setFooterMeterAutoButtonsVisible(bool shouldBeVisible);
    void setFooterOversamplingActions(controls::OversamplingActions actions);
    void clearFooterOversamplingActions();
    void resetFooterMeterMaxPeaks();

    // Input/output gain.

    /// Both side panels, then the input/output panel.
    void setLinked(bool shouldBeLinked);
    void setInputLinked(bool shouldBeLinked);
    void setOutputLinked(bool shouldBeLinked);
    void setInputAutoGain(bool shouldBeAuto);
    void setOutputAutoGain(bool shouldBeAuto);
    /// The side panels' gain title for the view ("GAIN", "GAIN L", "GAIN R", "GAIN M", "GAIN S";
    /// the right and side views use the second knob) and their link buttons (shown for every view
    /// but Stereo).
    void setInputOutputGainTitles(controls::LaneBandSelectorControl::ViewMode view);
    /// The accent of both side panels.
    void setInputOutputAccentColour(juce::Colour accent);

    // Layout options: each stores a changed value, lays out and repaints.

    /// Sanitised like the configuration's ratio; nothing when the result is the held value.
    void setChartAreaRatio(float ratio);
    /// A non-finite ratio gives 0.618, others are limited to 0.25..0.82.
    static float sanitizeChartAreaRatio(float ratio);
    void setRightBarVisible(bool shouldBeVisible);
    /// Also passed to the global panel's band row and the selector's band section.
    void setActiveBandVisible(bool shouldBeVisible);

    // Geometry, in the shell's coordinates.

    /// Between header and footer, the shell's full width.
    juce::Rectangle<int> getBodyAreaBounds() const;
    /// The right bar while shown, else empty.
    juce::Rectangle<int> getRightBarBounds() const;
    /// The chart panel and the bottom panel together (or what stands for them when empty).
    juce::Rectangle<int> getMainBodyAreaBounds() const;
    juce::Rectangle<int> getUpperBodyAreaBounds() const;
    juce::Rectangle<int> getBottomControlPanelBounds() const;
    juce::Rectangle<int> getChartSlotBounds() const;
    /// The bottom panel's inner area between the side columns, band included.
    juce::Rectangle<int> getControlsSlotBounds() const;
    /// The band atop the bottom panel's inner area; empty without a band.
    juce::Rectangle<int> getControlsHeaderBandBounds() const;

    /// Places the slot occupants and fixes their visibility and stacking.
    void updatePluggableSlotBounds();
    /// Gives the label the look of an empty slot's caption with the text.
    static void configurePlaceholder(juce::Label& label, juce::String text);

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Read-only views of the parts the owner does not drive.

    const primitives::SidePanel& getUpperBodyPanel() const { return upperBodyPanel; }
    const primitives::SidePanel& getBottomControlPanel() const { return bottomControlPanel; }
    const primitives::SidePanel& getRightBarPanel() const { return rightBarPanel; }
    const ChartPlaceholderPanel& getChartPlaceholder() const { return chartPlaceholder; }
    const juce::Label& getControlsPlaceholderLabel() const { return controlsPlaceholderLabel; }
    const controls::InputOutputPanel& getInputOutputPanel() const { return inputOutputPanel; }
    const controls::EffectFooterControl& getFooter() const { return footer; }
    const controls::PowerButton& getContextCloseButton() const { return contextCloseButton; }
    bool hasInitAction() const { return static_cast<bool>(initAction); }

    /// Runs when the user clicks the close button of the header's context mode; unset: nothing.
    std::function<void()> onHeaderContextClose;

private:
    Config shellConfig;

public:
    /// The configuration in use (change it through the setters).
    const Config& config { shellConfig };
    layout::HeaderBar header;

private:
    /// A non-owning slot: what was last set and whether it is still alive, so that a content
    /// destroyed while set counts as gone and a new one at the same address is not mistaken for it.
    struct ContentSlot
    {
        juce::Component* assigned = nullptr;
        juce::Component::SafePointer<juce::Component> live;
    };

    void setSlotContent(ContentSlot& slot, juce::Component* content);
    void buildHeaderFooterContent();
    void hideRightBar();
    void layOutSidePanels();

    primitives::SidePanel upperBodyPanel;
    primitives::SidePanel bottomControlPanel;
    primitives::SidePanel rightBarPanel;
    ChartPlaceholderPanel chartPlaceholder;

public:
    ChartActiveBar chartActiveBar;

private:
    juce::Label controlsPlaceholderLabel;
    ContentSlot chartContent;
    ContentSlot controlsContent;

public:
    EffectSideIoPanel inputPanel;
    EffectSideIoPanel outputPanel;
    controls::EffectGlobalPanel globalPanel;

private:
    controls::InputOutputPanel inputOutputPanel;
    controls::EffectFooterControl footer;

public:
    controls::PresetSelector presetSelector;
    controls::UndoRedoControl undoRedoControl;
    /// Exists only when the configuration shows the A/B control; check before use.
    std::unique_ptr<controls::ABControl> abControl;
    controls::CopyPasteControl copyPasteControl;
    controls::MenuControl menuControl;

private:
    controls::PowerButton contextCloseButton;

public:
    controls::PowerButton powerButton;

private:
    std::function<void()> initAction;
};

} // namespace tarvesh::ui_pro::effect_editor_master

/*
 * Builds the editor window, sizes it from the primary display and scales the fixed-height shell
 * into it. The constructor first places the components, then runs the binding steps, then one
 * round of every refresh, so the first frame already shows the processor's state before the 30 Hz
 * timer takes over. sizeWindow runs last; its setSize leads into resized, then layoutMaster, then
 * layoutChartStack. The chart layout reads the channel mode from the parameter tree each time it
 * runs, choosing one full chart or two stacked ones. The destructor stops the timer and closes
 * open crossover gestures before members go.
 */
#include "plugin/editor/PluginEditor.h"

#include "plugin/editor/BottomControlBindings.h"
#include "parameters/VrelParameterIds.h"
#include "plugin/editor/bindings/HostParameterIndexMark.h"
#include "plugin/editor/bindings/ParameterAccess.h"
#include "plugin/processor/PluginProcessor.h"
#include "plugin/editor/VrelManifest.h"
#include "ui_pro/style/AccentColours.h"
#include "ui_pro/style/Canvas.h"

#include <algorithm>
#include <cmath>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using ui_pro::effect_editor_master::EffectEditorMaster;

/// Both axes of both charts: -40..20 dB.
constexpr ui_pro::controls::CompressorChartComponent::TransferScale kChartScale{ -40.0f, 20.0f, -40.0f, 20.0f };

/// The work area of a full HD display less a task bar: the largest one the window is sized for.
constexpr int kWorkAreaWidth = 1920;
constexpr int kWorkAreaHeight = 1040;

/// The channel mode as the layout reads it: halves round away from zero; a non-finite value
/// counts as Stereo Linked.
int layoutChannelModeOf(float rawValue)
{
    // std::round rounds halves away from zero, so 1.5 gives 2 and -0.5 gives -1; NaN or infinity
    // gives 0.
    return std::isfinite(rawValue) ? static_cast<int>(std::round(rawValue)) : 0;
}
} // namespace

PluginEditor::PluginEditor(PluginProcessor& processorToShow)
    : juce::AudioProcessorEditor(processorToShow)
    , pluginProcessor(processorToShow)
    , master(makeMasterConfig())
{
    setWantsKeyboardFocus(true);
    addAndMakeVisible(master);
    bottomControls =
        std::make_unique<VrelBottomControls>(ui_pro::style::accentColor(ui_pro::style::AccentColorRole::Primary));

    chartA.setTransferScale(kChartScale);
    chartB.setTransferScale(kChartScale);
    // Placeholders until the first refresh names the lanes.
    chartA.setChannelWatermark("CHANNEL", "STEREO");
    chartB.setChannelWatermark("CHANNEL", "RIGHT");
    chartStack.addAndMakeVisible(chartA);
    // chartB starts hidden; layoutChartStack shows it once the channel mode asks for two charts.
    chartStack.addChildComponent(chartB);
    master.setChartContent(&chartStack);
    master.setControlsContent(bottomControls.get());
    configureSidePanels();

    configurePresetBindings();
    configureUndoRedoBindings();
    configureCopyPasteBindings();
    configureAbCompareBindings();
    configureMenuBindings();
    configureFooterBindings();
    configureBottomControlBindings();
    configureChartMultibandBindings();

    refreshMultibandOverlayFromParameters();
    refreshPresetRows();
    syncPresetDisplayFromProcessorState();
    refreshHeaderActionState();
    refreshFooterTelemetry();
    refreshGainReductionIntelligence();
    refreshChartMeters();

    startTimerHz(kRefreshRateHz);
    // Sizing comes last so the layout it triggers finds the shell, the charts and the bindings
    // already in place.
    sizeWindow();
}

void PluginEditor::sizeWindow()
{
    const auto sizes = windowSizesForWorkArea(taskbarSafeFullHdWorkArea());
    setResizable(true, true);
    setResizeLimits(sizes.minimum.getWidth(), sizes.minimum.getHeight(), sizes.maximum.getWidth(),
                    sizes.maximum.getHeight());
    // The guard keeps this safe if the editor has no constrainer.
    if (auto* boundsConstrainer = getConstrainer())
        boundsConstrainer->setFixedAspectRatio(kAspectRatio);
    setSize(sizes.initial.getWidth(), sizes.initial.getHeight());
}

juce::Rectangle<int> PluginEditor::taskbarSafeFullHdWorkArea()
{
    return workAreaForDisplay(juce::Desktop::getInstance().getDisplays().getPrimaryDisplay());
}

juce::Rectangle<int> PluginEditor::workAreaForDisplay(const juce::Displays::Display* display)
{
    if (display == nullptr || display->userArea.getWidth() <= 0 || display->userArea.getHeight() <= 0)
        return { kWorkAreaWidth, kWorkAreaHeight };
    // Clamps each side on its own: a 2560 x 1400 user area gives 1920 x 1040, while 1366 x 728
    // stays as it is; the result always sits at the origin.
    return { std::min(display->userArea.getWidth(), kWorkAreaWidth),
             std::min(display->userArea.getHeight(), kWorkAreaHeight) };
}

juce::Rectangle<int> PluginEditor::scaledEditorBoundsForWorkArea(juce::Rectangle<int> workArea)
{
    // 1520 x 750 is exactly ten times 152 x 75, so the fallback keeps the window's aspect.
    if (workArea.isEmpty())
        return { 1520, 750 };
    // juce::roundToInt rounds halves to even.
    const double width = workArea.getWidth();
    const double height = workArea.getHeight();
    // The tighter side decides: 1920 x 900 is height-bound and gives round(2.0267 * 900) = 1824 x
    // 900, while 1920 x 1040 is width-bound and gives 1920 x round(1920 / 2.0267) = 1920 x 947.
    if (width / kAspectRatio > height)
        return { juce::roundToInt(kAspectRatio * height), juce::roundToInt(height) };
    return { juce::roundToInt(width), juce::roundToInt(width / kAspectRatio) };
}

PluginEditor::WindowSizes PluginEditor::windowSizesForWorkArea(juce::Rectangle<int> workArea)
{
    const auto maximum = scaledEditorBoundsForWorkArea(workArea);
    const auto scaled = [&maximum](float factor) {
        return juce::Rectangle<int>(juce::roundToInt(factor * static_cast<float>(maximum.getWidth())),
                                    juce::roundToInt(factor * static_cast<float>(maximum.getHeight())));
    };
    // The order is maximum, minimum, initial: for a 1824 x 900 maximum that gives a 912 x 450
    // minimum and a 1368 x 675 first size.
    return { maximum, scaled(0.5f), scaled(0.75f) };
}

void PluginEditor::layoutMaster()
{
    const auto& canvas = ui_pro::style::canvas();
    const auto bounds = getLocalBounds();
    // A window or canvas with no area cannot be scaled, so the shell is drawn one to one.
    if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0 || canvas.width <= 0 || canvas.height <= 0)
    {
        uiScale = 1.0f;
        master.setTransform({});
        master.setBounds(bounds);
        return;
    }

    // Only the height sets the scale: a window 750 high over a canvas 1500 high gives 0.5, and any
    // extra width widens the shell instead.
    float scale = static_cast<float>(bounds.getHeight()) / static_cast<float>(canvas.height);
    // The negated comparison also replaces NaN with the 0.01 floor, which keeps the division below
    // finite.
    if (! (scale > 0.01f))
        scale = 0.01f;
    uiScale = scale;

    // The shell never gets narrower than the canvas; a wider window gives it more logical width,
    // e.g. 1600 wide at scale 0.5 needs 3200.
    const int shellWidth =
        std::max(canvas.width, juce::roundToInt(static_cast<float>(bounds.getWidth()) / scale));
    master.setBounds(0, 0, shellWidth, canvas.height);
    // setBounds calls resized only when the size changes, so this call makes the shell lay out
    // again on every pass.
    master.resized();
    // Scales first and then moves, so the offset stays in window pixels rather than being scaled
    // too.
    master.setTransform(juce::AffineTransform::scale(scale).translated(static_cast<float>(bounds.getX()),
                                                                        static_cast<float>(bounds.getY())));
    master.menuControl.setUiScaleFactor(scale);
    // Runs after the shell's relayout, which may have changed chartStack's bounds.
    layoutChartStack();
}

void PluginEditor::layoutChartStack()
{
    const auto area = chartStack.getLocalBounds();
    // Any non-zero mode, including codes outside the known three, stacks two charts when there is
    // room.
    const int mode = layoutChannelModeOf(rawParameterValue(pluginProcessor.apvts, param_ids::channelMode, 0.0f));
    if (mode != 0 && area.getHeight() >= kMinimumStackedChartHeight)
    {
        // For a 300-high area: top is 145, gap 10 and chart B 145 high; for 81 high: top 35, gap
        // 10 and chart B 36 high.
        const int top = std::min((area.getHeight() - kChartGap) / 2, area.getHeight());
        const int gap = std::min(kChartGap, area.getHeight() - top);
        chartA.setBounds(area.getX(), area.getY(), area.getWidth(), top);
        chartB.setBounds(area.getX(), area.getY() + top + gap, area.getWidth(), area.getHeight() - top - gap);
        chartA.setVisible(true);
        chartB.setVisible(true);
        return;
    }
    chartA.setBounds(area);
    // An empty area hides chart A rather than leaving a zero-size chart visible.
    chartA.setVisible(area.getWidth() > 0 && area.getHeight() > 0);
    chartB.setVisible(false);
}

PluginEditor::~PluginEditor()
{
    // No tick may reach members being destroyed, and the shell must not hold
    // content that goes before it does.
    stopTimer();
    // Closes any gesture a drag began on either chart, so no begun gesture is left open when the
    // editor goes mid-drag.
    endCrossoverGestures(0);
    endCrossoverGestures(1);
    master.clearChartContent();
    master.clearControlsContent();
}

void PluginEditor::paint(juce::Graphics&)
{
}

void PluginEditor::resized()
{
    layoutMaster();
}

int PluginEditor::getControlParameterIndex(juce::Component& control)
{
    // Bounding the search by the processor's parameter count keeps every index it returns within
    // the host's range.
    return findHostParameterIndex(control, *this, pluginProcessor.getParameters().size());
}

void PluginEditor::setActiveLaneForUi(int lane)
{
    // Lane 5 clamps to 1 and -3 to 0; an unchanged lane returns early, so the bindings hear only
    // real changes.
    const int clamped = std::clamp(lane, 0, 1);
    if (clamped == activeLaneForUi)
        return;
    activeLaneForUi = clamped;
    // bottomBindings is still null until configureBottomControlBindings has run in the
    // constructor.
    if (bottomBindings != nullptr)
        bottomBindings->setActiveLane(clamped);
}

EffectEditorMaster::Config PluginEditor::makeMasterConfig()
{
    EffectEditorMaster::Config config;
    config.productInfo.title = "Kestova Bus Compressor";
    config.productInfo.subtitle = manifestStrings().tagline;
    config.productInfo.version = manifestStrings().version;
    config.productInfo.presetName = kInitPresetName;
    config.productInfo.brandName = "TARVESH";
    config.abControlVisible = true;
    config.chartAreaRatio = 0.618f;
    config.rightBarVisible = false;
    config.activeBandVisible = true;
    config.controlsHeaderBandHeight = 30;
    config.chartHeightTrim = 15;
    config.routingRowVisible = true;
    config.channelListenVisible = true;
    return config;
}

void PluginEditor::configureSidePanels()
{
    for (auto* panel : { &master.inputPanel, &master.outputPanel })
    {
        panel->setAutoGainButtonVisible(false);
        auto& link = panel->linkButton;
        link.setInterceptsMouseClicks(false, false);
        link.setWantsKeyboardFocus(false);
        link.setMouseCursor(juce::MouseCursor::NormalCursor);
    }
}

void PluginEditor::configureFooterBindings()
{
    master.setFooterOutputLevelKnobVisible(false);
    master.setFooterFixedOversamplingRate(1);
}

void PluginEditor::configureBottomControlBindings()
{
    // The bindings take the whole editor, so they are created only after bottomControls and the
    // shell are in place.
    bottomBindings = std::make_unique<BottomControlBindings>(*this);
}
} // namespace tarvesh::dunmeresaucebuscomp

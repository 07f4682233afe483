// The editor window: what it builds, hands to the shell and reports to hosts.
#include "plugin/editor/PluginEditor.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/editor/bindings/KnobParameterBinding.h"
#include "plugin/editor/VrelManifest.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/ProcessorFixture.h"
#include "ui_pro/plugin/HostParameterIndexProperty.h"
#include "ui_pro/style/AccentColours.h"
#include "ui_pro/style/Canvas.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/MessageLoop.h"
#include "ui_pro/support/SimulatedMouse.h"
#include "ui_pro/support/WindowSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using ui_pro::controls::LaneBandSelectorControl;

// A processor and an editor built on it. Declaration order builds the processor first.
class PluginEditorTest : public ::testing::Test
{
protected:
    PluginProcessor processor;
    PluginEditor editor{ processor };
};

TEST(PluginEditorCreationTest, TheProcessorCreatesAnEditorHoldingIt)
{
    PluginProcessor processor;
    // The editor is created through the processor's own factory path, and the unique_ptr owns it.
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
    auto* ours = dynamic_cast<PluginEditor*>(editor.get());
    ASSERT_NE(ours, nullptr);
    // The editor's own reference and the base class's processor must both point at the same
    // processor.
    EXPECT_EQ(&ours->pluginProcessor, &processor);
    EXPECT_EQ(&editor->processor, &processor);
    EXPECT_EQ(processor.getActiveEditor(), editor.get());
    // The processor is told the editor is going before the unique_ptr deletes it, so it stops
    // reporting that editor as active.
    processor.editorBeingDeleted(editor.get());
}

TEST(PluginEditorCreationTest, ConfiguresTheShellForTheProduct)
{
    // A static call, so the shell's configuration can be checked without building an editor.
    const auto config = PluginEditor::makeMasterConfig();
    EXPECT_EQ(config.productInfo.title, "Kestova Bus Compressor");
    EXPECT_EQ(config.productInfo.subtitle, manifestStrings().tagline);
    EXPECT_EQ(config.productInfo.version, "1.0.0");
    EXPECT_EQ(config.productInfo.presetName, "-- init --");
    EXPECT_EQ(config.productInfo.brandName, "TARVESH");
    EXPECT_TRUE(config.abControlVisible);
    EXPECT_FLOAT_EQ(config.chartAreaRatio, 0.618f);
    EXPECT_FALSE(config.rightBarVisible);
    EXPECT_TRUE(config.activeBandVisible);
    EXPECT_EQ(config.controlsHeaderBandHeight, 30);
    EXPECT_EQ(config.chartHeightTrim, 15);
    EXPECT_TRUE(config.routingRowVisible);
    EXPECT_TRUE(config.channelListenVisible);
}

TEST_F(PluginEditorTest, StartsWithItsInitialStateAndTheRefreshTimerRunning)
{
    EXPECT_EQ(editor.getActiveLaneForUi(), 0);
    EXPECT_EQ(editor.activeAbSlot, ABSlot::A);
    EXPECT_EQ(editor.stateClipboard.getSize(), 0u);
    // Both A/B slots hold the state the editor opened on.
    EXPECT_FALSE(editor.abSlotStates[0].isEmpty());
    EXPECT_EQ(editor.abSlotStates[0], editor.abSlotStates[1]);
    EXPECT_FALSE(editor.refreshingOverlays);
    EXPECT_TRUE(editor.getWantsKeyboardFocus());
    EXPECT_TRUE(editor.isTimerRunning());
    // The timer period is 1000 ms divided by the refresh rate using integer division; for example,
    // 25 Hz would give 40 ms.
    EXPECT_EQ(editor.getTimerInterval(), 1000 / PluginEditor::kRefreshRateHz);
    EXPECT_NE(editor.bottomBindings, nullptr);
    EXPECT_EQ(editor.master.getParentComponent(), &editor);
    EXPECT_TRUE(editor.master.isVisible());
    EXPECT_EQ(editor.master.config.productInfo.title, "Kestova Bus Compressor");
}

TEST_F(PluginEditorTest, HandsTheChartStackAndTheBottomPanelToTheShell)
{
    EXPECT_EQ(editor.master.getChartContent(), &editor.chartStack);
    ASSERT_NE(editor.bottomControls, nullptr);
    EXPECT_EQ(editor.master.getControlsContent(), editor.bottomControls.get());
    // The bottom panel marks the active band with the primary accent colour.
    EXPECT_EQ(editor.bottomControls->activeBandAccent,
              ui_pro::style::accentColor(ui_pro::style::AccentColorRole::Primary));
    EXPECT_EQ(editor.chartA.getParentComponent(), &editor.chartStack);
    EXPECT_EQ(editor.chartB.getParentComponent(), &editor.chartStack);
    EXPECT_TRUE(editor.chartA.isVisible());
    // Only chart A shows at first. Chart B stays hidden until a split mode stacks both charts.
    EXPECT_FALSE(editor.chartB.isVisible());

    // Both charts share one transfer scale, -40 to 20 dB on input and on output, and the same
    // watermark title.
    for (const auto* chart : { &editor.chartA, &editor.chartB })
    {
        const auto& scale = chart->getTransferScale();
        EXPECT_FLOAT_EQ(scale.inputMinDb, -40.0f);
        EXPECT_FLOAT_EQ(scale.inputMaxDb, 20.0f);
        EXPECT_FLOAT_EQ(scale.outputMinDb, -40.0f);
        EXPECT_FLOAT_EQ(scale.outputMaxDb, 20.0f);
        EXPECT_EQ(chart->getChannelWatermarkTitle(), "CHANNEL");
    }
    EXPECT_EQ(editor.chartA.getChannelWatermarkValue(), "STEREO");
    // The first refresh names the hidden second chart after the linked view as well.
    EXPECT_EQ(editor.chartB.getChannelWatermarkValue(), "STEREO");
}

TEST_F(PluginEditorTest, TheSidePanelsShowNoAutoButtonAndTheirLinkButtonsOnlyDisplay)
{
    // The link buttons show for split views; clicking one must not change what it
    // shows.
    editor.master.setInputOutputGainTitles(LaneBandSelectorControl::ViewMode::Left);
    editor.master.setLinked(false);
    for (auto* panel : { &editor.master.inputPanel, &editor.master.outputPanel })
    {
        SCOPED_TRACE(panel->getTitle());
        EXPECT_FALSE(panel->isAutoGainButtonVisible());
        EXPECT_FALSE(panel->autoButton.isVisible());
        ASSERT_TRUE(panel->linkButton.isVisible());
        // Records what the button shows, so the check after the click can prove the click changed
        // nothing.
        const bool shown = panel->linkButton.getToggleState();
        ui_pro::uitest::SimulatedMouse mouse(editor);
        const auto centre = editor.getLocalArea(&panel->linkButton, panel->linkButton.getLocalBounds()).getCentre();
        mouse.click(centre.toFloat());
        EXPECT_EQ(panel->linkButton.getToggleState(), shown);
        // The button also wants no keyboard focus, so a click on it does not pull the focus away
        // from the editor.
        EXPECT_FALSE(panel->linkButton.getWantsKeyboardFocus());
    }
}

TEST_F(PluginEditorTest, TheFooterShowsNoOutputLevelKnobAndAFixedOversamplingFactor)
{
    const auto& footer = editor.master.getFooter();
    EXPECT_FALSE(footer.getOutputModeControl().isOutputLevelKnobVisible());
    // Oversampling stays at a factor of 1, and the footer cannot change it.
    EXPECT_EQ(footer.getOversamplingControl().getCurrentOversamplingFactor(), 1);
    EXPECT_FALSE(footer.getOversamplingControl().isQualityMutable());
}

TEST_F(PluginEditorTest, ReportsTheHostParameterIndexOfABoundControlForItsParts)
{
    auto& knob = editor.bottomControls->thresholdKnob;
    auto& parameter = test_support::hostParameter(processor, ids::bandMidAThresholdDb);
    // Binding the knob marks it with the parameter's host index. The mark lasts only as long as
    // the binding, as the final check shows.
    auto binding = std::make_unique<KnobParameterBinding>(parameter, knob, processor.apvts);
    const int index = parameter.getParameterIndex();
    ASSERT_GE(index, 0);

    EXPECT_EQ(editor.getControlParameterIndex(knob), index);
    // The lookup walks up from the given component. A part inside the knob finds the knob's mark,
    // while the editor, the shell and its power button find none and report -1.
    EXPECT_EQ(editor.getControlParameterIndex(knob.valueEditor), index) << "a child part reports its knob";
    EXPECT_EQ(editor.getControlParameterIndex(editor), -1);
    EXPECT_EQ(editor.getControlParameterIndex(editor.master), -1);
    EXPECT_EQ(editor.getControlParameterIndex(editor.master.powerButton), -1);

    // A property that is no index of this processor is passed over.
    knob.valueEditor.getProperties().set(ui_pro::plugin::hostParameterIndexProperty(), "oops");
    EXPECT_EQ(editor.getControlParameterIndex(knob.valueEditor), index);
    // An index equal to the parameter count is one past the last parameter, so it is out of range
    // and skipped as well.
    knob.valueEditor.getProperties().set(ui_pro::plugin::hostParameterIndexProperty(),
                                         processor.getParameters().size());
    EXPECT_EQ(editor.getControlParameterIndex(knob.valueEditor), index);
    // Nothing above the editor counts.
    juce::Component host;
    host.getProperties().set(ui_pro::plugin::hostParameterIndexProperty(), 3);
    host.addChildComponent(editor);
    EXPECT_EQ(editor.getControlParameterIndex(editor.master), -1);
    host.removeChildComponent(&editor);

    binding.reset();
    EXPECT_EQ(editor.getControlParameterIndex(knob), -1) << "unbinding removes the mark";
}

// The expected maximum, minimum and first window sizes for one work area.
struct SizeCase
{
    juce::Rectangle<int> workArea;
    juce::Rectangle<int> maximum;
    juce::Rectangle<int> minimum;
    juce::Rectangle<int> initial;
};

TEST(PluginEditorSizingTest, LimitsAndFirstSizeFollowTheWorkArea)
{
    // 1366 x 738 and 1000 x 1200 need halves rounded to even (1024.5, 505.5, 246.5).
    const SizeCase cases[] = {
        { { 1920, 1040 }, { 1920, 947 }, { 960, 474 }, { 1440, 710 } },
        { { 1366, 738 }, { 1366, 674 }, { 683, 337 }, { 1024, 506 } },
        { { 1280, 760 }, { 1280, 632 }, { 640, 316 }, { 960, 474 } },
        { { 1000, 1200 }, { 1000, 493 }, { 500, 246 }, { 750, 370 } },
        { {}, { 1520, 750 }, { 760, 375 }, { 1140, 562 } },
    };
    // In these cases the maximum takes the work area's width and sets the height from the 152:75
    // aspect. For 1920, that gives 1920 * 75 / 152 = 947.4, so 947. The minimum is half the
    // maximum (960 x 473.5, rounded to 474), and the first size is three quarters (1440 x 710.25,
    // rounded to 710). An empty work area gives 1520 x 750, which is 152:75 scaled by ten.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.workArea.toString());
        const auto sizes = PluginEditor::windowSizesForWorkArea(c.workArea);
        EXPECT_EQ(sizes.maximum, c.maximum);
        EXPECT_EQ(sizes.minimum, c.minimum);
        EXPECT_EQ(sizes.initial, c.initial);
    }
}

TEST(PluginEditorSizingTest, TheWorkAreaIsTheUserAreaUpToFullHdLessATaskBar)
{
    // Builds a main display whose total and user areas have the given size, placed away from the
    // origin. The expected work areas sit at the origin.
    const auto displayWithUserArea = [](juce::Rectangle<int> userArea) {
        juce::Displays::Display display;
        display.isMain = true;
        display.totalArea = userArea.withPosition(100, 50);
        display.userArea = userArea.withPosition(100, 50);
        return display;
    };
    // With no display, the work area is full HD less a task bar: 1920 x 1040.
    EXPECT_EQ(PluginEditor::workAreaForDisplay(nullptr), juce::Rectangle<int>(1920, 1040));
    // The height is capped at 1040 and the width at 1920, a smaller area such as 1366 x 738 is
    // kept as it is, and a zero width or height falls back to 1920 x 1040.
    const std::pair<juce::Rectangle<int>, juce::Rectangle<int>> cases[] = {
        { { 1920, 1050 }, { 1920, 1040 } }, { { 2560, 1440 }, { 1920, 1040 } }, { { 1366, 738 }, { 1366, 738 } },
        { { 0, 700 }, { 1920, 1040 } },     { { 800, 0 }, { 1920, 1040 } },
    };
    for (const auto& [userArea, expected] : cases)
    {
        SCOPED_TRACE(userArea.toString());
        const auto display = displayWithUserArea(userArea);
        EXPECT_EQ(PluginEditor::workAreaForDisplay(&display), expected);
    }
}

TEST_F(PluginEditorTest, OpensResizableAtThreeQuartersOfTheLargestSizeWithAFixedAspect)
{
    // The virtual display is 1920 x 1080: a full HD work area.
    EXPECT_EQ(editor.getWidth(), 1440);
    EXPECT_EQ(editor.getHeight(), 710);
    EXPECT_TRUE(editor.isResizable());
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    EXPECT_EQ(constrainer->getMinimumWidth(), 960);
    EXPECT_EQ(constrainer->getMinimumHeight(), 474);
    EXPECT_EQ(constrainer->getMaximumWidth(), 1920);
    EXPECT_EQ(constrainer->getMaximumHeight(), 947);
    // 152 / 75 is about 2.027, which the 1920 x 947 maximum only approximates after rounding.
    EXPECT_DOUBLE_EQ(constrainer->getFixedAspectRatio(), 152.0 / 75.0);
}

TEST_F(PluginEditorTest, AResizeKeepsTheAspectAndTheLimits)
{
    // The requests are too wide, too tall, too large and too small.
    const juce::Rectangle<int> requests[] = { { 1700, 700 }, { 1000, 900 }, { 4000, 2000 }, { 100, 40 } };
    for (const auto& request : requests)
    {
        SCOPED_TRACE(request.toString());
        editor.setBoundsConstrained(request);
        EXPECT_GE(editor.getWidth(), 960);
        EXPECT_LE(editor.getWidth(), 1920);
        EXPECT_GE(editor.getHeight(), 474);
        EXPECT_LE(editor.getHeight(), 947);
        // The 0.005 tolerance allows for rounding to whole pixels.
        EXPECT_NEAR(static_cast<double>(editor.getWidth()) / editor.getHeight(), 152.0 / 75.0, 0.005);
        // The shell keeps a fixed height of 951 and is scaled to fit the window; for example, at
        // 710 pixels high uiScale is 710 / 951, about 0.747.
        EXPECT_EQ(editor.master.getHeight(), 951) << "the shell is laid out at the canvas height";
        EXPECT_FLOAT_EQ(editor.uiScale, static_cast<float>(editor.getHeight()) / 951.0f);
    }
}

TEST_F(PluginEditorTest, ScalesTheCanvasHighShellIntoTheWindow)
{
    struct Case
    {
        int width;
        int height;
        // The shell's unscaled width is the window width divided by the scale, rounded to the
        // nearest pixel. For example, 1440 * 951 / 710 = 1928.8 gives 1929, and 960 * 951 / 474 =
        // 1926.1 gives 1926.
        int shellWidth;
    };
    for (const Case c : { Case{ 1440, 710, 1929 }, Case{ 960, 474, 1926 }, Case{ 1920, 947, 1928 } })
    {
        SCOPED_TRACE(c.width);
        editor.setSize(c.width, c.height);
        const float scale = static_cast<float>(c.height) / 951.0f;
        EXPECT_FLOAT_EQ(editor.uiScale, scale);
        EXPECT_EQ(editor.master.getBounds(), juce::Rectangle<int>(0, 0, c.shellWidth, 951));
        const auto drawn = editor.master.getBoundsInParent();
        // Drawn through the transform, the shell covers the window to within one pixel.
        EXPECT_NEAR(drawn.getHeight(), c.height, 1);
        EXPECT_NEAR(drawn.getWidth(), c.width, 1);
        EXPECT_FLOAT_EQ(editor.master.getTransform().mat00, scale);
        EXPECT_FLOAT_EQ(editor.master.getTransform().mat11, scale);
    }
}

TEST_F(PluginEditorTest, AWindowWithoutAreaShowsTheShellUnscaledAndKeepsTheCharts)
{
    const auto chartBounds = editor.chartA.getBounds();
    for (const auto& size : { juce::Point<int>{ 0, 0 }, { 500, 0 }, { 0, 300 } })
    {
        SCOPED_TRACE(size.toString());
        editor.setSize(size.x, size.y);
        // A zero width or height gives no usable scale, so the shell stays at scale 1 and takes
        // the editor's bounds.
        EXPECT_FLOAT_EQ(editor.uiScale, 1.0f);
        EXPECT_TRUE(editor.master.getTransform().isIdentity());
        EXPECT_EQ(editor.master.getBounds(), editor.getLocalBounds());
        // Chart A keeps the bounds it had at the normal size.
        EXPECT_EQ(editor.chartA.getBounds(), chartBounds);
        // The size is restored before the next case, so every case starts from the same layout.
        editor.setSize(1440, 710);
    }
}

TEST_F(PluginEditorTest, StacksTwoChartsForSplitModesWhenTheAreaIsHighEnough)
{
    struct Case
    {
        // Mode 0 shows one chart, while modes 1 and 2 are split modes that stack two charts when
        // there is room.
        float mode;
        int height;
        bool stacked;
    };
    // A height of 80 stacks the charts and 79 does not. A zero height stacks nothing and also
    // hides chart A.
    const Case cases[] = {
        { 0.0f, 300, false }, { 1.0f, 300, true }, { 2.0f, 300, true }, { 1.0f, 80, true },
        { 2.0f, 79, false },  { 1.0f, 0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.mode) + " at " + juce::String(c.height));
        test_support::setPlainNotifying(processor, ids::channelMode, c.mode);
        editor.chartStack.setBounds(5, 7, 400, c.height);
        editor.layoutChartStack();
        EXPECT_EQ(editor.chartB.isVisible(), c.stacked);
        if (c.stacked)
        {
            // The two charts share the height around a 10-pixel gap. At 300 high, top is (300 -
            // 10) / 2 = 145, so chart B starts at 155 and is 145 high; at 80 high, each chart is
            // 35 and chart B starts at 45.
            const int top = (c.height - 10) / 2;
            EXPECT_EQ(editor.chartA.getBounds(), juce::Rectangle<int>(0, 0, 400, top));
            EXPECT_EQ(editor.chartB.getBounds(), juce::Rectangle<int>(0, top + 10, 400, c.height - top - 10));
            EXPECT_TRUE(editor.chartA.isVisible());
        }
        else
        {
            EXPECT_EQ(editor.chartA.getBounds(), juce::Rectangle<int>(0, 0, 400, c.height));
            // When not stacked, chart A fills the stack and is hidden only at zero height.
            EXPECT_EQ(editor.chartA.isVisible(), c.height > 0);
        }
    }
}

TEST_F(PluginEditorTest, TheChartStackFillsTheShellsChartSlot)
{
    EXPECT_EQ(editor.chartStack.getBounds(), editor.master.getChartSlotBounds());
    EXPECT_EQ(editor.chartA.getBounds(), editor.chartStack.getLocalBounds());
    EXPECT_EQ(editor.bottomControls->getBounds(), editor.master.getControlsSlotBounds());
}

// Writes pictures of the editor at its first and minimum sizes, then in channel mode 2 with two
// stacked charts.
TEST_F(PluginEditorTest, Gallery)
{
    for (const auto& [state, width, height] :
         { std::tuple{ "initial", 1440, 710 }, std::tuple{ "minimum", 960, 474 } })
    {
        editor.setSize(width, height);
        EXPECT_TRUE(ui_pro::uitest::writeGalleryPicture(editor, "PluginEditor", state));
    }
    test_support::setPlainNotifying(processor, ids::channelMode, 2.0f);
    editor.setSize(1440, 710);
    EXPECT_TRUE(ui_pro::uitest::writeGalleryPicture(editor, "PluginEditor", "initial-mid-side"));
}

TEST_F(PluginEditorTest, TheActiveLaneIsClampedToTheTwoLanes)
{
    // Only lanes 0 and 1 exist, so anything above 1 becomes 1 and anything below 0 becomes 0.
    for (const auto& [lane, expected] : { std::pair{ 1, 1 }, { 5, 1 }, { 0, 0 }, { -3, 0 } })
    {
        editor.setActiveLaneForUi(lane);
        EXPECT_EQ(editor.getActiveLaneForUi(), expected) << lane;
    }
}

TEST(PluginEditorLifetimeTest, ClosesWhileItsTimerRunsAndALaterEditorStartsAfresh)
{
    PluginProcessor processor;
    // Split lanes: Stereo Linked would send the active lane back to A on the first tick.
    test_support::setPlainNotifying(processor, ids::channelMode, 1.0f);
    // Each round opens an editor on the same processor, selects lane 1, shows it and lets the
    // timer tick before closing it.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        auto editor = std::make_unique<PluginEditor>(processor);
        editor->setActiveLaneForUi(1);
        editor->setVisible(true);
        editor->addToDesktop(0);
        // A few ticks of the refresh timer, which refreshes only what the X server shows; each adds
        // a point to the charts' history.
        ASSERT_TRUE(ui_pro::uitest::pumpUntilViewable(*editor)) << "the editor's window never showed";
        // The point count before waiting. Two more points prove that at least two refresh ticks
        // ran.
        const int points = editor->chartA.getHistoryPointCount();
        ASSERT_TRUE(ui_pro::uitest::pumpUntil([&] { return editor->chartA.getHistoryPointCount() >= points + 2; }))
            << "the refresh never ran";
        // In this split mode, the ticks left lane 1 selected.
        EXPECT_EQ(editor->getActiveLaneForUi(), 1);
        // The editor is deleted while it is still on the desktop and its timer is running.
        editor.reset(); // closed while shown
        auto next = std::make_unique<PluginEditor>(processor);
        // The new editor starts at lane 0, so the earlier editor's selected lane did not carry
        // over to it.
        EXPECT_EQ(next->getActiveLaneForUi(), 0);
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

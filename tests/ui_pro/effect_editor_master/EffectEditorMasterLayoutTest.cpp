// The shell's layout in design-canvas pixels: the banded configuration at the canvas width and at
// the width of the editor's window aspect, the default shell, the right bar, and the degenerate
// sizes and settings where panels collapse.
#include "ui_pro/effect_editor_master/EffectEditorMaster.h"

#include "ui_pro/effect_editor_master/ShellTestSupport.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvesh::ui_pro::effect_editor_master
{
namespace
{

using R = juce::Rectangle<int>;
using Configure = std::function<void(EffectEditorMaster::Config&)>;

/// Every rectangle the layout decides; an empty expectation means "empty" (and, for the panels
/// that hide, hidden).
struct Geometry
{
    // chart is compared with the chart slot, the upper body area, the upper body panel and the
    // chart placeholder. rightBar also decides whether the global and input/output panels are
    // visible.
    R header, footer, body, chart, bottom, input, output, controls, band, bar, rightBar, mainBody;
};

/// How a case's geometry differs from the banded shell at the canvas size.
using Amend = std::function<void(Geometry&)>;

// configure edits the banded config, width and height size the shell, and amend turns the
// banded-canvas geometry into this case's expectation.
struct LayoutCase
{
    const char* name;
    Configure configure;
    int width;
    int height;
    Amend amend;
};

/// The banded shell at 1672 x 951, the reference every other case changes.
const Geometry kBandedCanvas { .header = { 0, 0, 1672, 68 },
                               .footer = { 12, 883, 1648, 56 },
                               .body = { 0, 68, 1672, 815 },
                               .chart = { 10, 78, 1652, 470 },
                               .bottom = { 10, 558, 1652, 315 },
                               .input = { 20, 598, 190, 265 },
                               .output = { 1462, 598, 190, 265 },
                               .controls = { 220, 568, 1232, 295 },
                               .band = { 20, 568, 1632, 30 },
                               .bar = { 220, 568, 1232, 30 },
                               .rightBar = {},
                               .mainBody = { 10, 78, 1652, 795 } };

void expectGeometry(const EffectEditorMaster& shell, const Geometry& e)
{
    EXPECT_EQ(shell.header.getBounds(), e.header);
    EXPECT_EQ(shell.getFooter().getBounds(), e.footer);
    EXPECT_EQ(shell.getBodyAreaBounds(), e.body);
    EXPECT_EQ(shell.getChartSlotBounds(), e.chart);
    EXPECT_EQ(shell.getUpperBodyAreaBounds(), e.chart);
    EXPECT_EQ(shell.getUpperBodyPanel().getBounds(), e.chart);
    EXPECT_EQ(shell.getBottomControlPanelBounds(), e.bottom);
    EXPECT_EQ(shell.inputPanel.getBounds(), e.input);
    EXPECT_EQ(shell.outputPanel.getBounds(), e.output);
    // Visibility is checked through emptiness: each of these panels must be visible exactly when
    // its expected rectangle is non-empty.
    EXPECT_EQ(shell.inputPanel.isVisible(), ! e.input.isEmpty());
    EXPECT_EQ(shell.outputPanel.isVisible(), ! e.output.isEmpty());
    EXPECT_EQ(shell.getControlsSlotBounds(), e.controls);
    EXPECT_EQ(shell.getControlsHeaderBandBounds(), e.band);
    EXPECT_EQ(shell.chartActiveBar.getBounds(), e.bar);
    EXPECT_EQ(shell.chartActiveBar.isVisible(), ! e.bar.isEmpty());
    EXPECT_EQ(shell.getRightBarBounds(), e.rightBar);
    EXPECT_EQ(shell.globalPanel.isVisible(), ! e.rightBar.isEmpty());
    EXPECT_EQ(shell.getInputOutputPanel().isVisible(), ! e.rightBar.isEmpty());
    EXPECT_EQ(shell.getMainBodyAreaBounds(), e.mainBody);
    // The placeholders follow their slots while no content is set.
    EXPECT_EQ(shell.getChartPlaceholder().getBounds(), e.chart);
    EXPECT_EQ(shell.getChartPlaceholder().isVisible(), ! e.chart.isEmpty());
    EXPECT_EQ(shell.getControlsPlaceholderLabel().getBounds(), e.controls);
    EXPECT_EQ(shell.getControlsPlaceholderLabel().isVisible(), ! e.controls.isEmpty());
}

void runLayoutCases(std::initializer_list<LayoutCase> cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case starts from bandedConfig, so a case that wants the defaults has to replace
        // the whole config.
        auto config = bandedConfig();
        c.configure(config);
        EffectEditorMaster shell(config);
        shell.setSize(c.width, c.height);
        shell.resized(); // as the product does after setting the size: the layout runs in any case
        // The expectation is copied, so amend changes this case only and never the shared
        // reference.
        auto expected = kBandedCanvas;
        c.amend(expected);
        expectGeometry(shell, expected);
    }
}

const Configure banded = [](EffectEditorMaster::Config&) {};
// Assigning a default-constructed Config throws away every banded setting at once.
const Configure plain = [](EffectEditorMaster::Config& c) { c = EffectEditorMaster::Config {}; };

/// The default shell's main column at the canvas height: chart round(785 x 0.618) = 485 high,
/// no band, so the bottom panel and side panels start 15 and 25 px lower than in the banded one.
void defaultColumn(Geometry& g, int mainWidth)
{
    g.chart = { 10, 78, mainWidth, 485 };
    // The bottom panel sits 10 below the chart, at 78 + 485 + 10 = 573. It ends at 873 with the
    // main body, which leaves it 300 high.
    g.bottom = { 10, 573, mainWidth, 300 };
    g.band = {};
    g.bar = {};
}

/// Everything between header and footer collapsed.
void noBody(Geometry& g)
{
    // All the panels inside the body are emptied in one chained assignment. Header, footer, body
    // and main body are left for each case to set.
    g.chart = g.bottom = g.input = g.output = g.controls = g.band = g.bar = g.rightBar = {};
}

TEST(EffectEditorMasterLayoutTest, TheBandedShellAtTheCanvasAndTheWindowAspectWidths)
{
    runLayoutCases({
        { "canvas 1672 x 951", banded, 1672, 951, [](Geometry&) {} },
        { "window aspect 1929 x 951", banded, kWindowAspectShellWidth, 951,
          [](Geometry& g)
          {
              // The window-aspect width adds 1929 - 1672 = 257 px. Output moves right by 257,
              // while the chart, bottom panel, band, controls and bar grow by 257. Input and every
              // vertical coordinate stay put.
              g.header = { 0, 0, 1929, 68 };
              g.footer = { 12, 883, 1905, 56 };
              g.body = { 0, 68, 1929, 815 };
              g.chart = { 10, 78, 1909, 470 };
              g.bottom = { 10, 558, 1909, 315 };
              g.output = { 1719, 598, 190, 265 };
              g.controls = { 220, 568, 1489, 295 };
              g.band = { 20, 568, 1889, 30 };
              g.bar = { 220, 568, 1489, 30 };
              g.mainBody = { 10, 78, 1909, 795 };
          } },
    });
}

TEST(EffectEditorMasterLayoutTest, TheHeaderGroupFollowsTheRightEdgeOfAWiderShell)
{
    struct Case
    {
        const char* name;
        std::function<const juce::Component*(const EffectEditorMaster&)> component;
        int canvasX;
    };
    const Case cases[] = {
        { "power", [](const EffectEditorMaster& s) { return &s.powerButton; }, 1074 },
        { "preset selector", [](const EffectEditorMaster& s) { return &s.presetSelector; }, 1114 },
        { "undo/redo", [](const EffectEditorMaster& s) { return &s.undoRedoControl; }, 1408 },
        { "A/B", [](const EffectEditorMaster& s) { return s.abControl.get(); }, 1494 },
        { "copy/paste", [](const EffectEditorMaster& s) { return &s.copyPasteControl; }, 1572 },
        { "menu", [](const EffectEditorMaster& s) { return &s.menuControl; }, 1620 },
        { "context close", [](const EffectEditorMaster& s) { return &s.getContextCloseButton(); }, 1626 },
    };
    EffectEditorMaster shell(bandedConfig());
    shell.setSize(kWindowAspectShellWidth, 951);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each member of the header group keeps its canvas x plus the same 257 px, so the group
        // holds its distance from the right edge. Every member sits at y 18.
        EXPECT_EQ(c.component(shell)->getX(), c.canvasX + 257);
        EXPECT_EQ(c.component(shell)->getY(), 18);
    }
}

TEST(EffectEditorMasterLayoutTest, BandAndRoutingRowSettings)
{
    runLayoutCases({
        { "default shell: no band, the full ratio", plain, 1672, 951,
          [](Geometry& g)
          {
              defaultColumn(g, 1652);
              g.input = { 20, 583, 190, 280 };
              g.output = { 1462, 583, 190, 280 };
              g.controls = { 220, 583, 1232, 280 };
          } },
        { "band 0 with the routing row: no bar, side panels 10 below the top",
          [](EffectEditorMaster::Config& c) { c.controlsHeaderBandHeight = 0; }, 1672, 951,
          [](Geometry& g)
          {
              // With no band, the side panels start at the controls' top, 558 + 10 = 568. They run
              // to 863, 295 high.
              g.input = { 20, 568, 190, 295 };
              g.output = { 1462, 568, 190, 295 };
              g.band = g.bar = {};
          } },
        { "band without the routing row: band kept, bar hidden",
          [](EffectEditorMaster::Config& c) { c.routingRowVisible = false; }, 1672, 951,
          [](Geometry& g) { g.bar = {}; } },
        { "band as high as the panel: no room for side panels",
          [](EffectEditorMaster::Config& c) { c.controlsHeaderBandHeight = 500; }, 1672, 951,
          [](Geometry& g)
          {
              // The 500 band is cut to the panel's inner height, 315 - 20 = 295, which leaves
              // nothing for the side panels, so they are hidden.
              g.input = g.output = {};
              g.band = { 20, 568, 1632, 295 };
              g.bar = { 220, 568, 1232, 295 };
          } },
    });
}

TEST(EffectEditorMasterLayoutTest, TheRightBarTakesTheRightOfTheBody)
{
    const Configure rightBar = [](EffectEditorMaster::Config& c)
    {
        c = EffectEditorMaster::Config {};
        c.rightBarVisible = true;
    };
    runLayoutCases({
        { "canvas", rightBar, 1672, 951,
          [](Geometry& g)
          {
              // The right bar takes 260 at the body's right edge, 1662 - 260 = 1402, plus a 10
              // gap. The main column narrows by 270 to 1382, and output and controls shift or
              // shrink by the same 270.
              defaultColumn(g, 1382);
              g.input = { 20, 583, 190, 280 };
              g.output = { 1192, 583, 190, 280 };
              g.controls = { 220, 583, 962, 280 };
              g.rightBar = { 1402, 78, 260, 795 };
              g.mainBody = { 10, 78, 1382, 795 };
          } },
        { "body 280 wide: the bar takes all, the main column is empty", rightBar, 280, 951,
          [](Geometry& g)
          {
              noBody(g);
              g.header = { 0, 0, 280, 68 };
              g.footer = { 12, 883, 256, 56 };
              g.body = { 0, 68, 280, 815 };
              // At 280 wide the body's inner width is 260, exactly the bar, so the main column is
              // left 0 wide.
              g.rightBar = { 10, 78, 260, 795 };
              g.mainBody = { 10, 78, 0, 795 };
          } },
    });

    // Built without setSize, this shell is expected to report the canvas-size right bar. Inside
    // it, the global panel and the input/output panel are inset 10 and split 775 px of height as
    // 382 + 10 + 383.
    EffectEditorMaster::Config config;
    config.rightBarVisible = true;
    EffectEditorMaster shell(config);
    EXPECT_EQ(shell.globalPanel.getBounds(), R(1412, 88, 240, 382));
    EXPECT_EQ(shell.getInputOutputPanel().getBounds(), R(1412, 480, 240, 383));
    EXPECT_EQ(shell.getRightBarPanel().getBounds(), R(1402, 78, 260, 795));
}

TEST(EffectEditorMasterLayoutTest, DegenerateSizesAndSettingsCollapsePanels)
{
    runLayoutCases({
        { "100 high: nothing between header and footer", plain, 1672, 100,
          [](Geometry& g)
          {
              noBody(g);
              // After the 68 px header only 32 px remain. The footer shrinks to 20 above its 12 px
              // bottom margin, and the body is left 0 high.
              g.footer = { 12, 68, 1648, 20 };
              g.body = { 0, 68, 1672, 0 };
              g.mainBody = { 10, 78, 1652, 0 };
          } },
        { "40 high: the header takes it all", plain, 1672, 40,
          [](Geometry& g)
          {
              noBody(g);
              // At 40 high the header itself is cut to the shell's height, and the footer and body
              // are 0 high at y 40.
              g.header = { 0, 0, 1672, 40 };
              g.footer = { 12, 40, 1648, 0 };
              g.body = { 0, 40, 1672, 0 };
              g.mainBody = { 10, 50, 1652, 0 };
          } },
        { "trim above the chart height: no chart",
          [](EffectEditorMaster::Config& c) { c.chartHeightTrim = 600; }, 1672, 951,
          [](Geometry& g)
          {
              // A trim of 600 exceeds the 485 chart height, so the chart is 0 high. The bottom
              // panel starts 10 below it at 88 and runs to 873, 785 high.
              g.chart = { 10, 78, 1652, 0 };
              g.bottom = { 10, 88, 1652, 785 };
              g.input = { 20, 128, 190, 735 };
              g.output = { 1462, 128, 190, 735 };
              g.controls = { 220, 98, 1232, 765 };
              g.band = { 20, 98, 1632, 30 };
              g.bar = { 220, 98, 1232, 30 };
              g.mainBody = { 10, 88, 1652, 785 };
          } },
        { "bottom panel 42 wide: no side columns", plain, 62, 951,
          [](Geometry& g)
          {
              // 62 wide leaves a 42-wide bottom panel. All of its 22 px inner width goes to the
              // controls, which is too little for side columns.
              defaultColumn(g, 42);
              g.header = { 0, 0, 62, 68 };
              g.footer = { 12, 883, 38, 56 };
              g.body = { 0, 68, 62, 815 };
              g.input = g.output = {};
              g.controls = { 20, 583, 22, 280 };
              g.mainBody = { 10, 78, 42, 795 };
          } },
        { "bottom panel 43 wide: one-pixel side columns", plain, 63, 951,
          [](Geometry& g)
          {
              defaultColumn(g, 43);
              g.header = { 0, 0, 63, 68 };
              g.footer = { 12, 883, 39, 56 };
              g.body = { 0, 68, 63, 815 };
              // At 43 wide the inner 23 px split as 1 + 10 + 1 + 10 + 1, putting input at 20,
              // controls at 31 and output at 42.
              g.input = { 20, 583, 1, 280 };
              g.output = { 42, 583, 1, 280 };
              g.controls = { 31, 583, 1, 280 };
              g.mainBody = { 10, 78, 43, 795 };
          } },
    });
}

TEST(EffectEditorMasterLayoutTest, ContentFollowsItsSlotAndHidesWithAnEmptyOne)
{
    auto config = bandedConfig();
    config.chartHeightTrim = 600;
    EffectEditorMaster shell(config);
    juce::Component chart;
    juce::Component controls;
    shell.setChartContent(&chart);
    shell.setControlsContent(&controls);
    // With an empty chart slot, the chart content is hidden and zero-sized, and its placeholder
    // hides too. The controls content takes the controls slot of the trim-600 layout.
    EXPECT_FALSE(chart.isVisible());
    EXPECT_TRUE(chart.getBounds().isEmpty());
    EXPECT_FALSE(shell.getChartPlaceholder().isVisible());
    EXPECT_TRUE(controls.isVisible());
    EXPECT_EQ(controls.getBounds(), R(220, 98, 1232, 765));

    shell.setChartAreaRatio(0.82f); // round(785 x 0.82) = 644, 44 above the trim
    // Changing only the ratio lays the shell out again, so the chart reappears 44 high without a
    // resize.
    EXPECT_TRUE(chart.isVisible());
    EXPECT_EQ(chart.getBounds(), R(10, 78, 1652, 44));

    // setSize alone lays the shell out again. At 100 high the body collapses, so the controls
    // content and the controls placeholder both hide.
    shell.setSize(1672, 100);
    EXPECT_FALSE(controls.isVisible());
    EXPECT_FALSE(shell.getControlsPlaceholderLabel().isVisible());
}

} // namespace
} // namespace tarvesh::ui_pro::effect_editor_master

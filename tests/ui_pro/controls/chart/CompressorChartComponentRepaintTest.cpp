// What the chart repaints, and what a repaint paints on screen: only what changed, and never what
// lies behind the chart, also inside a scaled parent as the editor shows it.
#include "ui_pro/controls/chart/CompressorChartComponent.h"

#include "ui_pro/controls/chart/CompressorChartTestSupport.h"
#include "ui_pro/primitives/SidePanel.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/PaintMeasurement.h"
#include "ui_pro/support/RepaintCounter.h"
#include "ui_pro/support/ScopedDesktopWindow.h"
#include "ui_pro/support/WindowSystem.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace tarvesh::ui_pro::controls
{
namespace
{

using namespace charttest;

/// The window scale of the editor at 1440 x 710.
constexpr float kEditorScale1440 = 0.74658f;

void pushPoint(CompressorChartComponent& chart, float inputDb)
{
    chart.setSignalHistoryValuesDb(inputDb, inputDb, inputDb - 3.0f, inputDb - 3.0f, 2.0f, 2.0f);
}

TEST(CompressorChartComponentRepaint, AFlatHistoryRepaintsOnlyUntilEveryShownPointIsTheSame)
{
    CompressorChartComponent chart;
    chart.setBounds(0, 0, 600, 300);
    for (int i = 0; i < 300; ++i)
        pushPoint(chart, -20.0f); // wrapped, all alike
    uitest::RepaintCounter repaints(chart);
    pushPoint(chart, -20.0f);
    EXPECT_EQ(repaints.count(), 0);

    pushPoint(chart, -10.0f);
    EXPECT_EQ(repaints.count(), 1);
    // The odd point scrolls through the 240 shown and leaves with the 240th push after it.
    int lastRepaintingPush = 0;
    for (int push = 1; push <= 300; ++push)
    {
        const int before = repaints.count();
        pushPoint(chart, -20.0f);
        if (repaints.count() > before)
            lastRepaintingPush = push;
    }
    EXPECT_EQ(lastRepaintingPush, 240);
    EXPECT_EQ(repaints.count(), 1 + 240);
}

TEST(CompressorChartComponentRepaint, BeforeTheRingIsFullEqualPointsKeepTheTracesAsTheyAre)
{
    CompressorChartComponent chart;
    chart.setBounds(0, 0, 600, 300);
    uitest::RepaintCounter repaints(chart);
    pushPoint(chart, -20.0f); // one point draws nothing
    EXPECT_EQ(repaints.count(), 0);
    pushPoint(chart, -20.0f); // two draw flat traces
    EXPECT_EQ(repaints.count(), 1);
    for (int i = 0; i < 20; ++i)
        pushPoint(chart, -20.0f); // the same flat traces over more points
    EXPECT_EQ(repaints.count(), 1);
    pushPoint(chart, -20.00005f); // within the tolerance
    EXPECT_EQ(repaints.count(), 1);
    pushPoint(chart, -19.0f);
    EXPECT_EQ(repaints.count(), 2);
}

TEST(CompressorChartComponentRepaint, EachChangeRepaintsOnlyItsOwnArea)
{
    using Change = std::function<void(CompressorChartComponent&)>;
    struct Case
    {
        const char* name;
        Change change;
        bool plot; ///< the plotting area, else the meter column
    };
    const Case cases[] = {
        { "history", [](auto& c) { pushPoint(c, -6.0f); }, true },
        { "curve", [](auto& c) { c.setTransferCurve({ -30.0f, 2.0f, 0.0f, true }); }, true },
        { "band curves",
          [](auto& c) { c.setBandTransferCurves(threeVisibleBands(juce::Colours::red, juce::Colours::green,
                                                                  juce::Colours::blue)); },
          true },
        { "watermark", [](auto& c) { c.setChannelWatermark("CHANNEL", "LEFT"); }, true },
        { "meters", [](auto& c) { c.setMeterValuesDb(-12.0f, -12.0f, 6.0f, 6.0f); }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompressorChartComponent chart;
        chart.setBounds(0, 0, 600, 300);
        chart.setTransferScale(kEditorScale);
        pushPoint(chart, -20.0f);
        pushPoint(chart, -20.0f);
        uitest::RepaintCounter repaints(chart);
        c.change(chart);
        ASSERT_GT(repaints.count(), 0);
        const auto expected = c.plot ? chart.getPlotRepaintBounds() : chart.getMeterRepaintBounds();
        EXPECT_EQ(repaints.requestedArea().getBounds(), expected);
    }

    CompressorChartComponent chart;
    chart.setBounds(0, 0, 600, 300);
    // The plotting area (473 px) with the 6 px its marks reach past its right edge; the four
    // meters (x 528..598) with their readouts, 10 px past each side, from y 2, within the chart.
    EXPECT_EQ(chart.getPlotRepaintBounds(), juce::Rectangle<int>(0, 0, 479, 300));
    EXPECT_EQ(chart.getMeterRepaintBounds(), juce::Rectangle<int>(518, 2, 82, 298));
}

/// A window like the editor's: a shell scaled into it, with a metal panel behind the chart. The
/// scale puts the chart's edges on whole pixels of the window: where they fall between pixels,
/// the partial pixels along them show the chart and what lies behind it, and both paint there.
struct ScaledShellWindow
{
    static constexpr float kScale = 0.75f;

    ScaledShellWindow()
    {
        window.setSize(juce::roundToInt(800.0f * kScale), juce::roundToInt(400.0f * kScale));
        shell.setBounds(0, 0, 800, 400);
        shell.setTransform(juce::AffineTransform::scale(kScale));
        window.addAndMakeVisible(shell);
        panel.setBounds(0, 0, 800, 400);
        shell.addAndMakeVisible(panel);
        chart.setBounds(48, 40, 700, 320);
        chart.setTransferScale(kEditorScale);
        chart.setMultibandOverlayVisible(true);
        chart.multibandOverlay.setCrossoverHz(250.0f, 2500.0f);
        chart.setBandTransferCurves(threeVisibleBands(juce::Colours::red, juce::Colours::green, juce::Colours::blue));
        shell.addAndMakeVisible(chart);
    }

    juce::Component window;
    juce::Component shell;
    primitives::SidePanel panel;
    CompressorChartComponent chart;
};

TEST(CompressorChartComponentRepaint, OnScreenAMovingHistoryPaintsNeitherTheChartNorWhatIsBehindIt)
{
    ScaledShellWindow view;
    uitest::ScopedDesktopWindow desktop(view.window);
    ASSERT_NE(desktop.getPeer(), nullptr);
    pushPoint(view.chart, -20.0f);
    pushPoint(view.chart, -20.0f);
    ASSERT_TRUE(uitest::pumpUntilViewable(view.window)) << "the window never showed";

    uitest::PaintCounter windowPaints(view.window);
    uitest::PaintCounter shellPaints(view.shell);
    uitest::PaintCounter chartPaints(view.chart);
    uitest::PaintCounter overlayPaints(view.chart.multibandOverlay);
    const auto resetAll = [&]
    {
        for (auto* counter : { &windowPaints, &shellPaints, &chartPaints, &overlayPaints })
            counter->reset();
    };
    // What is waiting, the counters' own repaint requests among it.
    ASSERT_TRUE(uitest::paintThrough(shellPaints)) << "the window never painted";
    // What one step paints, once the window painted it; each step inside the chart.
    bool stepPainted = false;
    const auto measure = [&](const std::function<void()>& step)
    {
        return uitest::measureWithoutUnaskedPaints(shellPaints,
                                                   [&]
                                                   {
                                                       resetAll();
                                                       step();
                                                       stepPainted = uitest::paintThrough(chartPaints);
                                                   });
    };

    float inputDb = -8.0f; // each measurement moves the history on
    ASSERT_TRUE(measure([&] { pushPoint(view.chart, inputDb--); }))
        << "a paint nothing in the window asked for came with every step measured";
    ASSERT_TRUE(stepPainted) << "the window never painted the step";
    EXPECT_EQ(overlayPaints.paints(), 1); // it lies over the plotting area, which was painted
    EXPECT_EQ(windowPaints.paints(), 0);
    EXPECT_EQ(shellPaints.paints(), 0);
    EXPECT_EQ(chartPaints.paints(), 0);

    // The meters' layer stays inside the chart's rounded corners: along the chart's edges the
    // chart and what lies behind it paint, but only there.
    float meterDb = -8.0f; // each measurement moves the meters
    ASSERT_TRUE(measure([&] {
        view.chart.setMeterValuesDb(meterDb, meterDb, 4.0f, 4.0f);
        --meterDb;
    })) << "a paint nothing in the window asked for came with every step measured";
    ASSERT_TRUE(stepPainted) << "the window never painted the step";
    EXPECT_EQ(overlayPaints.paints(), 0);
    EXPECT_EQ(windowPaints.paints(), 0);
    const auto meters = view.chart.getMeterRepaintBounds();
    for (const auto& painted : chartPaints.paintedRegion())
        EXPECT_TRUE(meters.expanded(2).contains(painted));
    for (const auto& painted : shellPaints.paintedRegion())
        EXPECT_TRUE((meters + view.chart.getPosition()).expanded(2).contains(painted));
}

TEST(CompressorChartComponentRepaint, TheLayersPaintTheChartsOwnPictureAtTheEditorsScale)
{
    CompressorChartComponent chart;
    chart.setBounds(0, 0, 700, 320);
    chart.setTransferScale(kEditorScale);
    chart.setChannelWatermark("CHANNEL", "LEFT");
    chart.setBandTransferCurves(threeVisibleBands(juce::Colours::red, juce::Colours::green, juce::Colours::blue));
    chart.setMeterValuesDb(-12.0f, -10.0f, 6.0f, 5.0f);
    for (int i = 0; i < 60; ++i)
        pushPoint(chart, -30.0f + static_cast<float>(i % 17));

    for (const float scale : { 1.0f, kEditorScale1440, 0.4984f })
    {
        SCOPED_TRACE(scale);
        // The chart drawn by its own paint alone, and as JUCE paints it: its layers over it.
        const int w = juce::roundToInt(700.0f * scale);
        const int h = juce::roundToInt(320.0f * scale);
        const auto alone = uitest::renderDrawing(w, h,
                                                 [&](juce::Graphics& g)
                                                 {
                                                     g.addTransform(juce::AffineTransform::scale(scale));
                                                     chart.paint(g);
                                                 });
        const auto layered = uitest::renderComponent(chart, scale);
        ASSERT_EQ(alone.getBounds(), layered.getBounds());
        int largest = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                largest = std::max(largest, uitest::channelDistance(alone.getPixelAt(x, y), layered.getPixelAt(x, y)));
        EXPECT_LE(largest, 2); // no seam, no gap: at most the smoothing of a shifted edge
    }
}

} // namespace
} // namespace tarvesh::ui_pro::controls

// A pair of footer meter rows: layout, readouts, targets, linked mode, the AUTO buttons that never
// show, and the target drag for an owner that lets the pair take the mouse.
#include "support/NonFiniteFloats.h"
#include "ui_pro/controls/meters/MeterPair.h"

#include "ui_pro/controls/HeaderControlTestSupport.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <utility>
#include <vector>

namespace tarvesh::ui_pro::controls
{
namespace
{

using PeakWarning = SmallMeter::PeakWarning;

// Readout colours: the red when a peak warning shows, the grey for plain values and dashes.
const juce::Colour kWarningRed { 0xffff5451 };
const juce::Colour kReadoutGrey { 0xffaab2ba };

float dbToLinear(float db)
{
    // Converts dB to linear amplitude at 20 dB per decade: -20 gives 0.1, 0 gives 1 and 20 gives
    // 10.
    return std::pow(10.0f, db / 20.0f);
}

/// The input pair in its 459 x 48 footer slot.
struct InputPair
{
    // In this slot the layout test puts the meters at (46, 7, 363, 11) and (46, 29, 363, 11),
    // which later point tests rely on.
    InputPair() { pair.setSize(459, 48); }
    MeterPair pair { "IN L", "IN R" };
};

TEST(MeterPairTest, StartsLinkedDisplayOnlyWithDashReadouts)
{
    InputPair f;
    EXPECT_EQ(f.pair.getRowLabelText(0), "IN L");
    EXPECT_EQ(f.pair.getRowLabelText(1), "IN R");
    EXPECT_TRUE(f.pair.isLinkedMode());
    EXPECT_FALSE(f.pair.areAutoButtonsVisible());
    EXPECT_FLOAT_EQ(f.pair.getLevelTarget(0), 0.5f);
    EXPECT_FLOAT_EQ(f.pair.getLevelTarget(1), 0.5f);
    EXPECT_EQ(f.pair.getReadoutText(0), "-");
    EXPECT_EQ(f.pair.getReadoutText(1), "-");
    // Both flags start true, so reading false proves the call wrote them.
    bool interceptsSelf = true, interceptsChildren = true;
    f.pair.getInterceptsMouseClicks(interceptsSelf, interceptsChildren);
    EXPECT_FALSE(interceptsSelf);
    EXPECT_FALSE(interceptsChildren);
}

TEST(MeterPairTest, LaysOutTwoRowsOfLabelAndMeter)
{
    struct Case
    {
        const char* name;
        int width;
        int height;
        juce::Rectangle<int> label0, label1, meter0, meter1;
    };
    // Labels sit at x 4 and are 36 wide; meters start at x 46 and take the width minus 96 (459
    // gives 363, 432 gives 336, 200 gives 104), with at least 1 px when that is 0. Rows split the
    // height minus 4 into two 22 px halves from y 2, each meter 5 px below its row top and 11
    // high; a 5 px height collapses both rows to y 2.
    const Case cases[] = {
        { "input slot", 459, 48, { 4, 2, 36, 22 }, { 4, 24, 36, 22 }, { 46, 7, 363, 11 }, { 46, 29, 363, 11 } },
        { "output slot", 432, 48, { 4, 2, 36, 22 }, { 4, 24, 36, 22 }, { 46, 7, 336, 11 }, { 46, 29, 336, 11 } },
        { "too low", 200, 5, { 4, 2, 36, 0 }, { 4, 2, 36, 0 }, { 46, 2, 104, 1 }, { 46, 2, 104, 1 } },
        { "too narrow", 96, 48, { 4, 2, 36, 22 }, { 4, 24, 36, 22 }, { 46, 7, 1, 11 }, { 46, 29, 1, 11 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeterPair pair("A", "B");
        pair.setSize(c.width, c.height);
        EXPECT_EQ(pair.getMeter(0).getBounds(), c.meter0);
        EXPECT_EQ(pair.getMeter(1).getBounds(), c.meter1);
        // Collects the Label children in child order; exactly two must exist, in row order.
        std::vector<juce::Rectangle<int>> labelBounds;
        for (auto* child : pair.getChildren())
            if (auto* label = dynamic_cast<juce::Label*>(child))
                labelBounds.push_back(label->getBounds());
        EXPECT_EQ(labelBounds, std::vector<juce::Rectangle<int>>({ c.label0, c.label1 }));
    }
}

TEST(MeterPairTest, ReadoutsShowWarningsThenThePeakThenADash)
{
    struct Case
    {
        const char* name;
        float peakDb; // fed as a linear level
        PeakWarning warning;
        const char* text;
        bool red;
    };
    // A warning replaces the value in red; otherwise the peak shows with one decimal, capped at
    // 12.0 (20 dB reads 12.0), and a dash appears at or below the floor, which lies between -47.95
    // and -47.8.
    const Case cases[] = {
        { "clamp at silence", -100.0f, PeakWarning::Clamp, "CLAMP", true },
        { "clip below zero", -20.0f, PeakWarning::Clip, "CLIP", true },
        { "just above the floor", -47.8f, PeakWarning::None, "-47.8", false },
        { "at the floor", -47.95f, PeakWarning::None, "-", false },
        { "zero", 0.0f, PeakWarning::None, "0.0", false },
        { "over the top", 20.0f, PeakWarning::None, "12.0", false },
        { "a fraction", -12.34f, PeakWarning::None, "-12.3", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        InputPair f;
        // Row 1 is fed NaN and must read as a dash.
        f.pair.setPeaks(dbToLinear(c.peakDb), kNaN);
        // Overlay dB values are 0 for both rows; only row 0 gets the warning from the case.
        f.pair.setPeakOverlaysDb(0.0f, 0.0f, c.warning, PeakWarning::None);
        EXPECT_EQ(f.pair.getReadoutText(0), c.text);
        EXPECT_EQ(f.pair.getReadoutColour(0), c.red ? kWarningRed : kReadoutGrey);
        EXPECT_EQ(f.pair.getReadoutText(1), "-");
        EXPECT_EQ(f.pair.getReadoutText(7), f.pair.getReadoutText(1)); // rows are clamped
    }
}

TEST(MeterPairTest, ReadoutsArePaintedRightOfTheMeters)
{
    InputPair f;
    f.pair.setPeaks(1.0f, 1.0f);
    // Row 0 carries a Clip warning and row 1 none, so the rendered readouts must differ in colour.
    f.pair.setPeakOverlaysDb(1.0f, 0.0f, PeakWarning::Clip, PeakWarning::None);
    const auto image = uitest::renderComponent(f.pair);
    const auto readoutArea = [&f](int row)
    {
        const auto meter = f.pair.getMeter(row).getBounds();
        // Readouts are looked for in a 40 px wide box starting 6 px right of each meter and
        // reaching 4 px above and below it.
        return juce::Rectangle<int>(meter.getRight() + 6, meter.getY() - 4, 40, meter.getHeight() + 8);
    };
    EXPECT_GT(uitest::countPixelsNear(image, readoutArea(0), kWarningRed, 30), 5);
    EXPECT_GT(uitest::countPixelsNear(image, readoutArea(1), kReadoutGrey, 30), 5);
    EXPECT_EQ(uitest::countPixelsNear(image, readoutArea(1), kWarningRed, 30), 0);
}

TEST(MeterPairTest, PeaksAndOverlaysRepaintAtEveryCall)
{
    InputPair f;
    uitest::RepaintCounter repaints(f.pair);
    // Even overlay values that change nothing must request a repaint.
    f.pair.setPeakOverlaysDb(-60.0f, -60.0f, PeakWarning::None, PeakWarning::None); // nothing changes
    EXPECT_GE(repaints.count(), 1);
    repaints.reset();
    f.pair.setPeaks(0.0f, 0.0f);
    EXPECT_GE(repaints.count(), 1);
}

TEST(MeterPairTest, TargetsAreSanitizedAndRepaintOnlyOnAChange)
{
    struct Case
    {
        const char* name;
        float in0, in1, out0, out1;
    };
    // NaN as the first target resets to 0.5, NaN as the second copies the first, and finite values
    // are clamped to 0..1.
    const Case cases[] = { { "both NaN", kNaN, kNaN, 0.5f, 0.5f },
                           { "second NaN takes the first", 0.3f, kNaN, 0.3f, 0.3f },
                           { "clamped", -1.0f, 2.0f, 0.0f, 1.0f },
                           { "first NaN", kNaN, 0.25f, 0.5f, 0.25f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        InputPair f;
        // Presetting 0.9 makes every case a real change, so exactly one repaint follows and
        // repeating the same call adds none.
        f.pair.setLevelTargetNormalised(0.9f, 0.9f);
        uitest::RepaintCounter repaints(f.pair);
        f.pair.setLevelTargetNormalised(c.in0, c.in1);
        EXPECT_FLOAT_EQ(f.pair.getLevelTarget(0), c.out0);
        EXPECT_FLOAT_EQ(f.pair.getLevelTarget(1), c.out1);
        EXPECT_EQ(repaints.count(), 1);
        f.pair.setLevelTargetNormalised(c.in0, c.in1);
        EXPECT_EQ(repaints.count(), 1);
    }
}

TEST(MeterPairTest, UnchangedLabelsTextsOrModeDoNothing)
{
    InputPair f;
    uitest::RepaintCounter repaints(f.pair);
    // Each call here repeats the pair's current state, and toggling the AUTO buttons changes
    // nothing that shows, so no repaint is allowed.
    f.pair.setRowLabels("IN L", "IN R");
    f.pair.setLevelTargetTexts({}, {});
    f.pair.setLinkedMode(true);
    f.pair.setAutoButtonsVisible(true);
    f.pair.setAutoButtonsVisible(false);
    EXPECT_EQ(repaints.count(), 0);

    f.pair.setRowLabels("IN M", "IN S");
    EXPECT_EQ(f.pair.getRowLabelText(0), "IN M");
    EXPECT_EQ(f.pair.getRowLabelText(1), "IN S");
    EXPECT_GE(repaints.count(), 1);
    repaints.reset();
    // Setting the first text to "-18 dB" while the second stays empty is one change and must cause
    // one repaint.
    f.pair.setLevelTargetTexts("-18 dB", "");
    EXPECT_EQ(f.pair.getLevelTargetText(0), "-18 dB");
    EXPECT_EQ(repaints.count(), 1);
}

TEST(MeterPairTest, TheAutoButtonsNeverShow)
{
    InputPair f;
    const auto expectHidden = [&f]
    {
        EXPECT_FALSE(f.pair.getAutoButton(0).isVisible());
        EXPECT_FALSE(f.pair.getAutoButton(1).isVisible());
        EXPECT_FALSE(f.pair.areAutoButtonsVisible());
    };
    expectHidden();
    // The AUTO buttons exist as children of the pair with their label set; later calls that ask
    // for them, unlink the rows or resize the pair leave them hidden.
    EXPECT_EQ(f.pair.getAutoButton(0).textOverride, "AUTO");
    EXPECT_EQ(f.pair.getAutoButton(0).getParentComponent(), &f.pair);
    f.pair.setAutoButtonsVisible(true);
    expectHidden();
    f.pair.setLinkedMode(false);
    f.pair.setAutoButtonsVisible(true);
    f.pair.setSize(500, 60);
    expectHidden();
}

TEST(MeterPairTest, RowsUnderAPointAndTheirTargets)
{
    // Meters span x 46 to 408; row 0 covers y 7 to 17 and row 1 y 29 to 39, so adding 8 px gives
    // -1 to 25 and 21 to 47.
    InputPair f; // meters (46, 7, 363, 11) and (46, 29, 363, 11); rows reach 8 px beyond
    struct Case
    {
        int x, y;
        int linkedRow, unlinkedRow;
    };
    // Row 0 reaches y -1..25 and row 1 y 21..47; where they overlap row 0 wins.
    const Case cases[] = { { 46, -2, -1, -1 }, { 46, -1, 0, 0 },   { 200, 21, 0, 0 },   { 200, 25, 0, 0 },
                           { 200, 26, 0, 1 },  { 408, 47, 0, 1 },  { 409, 30, -1, -1 }, { 45, 30, -1, -1 },
                           { 200, 48, -1, -1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        f.pair.setLinkedMode(true);
        // In linked mode every hit reports row 0; unlinked, y 26 to 47 reports row 1.
        EXPECT_EQ(f.pair.rowForPoint({ c.x, c.y }), c.linkedRow);
        f.pair.setLinkedMode(false);
        EXPECT_EQ(f.pair.rowForPoint({ c.x, c.y }), c.unlinkedRow);
    }
    // The position maps along the meter's last pixel span: (227 - 46) / (408 - 46) = 181 / 362 =
    // 0.5; positions past the end clamp to 1, and row 5 is accepted here too.
    EXPECT_FLOAT_EQ(f.pair.normalisedForPoint({ 46, 30 }, 1), 0.0f);
    EXPECT_FLOAT_EQ(f.pair.normalisedForPoint({ 408, 30 }, 1), 1.0f);
    EXPECT_FLOAT_EQ(f.pair.normalisedForPoint({ 227, 30 }, 1), 0.5f);
    EXPECT_FLOAT_EQ(f.pair.normalisedForPoint({ 900, 30 }, 5), 1.0f);
}

TEST(MeterPairTest, AnOwnerThatLetsThePairTakeTheMouseCanDragTargets)
{
    InputPair f;
    // The pair only receives mouse events when its owner turns on intercepting for the pair
    // itself.
    f.pair.setInterceptsMouseClicks(true, false);
    std::vector<std::pair<int, float>> changes;
    std::vector<int> begins, ends;
    f.pair.onLevelTargetGestureBegin = [&](int row) { begins.push_back(row); };
    f.pair.onLevelTargetChanged = [&](int row, float target) { changes.emplace_back(row, target); };
    f.pair.onLevelTargetGestureEnd = [&](int row) { ends.push_back(row); };
    // With no target text set, the tooltip shows the row label and the target as a percentage with
    // one decimal.
    EXPECT_EQ(f.pair.tooltipForPoint({ 100, 12 }), "IN L target: 50.0%");

    headertest::HostedControl hosted(f.pair, 520, 90);
    uitest::SimulatedMouse mouse(hosted.host);
    mouse.press(headertest::HostedControl::at(46.0f, 34.0f)); // linked: row 1's bar drives both
    mouse.dragTo(headertest::HostedControl::at(408.0f, 34.0f));
    mouse.release();
    // In linked mode the gesture and changes are reported for row 0 even though row 1's bar was
    // pressed, and both targets move.
    EXPECT_EQ(begins, std::vector<int>({ 0 }));
    EXPECT_EQ(ends, std::vector<int>({ 0 }));
    ASSERT_FALSE(changes.empty());
    // The drag ran from the meter's first column to its last, so the values run from 0 to 1.
    EXPECT_EQ(changes.front(), std::make_pair(0, 0.0f));
    EXPECT_EQ(changes.back(), std::make_pair(0, 1.0f));
    EXPECT_FLOAT_EQ(f.pair.getLevelTarget(0), 1.0f);
    EXPECT_FLOAT_EQ(f.pair.getLevelTarget(1), 1.0f);

    f.pair.setLinkedMode(false);
    f.pair.setLevelTargetTexts("", "-14 LUFS");
    // Unlinked, a press with no drag sets row 1 to the start of its bar and leaves row 0 at 1.
    mouse.press(headertest::HostedControl::at(46.0f, 34.0f)); // now only row 1
    mouse.release();
    EXPECT_FLOAT_EQ(f.pair.getLevelTarget(0), 1.0f);
    EXPECT_FLOAT_EQ(f.pair.getLevelTarget(1), 0.0f);
    EXPECT_EQ(ends.back(), 1);
    // Once a target text is set, the tooltip shows that text in place of the percentage.
    EXPECT_EQ(f.pair.getTooltip(), "IN R target: -14 LUFS");
    mouse.moveTo(headertest::HostedControl::at(300.0f, 85.0f)); // out of the pair: mouse exit
    EXPECT_EQ(f.pair.getTooltip(), "");
}

TEST(MeterPairTest, GalleryOfLevelsAndWarnings)
{
    MeterPair pair("OUT L", "OUT R");
    pair.setSize(432, 48);
    pair.setPeaks(dbToLinear(-3.0f), dbToLinear(-14.0f));
    // The second, lower peaks test that held maxima stay at the earlier values.
    pair.setPeaks(dbToLinear(-9.0f), dbToLinear(-20.0f)); // the held maxima stay above
    pair.setPeakOverlaysDb(0.4f, -6.0f, PeakWarning::Clip, PeakWarning::None);
    // Painted at double scale into an 864 x 96 image over a dark fill, for the gallery.
    const auto image = uitest::renderDrawing(432 * 2, 48 * 2,
                                             [&pair](juce::Graphics& g)
                                             {
                                                 g.addTransform(juce::AffineTransform::scale(2.0f));
                                                 pair.paintEntireComponent(g, true);
                                             },
                                             juce::Colour(0xff07090b));
    EXPECT_TRUE(uitest::writeGalleryImage(image, "MeterPair", "output-clip-and-overlay"));
}

} // namespace
} // namespace tarvesh::ui_pro::controls

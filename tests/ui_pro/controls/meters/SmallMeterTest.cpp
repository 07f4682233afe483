// The footer's level bar: dB mapping, ballistics on a test clock, the held maximum, the overlay
// marker and what each setter repaints.
#include "support/NonFiniteFloats.h"
#include "ui_pro/controls/meters/SmallMeter.h"

#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace tarvesh::ui_pro::controls
{
namespace
{

using PeakWarning = SmallMeter::PeakWarning;

const juce::Colour kWarningRed { 0xffff5451 };

/// A meter whose clock the test sets (milliseconds).
struct ClockedMeter
{
    ClockedMeter()
    {
        meter.setClock([this] { return nowMs; });
        meter.setSize(363, 11);
    }

    /// Feeds a level at the given time.
    void feed(double atMs, float linear)
    {
        nowMs = atMs;
        meter.setPeak(linear);
    }

    double nowMs = 0.0;
    SmallMeter meter;
};

TEST(SmallMeterTest, LinearToDbFollowsItsTable)
{
    struct Case
    {
        float linear;
        float db;
    };
    const Case cases[] = { { 0.0f, -48.0f },       { -0.5f, -48.0f },   { 0.000001f, -48.0f }, { kNaN, -48.0f },
                           { -kInf, -48.0f },      { 0.00001f, -48.0f }, { 0.01f, -40.0f },    { 0.5f, -6.0206f },
                           { 1.0f, 0.0f },         { 2.0f, 6.0206f },   { 10.0f, 12.0f },      { kInf, 12.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.linear);
        EXPECT_NEAR(SmallMeter::linearToDb(c.linear), c.db, 0.0005f);
    }
}

TEST(SmallMeterTest, ThePeakJumpsUpAndFallsAt36DbPerSecond)
{
    ClockedMeter f;
    struct Step
    {
        double atMs;
        float linear;
        float fallingDb;
    };
    const Step steps[] = {
        { 100000.0, 1.0f, 0.0f },   // the first update applies no fall: nothing to measure from
        { 100500.0, 0.0f, -18.0f }, // half a second of silence later
        { 100750.0, 0.0f, -27.0f },
        { 100750.0, 0.1f, -20.0f }, // a higher level lifts the bar at once
        { 100800.0, 0.05f, -21.8f }, // falls 1.8 dB, still above -26 dB
        { 102800.0, 0.0f, -48.0f }, // never below the floor
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.atMs);
        f.feed(step.atMs, step.linear);
        EXPECT_NEAR(f.meter.getFallingPeakDb(), step.fallingDb, 0.01f);
    }
    EXPECT_FLOAT_EQ(f.meter.getHeldMaxDb(), 0.0f); // held until a reset
}

TEST(SmallMeterTest, TheBarNeverFallsBelowTheCurrentLevel)
{
    ClockedMeter f;
    f.feed(5000.0, 1.0f);
    f.feed(9000.0, 0.5f); // four seconds would fall to -48; the level holds it at -6
    EXPECT_NEAR(f.meter.getFallingPeakDb(), -6.0206f, 0.001f);
}

TEST(SmallMeterTest, AClockThatStandsStillOrRunsBackDoesNotLiftTheBar)
{
    ClockedMeter f;
    f.feed(5000.0, 1.0f);
    f.feed(5500.0, 0.0f);
    f.feed(5200.0, 0.0f); // back in time
    EXPECT_NEAR(f.meter.getFallingPeakDb(), -18.0f, 0.01f);
    f.feed(5200.0, 0.0f);
    EXPECT_NEAR(f.meter.getFallingPeakDb(), -18.0f, 0.01f);
}

TEST(SmallMeterTest, NaNCountsAsSilenceAndNeverSticks)
{
    ClockedMeter f;
    f.feed(1000.0, kNaN);
    EXPECT_FLOAT_EQ(f.meter.getFallingPeakDb(), -48.0f);
    EXPECT_FLOAT_EQ(f.meter.getHeldMaxDb(), -48.0f);

    f.feed(2000.0, 1.0f);
    f.feed(2500.0, kNaN);
    EXPECT_NEAR(f.meter.getFallingPeakDb(), -18.0f, 0.01f);
    EXPECT_FLOAT_EQ(f.meter.getHeldMaxDb(), 0.0f);
    f.feed(2600.0, 0.5f);
    EXPECT_NEAR(f.meter.getFallingPeakDb(), -6.0206f, 0.001f);
}

TEST(SmallMeterTest, TheHeldMaximumOnlyRisesUntilAReset)
{
    ClockedMeter f;
    f.feed(1000.0, 0.5f);
    f.feed(1100.0, 1.0f);
    f.feed(9000.0, 0.1f);
    EXPECT_FLOAT_EQ(f.meter.getHeldMaxDb(), 0.0f);

    f.meter.setPeakOverlayDb(3.0f, PeakWarning::Clip);
    uitest::RepaintCounter repaints(f.meter);
    f.meter.resetMaxPeak();
    EXPECT_EQ(repaints.count(), 1);
    EXPECT_FLOAT_EQ(f.meter.getHeldMaxDb(), -48.0f);
    EXPECT_FLOAT_EQ(f.meter.getOverlayDb(), -48.0f);
    EXPECT_EQ(f.meter.getWarning(), PeakWarning::None);
    f.feed(9100.0, 0.1f);
    EXPECT_FLOAT_EQ(f.meter.getHeldMaxDb(), -20.0f);
}

TEST(SmallMeterTest, OverlaysAreSanitizedAndRepaintOnlyOnAChange)
{
    SmallMeter meter;
    meter.setSize(100, 10);
    uitest::RepaintCounter repaints(meter);
    struct Step
    {
        float db;
        PeakWarning warning;
        float stored;
        int repaints;
    };
    const Step steps[] = {
        { kNaN, PeakWarning::None, -48.0f, 0 },   { -60.0f, PeakWarning::None, -48.0f, 0 },
        { 20.0f, PeakWarning::None, 12.0f, 1 },   { 12.0f, PeakWarning::None, 12.0f, 1 },
        { 12.0f, PeakWarning::Clamp, 12.0f, 2 },  { -3.0f, PeakWarning::Clamp, -3.0f, 3 },
        { -kInf, PeakWarning::Clamp, -48.0f, 4 },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.db);
        meter.setPeakOverlayDb(step.db, step.warning);
        EXPECT_FLOAT_EQ(meter.getOverlayDb(), step.stored);
        EXPECT_EQ(meter.getWarning(), step.warning);
        EXPECT_EQ(repaints.count(), step.repaints);
    }
}

TEST(SmallMeterTest, EveryPeakRepaintsAndTheBarColourOnlyOnAChange)
{
    SmallMeter meter;
    meter.setSize(100, 10);
    uitest::RepaintCounter repaints(meter);
    meter.setPeak(0.0f);
    meter.setPeak(0.0f);
    EXPECT_EQ(repaints.count(), 2);

    repaints.reset();
    const auto before = uitest::renderComponent(meter);
    meter.setBarColour(juce::Colour(0xff6a7178)); // the initial colour
    EXPECT_EQ(repaints.count(), 0);
    meter.setBarColour(juce::Colours::red);
    EXPECT_EQ(repaints.count(), 1);
    EXPECT_EQ(meter.getBarColour(), juce::Colours::red);
    EXPECT_TRUE(uitest::imagesEqual(before, uitest::renderComponent(meter))); // the bar keeps its law
}

TEST(SmallMeterTest, TheOverlayMarkerIsWhiteRedWithAWarningAndAbsentWhenLow)
{
    SmallMeter meter;
    meter.setSize(101, 10); // 0 dB sits at x = 100 x 48/60 = 80; the marker starts at 79
    const auto markerColumn = juce::Rectangle<int>(79, 0, 2, 10);

    meter.setPeakOverlayDb(0.0f, PeakWarning::None);
    auto image = uitest::renderComponent(meter);
    EXPECT_EQ(uitest::countPixelsNear(image, markerColumn, juce::Colours::white, 40), 20);

    meter.setPeakOverlayDb(0.0f, PeakWarning::Clip);
    image = uitest::renderComponent(meter);
    EXPECT_EQ(uitest::countPixelsNear(image, markerColumn, kWarningRed, 20), 20);
    // A dark halo one pixel either side.
    EXPECT_LT(uitest::pixelAt(image, 78, 5).getBrightness(), 0.2f);
    EXPECT_LT(uitest::pixelAt(image, 81, 5).getBrightness(), 0.2f);

    meter.setPeakOverlayDb(12.0f, PeakWarning::Clip); // the top end keeps inside: x 99
    image = uitest::renderComponent(meter);
    EXPECT_EQ(uitest::countPixelsNear(image, { 99, 0, 2, 10 }, kWarningRed, 20), 20);

    meter.setPeakOverlayDb(-47.95f, PeakWarning::Clip); // at or below -47.9: no marker
    image = uitest::renderComponent(meter);
    EXPECT_EQ(uitest::countPixelsNear(image, image.getBounds(), kWarningRed, 40), 0);
}

} // namespace
} // namespace tarvesh::ui_pro::controls

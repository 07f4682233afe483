/*
 * Tests the crossover handle: a component that maps a frequency to a column on a logarithmic axis,
 * repairs its axis and clamp settings, and reports drags through start, change and end callbacks.
 * Most tests build a bare handle, set bounds, config or clamp range, and read back the frequency,
 * the column or the repaint count. The mouse tests use a fixture that records callbacks in firing
 * order, so each gesture can be checked as one event sequence. The painting tests render the
 * handle and check sampled pixels for the idle dashed line, the dragging accent and tiny sizes.
 */
#include "support/NonFiniteFloats.h"
#include "ui_pro/controls/chart/DraggableCrossoverHandle.h"
#include "ui_pro/controls/chart/HitForwardingHandle.h"

#include "ui_pro/controls/DarkBackdrop.h"
#include "ui_pro/controls/PaintAtSize.h"
#include "ui_pro/style/StyleSheet.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarvesh::ui_pro::controls
{
namespace
{

using Handle = DraggableCrossoverHandle;
using Config = DraggableCrossoverHandle::Config;

// Largest finite float. The repair cases expect it wherever a repaired maximum would overflow: a
// bad maximum is replaced by 1000 × minimum (100 → 100000, 30 → 30000), and 1e38 × 1000 is out of
// range.
constexpr float kMaxFloat = std::numeric_limits<float>::max();

/// A handle whose three callbacks write what they saw into one event list.
struct RecordingHandle
{
    // The lambdas capture this and write into one shared list, so the test sees how start, change
    // and end are ordered across all three callbacks.
    RecordingHandle()
    {
        handle.onDragStarted = [this] { events.push_back("start"); };
        handle.onFrequencyChanged = [this](float hz)
        {
            events.push_back("change");
            reported.push_back(hz);
        };
        handle.onDragEnded = [this] { events.push_back("end"); };
    }

    // The forwarding subclass lets the mouse tests check that presses off the grab band reach the
    // component underneath.
    HitForwardingHandle handle;
    std::vector<juce::String> events;
    // Holds only the values passed to onFrequencyChanged, in order, so they can be checked apart
    // from the event names.
    std::vector<float> reported;
};

// Checks all four fields, so a repair that fixes one bound but moves another is still caught.
void expectConfig(const Config& actual, const Config& expected)
{
    EXPECT_FLOAT_EQ(actual.minHz, expected.minHz);
    EXPECT_FLOAT_EQ(actual.maxHz, expected.maxHz);
    EXPECT_FLOAT_EQ(actual.clampMinHz, expected.clampMinHz);
    EXPECT_FLOAT_EQ(actual.clampMaxHz, expected.clampMaxHz);
}

bool isFiniteConfig(const Config& c)
{
    return std::isfinite(c.minHz) && std::isfinite(c.maxHz) && std::isfinite(c.clampMinHz) &&
           std::isfinite(c.clampMaxHz);
}

TEST(DraggableCrossoverHandle, NewHandleIsALowMidHandleAt250HzOnTheDefaultAxis)
{
    Handle handle;
    EXPECT_EQ(handle.getRole(), Handle::Role::LowMid);
    EXPECT_FLOAT_EQ(handle.getFrequencyHz(), 250.0f);
    expectConfig(handle.getConfig(), { 20.0f, 20000.0f, 20.0f, 20000.0f });
    EXPECT_FALSE(handle.isDragging());
    EXPECT_EQ(handle.getBounds(), juce::Rectangle<int>(0, 0, 12, 200));
    // A new handle has no callbacks set; the drag and set tests depend on a handle firing nothing
    // until one is wired.
    EXPECT_FALSE(handle.onDragStarted || handle.onFrequencyChanged || handle.onDragEnded);
}

// A role change resets the frequency to that role's default (250 Hz low/mid, 2500 Hz mid/high) and
// then clamps it. Setting the role the handle already has leaves the frequency alone.
TEST(DraggableCrossoverHandle, RoleChangeMovesToTheRoleDefaultWithinTheClampRange)
{
    Handle handle;
    handle.setFrequencyHz(400.0f);
    handle.setRole(Handle::Role::LowMid); // unchanged role: the frequency stays
    EXPECT_FLOAT_EQ(handle.getFrequencyHz(), 400.0f);
    handle.setRole(Handle::Role::MidHigh);
    EXPECT_FLOAT_EQ(handle.getFrequencyHz(), 2500.0f);
    handle.setRole(Handle::Role::LowMid); // the earlier 400 Hz is not kept
    EXPECT_FLOAT_EQ(handle.getFrequencyHz(), 250.0f);

    // With the clamp at 1000..2000, the mid/high default of 2500 Hz is pinned to 2000.
    handle.setClampRange(1000.0f, 2000.0f);
    handle.setRole(Handle::Role::MidHigh);
    EXPECT_FLOAT_EQ(handle.getFrequencyHz(), 2000.0f);
    handle.setRole(static_cast<Handle::Role>(7)); // any other role counts as mid/high
    EXPECT_FLOAT_EQ(handle.getFrequencyHz(), 2000.0f);
}

TEST(DraggableCrossoverHandle, SetConfigRepairsEveryFieldAndStaysFinite)
{
    struct Case
    {
        const char* name;
        Config input;
        Config expected;
    };
    // Rules traced by the table: a minimum that is not finite or not positive resets the axis to
    // 20..20000. A maximum not above the minimum, or not finite, becomes 1000 × minimum, capped at
    // the largest float. Crossed clamp bounds are swapped. Clamp bounds that are not finite fall
    // back to the axis ends.
    const Case cases[] = {
        { "non-positive minimum, inverted maximum", { 0.0f, 10.0f, 5.0f, 50000.0f }, { 20.0f, 20000.0f, 20.0f, 20000.0f } },
        { "maximum below minimum", { 100.0f, 50.0f, 200.0f, 300.0f }, { 100.0f, 100000.0f, 200.0f, 300.0f } },
        { "crossed clamp bounds", { 20.0f, 20000.0f, 3000.0f, 2000.0f }, { 20.0f, 20000.0f, 2000.0f, 3000.0f } },
        { "negative minimum", { -5.0f, 20000.0f, 20.0f, 20000.0f }, { 20.0f, 20000.0f, 20.0f, 20000.0f } },
        { "NaN minimum", { kNaN, 20000.0f, 20.0f, 20000.0f }, { 20.0f, 20000.0f, 20.0f, 20000.0f } },
        { "infinite minimum", { kInf, 20000.0f, 20.0f, 20000.0f }, { 20.0f, 20000.0f, 20.0f, 20000.0f } },
        { "NaN maximum", { 30.0f, kNaN, 40.0f, 50.0f }, { 30.0f, 30000.0f, 40.0f, 50.0f } },
        { "infinite maximum", { 30.0f, kInf, 40.0f, 50.0f }, { 30.0f, 30000.0f, 40.0f, 50.0f } },
        { "negative infinite maximum", { 30.0f, -kInf, 40.0f, 50.0f }, { 30.0f, 30000.0f, 40.0f, 50.0f } },
        { "NaN clamp bounds", { 20.0f, 20000.0f, kNaN, kNaN }, { 20.0f, 20000.0f, 20.0f, 20000.0f } },
        { "infinite clamp bounds", { 20.0f, 20000.0f, kInf, -kInf }, { 20.0f, 20000.0f, 20.0f, 20000.0f } },
        { "huge minimum", { 1.0e38f, 1.0f, 1.0e38f, 1.0e38f }, { 1.0e38f, kMaxFloat, 1.0e38f, 1.0e38f } },
        { "largest minimum", { kMaxFloat, kNaN, kNaN, 5.0f }, { kMaxFloat, kMaxFloat, kMaxFloat, kMaxFloat } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Handle handle;
        handle.setConfig(c.input);
        expectConfig(handle.getConfig(), c.expected);
        EXPECT_TRUE(isFiniteConfig(handle.getConfig()));
        EXPECT_TRUE(std::isfinite(handle.getFrequencyHz()));
        // Column 5 lies inside the default 12 px width, so this checks the pixel-to-Hz mapping on
        // the repaired axis as well as the stored fields.
        EXPECT_TRUE(std::isfinite(handle.xToHzInternal(5)));
    }
}

TEST(DraggableCrossoverHandle, ClampHzPinsIntoTheClampRangeAndTheAxis)
{
    Handle handle;
    // The crossed clamp 3000/2000 is stored as 2000..3000, and the default 250 Hz is moved up to
    // its lower edge.
    handle.setConfig({ 20.0f, 20000.0f, 3000.0f, 2000.0f });
    EXPECT_FLOAT_EQ(handle.getFrequencyHz(), 2000.0f); // 250 Hz moved into the new range
    struct Case
    {
        const char* name;
        float input;
        float expected;
    };
    // Values outside the range pin to the nearer edge. NaN and both infinities read as the lower
    // edge, 2000 Hz.
    for (const auto& c : { Case { "below", 100.0f, 2000.0f }, Case { "above", 5000.0f, 3000.0f },
                           Case { "inside", 2500.0f, 2500.0f }, Case { "NaN", kNaN, 2000.0f },
                           Case { "+inf", kInf, 2000.0f }, Case { "-inf", -kInf, 2000.0f } })
    {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(handle.clampHz(c.input), c.expected);
    }
}

TEST(DraggableCrossoverHandle, SetClampRangeOrdersLimitsAndMovesTheFrequencyIntoThem)
{
    Handle handle;
    handle.setBounds(0, 0, 401, 100);
    uitest::RepaintCounter repaints(handle);

    // Reversed limits are ordered, giving 1000..5000. The 250 Hz frequency is moved up to 1000,
    // and because it changed the handle repaints.
    handle.setClampRange(5000.0f, 1000.0f);
    EXPECT_FLOAT_EQ(handle.getConfig().clampMinHz, 1000.0f);
    EXPECT_FLOAT_EQ(handle.getConfig().clampMaxHz, 5000.0f);
    EXPECT_FLOAT_EQ(handle.getFrequencyHz(), 1000.0f);
    EXPECT_GT(repaints.count(), 0);

    repaints.reset();
    // 1000 Hz already lies inside 500..8000, so only the limits change and the repaint count stays
    // at zero.
    handle.setClampRange(500.0f, 8000.0f); // the frequency stays: no repaint
    handle.setClampRange(500.0f, 8000.0f);
    EXPECT_FLOAT_EQ(handle.getConfig().clampMinHz, 500.0f);
    EXPECT_EQ(repaints.count(), 0);

    // Limits beyond the axis are cut to 20..20000.
    handle.setClampRange(1.0f, 1.0e9f); // limited to the axis
    EXPECT_FLOAT_EQ(handle.getConfig().clampMinHz, 20.0f);
    EXPECT_FLOAT_EQ(handle.getConfig().clampMaxHz, 20000.0f);

    // Any non-finite limit resets the clamp to the full axis. The frequency stays at 1000 Hz, so
    // there is nothing to repaint.
    for (const auto& bounds : { std::pair(kNaN, 100.0f), std::pair(100.0f, kInf), std::pair(-kInf, kNaN) })
    {
        handle.setClampRange(bounds.first, bounds.second);
        EXPECT_FLOAT_EQ(handle.getConfig().clampMinHz, 20.0f);
        EXPECT_FLOAT_EQ(handle.getConfig().clampMaxHz, 20000.0f);
        EXPECT_FLOAT_EQ(handle.getFrequencyHz(), 1000.0f);
    }
    EXPECT_EQ(repaints.count(), 0);
}

// Setting the frequency from code clamps it and repaints only when the value changes. It never
// fires a callback, so the recorded event list stays empty.
TEST(DraggableCrossoverHandle, SetFrequencyClampsRepaintsOnChangeAndIgnoresNonFinite)
{
    RecordingHandle recording;
    auto& handle = recording.handle;
    uitest::RepaintCounter repaints(handle);
    // 250 Hz is the default, so the value does not change and nothing is repainted.
    handle.setFrequencyHz(250.0f);
    EXPECT_EQ(repaints.count(), 0);
    handle.setFrequencyHz(1.0e6f);
    EXPECT_FLOAT_EQ(handle.getFrequencyHz(), 20000.0f);
    EXPECT_GT(repaints.count(), 0);
    repaints.reset();
    for (float bad : { kNaN, kInf, -kInf })
        handle.setFrequencyHz(bad);
    EXPECT_FLOAT_EQ(handle.getFrequencyHz(), 20000.0f);
    EXPECT_EQ(repaints.count(), 0);
    EXPECT_TRUE(recording.events.empty());
}

TEST(DraggableCrossoverHandle, AxisMapsBothWaysOnA401PixelHandle)
{
    Handle handle;
    handle.setBounds(0, 0, 401, 100);
    struct Case
    {
        const char* name;
        float hz;
        int x;
    };
    // On a 401 px handle, columns 0..400 span log(hz/20)/log(1000). For 250 Hz:
    // log(12.5)/log(1000) ≈ 0.3656, × 400 ≈ 146.2, rounded to 146. For 2500 Hz: 0.699 × 400 ≈
    // 279.6, which gives 280. For 632.5 Hz the ratio is 31.6 ≈ 1000^0.5, so it lands on column
    // 200. NaN and +inf map to column 0.
    for (const auto& c : { Case { "20 Hz", 20.0f, 0 }, Case { "20 kHz", 20000.0f, 400 }, Case { "632.5 Hz", 632.5f, 200 },
                           Case { "250 Hz", 250.0f, 146 }, Case { "2500 Hz", 2500.0f, 280 },
                           Case { "below the axis", 5.0f, 0 }, Case { "above the axis", 1.0e6f, 400 },
                           Case { "NaN", kNaN, 0 }, Case { "+inf", kInf, 0 } })
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(handle.getHandleXForFrequency(c.hz), c.x);
    }
    EXPECT_NEAR(Handle::hzToNormalisedX(250.0f, 20.0f, 20000.0f), 0.3656f, 1.0e-4f);
    EXPECT_NEAR(Handle::hzToNormalisedX(2500.0f, 20.0f, 20000.0f), 0.6990f, 1.0e-4f);
    EXPECT_NEAR(handle.xToHzInternal(0), 20.0f, 1.0e-3f);
    EXPECT_NEAR(handle.xToHzInternal(200), 632.46f, 0.01f);
    EXPECT_NEAR(handle.xToHzInternal(400), 20000.0f, 0.01f);
    // Columns outside the handle read as the nearer axis end instead of extrapolating.
    EXPECT_NEAR(handle.xToHzInternal(-50), 20.0f, 1.0e-3f); // pinned to the ends
    EXPECT_NEAR(handle.xToHzInternal(900), 20000.0f, 0.01f);

    // The round trip through the normalised position must return each frequency within a relative
    // 1e-5.
    for (float hz : { 20.0f, 37.0f, 250.0f, 1234.5f, 19999.0f })
    {
        SCOPED_TRACE(hz);
        const float there = Handle::hzToNormalisedX(hz, 20.0f, 20000.0f);
        EXPECT_NEAR(Handle::normalisedXToHz(there, 20.0f, 20000.0f), hz, hz * 1.0e-5f);
    }
}

TEST(DraggableCrossoverHandle, DegenerateAxesGiveTheLowerEndAndNeverNonFinite)
{
    struct Case
    {
        const char* name;
        float minHz;
        float maxHz;
        float hzAtHalf; // normalisedXToHz(0.5)
    };
    // For an axis that cannot be used, the normalised position is always 0. At half width the
    // frequency is the minimum itself when the minimum is finite, and 0 when it is NaN or -inf.
    const Case cases[] = {
        { "zero minimum", 0.0f, 100.0f, 0.0f },     { "negative minimum", -10.0f, 100.0f, -10.0f },
        { "empty", 50.0f, 50.0f, 50.0f },          { "inverted", 100.0f, 50.0f, 100.0f },
        { "NaN minimum", kNaN, 100.0f, 0.0f },     { "NaN maximum", 20.0f, kNaN, 20.0f },
        { "infinite maximum", 20.0f, kInf, 20.0f }, { "infinite minimum", -kInf, 100.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Handle::hzToNormalisedX(60.0f, c.minHz, c.maxHz), 0.0f);
        EXPECT_EQ(Handle::normalisedXToHz(0.5f, c.minHz, c.maxHz), c.hzAtHalf);
    }

    // Usable axes: non-finite inputs read as the lower end; extreme but valid axes stay finite.
    EXPECT_EQ(Handle::hzToNormalisedX(kNaN, 20.0f, 20000.0f), 0.0f);
    EXPECT_EQ(Handle::hzToNormalisedX(kInf, 20.0f, 20000.0f), 0.0f);
    EXPECT_EQ(Handle::normalisedXToHz(kNaN, 20.0f, 20000.0f), 20.0f);
    EXPECT_EQ(Handle::normalisedXToHz(kInf, 20.0f, 20000.0f), 20.0f);
    EXPECT_EQ(Handle::normalisedXToHz(-kInf, 20.0f, 20000.0f), 20.0f);
    // A normalised position above 1 pins to the top end.
    EXPECT_NEAR(Handle::normalisedXToHz(7.0f, 20.0f, 20000.0f), 20000.0f, 0.01f);
    const float tiny = std::numeric_limits<float>::denorm_min();
    // denorm_min is 2^-149 and the largest float is just under 2^128, so 1 Hz sits about 149/277 ≈
    // 0.54 of the way across this axis. The log mapping has to survive the widest range a float
    // allows.
    EXPECT_NEAR(Handle::hzToNormalisedX(1.0f, tiny, kMaxFloat), 0.5f, 0.2f);
    EXPECT_TRUE(std::isfinite(Handle::hzToNormalisedX(kMaxFloat, tiny, kMaxFloat)));
    EXPECT_TRUE(std::isfinite(Handle::normalisedXToHz(1.0f, tiny, kMaxFloat)));
    EXPECT_LE(Handle::normalisedXToHz(1.0f, tiny, kMaxFloat), kMaxFloat);

    // A zero-wide handle has no columns to map to, yet its column must stay near 0 and its
    // frequencies finite.
    Handle handle; // a zero-wide handle still maps to a finite column
    handle.setSize(0, 0);
    EXPECT_LE(std::abs(handle.getHandleXForFrequency(20000.0f)), 1);
    EXPECT_TRUE(std::isfinite(handle.xToHzInternal(3)));
}

// Each call fires start and end. Change fires only between them, and only if the clamped value
// differs from the current one. The return value is the frequency after clamping.
TEST(DraggableCrossoverHandle, TriggerDragToHzIsAWholeGesture)
{
    RecordingHandle recording;
    auto& handle = recording.handle;
    EXPECT_FLOAT_EQ(handle.triggerDragToHz(1000.0f), 1000.0f);
    EXPECT_FLOAT_EQ(handle.triggerDragToHz(1000.0f), 1000.0f); // unchanged: no change report
    EXPECT_FLOAT_EQ(handle.triggerDragToHz(1.0e6f), 20000.0f);
    EXPECT_EQ(recording.events, std::vector<juce::String>({ "start", "change", "end", "start", "end", "start",
                                                            "change", "end" }));
    EXPECT_EQ(recording.reported, std::vector<float>({ 1000.0f, 20000.0f }));

    recording.events.clear();
    // Non-finite targets start no gesture and return the current 20000 Hz.
    for (float bad : { kNaN, kInf, -kInf })
        EXPECT_FLOAT_EQ(handle.triggerDragToHz(bad), 20000.0f);
    EXPECT_TRUE(recording.events.empty());
    EXPECT_FALSE(handle.isDragging());
}

struct DraggableCrossoverHandleMouse : ::testing::Test, RecordingHandle
{
    DraggableCrossoverHandleMouse()
    {
        handle.setBounds(0, 0, 401, 120);
        // Column 200: 632.5 Hz is halfway up the log axis, and 0.5 × 400 = 200.
        handle.setFrequencyHz(632.5f); // x 200
    }

    // Row 60 is halfway down the 120 px handle. The y value plays no part in hit testing or in the
    // frequency.
    juce::Point<float> at(int x, int y = 60) const { return { static_cast<float>(x), static_cast<float>(y) }; }
};

TEST_F(DraggableCrossoverHandleMouse, OnlyPressesOnTheTwelvePixelBandStartADrag)
{
    ASSERT_EQ(handle.getHandleX(), 200);
    // The grab band is 12 px wide, from the line column - 6 to + 5. The drawn line is 2 px, at
    // column - 1 and the column itself.
    EXPECT_EQ(handle.getHandleHitBounds(), juce::Rectangle<int>(194, 0, 12, 120));
    EXPECT_EQ(handle.getHandleVisibleBounds(), juce::Rectangle<int>(199, 0, 2, 120));

    // The hit test of the forwarding handle lets every other point through.
    struct Case
    {
        int x;
        bool inside;
    };
    for (const auto& c : { Case { 193, false }, Case { 194, true }, Case { 200, true }, Case { 205, true },
                           Case { 206, false }, Case { 20, false } })
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(handle.hitTest(c.x, 60), c.inside);
    }

    // The plain handle takes every press, but only one on the band starts a drag.
    Handle plain;
    plain.setBounds(0, 0, 401, 120);
    plain.setFrequencyHz(632.5f);
    std::vector<juce::String> plainEvents;
    plain.onDragStarted = [&plainEvents] { plainEvents.push_back("start"); };
    plain.onDragEnded = [&plainEvents] { plainEvents.push_back("end"); };
    uitest::SimulatedMouse mouse(plain);
    mouse.click(at(193));
    mouse.click(at(206));
    EXPECT_TRUE(plainEvents.empty());
    mouse.click(at(194));
    mouse.click(at(205));
    EXPECT_EQ(plainEvents, std::vector<juce::String>({ "start", "end", "start", "end" }));
}

TEST_F(DraggableCrossoverHandleMouse, DragFollowsThePointerAndPinsToTheEndsOfTheAxis)
{
    uitest::SimulatedMouse mouse(handle);
    // A press on the band, even 2 px off the line, starts the drag without moving the frequency.
    // The first report comes only with the first drag.
    mouse.press(at(202));
    EXPECT_TRUE(handle.isDragging());
    EXPECT_EQ(handle.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::LeftRightResizeCursor));
    mouse.dragTo(at(100));
    // Column 100 again at another row gives the same frequency, so no change is reported.
    mouse.dragTo(at(100, 10)); // same column: nothing to report
    // Pointers beyond either end pin to 20 Hz or 20000 Hz, whatever the row.
    mouse.dragTo(at(-80, 300));
    mouse.dragTo(at(900));
    mouse.release();
    EXPECT_FALSE(handle.isDragging());
    EXPECT_EQ(events, std::vector<juce::String>({ "start", "change", "change", "change", "end" }));
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_NEAR(reported[0], handle.xToHzInternal(100), 1.0e-3f);
    EXPECT_NEAR(reported[1], 20.0f, 1.0e-3f);
    EXPECT_NEAR(reported[2], 20000.0f, 0.01f);
    EXPECT_EQ(handle.getHandleX(), 400);
}

TEST_F(DraggableCrossoverHandleMouse, DragRespectsTheClampRange)
{
    // Drags are clamped too: dragging to column 0 reports exactly 400 Hz, and dragging to column
    // 400 reports exactly 1000 Hz.
    handle.setClampRange(400.0f, 1000.0f);
    uitest::SimulatedMouse mouse(handle);
    mouse.press(at(200));
    mouse.dragTo(at(0));
    mouse.dragTo(at(400));
    mouse.release();
    EXPECT_EQ(reported, std::vector<float>({ 400.0f, 1000.0f }));
}

TEST_F(DraggableCrossoverHandleMouse, ReleaseOrDragWithoutAPressOnTheBandFiresNothing)
{
    juce::Component parent;
    parent.setBounds(0, 0, 401, 120);
    parent.addAndMakeVisible(handle);
    uitest::SimulatedMouse mouse(parent);
    // The forwarding handle's hit test rejects column 20, so the parent takes the press. The
    // handle never sees that drag or release, and a later release with no press fires nothing
    // either.
    mouse.press(at(20)); // falls through to the parent
    mouse.dragTo(at(200));
    mouse.release();
    mouse.moveTo(at(200));
    mouse.release();
    EXPECT_TRUE(events.empty());
    EXPECT_FLOAT_EQ(handle.getFrequencyHz(), 632.5f);
}

TEST(DraggableCrossoverHandlePainting, IdleLineIsDashedGreyAndTheGripIsStrongBorder)
{
    Handle handle;
    handle.setBounds(0, 0, 41, 60);
    // On a 41 px handle, columns 0..40 span the axis and halfway is column 20.
    handle.setFrequencyHz(632.5f); // x 20
    ASSERT_EQ(handle.getHandleX(), 20);
    const auto image = uitest::renderComponent(handle);
    const juce::Colour lineGrey { 0xff9ba1a8 };

    // Dashes 5 on, 4 off down the 2 px line through x 20 (pixels 19 and 20).
    int lit = 0;
    // Rows 12..59 lie below the grip. Dashes 5 on and 4 off would light about 5/9 of these 48
    // rows, roughly 27, so the 20..40 bounds allow for dash phase and antialiasing.
    for (int y = 12; y < 60; ++y)
        lit += uitest::coloursMatch(uitest::pixelAt(image, 19, y), lineGrey, 8) ? 1 : 0;
    EXPECT_GT(lit, 20);
    EXPECT_LT(lit, 40);
    // Row 6 falls in the grip at the top of the line.
    EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, 20, 6), style::colors().borderStrong, 4))
        << uitest::pixelAt(image, 20, 6);
    EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, 15, 6), style::colors().borderStrong, 4));
    // Pixels away from the line and the grip stay fully transparent: the handle paints no
    // background.
    EXPECT_EQ(uitest::pixelAt(image, 10, 30).getAlpha(), 0);
    EXPECT_EQ(uitest::pixelAt(image, 30, 6).getAlpha(), 0);
}

TEST(DraggableCrossoverHandlePainting, DraggingLineAndGripAreSolidAccent)
{
    RecordingHandle recording;
    auto& handle = recording.handle;
    handle.setBounds(0, 0, 41, 60);
    handle.setFrequencyHz(632.5f);
    uitest::SimulatedMouse mouse(handle);
    // The press at column 20 lands on the band and starts a drag. The image is taken mid-gesture,
    // before the release.
    mouse.press({ 20.0f, 30.0f });
    const auto image = uitest::renderComponent(handle);
    mouse.release();
    const auto accent = style::colors().accent;
    // Rows spread down the whole line are all accent: the dashes are gone while dragging.
    for (int y : { 14, 20, 27, 40, 59 })
    {
        SCOPED_TRACE(y);
        EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, 19, y), accent, 2));
        EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, 20, y), accent, 2));
    }
    EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, 16, 6), accent, 2));
}

TEST(DraggableCrossoverHandlePainting, TinyAndEmptyHandlesPaintWithoutFault)
{
    // Sizes with a zero dimension or a single pixel must paint without failing.
    for (const auto& size : { juce::Point(0, 0), juce::Point(1, 1), juce::Point(12, 0), juce::Point(1, 200) })
    {
        Handle handle;
        paintAtSize(handle, size);
    }
}

TEST(DraggableCrossoverHandlePainting, GalleryShowsIdleAndDragging)
{
    RecordingHandle recording;
    auto& handle = recording.handle;
    handle.setBounds(0, 0, 121, 160);
    handle.setFrequencyHz(632.5f);
    EXPECT_TRUE(uitest::writeGalleryImage(renderOnDarkBackdrop(handle), "DraggableCrossoverHandle", "idle"));
    uitest::SimulatedMouse mouse(handle);
    // On a 121 px handle, 632.5 Hz sits at column 60 (0.5 × 120), so the press lands on the band
    // and the second image shows the dragging look.
    mouse.press({ 60.0f, 30.0f });
    EXPECT_TRUE(uitest::writeGalleryImage(renderOnDarkBackdrop(handle), "DraggableCrossoverHandle", "dragging"));
    mouse.release();
}

} // namespace
} // namespace tarvesh::ui_pro::controls

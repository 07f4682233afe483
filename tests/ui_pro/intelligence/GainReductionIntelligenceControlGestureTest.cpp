/*
 * Drives GainReductionIntelligenceControl through simulated mouse, keyboard and focus events, then
 * checks the resulting target and the ordered event strings in the RecordingPanel fixture. A
 * user's change to the target appears as "begin", any "changed" values with one decimal, then
 * "end"; the AUTO button reports "auto on" or "auto off". The tests cover meter and marker clicks
 * and drags, fine shift drags, and the typed-value editor opened from the readout. They also cover
 * the cases that must start no gesture: read-only, target editing disallowed, the meter-only
 * layout and an open profile overlay.
 */
#include "ui_pro/intelligence/GainReductionIntelligenceControl.h"

#include "RecordingPanel.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/KeyboardInput.h"
#include "ui_pro/support/MessageLoop.h"
#include "ui_pro/support/ScopedDesktopWindow.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tarvesh::ui_pro
{
namespace
{

using intelligencetest::Events;
using intelligencetest::RecordingPanel;

// Holding shift on press, drag and release makes a fine drag that moves relative to where it
// started instead of jumping to the pointer.
const juce::ModifierKeys kShift { juce::ModifierKeys::shiftModifier };

// Mixes the gtest base with RecordingPanel so each test reaches panel, events and the position
// helpers directly. Owner calls such as setTargetGainReduction add no events, so each list holds
// only the user's gestures.
struct GainReductionIntelligenceGestureTest : ::testing::Test, RecordingPanel
{
};

// meterAt(0.25f) points a quarter of the way along the 0..12 dB meter. The target jumps to 3.0 dB
// in one begin/changed/end group, and no drag stays active after the release.
TEST_F(GainReductionIntelligenceGestureTest, ClickOnTheMeterJumpsTheTargetAsOneGesture)
{
    panel.setTargetGainReduction(5.0f);
    uitest::SimulatedMouse mouse(panel);
    mouse.click(meterAt(0.25f));
    EXPECT_FLOAT_EQ(panel.targetGainReductionDb, 3.0f);
    EXPECT_EQ(events, Events({ "begin", "changed 3.0", "end" }));
    EXPECT_FALSE(panel.targetDragActive);

    events.clear();
    mouse.click(meterAt(0.25f)); // the target is already there
    // A second click at the same spot still opens and closes a gesture but sends no "changed",
    // because the value does not move.
    EXPECT_EQ(events, Events({ "begin", "end" }));
}

// Pressing the marker's centre grabs it without a change, since the target already sits at 3 dB.
// The drag then tracks the pointer and clamps at 12 and 0 dB even far off the panel, and each
// distinct value is sent once.
TEST_F(GainReductionIntelligenceGestureTest, DragFollowsTheMouseInTenthsAndStopsAtTheEnds)
{
    panel.setTargetGainReduction(3.0f);
    uitest::SimulatedMouse mouse(panel);
    mouse.press(panel.getTargetMarkerBounds().toFloat().getCentre());
    EXPECT_TRUE(panel.targetDragActive);
    mouse.dragTo(meterAt(0.5f));
    mouse.dragTo({ 2000.0f, 0.0f }); // far off the panel to the right
    EXPECT_FLOAT_EQ(panel.targetGainReductionDb, 12.0f);
    mouse.dragTo({ -500.0f, 300.0f });
    EXPECT_FLOAT_EQ(panel.targetGainReductionDb, 0.0f);
    mouse.release();

    EXPECT_EQ(events, Events({ "begin", "changed 6.0", "changed 12.0", "changed 0.0", "end" }));
    EXPECT_FALSE(panel.targetDragActive);
}

TEST_F(GainReductionIntelligenceGestureTest, ShiftDragMovesAFifthOfTheRangeAcrossTheMeter)
{
    panel.setTargetGainReduction(5.0f);
    const auto start = panel.getTargetMarkerBounds().toFloat().getCentre();
    uitest::SimulatedMouse mouse(panel);
    mouse.press(start, kShift); // no jump: a fine drag starts from the current target
    mouse.dragTo(start.translated(100.0f, 0.0f), kShift);
    mouse.release(kShift);

    // 0.2 * 12 dB * 100 / 476 px = 0.504 dB, taken to 0.5.
    EXPECT_FLOAT_EQ(panel.targetGainReductionDb, 5.5f);
    // The single 100 px move yields one "changed", and the press itself sent none.
    EXPECT_EQ(events, Events({ "begin", "changed 5.5", "end" }));
}

// The grab area extends 5 px beyond the marker, with the usual half-open edges. y 120 (five above
// 125) grabs, y 119 does not, and y 174, five below the bottom at 169, is already outside. x 131
// is within 5 px of the left edge at 135. The meter's own right edge at x 498 lies outside it, so
// a click there starts nothing.
TEST_F(GainReductionIntelligenceGestureTest, MarkerGrabAreaReachesFivePixelsAroundTheHandle)
{
    const auto marker = panel.getTargetMarkerBounds(); // (135, 125, 12, 44), above and below the meter
    struct Case
    {
        const char* name;
        juce::Point<float> at;
        bool grabs;
    };
    const Case cases[] {
        { "handle top above the meter", { 141.0f, 126.0f }, true },
        { "five pixels above", { 141.0f, static_cast<float>(marker.getY() - 5) }, true },
        { "six pixels above", { 141.0f, static_cast<float>(marker.getY() - 6) }, false },
        { "grab area's bottom edge is outside", { 141.0f, static_cast<float>(marker.getBottom() + 5) }, false },
        { "left of the meter beside the handle", { 131.0f, 165.0f }, true },
        { "the meter's right edge is outside", { 498.0f, 140.0f }, false },
    };
    uitest::SimulatedMouse mouse(panel);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        events.clear();
        mouse.click(c.at);
        // A grab or a meter click shows "begin" first; any other click leaves the list empty or
        // starting with something else.
        EXPECT_EQ(! events.empty() && events.front() == "begin", c.grabs);
        // Puts the target back at 3 dB so the marker is in the same place for the next case, since
        // a grabbing click may have moved it.
        panel.setTargetGainReduction(3.0f);
    }
}

// The press on the meter starts a target gesture. Ending the drag over AUTO closes that gesture
// with "end" and does not count as a click on AUTO.
TEST_F(GainReductionIntelligenceGestureTest, ReleaseOverAutoAfterADragIsNoClick)
{
    uitest::SimulatedMouse mouse(panel);
    mouse.press(meterAt(0.5f));
    mouse.dragTo(autoCentre());
    mouse.release();
    EXPECT_FALSE(panel.autoThresholdEnabled);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), juce::String("end"));
    for (const auto& e : events)
        EXPECT_FALSE(e.startsWith("auto"));
}

// Each click toggles AUTO and reports the new state without starting a target gesture.
TEST_F(GainReductionIntelligenceGestureTest, ClickOnAutoTogglesIt)
{
    uitest::SimulatedMouse mouse(panel);
    mouse.click(autoCentre());
    EXPECT_TRUE(panel.autoThresholdEnabled);
    mouse.click(autoCentre());
    EXPECT_FALSE(panel.autoThresholdEnabled);
    EXPECT_EQ(events, Events({ "auto on", "auto off" }));
}

// Typed text is reduced to a number, stepped to tenths and clamped to 0..12, then committed with
// Return. Text with no digits reads as 0, and numbers too large for a double still clamp to 12.
// "1e1" reads as 11, so the e is dropped rather than taken as an exponent. When the stepped value
// equals the current target, as with 5.0 and 5.04, no events are sent at all, unlike a mouse click
// at the same value, which sends begin and end.
TEST_F(GainReductionIntelligenceGestureTest, TypedTargetsAreFilteredSteppedAndClamped)
{
    struct Case
    {
        const char* name;
        juce::String typed;
        float target;
        Events events;
    };
    const std::vector<Case> cases {
        { "4.56 dB", "4.56 dB", 4.6f, { "begin", "changed 4.6", "end" } },
        { "only letters read as 0", "abc", 0.0f, { "begin", "changed 0.0", "end" } },
        { "forty nines", juce::String::repeatedString("9", 40), 12.0f, { "begin", "changed 12.0", "end" } },
        { "four hundred nines, beyond a double", juce::String::repeatedString("9", 400), 12.0f,
          { "begin", "changed 12.0", "end" } },
        { "no exponent", "1e1", 11.0f, { "begin", "changed 11.0", "end" } },
        { "below the range", "-7", 0.0f, { "begin", "changed 0.0", "end" } },
        { "spaces and a sign", "  +8.04  ", 8.0f, { "begin", "changed 8.0", "end" } },
        { "no change", "5.0", 5.0f, {} },
        { "a change below a tenth", "5.04", 5.0f, {} },
    };
    uitest::SimulatedMouse mouse(panel);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from 5 dB with an empty list, so the expected events belong to this
        // case alone.
        panel.setTargetGainReduction(5.0f);
        events.clear();
        typeTarget(mouse, c.typed, juce::KeyPress::returnKey);
        // Return commits and hides the editor whether or not the value changed.
        EXPECT_FALSE(panel.targetValueEditor.isVisible());
        EXPECT_FLOAT_EQ(panel.targetGainReductionDb, c.target);
        EXPECT_EQ(events, c.events);
    }
}

// Double-clicking just below the readout opens the editor over it. The editor shows the target
// with one decimal, has all three characters selected and takes keyboard focus, and opening it
// sends no events.
TEST_F(GainReductionIntelligenceGestureTest, EditorOpensOnTheReadoutWithTheTargetSelected)
{
    panel.setTargetGainReduction(3.0f);
    uitest::SimulatedMouse mouse(panel);
    mouse.doubleClick(readoutCentre() + juce::Point<float>(0.0f, 15.0f)); // 4 px grace below the readout
    ASSERT_TRUE(panel.targetValueEditor.isVisible());
    EXPECT_EQ(panel.targetValueEditor.getText(), juce::String("3.0"));
    EXPECT_EQ(panel.targetValueEditor.getBounds(), panel.getTargetReadoutBounds());
    EXPECT_EQ(panel.targetValueEditor.getHighlightedRegion().getLength(), 3);
    EXPECT_TRUE(panel.targetValueEditor.hasKeyboardFocus(false));
    EXPECT_TRUE(events.empty());

    // The owner moving the target carries the open editor along.
    panel.setTargetGainReduction(9.0f);
    EXPECT_EQ(panel.targetValueEditor.getBounds(), panel.getTargetReadoutBounds());
    // Closes the editor again; a cancel sends no events.
    panel.cancelTargetValueEdit();
}

// Escape and the window losing focus both discard the typed text: the target stays at 5 dB and no
// gesture is reported.
TEST_F(GainReductionIntelligenceGestureTest, EscapeAndFocusLossCancelTheTypedTarget)
{
    panel.setTargetGainReduction(5.0f);
    uitest::SimulatedMouse mouse(panel);
    typeTarget(mouse, "9", juce::KeyPress::escapeKey);
    EXPECT_FALSE(panel.targetValueEditor.isVisible());

    mouse.doubleClick(readoutCentre());
    ASSERT_TRUE(panel.targetValueEditor.isVisible());
    uitest::typeText(panel.targetValueEditor, "7");
    // The focus leaves the editor: its window loses it, as when the user goes on in another window.
    // (A focus the window only hands around inside itself comes back to the editor.)
    panel.getPeer()->handleFocusLoss();
    // Pumps messages until the editor hides, so the check holds whether the close happens inside
    // handleFocusLoss or later on the message loop.
    uitest::pumpUntil([this] { return ! panel.targetValueEditor.isVisible(); });
    EXPECT_FALSE(panel.targetValueEditor.isVisible());

    EXPECT_FLOAT_EQ(panel.targetGainReductionDb, 5.0f);
    EXPECT_TRUE(events.empty());
}

// With the panel on the desktop, commit applies 6 dB in one begin/changed/end group. Pumping
// messages afterwards lets any focus change from hiding the editor run. The unchanged list shows
// that this neither cancels nor reports a second gesture.
TEST_F(GainReductionIntelligenceGestureTest, CommitHidesTheEditorWithoutCountingAsAFocusLoss)
{
    const uitest::ScopedDesktopWindow window(panel);
    panel.beginTargetValueEdit();
    panel.targetValueEditor.setText("6", juce::dontSendNotification);
    panel.commitTargetValueEdit();
    uitest::pumpMessages(30);
    EXPECT_FLOAT_EQ(panel.targetGainReductionDb, 6.0f);
    EXPECT_EQ(events, Events({ "begin", "changed 6.0", "end" }));

    // Commit and cancel while the editor is hidden do nothing.
    events.clear();
    panel.commitTargetValueEdit();
    panel.cancelTargetValueEdit();
    EXPECT_TRUE(events.empty());
}

// Two ways of locking the target. Read-only blocks every gesture including AUTO. A false last
// config switch blocks only target clicks, drags and the readout editor, and leaves AUTO
// clickable.
TEST_F(GainReductionIntelligenceGestureTest, LockedTargetIgnoresDragsAndDoubleClicks)
{
    struct Case
    {
        const char* name;
        std::function<void(GainReductionIntelligenceControl&)> lock;
        bool autoClickWorks;
    };
    const std::vector<Case> cases {
        { "read-only", [](auto& p) { p.setReadOnly(true); }, false },
        { "target edit not allowed", [](auto& p) { p.setConfig({ 1, 0.0f, 12.0f, true, true, true, false }); },
          true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh RecordingPanel per case, so one case's lock and events do not carry into the
        // next.
        RecordingPanel f;
        c.lock(f.panel);
        f.panel.setTargetGainReduction(5.0f);
        uitest::SimulatedMouse mouse(f.panel);
        mouse.click(f.meterAt(0.25f));
        mouse.press(f.panel.getTargetMarkerBounds().toFloat().getCentre());
        mouse.dragTo(f.meterAt(0.9f));
        mouse.release();
        mouse.doubleClick(f.readoutCentre());
        EXPECT_FALSE(f.panel.targetValueEditor.isVisible());
        f.panel.beginTargetValueEdit(); // nor can the owner open the editor
        EXPECT_FALSE(f.panel.targetValueEditor.isVisible());
        EXPECT_FLOAT_EQ(f.panel.targetGainReductionDb, 5.0f);
        EXPECT_FALSE(f.panel.targetDragActive);

        mouse.click(f.autoCentre());
        EXPECT_EQ(f.panel.autoThresholdEnabled, c.autoClickWorks);
        EXPECT_EQ(f.events, c.autoClickWorks ? Events({ "auto on" }) : Events());
    }
}

// Turning read-only on mid-press ends the gesture at once with "end" and keeps the 6 dB already
// set, and the later drag and release add nothing. With the editor open, read-only closes it
// without committing, so no events appear.
TEST_F(GainReductionIntelligenceGestureTest, ReadOnlyEndsARunningDragAndClosesTheEditor)
{
    uitest::SimulatedMouse mouse(panel);
    mouse.press(meterAt(0.5f));
    panel.setReadOnly(true);
    EXPECT_FALSE(panel.targetDragActive);
    EXPECT_EQ(events, Events({ "begin", "changed 6.0", "end" }));
    mouse.dragTo(meterAt(0.9f));
    mouse.release();
    EXPECT_EQ(events, Events({ "begin", "changed 6.0", "end" }));
    EXPECT_FLOAT_EQ(panel.targetGainReductionDb, 6.0f);

    panel.setReadOnly(false);
    panel.beginTargetValueEdit();
    events.clear();
    panel.setReadOnly(true);
    EXPECT_FALSE(panel.targetValueEditor.isVisible());
    EXPECT_TRUE(events.empty()); // nothing to end, nothing saved
}

// The AUTO and selector centres are read in the compact layout first. After switching to layout 2
// at its canonical size those spots hit nothing, while a click three quarters along the meter
// still sets 9 dB.
TEST_F(GainReductionIntelligenceGestureTest, MeterOnlyLayoutHasNoHeaderButtons)
{
    // Where the compact layout has its buttons, the meter-only layout has nothing to click.
    const auto autoPlace = autoCentre();
    const auto selectorPlace = selectorCentre();
    panel.setConfig({ 2, 0.0f, 12.0f, true, true, true, true });
    panel.setBounds(panel.getCanonicalBounds());

    uitest::SimulatedMouse mouse(panel);
    mouse.click(autoPlace);
    mouse.click(selectorPlace);
    EXPECT_FALSE(panel.autoThresholdEnabled);
    EXPECT_TRUE(events.empty());

    // The meter still takes clicks.
    mouse.click(meterAt(0.75f));
    EXPECT_FLOAT_EQ(panel.targetGainReductionDb, 9.0f);
    EXPECT_EQ(events, Events({ "begin", "changed 9.0", "end" }));
}

// Setting either overlay flag directly makes meter clicks, AUTO clicks and readout double-clicks
// do nothing. Each flag is cleared again before the next one is tried.
TEST_F(GainReductionIntelligenceGestureTest, OpenOverlayBlocksDragsClicksAndEditing)
{
    uitest::SimulatedMouse mouse(panel);
    for (bool* overlay : { &panel.profileEditorVisible, &panel.profileDeleteConfirmationVisible })
    {
        *overlay = true;
        mouse.click(meterAt(0.25f));
        mouse.click(autoCentre());
        mouse.doubleClick(readoutCentre());
        EXPECT_TRUE(events.empty());
        EXPECT_FALSE(panel.targetValueEditor.isVisible());
        *overlay = false;
    }
}

} // namespace
} // namespace tarvesh::ui_pro

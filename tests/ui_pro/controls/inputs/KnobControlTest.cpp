/*
 * Tests KnobControl with GoogleTest through its setters, callbacks and layout queries, using
 * simulated mouse, keyboard, focus and message-loop helpers. RecordingKnob connects all six
 * callbacks to one ordered event list, plus separate lists for values and committed text, so each
 * test can check what fired and in what order. KnobControlTest mixes that recorder into a gtest
 * fixture. Tests that need real keyboard focus put the knob in a desktop window and pump messages
 * until the editor closes, because Return and focus loss arrive as queued messages. The layout
 * tests check exact pixel rectangles, worked out from the default 86 x 96 size and several others.
 */
#include "ui_pro/controls/inputs/KnobControl.h"

#include "ui_pro/style/StyleSheet.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/KeyboardInput.h"
#include "ui_pro/support/MessageLoop.h"
#include "ui_pro/support/RepaintCounter.h"
#include "ui_pro/support/ScopedDesktopWindow.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

namespace tarvesh::ui_pro::controls
{
namespace
{

/// A knob whose six callbacks write what they saw into one event list.
struct RecordingKnob
{
    // Every lambda captures this, so the recorder must stay where it was built. A copy would keep
    // writing into the original object's lists.
    RecordingKnob()
    {
        knob.onGestureBegin = [this] { events.push_back("begin"); };
        // Each value change pushes "value" into events and the float into values. The n-th "value"
        // entry therefore matches values[n].
        knob.onValueChanged = [this](float value)
        {
            events.push_back("value");
            values.push_back(value);
        };
        knob.onGestureEnd = [this] { events.push_back("end"); };
        knob.onDoubleClick = [this] { events.push_back("double"); };
        // The committed text goes into its own list, so tests can compare the exact strings
        // separately from the order of events.
        knob.onValueTextCommitted = [this](const juce::String& text)
        {
            events.push_back("commit");
            committed.push_back(text);
        };
        knob.onValueTextEditCancelled = [this] { events.push_back("cancel"); };
    }

    // Both centres are in the knob's own coordinates. Tests that press through a parent place the
    // knob at (0, 0), so these points hit the same spot there.
    juce::Point<float> knobCentre() const { return knob.getKnobBounds().toFloat().getCentre(); }
    juce::Point<float> valueCentre() const { return knob.getValueBounds().toFloat().getCentre(); }

    // Knob under test. Its callbacks are set in the constructor, and cases may clear or replace
    // them.
    KnobControl knob;
    // Names of fired callbacks in firing order: begin, value, end, double, commit or cancel.
    std::vector<juce::String> events;
    // Every value passed to onValueChanged, in order. It stays empty when only silent setters ran.
    std::vector<float> values;
    std::vector<juce::String> committed;
};

// Lets TEST_F bodies reach knob, events, values and committed directly, with a fresh recorder for
// each test.
struct KnobControlTest : ::testing::Test, RecordingKnob
{
};

TEST(KnobControl, NewKnobShowsHalfWithTheDefaultTitleAndCanonicalSize)
{
    KnobControl knob;
    EXPECT_FLOAT_EQ(knob.getNormalisedValue(), 0.5f);
    EXPECT_EQ(knob.getValueText(), juce::String("50%"));
    EXPECT_EQ(knob.title, juce::String("KNOB"));
    // A new knob's size equals its canonical size, 86 x 96. The layout tests below work their
    // numbers out from that size.
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(0, 0, 86, 96));
    EXPECT_EQ(knob.getCanonicalBounds(), juce::Rectangle<int>(0, 0, 86, 96));
    // With the default title the tooltip is empty. After setTitle it equals the new title.
    EXPECT_TRUE(knob.getTooltip().isEmpty());
    EXPECT_EQ(knob.getAccentColour(), juce::Colour(0xfff67f2d));
    EXPECT_FALSE(knob.isValueEditorOpen());
    EXPECT_TRUE(knob.getWantsKeyboardFocus());
    EXPECT_FLOAT_EQ(knob.titleAppearance.fontSize, 16.5f);
    EXPECT_FLOAT_EQ(knob.valueAppearance.fontSize, 19.5f);

    knob.setTitle("THRESHOLD");
    EXPECT_EQ(knob.getTooltip(), juce::String("THRESHOLD"));
}

// The editor-style names alias the same callbacks. Assigning through onDragStarted and calling
// through onGestureBegin reaches the same counter.
TEST(KnobControl, ProductEditorNamesReachTheSameCallbacks)
{
    KnobControl knob;
    int started = 0, ended = 0, doubled = 0, cancelled = 0;
    knob.onDragStarted = [&started] { ++started; };
    knob.onDragEnded = [&ended] { ++ended; };
    knob.onDoubleClicked = [&doubled] { ++doubled; };
    knob.onValueTextCancelled = [&cancelled] { ++cancelled; };

    ASSERT_TRUE(knob.onGestureBegin && knob.onGestureEnd && knob.onDoubleClick && knob.onValueTextEditCancelled);
    knob.onGestureBegin();
    knob.onGestureEnd();
    knob.onDoubleClick();
    knob.onValueTextEditCancelled();
    // Each of the four calls bumps its own counter once, so the sum is 4.
    EXPECT_EQ(started + ended + doubled + cancelled, 4);

    knob.onGestureEnd = nullptr; // clearing under one name clears the other
    EXPECT_FALSE(knob.onDragEnded);
}

// setNormalisedValue clamps and cleans its input but neither snaps to detents nor calls
// onValueChanged, even with five steps set.
TEST(KnobControl, SetNormalisedValueSanitizesWithoutCallbacksOrSnapping)
{
    KnobControl knob;
    bool called = false;
    knob.onValueChanged = [&called](float) { called = true; };
    knob.setStepCount(5);

    struct Case
    {
        const char* name;
        float input;
        float expected;
    };
    // Positive infinity ends at 0, not 1, so it is treated like NaN rather than clamped.
    const Case cases[] = { { "nan", std::numeric_limits<float>::quiet_NaN(), 0.0f },
                           { "negative", -3.0f, 0.0f },
                           { "above one", 7.0f, 1.0f },
                           { "infinite", std::numeric_limits<float>::infinity(), 0.0f },
                           { "between detents", 0.3f, 0.3f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        knob.setNormalisedValue(c.input);
        EXPECT_FLOAT_EQ(knob.getNormalisedValue(), c.expected);
    }
    EXPECT_FALSE(called);
}

// First block: every call repeats the value already in place, or passes a font size of 0 or NaN,
// so nothing repaints.
TEST(KnobControl, SettersRepaintOnlyOnChangeExceptTheAlwaysRepaintingOnes)
{
    KnobControl knob;
    uitest::RepaintCounter repaints(knob);

    knob.setNormalisedValue(0.5f);
    knob.setTitle("KNOB");
    knob.setTitleVisible(true);
    knob.setValuePlacement(KnobValuePlacement::Below);
    knob.setMaxDiameterOverride(0);
    knob.clearValueTextOverride();
    knob.clearAccentColourOverride();
    knob.clearTitleHeightOverride();
    knob.setTitleHeightOverride(-1);
    knob.setValueTextAppearance({ 0.0f, juce::Colours::red });
    knob.setTitleTextAppearance({ std::numeric_limits<float>::quiet_NaN(), juce::Colours::red });
    EXPECT_EQ(repaints.count(), 0);
    // The appearance with font size 0 leaves the value font size at its default of 19.5.
    EXPECT_FLOAT_EQ(knob.valueAppearance.fontSize, 19.5f);

    knob.setValueText("-3.0 dB");
    knob.setValueText("-3.0 dB");
    knob.setTitleHeightOverride(10);
    knob.setTitleHeightOverride(10);
    knob.setValueTextAppearance({ 12.0f, juce::Colours::red });
    // Five calls give five repaints. setValueText, setTitleHeightOverride and
    // setValueTextAppearance repaint even when the value given is the same.
    EXPECT_EQ(repaints.count(), 5);

    repaints.reset();
    knob.setNormalisedValue(0.25f);
    knob.setNormalisedValue(0.25f);
    knob.setAccentColour(juce::Colours::green);
    knob.setAccentColour(juce::Colours::green);
    // Here only real changes repaint: 0.25 and green each repaint once, and the repeated calls add
    // nothing, so the count is 2.
    EXPECT_EQ(repaints.count(), 2);
}

// An explicit accent colour beats any role. Every accent change also recolours the value editor's
// outline, focused outline and highlight.
TEST(KnobControl, AccentOverrideWinsOverTheRoleAndRecoloursTheEditor)
{
    KnobControl knob;
    knob.setAccentRole(style::AccentColorRole::Cyan);
    EXPECT_EQ(knob.getAccentColour(), juce::Colour(0xff20c7d8));
    EXPECT_EQ(knob.valueEditor.findColour(juce::TextEditor::outlineColourId), juce::Colour(0xff20c7d8));

    knob.setAccentColour(juce::Colour(0xff123456));
    // Switching the role while an override is set changes neither the accent nor the editor
    // colours.
    knob.setAccentRole(style::AccentColorRole::Primary);
    EXPECT_EQ(knob.getAccentColour(), juce::Colour(0xff123456));
    EXPECT_EQ(knob.valueEditor.findColour(juce::TextEditor::focusedOutlineColourId), juce::Colour(0xff123456));
    EXPECT_EQ(knob.valueEditor.findColour(juce::TextEditor::highlightColourId),
              juce::Colour(0xff123456).withAlpha(0.35f));

    // After clearing, the last role set (Primary) gives the same colour a new knob shows.
    knob.clearAccentColourOverride();
    EXPECT_EQ(knob.getAccentColour(), juce::Colour(0xfff67f2d));
    EXPECT_EQ(knob.valueEditor.findColour(juce::TextEditor::outlineColourId), juce::Colour(0xfff67f2d));
    // The editor background comes from the style sheet's surfaceOverlay at 0.96 alpha, whatever
    // the accent.
    EXPECT_EQ(knob.valueEditor.findColour(juce::TextEditor::backgroundColourId),
              style::colors().surfaceOverlay.withAlpha(0.96f));
}

// The auto text is the clamped value times 100, rounded half to even. Worked: 0.125 gives 12.5,
// which rounds to 12; 0.375 gives 37.5, which rounds to 38; 0.625 gives 62.5, which rounds to 62.
// Out-of-range values clamp, and NaN shows 0%.
TEST(KnobControl, AutoValueTextRoundsHalvesToEven)
{
    struct Case
    {
        float value;
        const char* expected;
    };
    const Case cases[] = { { 0.0f, "0%" },
                           { 1.0f, "100%" },
                           { 0.5f, "50%" },
                           { 0.125f, "12%" },
                           { 0.375f, "38%" },
                           { 0.625f, "62%" },
                           { 0.994f, "99%" },
                           { 0.996f, "100%" },
                           { -2.0f, "0%" },
                           { 9.0f, "100%" },
                           { std::numeric_limits<float>::quiet_NaN(), "0%" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(KnobControl::autoValueText(c.value), juce::String(c.expected));
    }
}

TEST(KnobControl, StepSnapRoundsHalvesAwayFromZero)
{
    KnobControl knob;
    knob.stepCount = 5; // detents at 0, 0.25, 0.5, 0.75, 1
    struct Case
    {
        float value;
        float expected;
    };
    const Case cases[] = { { 0.3f, 0.25f },  { 0.125f, 0.25f },
                           { 0.375f, 0.5f }, { 0.1249f, 0.0f },
                           { 1.0f, 1.0f },   { -0.4f, 0.0f },
                           { 3.0f, 1.0f },   { std::numeric_limits<float>::quiet_NaN(), 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_FLOAT_EQ(knob.applyStepSnap(c.value), c.expected);
    }

    // One step means no detents, so the value stays continuous.
    knob.stepCount = 1;
    EXPECT_FLOAT_EQ(knob.applyStepSnap(0.3f), 0.3f);
    knob.stepCount = 2;
    EXPECT_FLOAT_EQ(knob.applyStepSnap(0.5f), 1.0f); // the half goes up
}

// triggerSetNormalisedValue snaps first, then reports, and returns whether the stored value
// changed. 0.2 * 4 = 0.8 snaps to 0.25, the value already held, so it returns false and no
// callback runs.
TEST_F(KnobControlTest, SteppedTriggerSnapsAndReportsOnlyRealChanges)
{
    knob.setStepCount(5);
    EXPECT_FLOAT_EQ(knob.getNormalisedValue(), 0.5f);

    EXPECT_TRUE(knob.triggerSetNormalisedValue(0.3f));
    EXPECT_FLOAT_EQ(knob.getNormalisedValue(), 0.25f);
    EXPECT_FALSE(knob.triggerSetNormalisedValue(0.2f));
    EXPECT_FLOAT_EQ(knob.getNormalisedValue(), 0.25f);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_FLOAT_EQ(values[0], 0.25f);

    // A new step count re-snaps the stored value silently.
    knob.setNormalisedValue(0.6f);
    knob.setStepCount(3);
    EXPECT_FLOAT_EQ(knob.getNormalisedValue(), 0.5f);
    EXPECT_EQ(values.size(), 1u);
}

// Dragging changes the value by 1/140 per pixel (70 px up takes 0.2 to 0.7). With Shift it changes
// by 1/700 per pixel: 70 px up gives +0.1, and 140 px down from 0.5 gives 0.3. Results clamp to 0
// and 1.
TEST_F(KnobControlTest, DraggingUpRaisesTheValueAndShiftMakesItFine)
{
    struct Case
    {
        const char* name;
        float start;
        float pixelsUp;
        juce::ModifierKeys keys;
        float expected;
    };
    const Case cases[] = {
        { "coarse", 0.2f, 70.0f, {}, 0.7f },
        { "fine", 0.2f, 70.0f, juce::ModifierKeys::shiftModifier, 0.3f },
        { "past the top", 0.2f, 400.0f, {}, 1.0f },
        { "past the bottom", 0.2f, -200.0f, {}, 0.0f },
        { "fine down", 0.5f, -140.0f, juce::ModifierKeys::shiftModifier, 0.3f },
    };
    uitest::SimulatedMouse mouse(knob);
    // Every press lands at y 80, inside the default value row (77 to 94), and x runs 4, 20, 36,
    // 52, 68 within that row. So a drag also starts from the value text, not only from the knob
    // circle.
    float pressX = 4.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        knob.setNormalisedValue(c.start);
        events.clear();
        // Presses 16 pixels apart never count as one multiple click.
        const juce::Point<float> start { pressX, 80.0f };
        pressX += 16.0f;
        mouse.press(start, c.keys);
        mouse.dragTo(start.translated(0.0f, -c.pixelsUp * 0.5f), c.keys);
        mouse.dragTo(start.translated(0.0f, -c.pixelsUp), c.keys);
        mouse.release(c.keys);

        EXPECT_NEAR(knob.getNormalisedValue(), c.expected, 1.0e-5f);
        // A full drag fires at least begin, one value and end, with begin first and end last.
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events.front(), juce::String("begin"));
        EXPECT_EQ(events.back(), juce::String("end"));
        EXPECT_NEAR(values.back(), c.expected, 1.0e-5f);
    }
}

TEST_F(KnobControlTest, DragOnASteppedKnobMovesBetweenDetents)
{
    knob.setStepCount(3);
    knob.setNormalisedValue(0.0f);
    uitest::SimulatedMouse mouse(knob);
    mouse.press(knobCentre());
    mouse.dragTo(knobCentre().translated(0.0f, -30.0f)); // 0.21: stays on 0
    EXPECT_FLOAT_EQ(knob.getNormalisedValue(), 0.0f);
    mouse.dragTo(knobCentre().translated(0.0f, -40.0f)); // 0.29: the middle detent
    EXPECT_FLOAT_EQ(knob.getNormalisedValue(), 0.5f);
    mouse.release();
    // Only the move that crossed to a new detent reported a value. The first move reported
    // nothing.
    EXPECT_EQ(values, std::vector<float>({ 0.5f }));
}

// The knob ignores the wheel, so the event bubbles to the parent component and leaves the value
// and the callbacks untouched.
TEST_F(KnobControlTest, WheelLeavesTheValueAloneAndReachesTheParent)
{
    struct WheelParent : juce::Component
    {
        void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        int wheels = 0;
    } parent;
    parent.setBounds(0, 0, 200, 200);
    parent.addAndMakeVisible(knob);

    uitest::SimulatedMouse mouse(parent);
    mouse.wheel(knobCentre(), 0.5f);
    mouse.wheel(knobCentre(), -0.5f);
    EXPECT_FLOAT_EQ(knob.getNormalisedValue(), 0.5f);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(parent.wheels, 2);
}

TEST_F(KnobControlTest, DoubleClickOnTheKnobFiresTheResetAfterEachGestureClosed)
{
    uitest::SimulatedMouse mouse(knob);
    // Each click is its own gesture, and the double-click callback comes last.
    mouse.doubleClick(knobCentre());
    // The framework delivers the double-click after the second release.
    const std::vector<juce::String> expected { "begin", "end", "begin", "end", "double" };
    EXPECT_EQ(events, expected);
    EXPECT_FLOAT_EQ(knob.getNormalisedValue(), 0.5f);
    // A double-click on the knob circle fires onDoubleClick and never opens the value editor. That
    // only happens on the value row.
    EXPECT_FALSE(knob.isValueEditorOpen());
}

// triggerDoubleClick closes a gesture that is still held, firing end before double and returning
// true. The later mouse release adds no second end.
TEST_F(KnobControlTest, TriggerDoubleClickEndsAnOpenGestureFirst)
{
    uitest::SimulatedMouse mouse(knob);
    mouse.press(knobCentre());
    EXPECT_TRUE(knob.triggerDoubleClick());
    mouse.release();
    const std::vector<juce::String> expected { "begin", "end", "double" };
    EXPECT_EQ(events, expected);

    knob.onDoubleClick = nullptr;
    events.clear();
    // The press is moved 20 px so that it does not pair with the earlier press into a
    // double-click.
    mouse.press(knobCentre().translated(20.0f, 0.0f));
    EXPECT_FALSE(knob.triggerDoubleClick()); // unset: the gesture stays open until mouse-up
    mouse.release();
    EXPECT_EQ(events, std::vector<juce::String>({ "begin", "end" }));
}

// onDoubleClick is checked again after onGestureEnd runs. A callback cleared by the end handler is
// skipped, yet triggerDoubleClick still returns true.
TEST_F(KnobControlTest, ActionClearedByTheGestureEndIsNotCalled)
{
    knob.onGestureEnd = [this]
    {
        events.push_back("end");
        knob.onDoubleClick = nullptr;
    };
    uitest::SimulatedMouse mouse(knob);
    mouse.press(knobCentre());
    EXPECT_TRUE(knob.triggerDoubleClick());
    EXPECT_EQ(events, std::vector<juce::String>({ "begin", "end" }));
    mouse.release();
}

// The editor opens only with a commit callback set, the knob enabled, the value not read-only and
// still editable. When it does not open on an enabled knob, the double-click goes to onDoubleClick
// instead.
TEST_F(KnobControlTest, DoubleClickOnTheValueTextOpensTheEditorOnlyWhenEditable)
{
    struct Case
    {
        const char* name;
        std::function<void(KnobControl&)> setUp;
        bool opens;
    };
    const std::vector<Case> cases {
        { "editable", [](KnobControl&) {}, true },
        { "no commit callback", [](KnobControl& k) { k.onValueTextCommitted = nullptr; }, false },
        { "disabled", [](KnobControl& k) { k.setEnabled(false); }, false },
        { "read-only", [](KnobControl& k) { k.setValueReadOnly(true); }, false },
        { "not editable", [](KnobControl& k) { k.setValueEditable(false); }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingKnob f;
        c.setUp(f.knob);
        uitest::SimulatedMouse mouse(f.knob);
        mouse.doubleClick(f.valueCentre());

        EXPECT_EQ(f.knob.isValueEditorOpen(), c.opens);
        const bool firedDoubleClick = ! f.events.empty() && f.events.back() == "double";
        // A disabled component gets no mouse events at all.
        if (f.knob.isEnabled())
        {
            EXPECT_EQ(firedDoubleClick, ! c.opens);
        }
        // Closes any open editor before this case's recorder is destroyed.
        f.knob.cancelValueTextEdit();
    }
}

// The editor shows the displayed text, fully selected (8 characters in "-12.0 dB"). It sits on the
// value row grown by 3 px sideways and 2 px vertically, with the value font's 19.5 height.
TEST_F(KnobControlTest, EditorOpensOnTheValueRowWithTheShownText)
{
    knob.setValueText("-12.0 dB");
    const uitest::ScopedDesktopWindow window(knob);
    knob.beginValueTextEdit();

    ASSERT_TRUE(knob.isValueEditorOpen());
    EXPECT_EQ(knob.valueEditor.getText(), juce::String("-12.0 dB"));
    EXPECT_EQ(knob.valueEditor.getBounds(), knob.getValueBounds().expanded(3, 2));
    EXPECT_EQ(knob.valueEditor.getHighlightedRegion().getLength(), 8);
    EXPECT_FLOAT_EQ(knob.valueEditor.getFont().getHeight(), 19.5f);
    // The editor was opened with no gesture held, so nothing was fired.
    EXPECT_TRUE(events.empty()); // no gesture was open
}

// Return commits the text with outer spaces trimmed, even text that is not a number. Turning text
// into a value is left to the commit callback, so the value and the values list stay unchanged.
TEST_F(KnobControlTest, ReturnCommitsTheTrimmedTextWithoutChangingTheValue)
{
    const uitest::ScopedDesktopWindow window(knob);
    for (const auto* typed : { "  -3 dB  ", "not a number" })
    {
        SCOPED_TRACE(typed);
        knob.beginValueTextEdit();
        uitest::typeText(knob.valueEditor, typed);
        uitest::pressKey(knob.valueEditor, juce::KeyPress(juce::KeyPress::returnKey));
        EXPECT_TRUE(knob.isValueEditorOpen()); // the editor reports Return through a queued message
        uitest::pumpUntil([this] { return ! knob.isValueEditorOpen(); });
        EXPECT_FALSE(knob.isValueEditorOpen());
    }
    EXPECT_EQ(committed, std::vector<juce::String>({ "-3 dB", "not a number" }));
    EXPECT_FLOAT_EQ(knob.getNormalisedValue(), 0.5f);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(events, std::vector<juce::String>({ "commit", "commit" }));
}

// Escape closes the editor with one cancel and no commit, throwing away the typed "25".
TEST_F(KnobControlTest, EscapeCancelsTheEdit)
{
    const uitest::ScopedDesktopWindow window(knob);
    knob.beginValueTextEdit();
    uitest::typeText(knob.valueEditor, "25");
    uitest::pressKey(knob.valueEditor, juce::KeyPress(juce::KeyPress::escapeKey));
    uitest::pumpUntil([this] { return ! knob.isValueEditorOpen(); });

    EXPECT_FALSE(knob.isValueEditorOpen());
    EXPECT_EQ(events, std::vector<juce::String>({ "cancel" }));
    EXPECT_TRUE(committed.empty());
}

TEST_F(KnobControlTest, LosingFocusCancelsButTheControlsOwnHideDoesNot)
{
    // The window loses the keyboard focus (the user went on in another window).
    const uitest::ScopedDesktopWindow window(knob);
    ASSERT_TRUE(window.takeDisplayFocus()) << "the window never took the display's keyboard focus";
    knob.beginValueTextEdit();
    // Simulates the desktop window losing focus. The editor then closes through a queued message,
    // reporting a cancel.
    window.getPeer()->handleFocusLoss();
    uitest::pumpUntil([this] { return ! knob.isValueEditorOpen(); });
    EXPECT_EQ(events, std::vector<juce::String>({ "cancel" }));

    // A commit hides the editor itself; the focus loss that follows is no cancel.
    events.clear();
    knob.beginValueTextEdit();
    knob.commitValueTextEdit();
    // focusLost is called directly after the commit has already hidden the editor. The message
    // pump lets any queued cancel run, and none arrives.
    knob.valueEditor.focusLost(juce::Component::focusChangedDirectly);
    uitest::pumpMessages(30);
    EXPECT_EQ(events, std::vector<juce::String>({ "commit" }));
}

// A press outside the field closes the edit with a cancel and no commit, even though no keyboard
// focus moves. A press inside the field keeps it open.
TEST_F(KnobControlTest, APressAnywhereElseInTheWindowCancelsTheEditAsLosingTheFocusDoes)
{
    // The window a host embeds: the knob and something else. In a host's window that never had
    // the keyboard focus a press moves no focus, so nothing here takes it.
    juce::Component window;
    window.setSize(300, 200);
    // Neither the knob nor the other child takes focus on a press, matching a host window that
    // never had the keyboard focus.
    knob.setWantsKeyboardFocus(false);
    knob.setTopLeftPosition(0, 0);
    window.addAndMakeVisible(knob);
    juce::Component elsewhere;
    elsewhere.setBounds(200, 0, 100, 200);
    window.addAndMakeVisible(elsewhere);
    uitest::SimulatedMouse mouse(window);
    struct Case
    {
        const char* name;
        juce::Point<float> press;
        bool closes;
    };
    for (const auto& c : { Case { "inside the field", valueCentre(), false },
                           Case { "elsewhere in the window", { 250.0f, 100.0f }, true },
                           Case { "on the knob itself", knobCentre(), true } })
    {
        SCOPED_TRACE(c.name);
        knob.beginValueTextEdit();
        events.clear();
        mouse.press(c.press);
        mouse.release();
        EXPECT_EQ(knob.isValueEditorOpen(), ! c.closes);
        if (c.closes)
        {
            EXPECT_NE(std::find(events.begin(), events.end(), "cancel"), events.end());
            EXPECT_TRUE(committed.empty());
        }
        // Closes the editor left open by the "inside the field" case, so the next case starts from
        // a closed editor.
        knob.cancelValueTextEdit();
    }
}

// Whichever component JUCE hands the focus back to, the open field must end up holding the
// keyboard focus and commit what is typed.
TEST_F(KnobControlTest, TheFieldKeepsTheKeysWhenTheWindowHandsItsFocusAround)
{
    // In a host's window the focus comes and goes with the window manager's moves: JUCE then
    // hands it to what held it when the window lost it, or, the first time, to the window's own
    // component when that wants the keys (a plug-in editor does, for its shortcuts).
    struct FocusTakingWindow : juce::Component
    {
        // Makes the top-level component eligible for focus, so JUCE can give it the focus when the
        // window regains it.
        FocusTakingWindow() { setWantsKeyboardFocus(true); }
    };
    FocusTakingWindow window;
    window.setSize(200, 200);
    knob.setTopLeftPosition(0, 0);
    window.addAndMakeVisible(knob);
    const uitest::ScopedDesktopWindow desktop(window);
    ASSERT_TRUE(desktop.takeDisplayFocus());

    struct Case
    {
        const char* name;
        std::function<void()> focusComesBack;
    };
    const Case cases[] = {
        // The knob held the focus when the window lost it, just before the double-click opened
        // the field; JUCE gives it back to the knob.
        { "back to the knob",
          [&]
          {
              knob.grabKeyboardFocus();
              desktop.handFocusAround([&] { knob.beginValueTextEdit(); });
          } },
        // The window's component takes the focus for itself.
        { "to the window",
          [&]
          {
              knob.beginValueTextEdit();
              window.grabKeyboardFocus();
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        events.clear();
        c.focusComesBack();
        // Lets queued focus changes settle before checking that the editor holds the focus.
        uitest::pumpMessages(50);
        EXPECT_TRUE(knob.isValueEditorOpen());
        EXPECT_TRUE(knob.valueEditor.hasKeyboardFocus(false));
        uitest::typeText(knob.valueEditor, "-6");
        uitest::pressKey(knob.valueEditor, juce::KeyPress(juce::KeyPress::returnKey));
        uitest::pumpUntil([this] { return ! knob.isValueEditorOpen(); });
        EXPECT_EQ(events, std::vector<juce::String>({ "commit" }));
        committed.clear();
    }
}

// While the user has not typed, the open editor follows every new display text and keeps it all
// selected. Once they type, new text no longer replaces their input.
TEST_F(KnobControlTest, AnOpenFieldShowsEveryNewValueUntilTheUserTypes)
{
    const uitest::ScopedDesktopWindow window(knob);
    knob.setValueText("0.0 dB");
    knob.beginValueTextEdit();
    knob.setValueText("-16.1 dB"); // the host moved the parameter
    EXPECT_EQ(knob.valueEditor.getText(), juce::String("-16.1 dB"));
    EXPECT_EQ(knob.valueEditor.getHighlightedRegion().getLength(), 8); // still all selected
    knob.clearValueTextOverride();
    knob.setNormalisedValue(0.25f);
    // After the override is cleared, the shown text comes from autoValueText: 0.25 gives "25%".
    EXPECT_EQ(knob.valueEditor.getText(), juce::String("25%"));

    // Return now commits the value shown, not the one the field opened with.
    uitest::pressKey(knob.valueEditor, juce::KeyPress(juce::KeyPress::returnKey));
    uitest::pumpUntil([this] { return ! knob.isValueEditorOpen(); });
    EXPECT_EQ(committed, std::vector<juce::String>({ "25%" }));

    // What the user typed is theirs.
    knob.beginValueTextEdit();
    uitest::typeText(knob.valueEditor, "-6");
    knob.setValueText("-20.0 dB");
    EXPECT_EQ(knob.valueEditor.getText(), juce::String("-6"));
    knob.cancelValueTextEdit();
}

// Hiding the value, making it not editable or making it read-only closes an open editor with one
// cancel and no value change.
TEST_F(KnobControlTest, HidingOrLockingTheValueCancelsAnOpenEdit)
{
    struct Case
    {
        const char* name;
        std::function<void(KnobControl&)> change;
    };
    const std::vector<Case> cases {
        { "hidden", [](KnobControl& k) { k.setValueVisible(false); } },
        { "not editable", [](KnobControl& k) { k.setValueEditable(false); } },
        { "read-only", [](KnobControl& k) { k.setValueReadOnly(true); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingKnob f;
        f.knob.beginValueTextEdit();
        ASSERT_TRUE(f.knob.isValueEditorOpen());
        c.change(f.knob);
        EXPECT_FALSE(f.knob.isValueEditorOpen());
        EXPECT_EQ(f.events, std::vector<juce::String>({ "cancel" }));
        EXPECT_TRUE(f.values.empty());
    }

    // Without an open edit the same setters report nothing.
    knob.setValueVisible(false);
    knob.setValueReadOnly(true);
    EXPECT_TRUE(events.empty());
}

// Opening the editor ends a gesture that is still held, firing end at that moment rather than at
// the mouse release.
TEST_F(KnobControlTest, OpeningTheEditorEndsAnOpenGesture)
{
    uitest::SimulatedMouse mouse(knob);
    mouse.press(knobCentre());
    knob.beginValueTextEdit();
    EXPECT_EQ(events, std::vector<juce::String>({ "begin", "end" }));
    mouse.release(); // no second end
    EXPECT_EQ(events, std::vector<juce::String>({ "begin", "end" }));
    knob.cancelValueTextEdit();
}

// Commit and cancel with no editor open fire no callback.
TEST_F(KnobControlTest, CommitAndCancelDoNothingWhileTheEditorIsHidden)
{
    knob.commitValueTextEdit();
    knob.cancelValueTextEdit();
    EXPECT_TRUE(events.empty());
}

// Sides are padded by 2 px, vertical edges by 0. Rows stack as title, gap, knob, gap, value, and
// the stack is centred vertically. At 300 x 300: top (300 - 94) / 2 = 103, knob y 103 + 21 = 124,
// x 2 + (296 - 54) / 2 = 123. The knob stays capped at 54.
TEST(KnobControlLayout, BelowPlacementCentresTheStackAndCapsTheDiameter)
{
    KnobControl knob;
    // 86 x 96: content 82 wide; stack 16 + 5 + 54 + 1 + 18 = 94, top 1.
    EXPECT_EQ(knob.getTitleBounds(), juce::Rectangle<int>(2, 1, 82, 16));
    EXPECT_EQ(knob.getKnobBounds(), juce::Rectangle<int>(16, 22, 54, 54));
    EXPECT_EQ(knob.getValueBounds(), juce::Rectangle<int>(2, 77, 82, 18));

    knob.setSize(300, 300);
    EXPECT_EQ(knob.getKnobBounds(), juce::Rectangle<int>(123, 124, 54, 54));
    // With a 100 px cap the stack is 140 tall, so top = 80, knob y = 101 and x = 2 + (296 - 100) /
    // 2 = 100.
    knob.setMaxDiameterOverride(100);
    EXPECT_EQ(knob.getKnobBounds(), juce::Rectangle<int>(100, 101, 100, 100));

    knob.setTitleVisible(false);
    knob.setValueVisible(false);
    // With both text rows hidden, the knob alone is centred: (300 - 100) / 2 = 100 on each axis.
    // Hidden rows come back empty.
    const auto layout = knob.computeBoundsLayout();
    EXPECT_TRUE(layout.title.isEmpty() && layout.title.getPosition().isOrigin());
    EXPECT_EQ(layout.value, juce::Rectangle<int>());
    EXPECT_EQ(layout.knob, juce::Rectangle<int>(100, 100, 100, 100));
}

// Each override replaces its style spacing until cleared. Clearing gives back the style values 16,
// 5 and 1.
TEST(KnobControlLayout, OverridesReplaceTheStyleSpacings)
{
    KnobControl knob;
    knob.setTitleHeightOverride(20);
    knob.setTitleToKnobSpacingOverride(0);
    knob.setKnobToValueSpacingOverride(4);
    EXPECT_EQ(knob.getTitleHeight(), 20);
    EXPECT_EQ(knob.getTitleToKnobSpacing(), 0);
    EXPECT_EQ(knob.getKnobToValueSpacing(), 4);
    // Stack 20 + 0 + 54 + 4 + 18 = 96: top 0.
    EXPECT_EQ(knob.getTitleBounds(), juce::Rectangle<int>(2, 0, 82, 20));
    EXPECT_EQ(knob.getKnobBounds(), juce::Rectangle<int>(16, 20, 54, 54));
    EXPECT_EQ(knob.getValueBounds(), juce::Rectangle<int>(2, 78, 82, 18));

    knob.clearTitleHeightOverride();
    knob.clearTitleToKnobSpacingOverride();
    knob.clearKnobToValueSpacingOverride();
    EXPECT_EQ(knob.getTitleHeight(), 16);
    EXPECT_EQ(knob.getTitleToKnobSpacing(), 5);
    EXPECT_EQ(knob.getKnobToValueSpacing(), 1);
}

// The fixed rows (16 + 5 + 1 + 18 = 40) are kept and only the knob shrinks, down to 1 px. The knob
// x is 2 + (82 - 1) / 2 = 42 with integer division. The value row ends at 41, past the 30 px
// height.
TEST(KnobControlLayout, TallStackKeepsItsRowsAndRunsPastTheBottom)
{
    KnobControl knob;
    knob.setSize(86, 30);
    // Available knob height max(1, 30 - 40) = 1; the stack is 41 high from the top.
    EXPECT_EQ(knob.getTitleBounds(), juce::Rectangle<int>(2, 0, 82, 16));
    EXPECT_EQ(knob.getKnobBounds(), juce::Rectangle<int>(42, 21, 1, 1));
    EXPECT_EQ(knob.getValueBounds(), juce::Rectangle<int>(2, 23, 82, 18));
}

// In Right placement the title spans the top. The value box (42 wide) and the knob share the
// remaining 39 rows below it. The knob is centred vertically: 21 + (39 - 17) / 2 = 32.
TEST(KnobControlLayout, RightPlacementPutsTheValueBoxAtTheRightEdge)
{
    KnobControl knob;
    knob.setValuePlacement(KnobValuePlacement::Right);
    knob.setSize(64, 60); // content 60 wide
    // Title 16 + 5; value box 42 wide at the right; the knob centred in the 17 pixels left of it.
    EXPECT_EQ(knob.getTitleBounds(), juce::Rectangle<int>(2, 0, 60, 16));
    EXPECT_EQ(knob.getValueBounds(), juce::Rectangle<int>(20, 21, 42, 39));
    EXPECT_EQ(knob.getKnobBounds(), juce::Rectangle<int>(2, 32, 17, 17));

    knob.setMaxDiameterOverride(10); // not applied in this placement
    EXPECT_EQ(knob.getKnobBounds(), juce::Rectangle<int>(2, 32, 17, 17));

    knob.setSize(300, 300);
    // At 300 x 300 the knob still tops out at 54, so the default cap applies in this placement
    // while the override of 10 does not.
    EXPECT_EQ(knob.getKnobBounds().getWidth(), 54);
}

// Zero content width (4 minus 2 px padding on each side) or zero height makes all three rows
// default empty rectangles.
TEST(KnobControlLayout, EmptyBoundsGiveEmptyRows)
{
    KnobControl knob;
    for (const auto& size : { juce::Point<int>(4, 96), juce::Point<int>(86, 0), juce::Point<int>(0, 0) })
    {
        SCOPED_TRACE(size.toString());
        knob.setSize(size.x, size.y);
        const auto layout = knob.computeBoundsLayout();
        EXPECT_EQ(layout.title, juce::Rectangle<int>());
        EXPECT_EQ(layout.knob, juce::Rectangle<int>());
        EXPECT_EQ(layout.value, juce::Rectangle<int>());
    }
}

} // namespace
} // namespace tarvesh::ui_pro::controls

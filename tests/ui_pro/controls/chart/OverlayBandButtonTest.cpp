/*
 * Typed tests run the same checks on BandToggleButton and BandClipButton. A click fires only when
 * both the press and the release land inside a visible button, and the pressed state clears after
 * every gesture. The tests also check the default accent colour, the hand cursor, and that a new
 * accent repaints. Gestures either go through SimulatedMouse on the parent, so the pointer can
 * really leave the button, or are fed straight to the button as directMouseEvent calls in its own
 * coordinates.
 */
#include "ui_pro/controls/chart/BandClipButton.h"
#include "ui_pro/controls/chart/BandToggleButton.h"

#include "ui_pro/controls/DirectMouseEvents.h"
#include "ui_pro/support/RepaintCounter.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{
namespace
{

/// A 18 x 15 button in a larger parent, so the pointer can leave it; counts its clicks.
template <typename Button>
struct ButtonInParent
{
    // The button covers parent x 40 to 57 and y 20 to 34, so the parent point (49, 27) is its
    // centre, button-local (9, 7).
    ButtonInParent()
    {
        parent.setBounds(0, 0, 100, 60);
        button.setBounds(40, 20, 18, 15);
        parent.addAndMakeVisible(button);
        // Counting clicks through onClick lets each gesture be judged only by how many times the
        // callback ran.
        button.onClick = [this] { ++clicks; };
    }

    juce::Component parent;
    Button button;
    int clicks = 0;
};

template <typename Button>
struct OverlayBandButtonTest : ::testing::Test
{
};

using ButtonTypes = ::testing::Types<BandToggleButton, BandClipButton>;
TYPED_TEST_SUITE(OverlayBandButtonTest, ButtonTypes);

TYPED_TEST(OverlayBandButtonTest, ClicksOnlyWhenPressAndReleaseAreInside)
{
    struct Gesture
    {
        const char* name;
        juce::Point<float> release; // in the parent, after a press at the button's centre
        std::vector<juce::Point<float>> path;
        int clicks;
    };
    // An empty path releases where the press happened. Each point in a path is dragged to in order
    // before the release.
    const std::vector<Gesture> gestures {
        { "press and release inside", { 49.0f, 27.0f }, {}, 1 },
        { "release outside", { 80.0f, 27.0f }, { { 80.0f, 27.0f } }, 0 },
        { "out and back in", { 45.0f, 25.0f }, { { 80.0f, 50.0f }, { 45.0f, 25.0f } }, 1 },
        { "release on the right edge", { 58.0f, 27.0f }, { { 58.0f, 27.0f } }, 0 },
    };
    for (const auto& gesture : gestures)
    {
        SCOPED_TRACE(gesture.name);
        // A new fixture per gesture keeps the click count and pressed state from leaking between
        // cases.
        ButtonInParent<TypeParam> fixture;
        uitest::SimulatedMouse mouse(fixture.parent);
        mouse.press({ 49.0f, 27.0f });
        EXPECT_TRUE(fixture.button.isPressed());
        for (const auto& point : gesture.path)
            mouse.dragTo(point);
        mouse.release();
        // Every gesture, whether or not it clicks, must leave the button unpressed.
        EXPECT_FALSE(fixture.button.isPressed());
        EXPECT_EQ(fixture.clicks, gesture.clicks);
    }
}

TYPED_TEST(OverlayBandButtonTest, NoClickWithoutAPressInsideOrWhileHidden)
{
    ButtonInParent<TypeParam> fixture;
    auto& button = fixture.button;
    const juce::Point<float> inside { 9.0f, 7.0f };

    // A release with no press before it must not click, and must not arm the next release either.
    button.mouseUp(directMouseEvent(button, inside)); // a release with no press
    // x -3 lies left of the button, so this press is refused and the following inside release
    // finds nothing armed.
    button.mouseDown(directMouseEvent(button, { -3.0f, 7.0f }));
    EXPECT_FALSE(button.isPressed());
    button.mouseUp(directMouseEvent(button, inside));
    EXPECT_EQ(fixture.clicks, 0);

    // A hidden button ignores a full press and release even though both are at its centre.
    button.setVisible(false);
    button.mouseDown(directMouseEvent(button, inside));
    button.mouseUp(directMouseEvent(button, inside));
    EXPECT_EQ(fixture.clicks, 0);
    EXPECT_FALSE(button.isPressed());

    // Once shown again, the same pair of events clicks exactly once, which proves the earlier
    // refusals came from visibility and the lack of a press.
    button.setVisible(true);
    button.mouseDown(directMouseEvent(button, inside));
    button.mouseUp(directMouseEvent(button, inside));
    EXPECT_EQ(fixture.clicks, 1);

    button.onClick = nullptr; // an unset callback is skipped
    button.mouseDown(directMouseEvent(button, inside));
    // Nothing is asserted here; the test only needs this release to complete with no callback set.
    button.mouseUp(directMouseEvent(button, inside));
}

TYPED_TEST(OverlayBandButtonTest, StartsOrangeWithAHandCursorAndRepaintsOnAccentChange)
{
    TypeParam button;
    button.setSize(18, 15);
    EXPECT_EQ(button.getAccentColour(), juce::Colour(0xfff67f2d));
    EXPECT_EQ(button.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
    // The counter is attached after setSize, so only the accent changes below are counted.
    uitest::RepaintCounter repaints(button);
    // Setting the colour the button already has must not repaint.
    button.setAccentColour(juce::Colour(0xfff67f2d));
    EXPECT_EQ(repaints.count(), 0);
    button.setAccentColour(juce::Colour(0xff20c7d8));
    EXPECT_EQ(repaints.count(), 1);
    EXPECT_EQ(button.getAccentColour(), juce::Colour(0xff20c7d8));
}

} // namespace
} // namespace tarvesh::ui_pro::controls

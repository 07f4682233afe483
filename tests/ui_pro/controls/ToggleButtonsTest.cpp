// Behaviour the three toggle buttons share: identity, clicking, hover and press, disabled state,
// accent changes and degenerate sizes.
#include "ui_pro/controls/header/PowerButton.h"
#include "ui_pro/controls/inputs/LinkIconButton.h"
#include "ui_pro/controls/inputs/OnOffButton.h"

#include "ui_pro/controls/ButtonTestSupport.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/RepaintCounter.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{
namespace
{

using buttontest::brightnessAt;
using buttontest::paintState;

// Each fixture passes this colour to its button's constructor, so the identity test can compare
// accentColour with it and the accent test's first setAccentColour(kAccent) counts as no change.
const juce::Colour kAccent { 0xfff67f2d };

// A typed fixture: gtest runs every TYPED_TEST below once for each type in ButtonTypes, each time
// with a fresh button.
template <typename ButtonType>
class ToggleButtons : public ::testing::Test
{
protected:
    // A 60 x 30 button: (30, 15) is its centre for presses, (54, 24) lies inside it for facePixel,
    // and (100, 100) lies outside it to give the idle look.
    ToggleButtons() { button.setBounds(0, 0, 60, 30); }

    /// A face pixel clear of labels and icons.
    juce::Colour facePixel(const juce::Image& image) const { return uitest::pixelAt(image, 54, 24); }

    ButtonType button { kAccent };
};

// Only declared, so a type with no specialisation below fails to link instead of passing with some
// default name.
template <typename>
const char* expectedName();
template <>
const char* expectedName<OnOffButton>()
{
    return "OnOff";
}
template <>
const char* expectedName<PowerButton>()
{
    return "Power";
}
template <>
const char* expectedName<LinkIconButton>()
{
    return "Link";
}

using ButtonTypes = ::testing::Types<OnOffButton, PowerButton, LinkIconButton>;
TYPED_TEST_SUITE(ToggleButtons, ButtonTypes);

// Checks the state each button starts in: its name, clicks that toggle it, a pointing-hand cursor,
// the accent from the constructor, and off.
TYPED_TEST(ToggleButtons, IsNamedTogglesOnClickAndShowsAPointingHand)
{
    EXPECT_EQ(this->button.getName(), juce::String(expectedName<TypeParam>()));
    EXPECT_TRUE(this->button.getClickingTogglesState());
    EXPECT_TRUE(this->button.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    EXPECT_EQ(this->button.accentColour, kAccent);
    EXPECT_FALSE(this->button.getToggleState());
}

// onClick records the toggle state it sees, so the recorded sequence { true, false } shows that
// each click has already flipped the state before the callback runs.
TYPED_TEST(ToggleButtons, EachClickTogglesTheStateAndThenRunsOnClick)
{
    std::vector<bool> statesSeenByOnClick;
    this->button.onClick = [this, &statesSeenByOnClick]
    { statesSeenByOnClick.push_back(this->button.getToggleState()); };

    uitest::SimulatedMouse mouse(this->button);
    mouse.click({ 30.0f, 15.0f });
    EXPECT_TRUE(this->button.getToggleState());
    mouse.click({ 30.0f, 15.0f });
    EXPECT_FALSE(this->button.getToggleState());
    EXPECT_EQ(statesSeenByOnClick, (std::vector<bool> { true, false }));

    // Setting the state from outside, as a parameter attachment does, runs no callback.
    this->button.setToggleState(true, juce::dontSendNotification);
    // The count stays at two because dontSendNotification skips onClick.
    EXPECT_EQ(statesSeenByOnClick.size(), 2u);
}

TYPED_TEST(ToggleButtons, HoverLightensAndPressDarkensTheFace)
{
    uitest::SimulatedMouse mouse(this->button);
    // Parking the pointer outside the bounds makes the first render the plain, unhovered face that
    // the later renders are compared with.
    mouse.moveTo({ 100.0f, 100.0f });
    const auto idle = uitest::renderComponent(this->button);

    mouse.moveTo({ 30.0f, 15.0f });
    ASSERT_TRUE(this->button.isOver());
    const auto hovered = uitest::renderComponent(this->button);
    mouse.press({ 30.0f, 15.0f });
    ASSERT_TRUE(this->button.isDown());
    const auto pressed = uitest::renderComponent(this->button);
    mouse.release();

    // Hover must raise and press must lower the perceived brightness at the face pixel, each
    // compared with the idle face.
    EXPECT_GT(this->facePixel(hovered).getPerceivedBrightness(), this->facePixel(idle).getPerceivedBrightness());
    EXPECT_LT(this->facePixel(pressed).getPerceivedBrightness(), this->facePixel(idle).getPerceivedBrightness());
}

TYPED_TEST(ToggleButtons, ADisabledButtonIgnoresTheMouse)
{
    int clicks = 0;
    this->button.onClick = [&clicks] { ++clicks; };
    uitest::SimulatedMouse mouse(this->button);
    mouse.moveTo({ 100.0f, 100.0f });
    const auto idle = uitest::renderComponent(this->button);

    this->button.setEnabled(false);
    mouse.moveTo({ 30.0f, 15.0f });
    // Comparing every pixel with the idle image shows that a disabled button takes on no hover
    // look at all.
    EXPECT_TRUE(uitest::imagesEqual(uitest::renderComponent(this->button), idle)); // no hover look
    mouse.click({ 30.0f, 15.0f });
    EXPECT_FALSE(this->button.getToggleState());
    EXPECT_EQ(clicks, 0);
}

// The first call repeats the constructor's colour, so it adds no repaint; the cyan change adds one
// and its repeat adds none, for a total of one.
TYPED_TEST(ToggleButtons, AccentSetterRepaintsOnlyOnChange)
{
    uitest::RepaintCounter repaints(this->button);
    this->button.setAccentColour(kAccent);
    EXPECT_EQ(repaints.count(), 0);
    this->button.setAccentColour(juce::Colour(0xff20c7d8));
    this->button.setAccentColour(juce::Colour(0xff20c7d8));
    EXPECT_EQ(repaints.count(), 1);
    EXPECT_EQ(this->button.accentColour, juce::Colour(0xff20c7d8));
}

TYPED_TEST(ToggleButtons, TinySizesPaintEveryStateWithoutFailing)
{
    // Five sizes, zero and one-pixel strips among them, each with 2 x 2 x 2 states, give 40 paints
    // into a fixed 8 x 8 image; the check is only that each paint finishes with a valid image.
    for (const auto& size : { juce::Point<int>(1, 1), juce::Point<int>(2, 2), juce::Point<int>(3, 200),
                              juce::Point<int>(200, 3), juce::Point<int>(0, 0) })
        for (const bool on : { false, true })
            for (const bool highlighted : { false, true })
                for (const bool down : { false, true })
                {
                    this->button.setSize(size.x, size.y);
                    this->button.setToggleState(on, juce::dontSendNotification);
                    const auto image = uitest::renderDrawing(
                        8, 8, [&](juce::Graphics& g) { this->button.paintButton(g, highlighted, down); });
                    EXPECT_TRUE(image.isValid());
                }
}

} // namespace
} // namespace tarvesh::ui_pro::controls

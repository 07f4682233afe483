/*
 * Checks a small on/off toggle button's default state, which setter calls ask for a repaint, the
 * face, outline and text colours in each state, that sizes with a zero side paint nothing, and
 * that gallery images of the states are written. Each test builds its own button and sizes it. It
 * then either counts repaint requests or renders the button with the uitest helpers and checks
 * pixels at fixed coordinates against expected colours within a tolerance.
 */
#include "ui_pro/controls/chart/BandToggleButton.h"

#include "ui_pro/controls/DarkBackdrop.h"
#include "ui_pro/controls/PaintAtSize.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{
namespace
{

// kCyan is the accent handed to the button; kDark is the face colour expected when off and the
// text colour expected when on.
const juce::Colour kCyan { 0xff20c7d8 };
const juce::Colour kDark { 0xff0a0d11 };

TEST(BandToggleButton, StartsOffWithoutTextAndRepaintsOnlyOnChange)
{
    BandToggleButton button;
    button.setSize(18, 15);
    EXPECT_FALSE(button.isOn());
    EXPECT_TRUE(button.getText().isEmpty());
    EXPECT_FALSE(button.onClick);

    // Counting starts here. Setting the state and text the button already has asks for nothing.
    // Then the first setOn(true) and the first setText("M") each ask once, and the repeated equal
    // calls add nothing, giving 2.
    uitest::RepaintCounter repaints(button);
    button.setOn(false);
    button.setText({});
    EXPECT_EQ(repaints.count(), 0);
    button.setOn(true);
    button.setText("M");
    button.setText("M");
    button.setOn(true);
    EXPECT_EQ(repaints.count(), 2);
    EXPECT_TRUE(button.isOn());
    EXPECT_EQ(button.getText(), juce::String("M"));
}

TEST(BandToggleButton, OnFillsWithTheAccentOffIsDarkWithAnAccentOutline)
{
    BandToggleButton button;
    // At 39 x 15 the point (3, 7) lies inside the face left of the centred text, and (0, 7) lies
    // on the left edge of the outline.
    button.setBounds(0, 0, 39, 15);
    button.setAccentColour(kCyan);

    // Away from the centred text: a point inside the face and a point on the outline.
    const auto off = uitest::renderComponent(button);
    EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(off, 3, 7), kDark, 2)) << uitest::pixelAt(off, 3, 7);
    const auto outline = uitest::pixelAt(off, 0, 7);
    EXPECT_GT(outline.getBlue(), 120) << outline; // cyan at 0.85 blended over the dark face
    EXPECT_LT(outline.getRed(), 60) << outline;

    button.setOn(true);
    const auto on = uitest::renderComponent(button);
    EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(on, 3, 7), kCyan, 2)) << uitest::pixelAt(on, 3, 7);
    // When on, the column just inside the outline is filled with the accent too, so no dark ring
    // is left between outline and face.
    EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(on, 1, 7), kCyan, 2));
}

TEST(BandToggleButton, TextIsGreyWhenOffAndDarkWhenOn)
{
    BandToggleButton button;
    button.setBounds(0, 0, 39, 15);
    button.setText("HR");
    const auto off = uitest::renderComponent(button);
    // The box 8, 2, 23, 11 covers the centred "HR"; more than 5 pixels within 30 of the grey show
    // the text was drawn in that colour rather than only the face.
    EXPECT_GT(uitest::countPixelsNear(off, { 8, 2, 23, 11 }, juce::Colour(0xff8a92a0), 30), 5);

    button.setOn(true);
    const auto on = uitest::renderComponent(button);
    EXPECT_GT(uitest::countPixelsNear(on, { 8, 2, 23, 11 }, kDark, 30), 5);
}

TEST(BandToggleButton, EmptyButtonsPaintNothing)
{
    // Each size has at least one zero side, so nothing may be painted even with text set.
    for (const auto& size : { juce::Point(0, 0), juce::Point(0, 15), juce::Point(18, 0) })
    {
        BandToggleButton button;
        button.setText("M");
        EXPECT_TRUE(uitest::isBlank(paintAtSize(button, size)));
    }
}

TEST(BandToggleButton, GalleryShowsTheStates)
{
    struct State
    {
        const char* name;
        juce::String text;
        int width;
        bool on;
        juce::Colour accent;
    };
    // Width follows the text: 18 px for a single letter, 39 px for "HR". The mute states use a
    // grey accent.
    for (const auto& state : { State { "mute-off", "M", 18, false, juce::Colour(0xff8a92a0) },
                               State { "mute-on", "M", 18, true, juce::Colour(0xff8a92a0) },
                               State { "solo-on-cyan", "S", 18, true, kCyan },
                               State { "listen-off", "HR", 39, false, juce::Colour(0xfff67f2d) },
                               State { "listen-on", "HR", 39, true, juce::Colour(0xfff67f2d) } })
    {
        BandToggleButton button;
        button.setBounds(0, 0, state.width, 15);
        button.setText(state.text);
        button.setOn(state.on);
        button.setAccentColour(state.accent);
        // Each state is drawn on the dark backdrop at four times its size and written under its
        // own name.
        EXPECT_TRUE(uitest::writeGalleryImage(renderOnDarkBackdrop(button, 4.0f), "BandToggleButton", state.name));
    }
}

} // namespace
} // namespace tarvesh::ui_pro::controls

/*
 * Checks how PowerButton paints on a 50 x 50 button: the default power icon's geometry, how any
 * icon is fitted into the inset area, the grey and accent colours for off and on, repaints on
 * setIcon, and that empty or broken paths still paint. Each test renders one VisibleState through
 * buttontest::paintState and samples pixels with the uitest helpers.
 */
#include "ui_pro/controls/header/PowerButton.h"

#include "ui_pro/controls/ButtonTestSupport.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

namespace tarvesh::ui_pro::controls
{
namespace
{

using buttontest::paintState;
using buttontest::VisibleState;
using uitest::pixelAt;

// The accent passed to the button; the on state must draw the icon near this colour.
const juce::Colour kAccent { 0xfff67f2d };
// The colour expected for the icon in the off state.
const juce::Colour kIconOff { 0xff4a535b };

constexpr VisibleState kOff { "off" };
constexpr VisibleState kOn { "on", true };

struct PowerButtonTest : ::testing::Test
{
    PowerButtonTest() { button.setBounds(0, 0, 50, 50); }
    PowerButton button { kAccent };
};

TEST_F(PowerButtonTest, DefaultIconIsAnOpenRingWithAStrokeThroughItsGap)
{
    // The default icon spans 19.2 x 22.8 units and starts at y -1.2, so its 22.8 height decides
    // the fitting scale.
    const auto icon = PowerButton::makePowerIcon();
    const auto bounds = icon.getBounds();
    EXPECT_NEAR(bounds.getX(), 2.4f, 0.01f);
    EXPECT_NEAR(bounds.getRight(), 21.6f, 0.01f);
    EXPECT_NEAR(bounds.getY(), -1.2f, 0.01f);
    EXPECT_NEAR(bounds.getBottom(), 21.6f, 0.01f);
    // A newly built button starts with this same icon.
    EXPECT_TRUE(button.icon.getBounds() == bounds);

    // Fitted into the 28 x 28 inset area of a 50 x 50 button (scale 28 / 22.8), the ring is open
    // at the top: 25 degrees from 12 o'clock lies in the gap, 60 degrees on the ring; the stroke
    // runs down through the centre.
    const auto off = paintState(button, kOff);
    // (25, 25) is on the vertical stroke and (35, 21) is on the ring, while (30, 16) lies in the
    // gap and must stay dark.
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(off, 25, 25), kIconOff, 20)) << pixelAt(off, 25, 25);
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(off, 35, 21), kIconOff, 30)) << pixelAt(off, 35, 21);
    EXPECT_LT(pixelAt(off, 30, 16).getPerceivedBrightness(), 0.1f) << pixelAt(off, 30, 16);
}

TEST_F(PowerButtonTest, IconIsGreyWhenOffAndGlowsInTheAccentWhenOn)
{
    const auto on = paintState(button, kOn);
    const auto off = paintState(button, kOff);
    // Off, more than ten pixels are near the grey and none is near the accent, even at tolerance
    // 60. On, more than ten pixels are near the accent.
    EXPECT_GT(uitest::countPixelsNear(off, off.getBounds(), kIconOff, 12), 10);
    EXPECT_EQ(uitest::countPixelsNear(off, off.getBounds(), kAccent, 60), 0);
    EXPECT_GT(uitest::countPixelsNear(on, on.getBounds(), kAccent, 24), 10);

    // The glow widens what the icon colours.
    const auto tinted = [](const juce::Image& image)
    {
        // Counts pixels brighter than 0.2 in the 34 x 34 square from (8, 8); the glow of the on
        // state must light more of them than off.
        int count = 0;
        for (int y = 8; y < 42; ++y)
            for (int x = 8; x < 42; ++x)
                count += image.getPixelAt(x, y).getPerceivedBrightness() > 0.2f ? 1 : 0;
        return count;
    };
    EXPECT_GT(tinted(on), tinted(off));
}

TEST_F(PowerButtonTest, ReplacedIconIsFittedIntoTheInsetArea)
{
    juce::Path square;
    square.addRectangle(0.0f, 0.0f, 10.0f, 10.0f);
    // The 10 x 10 square is scaled to fill the 28 x 28 inset area, so its outline lands on the
    // inset's edges.
    button.setIcon(square);
    const auto image = paintState(button, kOff);

    // 50 x 50 inset by 0.22 x 50 = 11 on every side: the square's outline runs along x = 11 and 39.
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 11, 25), kIconOff, 24)) << pixelAt(image, 11, 25);
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 38, 25), kIconOff, 24)) << pixelAt(image, 38, 25);
    // The square's centre and x 8, outside the inset, must show no icon colour.
    EXPECT_FALSE(uitest::coloursMatch(pixelAt(image, 25, 25), kIconOff, 24)) << pixelAt(image, 25, 25);
    EXPECT_FALSE(uitest::coloursMatch(pixelAt(image, 8, 25), kIconOff, 24)) << pixelAt(image, 8, 25);
}

TEST_F(PowerButtonTest, SetIconAlwaysRepaints)
{
    // Setting the same icon twice repaints twice, because setIcon does not compare the new icon
    // with the current one.
    uitest::RepaintCounter repaints(button);
    const auto icon = PowerButton::makePowerIcon();
    button.setIcon(icon);
    button.setIcon(icon);
    EXPECT_EQ(repaints.count(), 2);
}

TEST_F(PowerButtonTest, EmptyOrBrokenIconsDrawOnlyTheFace)
{
    button.setIcon({});
    const auto empty = paintState(button, kOn);
    // An empty path in the on state leaves no accent pixel inside the area inset by 6 px on each
    // side.
    EXPECT_EQ(uitest::countPixelsNear(empty, empty.getBounds().reduced(6), kAccent, 60), 0);

    juce::Path broken;
    broken.startNewSubPath(0.0f, 0.0f);
    // A NaN coordinate and then a zero-length path must still render a valid image.
    broken.lineTo(std::numeric_limits<float>::quiet_NaN(), 5.0f);
    button.setIcon(broken);
    EXPECT_TRUE(paintState(button, kOn).isValid());

    juce::Path dot;
    dot.startNewSubPath(3.0f, 3.0f);
    dot.lineTo(3.0f, 3.0f);
    button.setIcon(dot);
    EXPECT_TRUE(paintState(button, kOn).isValid());
}

TEST_F(PowerButtonTest, GalleryShowsItsMainStates)
{
    // Shrunk to 32 x 32 for the gallery sheet of off, on, hover and pressed.
    button.setSize(32, 32);
    const std::vector<VisibleState> states {
        { "off" }, { "on", true }, { "hover", false, true }, { "pressed", true, true, true }
    };
    EXPECT_TRUE(
        uitest::writeGalleryImage(buttontest::stateSheet(button, states), "PowerButton", "off-on-hover-pressed"));
}

} // namespace
} // namespace tarvesh::ui_pro::controls

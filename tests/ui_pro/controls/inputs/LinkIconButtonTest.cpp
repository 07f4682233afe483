/*
 * Checks how the link icon button draws two overlapping rings, whose size scales with the button
 * up to a cap, and how its rings and outline switch to the accent when the button is on.
 * paintState from the shared button test support renders one visible state into an image. ringSpan
 * then scans a single row or column for bright pixels to measure where the rings start and end.
 * The last test lays out the off, on, hover and pressed states in one gallery sheet.
 */
#include "ui_pro/controls/inputs/LinkIconButton.h"

#include "ui_pro/controls/ButtonTestSupport.h"
#include "ui_pro/style/StyleSheet.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{
namespace
{

using buttontest::paintState;
using buttontest::VisibleState;
using uitest::pixelAt;

const juce::Colour kAccent { 0xff20c7d8 };

constexpr VisibleState kOff { "off" };
constexpr VisibleState kOn { "on", true };

/// First and last position along a line whose pixel stands out from the plate.
std::pair<int, int> ringSpan(const juce::Image& image, bool horizontal, int fixed, int from, int to)
{
    int first = -1;
    int last = -1;
    for (int i = from; i < to; ++i)
    {
        const auto c = horizontal ? image.getPixelAt(i, fixed) : image.getPixelAt(fixed, i);
        if (c.getPerceivedBrightness() > 0.3f)
        {
            first = first < 0 ? i : first;
            last = i;
        }
    }
    return { first, last };
}

TEST(LinkIconButton, A40By30ButtonDrawsTwoOverlappingRings)
{
    LinkIconButton button { kAccent };
    button.setSize(40, 30);
    const auto image = paintState(button, kOff);

    // Rings 12.8 x 10 overlapping by 4.48: from x 9.44 to 30.56, y 10 to 20, stroked 1.6 wide.
    const auto across = ringSpan(image, true, 15, 3, 37);
    // The ring's edge at 9.44, less half the 1.6 stroke, reaches 8.64, so antialiasing can light
    // pixel 8 or 9. Likewise the right edge can light pixel 30 or 31.
    EXPECT_GE(across.first, 8);
    EXPECT_LE(across.first, 9);
    EXPECT_GE(across.second, 30);
    EXPECT_LE(across.second, 31);
    const auto down = ringSpan(image, false, 15, 3, 27);
    EXPECT_GE(down.first, 9);
    EXPECT_LE(down.first, 10);
    EXPECT_GE(down.second, 19);
    EXPECT_LE(down.second, 20);
    // Both rings cross the middle row: four outline crossings, two inside the overlap.
    EXPECT_GT(pixelAt(image, 18, 15).getPerceivedBrightness(), 0.3f);
    // Pixels 18 and 21 are near where the right ring's left side (30.56 - 12.8 = 17.76) and the
    // left ring's right side (9.44 + 12.8 = 22.24) cross row 15. Pixel 14 is inside the left ring
    // only, away from any outline.
    EXPECT_GT(pixelAt(image, 21, 15).getPerceivedBrightness(), 0.3f);
    EXPECT_LT(pixelAt(image, 14, 15).getPerceivedBrightness(), 0.2f);
}

TEST(LinkIconButton, RingsAndOutlineTakeTheAccentWhenOn)
{
    LinkIconButton button { kAccent };
    button.setSize(40, 30);
    const auto on = paintState(button, kOn);
    const auto off = paintState(button, kOff);

    EXPECT_TRUE(uitest::coloursMatch(pixelAt(on, 0, 15), kAccent, 3)) << pixelAt(on, 0, 15);
    // Pixel (0, 15) is on the button's left outline: accent when on, 0xff23262a when off.
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(off, 0, 15), juce::Colour(0xff23262a), 3)) << pixelAt(off, 0, 15);
    EXPECT_GT(uitest::countPixelsNear(on, on.getBounds().reduced(3), kAccent, 24), 5);
    EXPECT_GT(uitest::countPixelsNear(off, off.getBounds().reduced(3), style::colors().textPrimary, 24), 5);
    // The wider tolerance of 60 checks that nothing close to the accent is drawn when off.
    EXPECT_EQ(uitest::countPixelsNear(off, off.getBounds().reduced(3), kAccent, 60), 0);
}

TEST(LinkIconButton, WideButtonsKeepTheRingsAtTheirLargestSize)
{
    LinkIconButton button { kAccent };
    button.setSize(120, 60);
    const auto image = paintState(button, kOff);
    // Rings are at most 16 wide and 10 high: 26.4 px across, centred at x 60.
    const auto across = ringSpan(image, true, 30, 3, 117);
    // 26.4 is two 16 pixel rings less an overlap of 5.6, which is the same 0.35 of a ring width as
    // 4.48 is of 12.8. The span is centred on x 60.
    EXPECT_NEAR(across.first, 60 - 13.2, 1.5);
    EXPECT_NEAR(across.second, 60 + 13.2, 1.5);
    const auto down = ringSpan(image, false, 52, 3, 57);
    // Column 52 passes through the left ring, which spans 46.8 to 62.8; its height of 10, centred
    // on y 30, gives 25 to 35.
    EXPECT_NEAR(down.first, 25, 1.5);
    EXPECT_NEAR(down.second, 35, 1.5);
}

TEST(LinkIconButton, GalleryShowsItsMainStates)
{
    LinkIconButton button { kAccent };
    button.setSize(40, 30);
    // stateSheet paints each listed state and combines them into the one image written to the
    // gallery.
    const std::vector<VisibleState> states {
        { "off" }, { "on", true }, { "hover", false, true }, { "pressed", true, true, true }
    };
    EXPECT_TRUE(
        uitest::writeGalleryImage(buttontest::stateSheet(button, states), "LinkIconButton", "off-on-hover-pressed"));
}

} // namespace
} // namespace tarvesh::ui_pro::controls

// The chart placeholder: a framed dark plate with a centred caption, nothing when empty.
#include "ui_pro/effect_editor_master/ChartPlaceholderPanel.h"

#include "ui_pro/support/ClickThrough.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::effect_editor_master
{
namespace
{

TEST(ChartPlaceholderPanelTest, TakesNoClicksAndPlotsOverItsWholeArea)
{
    // The plot bounds are in the panel's own coordinates. Placing the panel at (10, 78) must still
    // give a plot of (0, 0, 300, 200).
    ChartPlaceholderPanel panel;
    EXPECT_TRUE(uitest::takesNoClicks(panel));
    panel.setBounds(10, 78, 300, 200);
    EXPECT_EQ(panel.getPlotBounds(), juce::Rectangle<int>(0, 0, 300, 200));
}

TEST(ChartPlaceholderPanelTest, PaintsAFramedPlateWithTheCaptionInTheMiddle)
{
    ChartPlaceholderPanel panel;
    panel.setSize(600, 200);
    const auto image = uitest::renderComponent(panel);
    const juce::Colour plate { ChartPlaceholderPanel::kBackgroundArgb };

    // Probes stay clear of the caption. The two frame lines at x 1 and x 3 must differ, and the
    // corner pixel at (0, 0) must be mostly transparent.
    EXPECT_EQ(uitest::pixelAt(image, 60, 100), plate);                   // left of the caption
    EXPECT_EQ(uitest::pixelAt(image, 300, 30), plate);                   // above it
    EXPECT_LT(uitest::pixelAt(image, 0, 0).getAlpha(), 80);              // rounded corner
    EXPECT_EQ(uitest::pixelAt(image, 1, 100), juce::Colour(0xff0c0d0e)); // outer frame line
    EXPECT_EQ(uitest::pixelAt(image, 3, 100), juce::Colour(0xff333639)); // inner frame line

    // The caption: lighter than the plate, centred, on a row of its own.
    int captionPixels = 0;
    int captionLeft = 600;
    int captionRight = 0;
    // Rows 80 to 119 straddle the vertical centre at 100. Columns up to x 4 and from x 595 are
    // skipped so the frame never counts. A pixel counts when it is more than 0.05 brighter than
    // the plate.
    for (int y = 80; y < 120; ++y)
        for (int x = 0; x < 600; ++x)
            if (uitest::pixelAt(image, x, y).getBrightness() > plate.getBrightness() + 0.05f && x > 4
                && x < 595)
            {
                ++captionPixels;
                captionLeft = std::min(captionLeft, x);
                captionRight = std::max(captionRight, x);
            }
    EXPECT_GT(captionPixels, 50);
    // The midpoint of the lit span must fall within 4 px of 300, the panel's horizontal centre.
    EXPECT_NEAR((captionLeft + captionRight) / 2, 300, 4);

    EXPECT_TRUE(uitest::writeGalleryPicture(panel, "ChartPlaceholderPanel", "600x200"));
}

TEST(ChartPlaceholderPanelTest, AnEmptyPanelPaintsNothing)
{
    ChartPlaceholderPanel panel;
    // A zero-height panel is painted into a 300 x 10 image so there are pixels to inspect, and
    // none of them may be drawn.
    panel.setSize(300, 0);
    const auto image = uitest::renderDrawing(300, 10, [&panel](juce::Graphics& g) { panel.paint(g); });
    EXPECT_TRUE(uitest::isBlank(image));
}

} // namespace
} // namespace tarvesh::ui_pro::effect_editor_master

#include "ui_pro/primitives/SidePanel.h"

#include "ui_pro/style/StyleSheet.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::primitives
{
namespace
{

using uitest::pixelAt;

/// Counts how often the panel really paints (rather than showing its buffered image).
struct CountingSidePanel : SidePanel
{
    void paint(juce::Graphics& g) override
    {
        ++paints;
        SidePanel::paint(g);
    }
    int paints = 0;
};

/// A parent that shows the panel as the editor would, through its image buffer.
struct Host : juce::Component
{
    Host()
    {
        setSize(300, 400);
        panel.setBounds(20, 20, 120, 300);
        addAndMakeVisible(panel);
    }
    CountingSidePanel panel;
};

TEST(SidePanel, IsBufferedHasNoSeparatorAndLetsClicksThrough)
{
    SidePanel panel;
    EXPECT_NE(panel.getCachedComponentImage(), nullptr);
    EXPECT_EQ(panel.separatorX, -1);
    EXPECT_EQ(panel.separatorTop, 0);
    EXPECT_EQ(panel.separatorBottom, 0);
    bool self = true;
    bool children = true;
    panel.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
}

TEST(SidePanel, PaintsAMetalColumnWithRoundedCorners)
{
    SidePanel panel;
    panel.setSize(120, 300);
    const auto image = uitest::renderComponent(panel);
    const auto middle = pixelAt(image, 60, 150);
    EXPECT_EQ(middle.getAlpha(), 255);
    EXPECT_TRUE(uitest::coloursMatch(middle, juce::Colour(0xff181c21), 8)) << middle;
    EXPECT_LT(pixelAt(image, 60, 1).getPerceivedBrightness(), middle.getPerceivedBrightness()); // inner shadow
    EXPECT_LT(pixelAt(image, 0, 0).getAlpha(), 40); // corner outside the radius: only the faint glow
    EXPECT_TRUE(uitest::writeGalleryPicture(panel, "SidePanel", "plain"));
}

TEST(SidePanel, SeparatorIsDrawnOnlyWhenPlacedAndOpen)
{
    SidePanel panel;
    panel.setSize(120, 300);
    const auto plain = uitest::renderComponent(panel);

    panel.setVerticalSeparator(60, 20, 280);
    const auto separated = uitest::renderComponent(panel);
    EXPECT_GT(separated.getPixelAt(60, 150).getPerceivedBrightness(),
              plain.getPixelAt(60, 150).getPerceivedBrightness() + 0.05f);
    EXPECT_GE(separated.getPixelAt(61, 150).getPerceivedBrightness(),
              plain.getPixelAt(61, 150).getPerceivedBrightness());
    EXPECT_EQ(separated.getPixelAt(60, 10), plain.getPixelAt(60, 10));   // above the top
    EXPECT_EQ(separated.getPixelAt(60, 285), plain.getPixelAt(60, 285)); // below the bottom
    EXPECT_EQ(separated.getPixelAt(58, 150), plain.getPixelAt(58, 150));
    EXPECT_TRUE(uitest::writeGalleryPicture(panel, "SidePanel", "with-separator"));

    struct Closed
    {
        const char* name;
        int x;
        int top;
        int bottom;
    };
    const Closed closedCases[] { { "top equals bottom", 60, 150, 150 },
                                 { "top below bottom", 60, 200, 100 },
                                 { "no x", -1, 20, 280 } };
    for (const auto& c : closedCases)
    {
        SCOPED_TRACE(c.name);
        panel.setVerticalSeparator(c.x, c.top, c.bottom);
        EXPECT_TRUE(uitest::imagesEqual(uitest::renderComponent(panel), plain));
    }
}

TEST(SidePanel, SeparatorSetterRepaintsOnlyOnChange)
{
    SidePanel panel;
    panel.setSize(120, 300);
    uitest::RepaintCounter repaints(panel);
    panel.setVerticalSeparator(-1, 0, 0);
    EXPECT_EQ(repaints.count(), 0);
    panel.setVerticalSeparator(60, 20, 280);
    panel.setVerticalSeparator(60, 20, 280);
    EXPECT_EQ(repaints.count(), 1);
    panel.setVerticalSeparator(60, 20, 281);
    EXPECT_EQ(repaints.count(), 2);
}

TEST(SidePanel, PaintsOncePerSizeAndAgainAfterAResize)
{
    Host host;
    uitest::renderComponent(host);
    uitest::renderComponent(host);
    EXPECT_EQ(host.panel.paints, 1);

    host.panel.setSize(180, 200);
    const auto resized = uitest::renderComponent(host);
    EXPECT_EQ(host.panel.paints, 2);
    // The picture follows the new size: metal where the panel now reaches, nothing below it.
    EXPECT_EQ(pixelAt(resized, 20 + 170, 20 + 100).getAlpha(), 255);
    EXPECT_EQ(pixelAt(resized, 20 + 60, 20 + 250).getAlpha(), 0);
    uitest::renderComponent(host);
    EXPECT_EQ(host.panel.paints, 2);
}

TEST(SidePanel, TinySizesPaintWithoutFailing)
{
    for (const auto& size : { juce::Point<int>(1, 1), juce::Point<int>(2, 2), juce::Point<int>(1, 300) })
    {
        SidePanel panel;
        panel.setSize(size.x, size.y);
        panel.setVerticalSeparator(0, 0, 300);
        EXPECT_TRUE(uitest::renderComponent(panel).isValid());
    }
}

} // namespace
} // namespace tarvesh::ui_pro::primitives

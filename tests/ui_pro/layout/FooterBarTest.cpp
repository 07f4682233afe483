// The footer bar stretches the x positions of its slots to its width and keeps every size.
#include "ui_pro/layout/FooterBar.h"

#include "ui_pro/style/StyleSheet.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarvesh::ui_pro::layout
{
namespace
{

/// A footer with a plain component in each of the style's eight footer slots.
struct SlottedFooter
{
    SlottedFooter()
    {
        const auto& s = style::footerSlots();
        const std::array<juce::Rectangle<int>, 8> rectangles { s.oversamplingSlot, s.latencySlot,
                                                               s.sampleRateSlot,   s.inputMetersSlot,
                                                               s.outputMetersSlot, s.outputModeSlot,
                                                               s.cpuUsageSlot,     s.versionLabelSlot };
        slots = rectangles;
        for (size_t i = 0; i < components.size(); ++i)
            footer.setComponentSlot(components[i], slots[i]);
    }

    FooterBar footer;
    std::array<juce::Component, 8> components;
    std::array<juce::Rectangle<int>, 8> slots;
};

TEST(FooterBarTest, SlotsStretchTheirXWithTheWidthAndKeepTheirSizes)
{
    struct Case
    {
        const char* name;
        int width;
        int cpuX;     // slot 6, stored at 1464
        int versionX; // slot 7, stored at 1536
        int firstX;   // slot 0, stored at 12
    };
    const Case cases[] = {
        { "design width", 1648, 1464, 1536, 12 },
        { "three quarters", 1236, 1098, 1152, 9 },
        { "wider window", 1905, 1692, 1776, 14 }, // 1464 x 1905/1648 = 1692.4, 12 x ... = 13.87
        { "no width yet", 0, 1464, 1536, 12 },
    };
    SlottedFooter f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        f.footer.setSize(c.width, 56);
        EXPECT_EQ(f.components[6].getX(), c.cpuX);
        EXPECT_EQ(f.components[7].getX(), c.versionX);
        EXPECT_EQ(f.components[0].getX(), c.firstX);
        for (size_t i = 0; i < f.components.size(); ++i)
        {
            EXPECT_EQ(f.components[i].getY(), f.slots[i].getY());
            EXPECT_EQ(f.components[i].getWidth(), f.slots[i].getWidth());
            EXPECT_EQ(f.components[i].getHeight(), f.slots[i].getHeight());
        }
    }
}

TEST(FooterBarTest, StretchHalvesRoundToEven)
{
    FooterBar footer;
    juce::Component first, last;
    footer.setComponentSlot(first, { 0, 0, 10, 10 });
    footer.setComponentSlot(last, { 5, 0, 5, 10 }); // minX + maxRight = 0 + 10
    footer.setSize(5, 10);                          // scale 0.5: x 5 -> 2.5
    EXPECT_EQ(last.getX(), 2);
    footer.setSize(15, 10); // scale 1.5: x 5 -> 7.5
    EXPECT_EQ(last.getX(), 8);
}

TEST(FooterBarTest, DeadOrMissingEntriesNeitherCountNorCrash)
{
    FooterBar footer;
    juce::Component kept;
    auto gone = std::make_unique<juce::Component>();
    footer.setComponentSlot(*gone, { 0, 0, 10, 10 }); // would make minX 0
    footer.setComponentSlot(kept, { 100, 0, 20, 10 });
    gone.reset();

    footer.setSize(440, 20); // minX + maxRight = 100 + 120 of the live entry: scale 2
    EXPECT_EQ(kept.getBounds(), juce::Rectangle<int>(200, 0, 20, 10));
    EXPECT_FLOAT_EQ(footer.getStretchFactor(), 2.0f);
}

TEST(FooterBarTest, ContentBoundsLeaveThePaddings)
{
    FooterBar footer;
    footer.setSize(1648, 56);
    EXPECT_EQ(footer.getContentBounds(), juce::Rectangle<int>(12, 6, 1624, 44));
    footer.setSize(20, 8);
    EXPECT_EQ(footer.getContentBounds(), juce::Rectangle<int>(12, 6, 0, 0));
}

TEST(FooterBarTest, PaintsARecessedPanelWithItsTopLineAndOutline)
{
    FooterBar footer;
    footer.setSize(400, 56);
    const auto image = uitest::renderComponent(footer);
    const auto& look = style::footerBar();

    // The outline runs along the left edge half a pixel in; the top line crosses the middle.
    EXPECT_LE(uitest::channelDistance(uitest::pixelAt(image, 0, 28), look.outline), 40)
        << uitest::pixelAt(image, 0, 28);
    EXPECT_LE(uitest::channelDistance(uitest::pixelAt(image, 200, 0), look.topLineColour), 40)
        << uitest::pixelAt(image, 200, 0);
    // Inside, the panel is the dark recessed base.
    const auto inside = uitest::pixelAt(image, 200, 40);
    EXPECT_TRUE(inside.isOpaque());
    EXPECT_LE(uitest::channelDistance(inside, look.background), 12) << inside;
}

} // namespace
} // namespace tarvesh::ui_pro::layout

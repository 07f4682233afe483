/*
 * Checks EffectSectionPanel's defaults, how setContentPadding clamps and stores padding, its
 * painted frame, and tiny sizes. The content bounds are the panel bounds shrunk by contentPadding
 * on every side. A subclass counts resized() calls and a RepaintCounter counts repaints, so each
 * padding change can be checked for exactly one layout and one repaint.
 */
#include "ui_pro/controls/panels/EffectSectionPanel.h"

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

using uitest::pixelAt;

/// Counts layout passes, as an owner laying out content inside the frame would see them.
struct CountingSectionPanel : EffectSectionPanel
{
    // Overriding resized() replaces the base layout, so this subclass only counts calls and moves
    // no children.
    void resized() override { ++layouts; }
    int layouts = 0;
};

TEST(EffectSectionPanel, DefaultsToPaddingTenAndLetsClicksThrough)
{
    EffectSectionPanel panel;
    EXPECT_EQ(panel.contentPadding, 10);
    bool self = true;
    bool children = true;
    // Both flags start true, so false results show that the panel turned off clicks for itself and
    // its children.
    panel.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);

    panel.setSize(200, 100);
    // 200 x 100 less 10 on each side gives 10, 10, 180, 80.
    EXPECT_EQ(panel.getContentBounds(), juce::Rectangle<int>(10, 10, 180, 80));
}

TEST(EffectSectionPanel, PaddingIsNeverNegativeAndAlwaysLaysOutAndRepaints)
{
    CountingSectionPanel panel;
    panel.setSize(200, 100);
    // setSize already ran resized(), so the count is reset to measure only padding changes.
    panel.layouts = 0;
    uitest::RepaintCounter repaints(panel);

    struct Case
    {
        int padding;
        int stored;
        juce::Rectangle<int> content;
    };
    // A negative padding is stored as 0. Padding 30 leaves 200 - 60 = 140 by 100 - 60 = 40.
    // Padding 60 would leave a height of -20, which is clamped to 0. The int maximum is stored
    // unchanged and gives an empty rectangle at that position.
    const Case cases[] { { -3, 0, { 0, 0, 200, 100 } },
                         { 0, 0, { 0, 0, 200, 100 } },
                         { 0, 0, { 0, 0, 200, 100 } }, // the same value again still lays out
                         { 30, 30, { 30, 30, 140, 40 } },
                         { 60, 60, { 60, 60, 80, 0 } },
                         { std::numeric_limits<int>::max(),
                           std::numeric_limits<int>::max(),
                           { std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 0, 0 } } };
    // Each call counts, including one that repeats the stored value.
    int expectedCalls = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.padding);
        panel.setContentPadding(c.padding);
        ++expectedCalls;
        EXPECT_EQ(panel.contentPadding, c.stored);
        EXPECT_EQ(panel.getContentBounds(), c.content);
        EXPECT_EQ(panel.layouts, expectedCalls);
        EXPECT_EQ(repaints.count(), expectedCalls);
    }
}

TEST(EffectSectionPanel, PaintsTheTwoToneSectionFrame)
{
    EffectSectionPanel panel;
    panel.setSize(160, 90);
    const auto image = uitest::renderComponent(panel);
    // The edge column and column 3 carry the frame's two colours, each within a tolerance of 3.
    // The pixel is printed on failure.
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 0, 45), juce::Colour(0xff0c0d0e), 3)) << pixelAt(image, 0, 45);
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 3, 45), juce::Colour(0xff333639), 3)) << pixelAt(image, 3, 45);
    EXPECT_EQ(pixelAt(image, 80, 45).getAlpha(), 0); // the content area stays clear
    // (1, 1) lies outside the rounded corner, so it stays transparent.
    EXPECT_EQ(pixelAt(image, 1, 1).getAlpha(), 0);   // corner radius 14
    EXPECT_TRUE(uitest::writeGalleryPicture(panel, "EffectSectionPanel", "frame"));
}

TEST(EffectSectionPanel, TinySizesPaintWithoutFailing)
{
    // Each size is narrower or shorter than twice the default padding, so the content area is
    // empty while painting still yields a valid image.
    for (const auto& size : { juce::Point<int>(1, 1), juce::Point<int>(2, 2), juce::Point<int>(3, 40) })
    {
        EffectSectionPanel panel;
        panel.setSize(size.x, size.y);
        EXPECT_TRUE(uitest::renderComponent(panel).isValid());
        EXPECT_TRUE(panel.getContentBounds().isEmpty());
    }
}

} // namespace
} // namespace tarvesh::ui_pro::controls

/*
 * Checks the inset module panel's default look, which setters repaint only on a change and which
 * always repaint, and how geometry and font height are clamped. It also traces the title and
 * content rectangles derived from the size and settings, and checks the painted frame, title and
 * divider. Each test builds its own panel and sizes it before it counts repaints or renders.
 * Repaint counts are taken with a counter attached after the first setSize, so sizing does not add
 * to them.
 */
#include "ui_pro/controls/panels/EffectInsetModulePanel.h"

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

// The accent colour that a default-constructed panel has.
const juce::Colour kDefaultAccent { 0xfff67f2d };

TEST(EffectInsetModulePanel, DefaultsAndTheTitledConstructor)
{
    const EffectInsetModulePanel plain;
    const EffectInsetModulePanel titled { "DETECTOR", juce::Colour(0xff20c7d8) };
    for (const auto* panel : { &plain, &titled })
    {
        EXPECT_TRUE(panel->drawPanelBody);
        EXPECT_TRUE(panel->drawTitleDivider);
        EXPECT_EQ(panel->titleInset, 23);
        EXPECT_EQ(panel->titleTopOffset, 5);
        EXPECT_EQ(panel->titleHeight, 30);
        EXPECT_FLOAT_EQ(panel->titleFontHeight, 12.0f);
        EXPECT_EQ(panel->contentPadding, 18);
        // Both flags start true, so only the call itself can turn them false. Two false results
        // mean neither the panel nor its children take clicks.
        bool self = true;
        bool children = true;
        panel->getInterceptsMouseClicks(self, children);
        EXPECT_FALSE(self);
        EXPECT_FALSE(children);
    }
    EXPECT_TRUE(plain.title.isEmpty());
    EXPECT_EQ(plain.accentColour, kDefaultAccent);
    EXPECT_EQ(titled.title, juce::String("DETECTOR"));
    EXPECT_EQ(titled.accentColour, juce::Colour(0xff20c7d8));
}

// Each of the four look setters is called twice with the same value. A count of 4 means only the
// first call of each repainted.
TEST(EffectInsetModulePanel, LookSettersRepaintOnlyOnChange)
{
    EffectInsetModulePanel panel;
    panel.setSize(200, 120);
    uitest::RepaintCounter repaints(panel);

    panel.setTitle("GAIN");
    panel.setTitle("GAIN");
    panel.setAccentColour(juce::Colour(0xff20c7d8));
    panel.setAccentColour(juce::Colour(0xff20c7d8));
    panel.setDrawTitleDivider(false);
    panel.setDrawTitleDivider(false);
    panel.setDrawPanelBody(false);
    panel.setDrawPanelBody(false);
    EXPECT_EQ(repaints.count(), 4);
    EXPECT_EQ(panel.title, juce::String("GAIN"));
    EXPECT_FALSE(panel.drawTitleDivider);
    EXPECT_FALSE(panel.drawPanelBody);
}

// Geometry setters repaint on every call. setTitleInset(0) after -4 has already stored 0 stores
// nothing new, yet it still counts, which gives 4 repaints for 4 calls.
TEST(EffectInsetModulePanel, GeometrySettersClampAtZeroAndAlwaysRepaint)
{
    EffectInsetModulePanel panel;
    panel.setSize(200, 120);
    uitest::RepaintCounter repaints(panel);

    panel.setTitleInset(-4);
    panel.setTitleInset(0);
    panel.setTitleTopOffset(-1);
    panel.setTitleHeight(-30);
    EXPECT_EQ(panel.titleInset, 0);
    EXPECT_EQ(panel.titleTopOffset, 0);
    EXPECT_EQ(panel.titleHeight, 0);
    EXPECT_EQ(repaints.count(), 4);
}

// Anything below 1 or not finite is stored as 1. Each call repaints even when the stored value
// does not change: 0.5, 1 and -7 all store 1 in turn, and each adds one repaint.
TEST(EffectInsetModulePanel, TitleFontHeightIsAtLeastOne)
{
    struct Case
    {
        const char* name;
        float requested;
        float stored;
    };
    const Case cases[] { { "0.5", 0.5f, 1.0f },
                         { "exactly 1", 1.0f, 1.0f },
                         { "negative", -7.0f, 1.0f },
                         { "NaN", std::numeric_limits<float>::quiet_NaN(), 1.0f },
                         { "infinity", std::numeric_limits<float>::infinity(), 1.0f },
                         { "minus infinity", -std::numeric_limits<float>::infinity(), 1.0f },
                         { "2.5", 2.5f, 2.5f },
                         { "14", 14.0f, 14.0f } };
    EffectInsetModulePanel panel;
    panel.setSize(200, 120);
    uitest::RepaintCounter repaints(panel);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        repaints.reset();
        panel.setTitleFontHeight(c.requested);
        EXPECT_FLOAT_EQ(panel.titleFontHeight, c.stored);
        EXPECT_EQ(repaints.count(), 1);
    }
}

// The title sits at (inset, offset). Its width is panel width - 2 × inset, kept at 0 or more: 200
// - 46 = 154, and 40 - 46 gives 0. Its height is the smaller of the title height and what is left
// below the offset: 20 - 5 = 15 for the low panel, and 0 once the offset passes the panel.
TEST(EffectInsetModulePanel, TitleBoundsFollowInsetOffsetAndHeight)
{
    struct Case
    {
        const char* name;
        juce::Point<int> size;
        int inset;
        int topOffset;
        int height;
        juce::Rectangle<int> expected;
    };
    const Case cases[] {
        { "defaults", { 200, 120 }, 23, 5, 30, { 23, 5, 154, 30 } },
        { "40 wide leaves no width", { 40, 120 }, 23, 5, 30, { 23, 5, 0, 30 } },
        { "low panel cuts the height", { 200, 20 }, 23, 5, 30, { 23, 5, 154, 15 } },
        { "offset below the panel", { 200, 20 }, 23, 40, 30, { 23, 40, 154, 0 } },
        { "huge inset",
          { 200, 120 },
          std::numeric_limits<int>::max(),
          5,
          30,
          { std::numeric_limits<int>::max(), 5, 0, 30 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EffectInsetModulePanel panel;
        panel.setSize(c.size.x, c.size.y);
        panel.setTitleInset(c.inset);
        panel.setTitleTopOffset(c.topOffset);
        panel.setTitleHeight(c.height);
        EXPECT_EQ(panel.getTitleBounds(), c.expected);
    }
}

TEST(EffectInsetModulePanel, ContentPaddingClampsAtZeroAndLaysOut)
{
    // resized() is overridden only to count layouts. The count is zeroed after setSize because
    // setSize has already triggered one layout.
    struct CountingPanel : EffectInsetModulePanel
    {
        void resized() override { ++layouts; }
        int layouts = 0;
    } panel;
    panel.setSize(200, 120);
    panel.layouts = 0;
    // The padding applies on all four sides: 200 - 2 × 18 = 164 and 120 - 2 × 18 = 84.
    EXPECT_EQ(panel.getContentBounds(), juce::Rectangle<int>(18, 18, 164, 84));

    uitest::RepaintCounter repaints(panel);
    panel.setContentPadding(-3);
    EXPECT_EQ(panel.contentPadding, 0);
    EXPECT_EQ(panel.layouts, 1);
    EXPECT_EQ(repaints.count(), 1);
    EXPECT_EQ(panel.getContentBounds(), juce::Rectangle<int>(0, 0, 200, 120));
    panel.setContentPadding(70);
    // With a padding of 70 the width is 200 - 140 = 60, and the height 120 - 140 is kept at 0.
    EXPECT_EQ(panel.getContentBounds(), juce::Rectangle<int>(70, 70, 60, 0));
}

TEST(EffectInsetModulePanel, PaintsTheInsetFrameTheTitleAndItsDivider)
{
    EffectInsetModulePanel panel { "THRESHOLD", juce::Colour(0xff20c7d8) };
    panel.setSize(220, 120);
    const auto image = uitest::renderComponent(panel);

    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 0, 60), juce::Colour(0xff333639), 3)) << pixelAt(image, 0, 60);
    // The outer column x 0 has the light edge colour, and x 3, inside the edge, has the dark fill.
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 3, 60), juce::Colour(0xff0c0d0e), 3)) << pixelAt(image, 3, 60);

    // Title pixels are in the accent and lie inside the title bounds.
    const auto titleBounds = panel.getTitleBounds();
    // The title is drawn in the accent at 0.82 alpha. None of that colour appears from y 40 down.
    EXPECT_GT(uitest::countPixelsNear(image, titleBounds, juce::Colour(0xff20c7d8).withAlpha(0.82f), 6), 10);
    EXPECT_EQ(uitest::countPixelsNear(image, { 0, 40, 220, 80 }, juce::Colour(0xff20c7d8).withAlpha(0.82f), 30), 0);
    // The divider sits 4 px below the title bounds (y 39), across the title width.
    const int dividerY = titleBounds.getBottom() + 4;
    // The alpha of two adjacent rows is summed, so an anti-aliased line that lands on either row
    // is found.
    EXPECT_GT(pixelAt(image, 110, dividerY - 1).getAlpha() + pixelAt(image, 110, dividerY).getAlpha(), 0);
    EXPECT_TRUE(uitest::writeGalleryPicture(panel, "EffectInsetModulePanel", "titled-with-divider"));

    panel.setDrawTitleDivider(false);
    const auto noDivider = uitest::renderComponent(panel);
    EXPECT_EQ(pixelAt(noDivider, 110, dividerY - 1).getAlpha() + pixelAt(noDivider, 110, dividerY).getAlpha(), 0);
    panel.setDrawPanelBody(false);
    EXPECT_TRUE(uitest::writeGalleryPicture(panel, "EffectInsetModulePanel", "title-only"));
}

TEST(EffectInsetModulePanel, AnEmptyTitleWithoutBodyPaintsNothing)
{
    EffectInsetModulePanel panel;
    panel.setSize(200, 120);
    panel.setDrawPanelBody(false);
    // An empty title with the body off leaves every pixel blank.
    EXPECT_TRUE(uitest::isBlank(uitest::renderComponent(panel)));

    // With no room for the title (40 px wide, inset 23) only the body is drawn.
    EffectInsetModulePanel narrow { "TITLE", kDefaultAccent };
    narrow.setSize(40, 120);
    narrow.setDrawPanelBody(false);
    // A 40-wide panel with an inset of 23 has title bounds 0 wide, as in the bounds test, so with
    // the body off it paints nothing.
    EXPECT_TRUE(uitest::isBlank(uitest::renderComponent(narrow)));
}

TEST(EffectInsetModulePanel, TinySizesPaintWithoutFailing)
{
    // These sizes are smaller than the padding and the inset. The test only requires that
    // rendering returns a valid image.
    for (const auto& size : { juce::Point<int>(1, 1), juce::Point<int>(2, 2), juce::Point<int>(50, 1) })
    {
        EffectInsetModulePanel panel { "TITLE", kDefaultAccent };
        panel.setSize(size.x, size.y);
        EXPECT_TRUE(uitest::renderComponent(panel).isValid());
    }
}

} // namespace
} // namespace tarvesh::ui_pro::controls

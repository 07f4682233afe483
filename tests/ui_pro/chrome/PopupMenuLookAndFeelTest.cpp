#include "ui_pro/chrome/PopupMenuLookAndFeel.h"

#include "ui_pro/style/StyleSheet.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/MessageLoop.h"
#include "ui_pro/support/ScopedDesktopWindow.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <optional>

namespace tarvesh::ui_pro::chrome
{
namespace
{

using uitest::pixelAt;

/// How one row of the menu is asked to look.
struct ItemState
{
    bool separator = false;
    bool active = true;
    bool highlighted = false;
    bool ticked = false;
    bool subMenu = false;
    juce::String text = "Item";
};

juce::Image renderItem(PopupMenuLookAndFeel& lookAndFeel, const ItemState& s, int width = 200, int height = 30,
                       juce::Colour background = juce::Colours::transparentBlack)
{
    return uitest::renderDrawing(
        width, height,
        [&](juce::Graphics& g)
        {
            lookAndFeel.drawPopupMenuItem(g, { 0, 0, width, height }, s.separator, s.active, s.highlighted, s.ticked,
                                          s.subMenu, s.text, "Ctrl+X", nullptr, nullptr);
        },
        background);
}

/// Strongest alpha among the pixels of the area whose colour (alpha ignored) is near the target.
int strongestAlphaOf(const juce::Image& image, juce::Rectangle<int> area, juce::Colour target, int tolerance)
{
    int strongest = 0;
    const auto clipped = area.getIntersection(image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            if (c.getAlpha() >= 100 && uitest::coloursMatch(c.withAlpha(juce::uint8 { 255 }), target, tolerance))
                strongest = std::max(strongest, static_cast<int>(c.getAlpha()));
        }
    return strongest;
}

TEST(PopupMenuLookAndFeel, MetricsAndColoursComeFromTheSheet)
{
    PopupMenuLookAndFeel lookAndFeel;
    EXPECT_EQ(lookAndFeel.getPopupMenuBorderSize(), 0);
    const auto font = lookAndFeel.getPopupMenuFont();
    EXPECT_FLOAT_EQ(font.getHeight(), 18.0f);
    EXPECT_FALSE(font.isBold());

    const auto& colours = style::colors();
    EXPECT_EQ(lookAndFeel.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(0xff151b20));
    EXPECT_EQ(lookAndFeel.findColour(juce::PopupMenu::textColourId), juce::Colour(0xfff2f4f6));
    EXPECT_EQ(lookAndFeel.findColour(juce::PopupMenu::highlightedBackgroundColourId), colours.accent.withAlpha(0.2f));
    EXPECT_EQ(lookAndFeel.findColour(juce::PopupMenu::highlightedTextColourId), juce::Colour(0xfff67f2d));
}

TEST(PopupMenuLookAndFeel, BackgroundIsAGradientBodyWithTwoOutlines)
{
    PopupMenuLookAndFeel lookAndFeel;
    const auto image =
        uitest::renderDrawing(200, 120, [&](juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground(g, 200, 120); });
    const auto& colours = style::colors();

    // Outer outline in the border colour at 0.95 over the body's half-covered edge pixel, then the
    // black inner outline.
    const auto edge = pixelAt(image, 0, 60);
    EXPECT_NEAR(edge.getAlpha(), 248, 2);
    EXPECT_TRUE(uitest::coloursMatch(edge.withAlpha(juce::uint8 { 255 }), colours.border, 4)) << edge;
    EXPECT_LT(pixelAt(image, 1, 60).getPerceivedBrightness(), pixelAt(image, 5, 60).getPerceivedBrightness());

    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 100, 3), colours.surfaceRaised.brighter(0.03f), 3))
        << pixelAt(image, 100, 3);
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 100, 116), colours.surfaceDeep.darker(0.22f), 3))
        << pixelAt(image, 100, 116);
    EXPECT_EQ(pixelAt(image, 0, 0).getAlpha(), 0); // rounded corner, radius 6
}

TEST(PopupMenuLookAndFeel, DegenerateMenuSizesPaintWithoutFailing)
{
    PopupMenuLookAndFeel lookAndFeel;
    for (const auto& size : { juce::Point<int>(1, 50), juce::Point<int>(0, 0), juce::Point<int>(1, 1),
                              juce::Point<int>(-5, -5), juce::Point<int>(50, 1) })
    {
        SCOPED_TRACE(size.toString());
        const auto image = uitest::renderDrawing(
            10, 60, [&](juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground(g, size.x, size.y); });
        EXPECT_TRUE(image.isValid());
    }
}

TEST(PopupMenuLookAndFeel, HighlightedActiveItemGetsAFillAnOutlineAndAnAccentBar)
{
    PopupMenuLookAndFeel lookAndFeel;
    const auto& colours = style::colors();
    const auto image = renderItem(lookAndFeel, { .highlighted = true, .text = "" }, 200, 30, juce::Colours::black);

    const auto fill = colours.surfaceDeep.brighter(0.14f);
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 180, 15), fill, 2)) << pixelAt(image, 180, 15);
    // The accent outline at half alpha runs along the top of the highlight.
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 100, 2), fill.interpolatedWith(colours.accent, 0.5f), 4))
        << pixelAt(image, 100, 2);
    // The accent bar is 2 px wide at x + 4.
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 4, 15), colours.accent, 3)) << pixelAt(image, 4, 15);
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 5, 15), colours.accent, 3)) << pixelAt(image, 5, 15);
    // Outside the highlight rectangle the row is untouched.
    EXPECT_EQ(pixelAt(image, 2, 15), juce::Colours::black);
    EXPECT_EQ(pixelAt(image, 100, 0), juce::Colours::black);
}

TEST(PopupMenuLookAndFeel, InactiveHighlightedItemGetsNoHighlightAndFaintGreyText)
{
    PopupMenuLookAndFeel lookAndFeel;
    const auto& colours = style::colors();
    const auto image = renderItem(lookAndFeel, { .active = false, .highlighted = true, .text = "Oversampling" });

    EXPECT_EQ(pixelAt(image, 190, 15).getAlpha(), 0);
    EXPECT_EQ(pixelAt(image, 4, 15).getAlpha(), 0);
    EXPECT_NEAR(strongestAlphaOf(image, image.getBounds(), colours.textSecondary, 8), 107, 2); // 0.42
}

TEST(PopupMenuLookAndFeel, TextColourFollowsTheItemState)
{
    PopupMenuLookAndFeel lookAndFeel;
    const auto& colours = style::colors();

    const auto normal = renderItem(lookAndFeel, { .text = "Peak" });
    EXPECT_NEAR(strongestAlphaOf(normal, normal.getBounds(), colours.textPrimary, 8), 235, 2); // 0.92
    // Text starts after the 18 px tick column.
    for (int x = 0; x < 30; ++x)
        EXPECT_EQ(pixelAt(normal, x, 15).getAlpha(), 0) << x;

    const auto highlighted =
        renderItem(lookAndFeel, { .highlighted = true, .text = "Peak" }, 200, 30, juce::Colours::black);
    const juce::Rectangle<int> textArea { 30, 4, 140, 22 };
    EXPECT_GT(uitest::countPixelsNear(highlighted, textArea, colours.accent, 12), 5);
    EXPECT_EQ(uitest::countPixelsNear(normal, textArea, colours.accent, 40), 0);
}

TEST(PopupMenuLookAndFeel, SeparatorIsOneFaintLineAcrossTheMiddle)
{
    PopupMenuLookAndFeel lookAndFeel;
    const auto& colours = style::colors();
    const auto image = renderItem(lookAndFeel, { .separator = true, .highlighted = true, .ticked = true }, 200, 9);

    const auto line = pixelAt(image, 100, 4);
    EXPECT_NEAR(line.getAlpha(), 140, 2); // 0.55
    EXPECT_TRUE(uitest::coloursMatch(line.withAlpha(juce::uint8 { 255 }), colours.border, 2)) << line;
    EXPECT_EQ(pixelAt(image, 8, 4).getAlpha(), 140);
    EXPECT_EQ(pixelAt(image, 7, 4).getAlpha(), 0);
    EXPECT_EQ(pixelAt(image, 192, 4).getAlpha(), 0);
    for (const int y : { 0, 3, 5, 8 })
        EXPECT_EQ(pixelAt(image, 100, y).getAlpha(), 0) << y;
}

TEST(PopupMenuLookAndFeel, TickAndSubMenuArrowAreDrawnInTheirColumns)
{
    PopupMenuLookAndFeel lookAndFeel;
    const auto& colours = style::colors();
    const juce::Rectangle<int> tickColumn { 12, 0, 18, 30 };
    const juce::Rectangle<int> arrowColumn { 182, 0, 18, 30 };

    const auto plain = renderItem(lookAndFeel, { .text = "" });
    EXPECT_TRUE(uitest::isBlank(plain));

    const auto ticked = renderItem(lookAndFeel, { .ticked = true, .text = "" });
    EXPECT_GT(strongestAlphaOf(ticked, tickColumn, colours.accent, 8), 200);
    EXPECT_EQ(strongestAlphaOf(ticked, arrowColumn, colours.textSecondary, 40), 0);

    const auto withSubMenu = renderItem(lookAndFeel, { .subMenu = true, .text = "" });
    EXPECT_GT(strongestAlphaOf(withSubMenu, arrowColumn, colours.textSecondary, 8), 200);
    EXPECT_EQ(strongestAlphaOf(withSubMenu, tickColumn, colours.accent, 40), 0);

    const auto inactiveSubMenu = renderItem(lookAndFeel, { .active = false, .subMenu = true, .text = "" });
    int strongest = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = arrowColumn.getX(); x < arrowColumn.getRight(); ++x)
            strongest = std::max(strongest, static_cast<int>(inactiveSubMenu.getPixelAt(x, y).getAlpha()));
    EXPECT_GT(strongest, 40);
    EXPECT_LE(strongest, 90); // 0.35
}

TEST(PopupMenuLookAndFeel, ItemNarrowerThanTheMarginsShowsNoText)
{
    PopupMenuLookAndFeel lookAndFeel;
    EXPECT_TRUE(uitest::isBlank(renderItem(lookAndFeel, { .text = "Wide item text" }, 20, 30)));
    for (const auto& size :
         { juce::Point<int>(0, 0), juce::Point<int>(1, 1), juce::Point<int>(-8, 12), juce::Point<int>(3, 200) })
        for (const bool highlighted : { false, true })
        {
            const ItemState everything { .highlighted = highlighted, .ticked = true, .subMenu = true, .text = "X" };
            EXPECT_TRUE(renderItem(lookAndFeel, everything, size.x, size.y).isValid());
        }
}

/// Draws a menu background and one row per state with the look's own painters.
struct MenuSwatch : juce::Component
{
    void paint(juce::Graphics& g) override
    {
        lookAndFeel.drawPopupMenuBackground(g, getWidth(), getHeight());
        int y = 4;
        const ItemState rows[] { { .text = "Stereo Linked" },
                                 { .highlighted = true, .ticked = true, .text = "L/R" },
                                 { .ticked = true, .text = "M/S" },
                                 { .separator = true },
                                 { .subMenu = true, .text = "Detector" },
                                 { .active = false, .text = "Unavailable" },
                                 { .active = false, .highlighted = true, .subMenu = true, .text = "Unavailable too" } };
        for (const auto& row : rows)
        {
            const int height = row.separator ? 9 : 30;
            lookAndFeel.drawPopupMenuItem(g, { 0, y, getWidth(), height }, row.separator, row.active, row.highlighted,
                                          row.ticked, row.subMenu, row.text, {}, nullptr, nullptr);
            y += height;
        }
    }

    PopupMenuLookAndFeel lookAndFeel;
};

TEST(PopupMenuLookAndFeel, GalleryShowsEveryRowState)
{
    MenuSwatch swatch;
    swatch.setSize(220, 4 + 6 * 30 + 9 + 4);
    EXPECT_TRUE(uitest::writeGalleryPicture(swatch, "PopupMenuLookAndFeel", "row-states", 2.0f));
}

TEST(PopupMenuLookAndFeel, ARealMenuUsesTheLook)
{
    PopupMenuLookAndFeel lookAndFeel;
    juce::Component target;
    target.setBounds(100, 100, 160, 30);
    const uitest::ScopedDesktopWindow window(target);
    ASSERT_NE(window.getPeer(), nullptr);

    juce::PopupMenu sub;
    sub.addItem(11, "Peak");
    sub.addItem(12, "RMS");
    juce::PopupMenu menu;
    menu.setLookAndFeel(&lookAndFeel);
    menu.addItem(1, "Stereo Linked", true, true);
    menu.addItem(2, "L/R");
    menu.addSeparator();
    menu.addSubMenu("Detector", sub);
    menu.addItem(3, "Unavailable", false);

    std::optional<int> chosen;
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&target),
                       [&chosen](int result) { chosen = result; });
    auto* modalManager = juce::ModalComponentManager::getInstance();
    ASSERT_TRUE(uitest::pumpUntil([modalManager] { return modalManager->getNumModalComponents() > 0; }));
    auto* menuWindow = modalManager->getModalComponent(0);
    ASSERT_NE(menuWindow, nullptr);
    ASSERT_TRUE(uitest::pumpUntil([menuWindow] { return menuWindow->isShowing(); }));

    const auto image = uitest::renderComponent(*menuWindow);
    EXPECT_TRUE(uitest::writeGalleryImage(image, "PopupMenuLookAndFeel", "real-menu"));
    // The body carries the look's outline at the window edge. The framework fills an opaque menu
    // window white before the look paints, which lightens the half-covered edge pixel a little.
    const auto edge = pixelAt(image, 0, image.getHeight() / 2);
    EXPECT_TRUE(uitest::coloursMatch(edge, style::colors().border, 8)) << edge;
    EXPECT_LT(pixelAt(image, 1, image.getHeight() / 2).getPerceivedBrightness(), edge.getPerceivedBrightness());

    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE(uitest::pumpUntil([&chosen] { return chosen.has_value(); }));
}

} // namespace
} // namespace tarvesh::ui_pro::chrome

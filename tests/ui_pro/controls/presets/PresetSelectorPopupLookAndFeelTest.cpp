/*
 * Checks that the preset selector's popup-menu look matches chrome::PopupMenuLookAndFeel. Its menu
 * colours come from the style sheet, and it draws plain, highlighted and ticked, inactive sub-menu
 * and separator items, and the menu background, pixel for pixel like the library look.
 */
#include "ui_pro/controls/presets/PresetSelectorPopupLookAndFeel.h"

#include "ui_pro/style/StyleSheet.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{
namespace
{

TEST(PresetSelectorPopupLookAndFeelTest, UsesTheLibraryMenuColours)
{
    PresetSelector::PopupLookAndFeel look;
    const auto& colours = style::colors();
    EXPECT_EQ(look.findColour(juce::PopupMenu::backgroundColourId), colours.surfaceRaised);
    EXPECT_EQ(look.findColour(juce::PopupMenu::textColourId), colours.textPrimary);
    // The highlight is the accent at 20 % alpha behind the item, with the text in the full accent.
    EXPECT_EQ(look.findColour(juce::PopupMenu::highlightedBackgroundColourId), colours.accent.withAlpha(0.2f));
    EXPECT_EQ(look.findColour(juce::PopupMenu::highlightedTextColourId), colours.accent);
    EXPECT_EQ(look.getPopupMenuBorderSize(), 0);
    EXPECT_FLOAT_EQ(look.getPopupMenuFont().getHeight(), 18.0f);
}

TEST(PresetSelectorPopupLookAndFeelTest, DrawsExactlyWhatTheLibraryMenuLookDraws)
{
    PresetSelector::PopupLookAndFeel look;
    chrome::PopupMenuLookAndFeel library;
    const juce::Rectangle<int> area { 0, 0, 180, 25 };
    struct Item
    {
        const char* name;
        bool separator, active, highlighted, ticked, subMenu;
    };
    for (const auto& item : { Item { "plain", false, true, false, false, false },
                              Item { "highlighted and ticked", false, true, true, true, false },
                              Item { "inactive with a sub-menu", false, false, false, false, true },
                              Item { "separator", true, true, false, false, false } })
    {
        SCOPED_TRACE(item.name);
        // Both looks draw into the same 180 by 25 image with the same arguments, so any difference
        // comes from the look alone.
        const auto draw = [&](juce::LookAndFeel_V4& lf)
        {
            return uitest::renderDrawing(180, 25,
                                         [&](juce::Graphics& g)
                                         {
                                             lf.drawPopupMenuItem(g, area, item.separator, item.active,
                                                                  item.highlighted, item.ticked, item.subMenu,
                                                                  "Sort A -> Z", {}, nullptr, nullptr);
                                         });
        };
        const auto ours = draw(look);
        // Checking that the image is not blank first stops two empty images from passing the
        // comparison.
        EXPECT_FALSE(uitest::isBlank(ours));
        EXPECT_TRUE(uitest::imagesEqual(ours, draw(library)));
    }
    const auto background = [](juce::LookAndFeel_V4& lf)
    { return uitest::renderDrawing(160, 90, [&](juce::Graphics& g) { lf.drawPopupMenuBackground(g, 160, 90); }); };
    EXPECT_TRUE(uitest::imagesEqual(background(look), background(library)));
}

} // namespace
} // namespace tarvesh::ui_pro::controls

/*
 * Pins every field of the help and licence entries built by makeHelpMenuItem and makeEulaMenuItem,
 * and the defaults of a MenuItem built with no arguments.
 */
#include "ui_pro/controls/header/StandardMenuItems.h"

#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace tarvesh::ui_pro::controls
{
namespace
{

// The launcher opens a real browser, so no test calls it; its shape is pinned here.
static_assert(std::is_same_v<decltype(&launchUrlWithoutBlocking), void (*)(const juce::String&)>);

TEST(StandardMenuItemsTest, TheHelpEntryIsACheckableToggleThatDescribesTheNextClick)
{
    // Only the description and checked follow the flag; id, label, kind, section and the other
    // flags are the same in both states.
    for (const bool on : { false, true })
    {
        SCOPED_TRACE(on);
        const auto item = makeHelpMenuItem(on);
        // The id stays help in both states, so a lookup such as MenuControl::triggerItem finds the
        // entry whatever its check state.
        EXPECT_EQ(item.id, juce::String("help"));
        EXPECT_EQ(item.kind, MenuItemKind::Toggle);
        EXPECT_EQ(item.label, juce::String("Help (F1)"));
        EXPECT_EQ(item.description, juce::String(on ? "Help mode is on. Click a control for help."
                                                    : "Turn on contextual help mode."));
        // A toggle carries no address, unlike the link below.
        EXPECT_TRUE(item.url.isEmpty());
        EXPECT_EQ(item.section, juce::String("Help"));
        EXPECT_TRUE(item.enabled);
        EXPECT_EQ(item.checked, on);
        EXPECT_FALSE(item.useAlternateTextColour);
    }
}

TEST(StandardMenuItemsTest, TheLicenceEntryIsALinkToTheGivenAddress)
{
    // The given address is stored unchanged in url, with section Legal.
    const auto item = makeEulaMenuItem("https://example.com/eula");
    EXPECT_EQ(item.id, juce::String("eula"));
    EXPECT_EQ(item.kind, MenuItemKind::Link);
    EXPECT_EQ(item.label, juce::String("EULA"));
    EXPECT_EQ(item.description, juce::String("View the End User License Agreement"));
    EXPECT_EQ(item.url, juce::String("https://example.com/eula"));
    EXPECT_EQ(item.section, juce::String("Legal"));
    EXPECT_TRUE(item.enabled);
    EXPECT_FALSE(item.checked);
    EXPECT_FALSE(item.useAlternateTextColour);
}

TEST(StandardMenuItemsTest, ADefaultEntryIsAnEnabledUncheckedActionWithEmptyTexts)
{
    // A default entry is an Action whose text fields are all empty.
    const MenuItem item;
    EXPECT_EQ(item.kind, MenuItemKind::Action);
    EXPECT_TRUE(item.id.isEmpty() && item.label.isEmpty() && item.description.isEmpty() && item.url.isEmpty()
                && item.section.isEmpty());
    EXPECT_TRUE(item.enabled);
    EXPECT_FALSE(item.checked);
    EXPECT_FALSE(item.useAlternateTextColour);
}

} // namespace
} // namespace tarvesh::ui_pro::controls

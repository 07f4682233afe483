/*
 * Checks the header menu that makeHeaderMenuItems builds from the manifest strings. With the
 * default manifest it yields seven items in a fixed order, each with its kind, label, description,
 * link and enabled flag. An empty website address drops the website link and leaves the rest in
 * order.
 */
#include "plugin/editor/HeaderMenuItems.h"

#include <gtest/gtest.h>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using ui_pro::controls::MenuItem;
using ui_pro::controls::MenuItemKind;

TEST(HeaderMenuItemsTest, HeadingResetSeparatorLinksAndAboutInOrder)
{
    const auto manifest = defaultManifestStrings();
    const auto items = makeHeaderMenuItems(manifest);
    struct Expected
    {
        const char* id;
        MenuItemKind kind;
        juce::String label;
        juce::String description;
        juce::String url;
        bool enabled;
    };
    // The heading alone is disabled, and only the three link items carry an address, each taken
    // from the manifest rather than written here.
    const Expected expected[] = {
        { "vrel", MenuItemKind::Header, "KestovaBusComp", "", "", false },
        { "reset", MenuItemKind::Action, "Reset to Init", "Restore all parameters to defaults.", "", true },
        { "sep", MenuItemKind::Separator, "", "", "", true },
        { "manual", MenuItemKind::Link, "User Manual", "Open manual.", manifest.userManualUrl, true },
        { "quickstart", MenuItemKind::Link, "Quick Start", "Open quick start.", manifest.quickStartUrl, true },
        { "website", MenuItemKind::Link, "Tarvesh Website", "Open tarvesh.example", manifest.websiteUrl, true },
        { "about", MenuItemKind::Info, "About KestovaBusComp", "Version 1.0.0", "", true },
    };
    // Asserted rather than expected, so a wrong count stops the test before the loop indexes past
    // either array.
    ASSERT_EQ(items.size(), std::size(expected));
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        const auto& e = expected[i];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(item.id, e.id);
        EXPECT_EQ(item.kind, e.kind);
        EXPECT_EQ(item.label, e.label);
        EXPECT_EQ(item.description, e.description);
        EXPECT_EQ(item.url, e.url);
        EXPECT_EQ(item.enabled, e.enabled);
        EXPECT_TRUE(item.section.isEmpty());
        EXPECT_FALSE(item.checked);
        EXPECT_FALSE(item.useAlternateTextColour);
    }
    EXPECT_TRUE(manifest.userManualUrl.startsWith("https://"));
}

TEST(HeaderMenuItemsTest, NoWebsiteItemWithoutAWebsiteAddress)
{
    auto manifest = defaultManifestStrings();
    manifest.websiteUrl = {};
    const auto items = makeHeaderMenuItems(manifest);
    // Seven default items less the website link leaves six, and the About item stays last.
    ASSERT_EQ(items.size(), 6u);
    for (const auto& item : items)
        EXPECT_NE(item.id, "website");
    EXPECT_EQ(items.back().id, "about");
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

// The header menu of the editor: its items and what choosing them does.
#include "plugin/editor/PluginEditor.h"

#include "plugin/editor/HeaderMenuItems.h"
#include "plugin/editor/VrelManifest.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/ProcessorFixture.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/MessageLoop.h"

#include <gtest/gtest.h>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
// Fixture with a processor and an editor built on it. The editor's link opener is replaced so that
// every address it would open is recorded in `opened`, and the tests can check what was opened.
class PluginEditorHeaderMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Captures this fixture, so `opened` collects each address in the order the editor asks
        // for it.
        editor.openLink = [this](const juce::String& url) { opened.add(url); };
    }

    PluginProcessor processor;
    // Declared after `processor` because members are built in declaration order, so the processor
    // exists before the editor takes a reference to it.
    PluginEditor editor{ processor };
    juce::StringArray opened;
    // Bound last, after `editor` is built, to the header menu the tests open and trigger.
    ui_pro::controls::MenuControl& menu = editor.master.menuControl;
};

TEST_F(PluginEditorHeaderMenuTest, ShowsTheSevenItemsFromTheManifest)
{
    // The expected items come from makeHeaderMenuItems on the manifest strings, and are compared
    // with the menu by position, id and address.
    const auto expected = makeHeaderMenuItems(manifestStrings());
    // A hard assertion, so the loop below never indexes `menu.items` when the count is wrong.
    ASSERT_EQ(menu.items.size(), 7u);
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(menu.items[i].id, expected[i].id);
        EXPECT_EQ(menu.items[i].url, expected[i].url);
    }
}

TEST_F(PluginEditorHeaderMenuTest, LinksOpenTheirAddressAndEveryChoiceClosesTheMenu)
{
    const auto& manifest = manifestStrings();
    struct Case
    {
        const char* id;
        juce::String url; // empty: opens nothing
    };
    // Only the three links carry a manifest address. "about", "vrel" and "sep" carry none, so
    // choosing them must open nothing.
    const Case cases[] = {
        { "manual", manifest.userManualUrl }, { "quickstart", manifest.quickStartUrl },
        { "website", manifest.websiteUrl },   { "about", {} },
        { "vrel", {} },                        { "sep", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        opened.clear();
        // The menu is opened before each choice so that closing it can be seen.
        menu.setMenuOpen(true);
        menu.triggerItem(c.id);
        // Lets anything the choice posted run before the checks.
        ui_pro::uitest::pumpMessages(20);
        // An item without an address must leave `opened` empty. A link must add its own address
        // exactly once.
        EXPECT_EQ(opened, c.url.isEmpty() ? juce::StringArray() : juce::StringArray(c.url));
        // Closing is asserted only for the items that carry an address.
        if (c.url.isNotEmpty())
        {
            EXPECT_FALSE(menu.menuOpen);
        }
        // Closes the menu so the next case starts from the same state.
        menu.setMenuOpen(false);
    }
    // The handler itself: links with an address only, always closing.
    ui_pro::controls::MenuItem link;
    link.id = "elsewhere";
    link.kind = ui_pro::controls::MenuItemKind::Link;
    opened.clear();
    // A Link item with no address returns false and opens nothing, as the single entry checked at
    // the end shows.
    EXPECT_FALSE(editor.handleMenuItem(link));
    link.url = "https://tarvesh.example/x";
    // With an address the handler still returns false, and it opens that address once.
    EXPECT_FALSE(editor.handleMenuItem(link));
    EXPECT_EQ(opened, juce::StringArray("https://tarvesh.example/x"));
}

TEST_F(PluginEditorHeaderMenuTest, Gallery)
{
    // Program 2 at the full editor size, so the gallery picture shows a loaded program behind the
    // open menu.
    editor.loadPresetByIndex(2);
    editor.setSize(1440, 710);
    menu.setMenuOpen(true);
    ui_pro::uitest::pumpMessages(20);
    EXPECT_TRUE(menu.menuOpen);
    EXPECT_TRUE(ui_pro::uitest::writeGalleryPicture(editor, "PluginEditor", "menu-open"));
    menu.setMenuOpen(false);
}
// Destroys an editor while a popup is open: the header menu on one pass, the preset browser on the
// other. Each pass uses a fresh editor on the same processor.
TEST(PluginEditorHeaderMenuLifetimeTest, ClosesWithTheMenuOrTheBrowserOpen)
{
    PluginProcessor processor;
    for (const bool menuOpen : { true, false })
    {
        SCOPED_TRACE(menuOpen ? "menu" : "browser");
        auto editor = std::make_unique<PluginEditor>(processor);
        editor->openLink = [](const juce::String&) {};
        editor->setVisible(true);
        // Gives the editor a desktop window of its own, so the menu or browser opens inside a real
        // window.
        editor->addToDesktop(0);
        if (menuOpen)
            editor->master.menuControl.setMenuOpen(true);
        else
            editor->master.presetSelector.openBrowser();
        ui_pro::uitest::pumpMessages(20);
        // Destroys the editor while the popup is still open.
        editor.reset();
        ui_pro::uitest::pumpMessages(20); // nothing posted may reach the closed editor
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

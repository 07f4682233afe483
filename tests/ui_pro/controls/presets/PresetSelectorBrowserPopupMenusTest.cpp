// The preset browser's filter-options, category and author menus: their items and ticks, their
// results, and results that arrive after the browser or the selector is gone (the lifetime suite
// also runs under AddressSanitizer; it is selected by name in that tree).
#include "ui_pro/controls/presets/PresetSelectorBrowserPopup.h"

#include "ui_pro/support/PopupMenus.h"
#include "ui_pro/controls/presets/PresetSelectorPopupLookAndFeel.h"
#include "ui_pro/controls/presets/PresetSelectorTestSupport.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/KeyboardInput.h"
#include "ui_pro/support/MessageLoop.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarvesh::ui_pro::controls
{
namespace
{

using namespace presettest;

/// One item of a built menu as the user sees it.
struct Entry
{
    int id;
    juce::String text;
    bool enabled;
    bool ticked;

    bool operator==(const Entry& other) const
    {
        return id == other.id && text == other.text && enabled == other.enabled && ticked == other.ticked;
    }
};

// Google Test finds this overload by argument-dependent lookup, so a failed comparison of entry
// vectors prints each item as {id "text" disabled ticked} instead of raw bytes.
void PrintTo(const Entry& e, std::ostream* os)
{
    *os << "{" << e.id << " \"" << e.text << "\"" << (e.enabled ? "" : " disabled") << (e.ticked ? " ticked" : "")
        << "}";
}

// Every separator collapses to this one value, with id 0 and disabled, so an expected list can put
// kSeparator wherever the built menu has a separator, whatever fields that item carries.
const Entry kSeparator { 0, "---", false, false };

// Flattens a built menu into comparable entries in the order the iterator yields them, so whole
// menus can be checked with one EXPECT_EQ.
std::vector<Entry> entriesOf(const juce::PopupMenu& menu)
{
    std::vector<Entry> entries;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back(item.isSeparator ? kSeparator
                                           : Entry { item.itemID, item.text, item.isEnabled, item.isTicked });
    }
    return entries;
}

struct PresetBrowserMenusTest : ::testing::Test
{
    // Rows are set before the browser opens so it opens on the fixture rows; popup points at the
    // browser that openBrowser returns, which lives inside f.
    PresetBrowserMenusTest()
    {
        f.selector->setPresetRows(fixtureRows());
        popup = &f.openBrowser();
    }

    // Menus left open by a test, or by a failing assertion, are dismissed here so no modal menu
    // leaks into the next test.
    ~PresetBrowserMenusTest() override { uitest::dismissPopupMenus(); }

    PresetSelector& selector() { return *f.selector; }

    SelectorInHost f;
    BrowserPopup* popup = nullptr;
};

TEST_F(PresetBrowserMenusTest, FilterOptionsAreEnabledAndTickedByTheBrowseState)
{
    struct Case
    {
        const char* name;
        const char* search;
        const char* category;
        const char* author;
        PresetSortMode sort;
        // Expected enabled state of the four Clear items in order: search, category, author, all.
        bool clearSearch, clearCategory, clearAuthor, clearAll;
    };
    const Case cases[] = {
        { "nothing set", "", "", "", PresetSortMode::AToZ, false, false, false, false },
        { "blank search, All filters", "  ", "ALL", " all ", PresetSortMode::ZToA, false, false, false, false },
        { "search", "b", "", "", PresetSortMode::AToZ, true, false, false, true },
        { "category", "", "Bus", "", PresetSortMode::AToZ, false, true, false, true },
        { "author", "", "", "bob", PresetSortMode::ZToA, false, false, true, true },
        { "everything", "a", "bus", "alice", PresetSortMode::AToZ, true, true, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case sets all four parts of the browse state, so nothing carries over from the
        // previous case.
        selector().setSearchText(c.search);
        selector().setBrowserCategoryFilter(c.category);
        selector().setBrowserAuthorFilter(c.author);
        selector().setSortMode(c.sort);
        // Exactly one sort item is ticked, and both sort items stay enabled in every case.
        const bool az = c.sort == PresetSortMode::AToZ;
        EXPECT_EQ(entriesOf(popup->buildFilterOptionsMenu()),
                  std::vector<Entry>({ { 1, "Clear Search", c.clearSearch, false },
                                       { 2, "Clear Category Filter", c.clearCategory, false },
                                       { 3, "Clear Author Filter", c.clearAuthor, false },
                                       { 4, "Clear All Filters", c.clearAll, false },
                                       kSeparator,
                                       { 5, "Sort A -> Z", true, az },
                                       { 6, "Sort Z -> A", true, ! az } }));
    }
}

// Ids 1 to 4 clear, 5 and 6 sort, while 0 (dismissed) and the unknown id 7 leave every part of the
// state as it was.
TEST_F(PresetBrowserMenusTest, FilterOptionResultsClearAndSort)
{
    struct Case
    {
        const char* name;
        int result;
        const char* search;
        const char* category;
        const char* author;
        PresetSortMode sort;
    };
    const Case cases[] = {
        { "dismissed", 0, "a", "Bus", "Alice", PresetSortMode::ZToA },
        { "clear search", 1, "", "Bus", "Alice", PresetSortMode::ZToA },
        { "clear category", 2, "a", "", "Alice", PresetSortMode::ZToA },
        { "clear author", 3, "a", "Bus", "", PresetSortMode::ZToA },
        { "clear all", 4, "", "", "", PresetSortMode::ZToA },
        { "sort A to Z", 5, "a", "Bus", "Alice", PresetSortMode::AToZ },
        { "sort Z to A", 6, "a", "Bus", "Alice", PresetSortMode::ZToA },
        { "unknown", 7, "a", "Bus", "Alice", PresetSortMode::ZToA },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The state is reset before each result, so each case lists what one result alone changes
        // from search "a", "Bus", "Alice" and Z to A.
        selector().setSearchText("a");
        selector().setBrowserCategoryFilter("Bus");
        selector().setBrowserAuthorFilter("Alice");
        selector().setSortMode(PresetSortMode::ZToA);
        popup->applyFilterOptionsResult(c.result);
        EXPECT_EQ(selector().getSearchText(), juce::String(c.search));
        // The search box text is checked as well, since clearing the search must reach the editor
        // and not only the selector.
        EXPECT_EQ(popup->searchEditor.getText(), juce::String(c.search));
        EXPECT_EQ(selector().getBrowserCategoryFilter(), juce::String(c.category));
        EXPECT_EQ(selector().getBrowserAuthorFilter(), juce::String(c.author));
        EXPECT_EQ(selector().getSortMode(), c.sort);
    }
}

TEST(PresetBrowserMenusScroll, ClearingAllFiltersWithOnlyAnAuthorSetScrollsToTheTop)
{
    SelectorInHost f;
    // With 15 rows shown, selecting the last of 30 rows scrolls it to the bottom of the page:
    // offset 30 − 15 = 15.
    f.selector->setPresetRows(numberedRows(30));
    f.selector->setBrowserAuthorFilter("Tarvesh");
    auto& popup = f.openBrowser();
    f.selector->setBrowserSelectedPresetIndex(29);
    // The assertion also shows that all 30 rows are visible under the author filter.
    ASSERT_EQ(popup.getScrollOffset(), 15);
    popup.applyFilterOptionsResult(BrowserPopup::kClearAllId);
    EXPECT_TRUE(f.selector->getBrowserAuthorFilter().isEmpty());
    EXPECT_EQ(popup.getScrollOffset(), 0);
    // Clearing all resets the scroll to the top but keeps the selected preset index.
    EXPECT_EQ(f.selector->getBrowserSelectedPresetIndex(), 29);
}

TEST_F(PresetBrowserMenusTest, ValueMenusListTheDistinctValuesAndTickTheFilter)
{
    const juce::StringArray categories { "Bus", "Mastering", "Vocal" };
    ASSERT_EQ(selector().getDistinctCategories(), categories);
    struct Case
    {
        const char* name;
        const char* filter;
        bool all, bus, mastering, vocal;
    };
    // Value ids start at 100 in list order, All is 1, and the filter is matched trimmed and
    // without regard to case: " ALL " ticks All, "bus" ticks Bus, and "Drums" ticks nothing.
    for (const auto& c :
         { Case { "off", "", true, false, false, false }, Case { "All", " ALL ", true, false, false, false },
           Case { "other case", "bus", false, true, false, false },
           Case { "no such value", "Drums", false, false, false, false } })
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(entriesOf(BrowserPopup::buildValueFilterMenu(categories, c.filter)),
                  std::vector<Entry>({ { 1, "All", true, c.all },
                                       kSeparator,
                                       { 100, "Bus", true, c.bus },
                                       { 101, "Mastering", true, c.mastering },
                                       { 102, "Vocal", true, c.vocal } }));
    }
    // With no values the menu has only All, ticked by the empty filter, and no separator.
    EXPECT_EQ(entriesOf(BrowserPopup::buildValueFilterMenu({}, {})), std::vector<Entry>({ { 1, "All", true, true } }));
}

TEST_F(PresetBrowserMenusTest, ValueResultsApplyToTheListTheMenuWasBuiltFrom)
{
    // The values are captured first, as an open menu would hold them, before the rows change.
    const auto values = selector().getDistinctAuthors(); // Alice, bob, Tarvesh
    // The rows change while the menu is open: bob's row is gone.
    auto rows = fixtureRows();
    rows.erase(rows.begin() + 3);
    selector().setPresetRows(rows);

    struct Case
    {
        const char* name;
        int result;
        const char* before;
        const char* after;
    };
    // A result picks values[result − 100]: 101 gives the second author and 102 the third; 103, 99,
    // 2 and 0 fall outside the values and leave the filter unchanged, while 1 clears it.
    for (const auto& c :
         { Case { "second value", 101, "", "bob" }, Case { "last value", 102, "", "Tarvesh" },
           Case { "past the list", 103, "Alice", "Alice" }, Case { "below the values", 99, "Alice", "Alice" },
           Case { "separator id", 2, "Alice", "Alice" }, Case { "dismissed", 0, "Alice", "Alice" },
           Case { "All", 1, "Alice", "" } })
    {
        SCOPED_TRACE(c.name);
        // Each case starts from its own filter, so an ignored result can be told apart from one
        // that set the same value.
        selector().setBrowserAuthorFilter(c.before);
        popup->applyAuthorFilterResult(c.result, values);
        EXPECT_EQ(selector().getBrowserAuthorFilter(), juce::String(c.after));
    }

    // The stale value shows nothing now, and the selection follows.
    popup->applyAuthorFilterResult(101, values);
    EXPECT_TRUE(selector().getVisiblePresetIndexes().empty());
    EXPECT_EQ(selector().getBrowserSelectedPresetIndex(), -1);

    // The category result reads the one-element list it is given, not the selector's current
    // categories, so 100 picks "Vocal".
    popup->applyCategoryFilterResult(100, { "Vocal" });
    EXPECT_EQ(selector().getBrowserCategoryFilter(), juce::String("Vocal"));
}

TEST_F(PresetBrowserMenusTest, AValueCalledAllIsListedButChoosingItTurnsTheFilterOff)
{
    auto rows = fixtureRows();
    rows[0].category = "all";
    selector().setPresetRows(rows);
    const auto values = selector().getDistinctCategories();
    ASSERT_EQ(values, juce::StringArray({ "all", "bus", "Mastering", "Vocal" }));
    // Id 100 picks values[0], "all": the filter stores that text, but since it reads as All the
    // filter counts as off and all 5 rows stay visible.
    popup->applyCategoryFilterResult(100, values);
    EXPECT_EQ(selector().getBrowserCategoryFilter(), juce::String("all"));
    EXPECT_FALSE(selector().getBrowseModel().isCategoryFilterActive());
    EXPECT_EQ(selector().getVisiblePresetIndexes().size(), 5u);
    const auto entries = entriesOf(BrowserPopup::buildValueFilterMenu(values, selector().getBrowserCategoryFilter()));
    // Six entries: All, the separator and the four values; entries[2] is the "all" value.
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_TRUE(entries[0].ticked); // the filter is off
    EXPECT_TRUE(entries[2].ticked); // and equals the value
}

TEST_F(PresetBrowserMenusTest, ClickingABoxOpensItsMenuWithTheSelectorsLookBelowTheBox)
{
    uitest::SimulatedMouse mouse(f.host);
    struct Case
    {
        const char* name;
        juce::Rectangle<int> box;
        size_t rows;
    };
    // Expected row counts include the separator: 4 clears + 1 + 2 sorts = 7, and All + 1 + 3
    // values = 5 for each value box.
    for (const auto& c : { Case { "filter options", BrowserPopup::getFilterOptionsButtonBounds(), 7 },
                           Case { "category", BrowserPopup::getCategoryBoxBounds(), 5 },
                           Case { "author", BrowserPopup::getAuthorBoxBounds(), 5 } })
    {
        SCOPED_TRACE(c.name);
        mouse.click(f.onPopup(c.box));
        auto* menu = uitest::waitForPopupMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(&menu->getLookAndFeel(), &selector().getPopupLookAndFeel());
        // The menu is at least as wide as the box that opened it.
        EXPECT_GE(menu->getWidth(), c.box.getWidth());
        const auto rows = uitest::popupMenuRows(*menu);
        EXPECT_EQ(rows.size(), c.rows);
        EXPECT_EQ(rows.front().getHeight(), 25);
        const auto boxOnScreen = popup->localAreaToGlobal(c.box);
        // The menu's top lies at or below the box's bottom edge, with a tolerance of 1 px.
        EXPECT_GE(menu->getScreenY(), boxOnScreen.getBottom() - 1);
        // Dismissed before the next case, so waitForPopupMenu finds the menu that case opens.
        uitest::dismissPopupMenus();
    }
}

TEST_F(PresetBrowserMenusTest, ChoosingFromTheOpenCategoryMenuSetsTheFilter)
{
    uitest::SimulatedMouse mouse(f.host);
    mouse.click(f.onPopup(BrowserPopup::getCategoryBoxBounds()));
    auto* menu = uitest::waitForPopupMenu();
    ASSERT_NE(menu, nullptr);
    uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::downKey)); // All
    uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::downKey)); // Bus, past the separator
    uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::downKey)); // Mastering
    uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::returnKey));
    // The choice arrives after the key press, so messages are pumped until the filter changes.
    ASSERT_TRUE(uitest::pumpUntil([this] { return selector().getBrowserCategoryFilter().isNotEmpty(); }));
    EXPECT_EQ(selector().getBrowserCategoryFilter(), juce::String("Mastering"));
    // These are the fixture's two Mastering rows.
    EXPECT_EQ(selector().getVisiblePresetIndexes(), std::vector<int>({ 1, 5 }));
}

// Results that arrive after the browser or the selector is gone.

TEST(PresetBrowserMenusLifetime, AResultAfterTheBrowserClosedChangesNothing)
{
    SelectorInHost f;
    f.selector->setPresetRows(fixtureRows());
    uitest::SimulatedMouse mouse(f.host);
    f.openBrowser();
    mouse.click(f.onPopup(BrowserPopup::getCategoryBoxBounds()));
    auto* menu = uitest::waitForPopupMenu();
    ASSERT_NE(menu, nullptr);
    // The SafePointer becomes null if the menu is deleted, so the return key goes only to a menu
    // that is still alive.
    const juce::Component::SafePointer<juce::Component> safeMenu(menu);
    uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::downKey));
    uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::downKey));

    // The second down key has highlighted Bus, so a return that still reached the browser would
    // set the category filter.
    f.selector->closeBrowser(); // the popup goes; the menu watches it
    if (safeMenu != nullptr)
        uitest::pressKey(*safeMenu, juce::KeyPress(juce::KeyPress::returnKey));
    uitest::dismissPopupMenus();
    uitest::pumpMessages(30);
    // No result reached the closed browser, and no modal component is left behind.
    EXPECT_TRUE(f.selector->getBrowserCategoryFilter().isEmpty());
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST(PresetBrowserMenusLifetime, DestroyingTheSelectorWithAMenuOpenIsSafe)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> box;
    };
    for (const auto& c : { Case { "filter options", BrowserPopup::getFilterOptionsButtonBounds() },
                           Case { "category", BrowserPopup::getCategoryBoxBounds() },
                           Case { "author", BrowserPopup::getAuthorBoxBounds() } })
    {
        SCOPED_TRACE(c.name);
        SelectorInHost f;
        f.selector->setPresetRows(fixtureRows());
        // A search is set so the filter options menu has an enabled item for the down key to
        // highlight.
        f.selector->setSearchText("a");
        uitest::SimulatedMouse mouse(f.host);
        f.openBrowser();
        mouse.click(f.onPopup(c.box));
        auto* menu = uitest::waitForPopupMenu();
        ASSERT_NE(menu, nullptr);
        const juce::Component::SafePointer<juce::Component> safeMenu(menu);
        uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::downKey));

        // The selector is destroyed while its menu is still open and uses its look and feel.
        f.selector.reset(); // its look and feel goes too
        if (safeMenu != nullptr)
            uitest::pressKey(*safeMenu, juce::KeyPress(juce::KeyPress::returnKey));
        uitest::dismissPopupMenus();
        uitest::pumpMessages(30);
        // The fixture's "closed" count must be exactly 1 after the teardown.
        EXPECT_EQ(f.count("closed"), 1);
        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
}

} // namespace
} // namespace tarvesh::ui_pro::controls

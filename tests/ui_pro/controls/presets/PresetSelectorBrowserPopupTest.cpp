// The preset browser popup: its layout, scrolling, mouse, wheel and keys.
#include "ui_pro/controls/presets/PresetSelectorBrowserPopup.h"

#include "ui_pro/controls/presets/PresetSelectorTestSupport.h"
#include "ui_pro/style/StyleSheet.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/KeyboardInput.h"
#include "ui_pro/support/MessageLoop.h"
#include "ui_pro/support/RepaintCounter.h"
#include "ui_pro/support/ScopedDesktopWindow.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{
namespace
{

using namespace presettest;
using Action = BrowserPopup::Action;

/// A selector in its host with numbered rows and the browser open.
struct BrowserWithRows
{
    // Fills the selector with rowCount numbered rows before opening, so the popup opens over that
    // list. popup points at the selector's open browser, so a test that closes the browser must
    // not call browser() afterwards.
    explicit BrowserWithRows(int rowCount)
    {
        f.selector->setPresetRows(numberedRows(rowCount));
        popup = &f.openBrowser();
    }

    BrowserPopup& browser() { return *popup; }
    PresetSelector& selector() { return *f.selector; }

    // Sends the key straight to the popup and returns whether the popup consumed it; false means
    // the key was passed on, as 'a' and Home are below.
    bool press(int keyCode) { return uitest::pressKey(browser(), juce::KeyPress(keyCode)); }

    SelectorInHost f;
    BrowserPopup* popup = nullptr;
};

/// Twenty rows: a page and a bit.
struct PresetBrowserPopupTest : ::testing::Test, BrowserWithRows
{
    // Twenty rows against the fifteen a page shows give a largest scroll offset of 20 - 15 = 5,
    // the offset the scrolling tests reach at the bottom.
    PresetBrowserPopupTest() : BrowserWithRows(20) {}
};

/// A wheel-counting editor behind the browser.
struct WheelCountingHost : DarkHost
{
    // Counts the wheel events that reach the host, so a test can show the popup swallowed wheels
    // over its own area instead of letting them fall through.
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    int wheels = 0;
};

TEST_F(PresetBrowserPopupTest, LayoutPlacesTheSearchFieldAndTheHitAreas)
{
    // 1052 by 660 is the same popup size that the selector's placement tests expect.
    EXPECT_EQ(browser().getBounds().getWidth(), 1052);
    EXPECT_EQ(browser().getBounds().getHeight(), 660);
    EXPECT_EQ(browser().searchEditor.getBounds(), juce::Rectangle<int>(26, 23, 234, 28));
    EXPECT_EQ(browser().searchEditor.getParentComponent(), popup);
    EXPECT_TRUE(browser().searchEditor.isVisible());
    // Page rows are 34 px tall from y 104, so page row k starts at 104 + 34k and row 14 lands at
    // 580, as checked below.
    EXPECT_EQ(BrowserPopup::getRowsShown(), 15);
    // Navigation entries are 34 px tall on a 40 px step from y 92, so entry 4 starts at 92 + 4 *
    // 40 = 252. There are five entries, so index 5 yields an empty rectangle.
    EXPECT_EQ(BrowserPopup::getNavigationEntryBounds(4), juce::Rectangle<int>(16, 252, 208, 34));
    EXPECT_TRUE(BrowserPopup::getNavigationEntryBounds(5).isEmpty());
    EXPECT_EQ(BrowserPopup::getPageRowBounds(14), juce::Rectangle<int>(238, 580, 570, 34));

    struct Entry
    {
        int k;
        PresetCategory category;
    };
    // Indexes 0 to 4 map onto All, Factory, User, Favorites and Recent, the entries that
    // TopRowAndNavigationClicks clicks.
    for (const auto& e :
         { Entry { 0, PresetCategory::All }, Entry { 1, PresetCategory::Factory }, Entry { 2, PresetCategory::User },
           Entry { 3, PresetCategory::Favorites }, Entry { 4, PresetCategory::Recent } })
    {
        SCOPED_TRACE(e.k);
        EXPECT_EQ(BrowserPopup::getNavigationCategory(e.k), e.category);
    }

    // actionAt: rectangles include their left and top edges only.
    struct Point
    {
        int x, y;
        const char* action;
    };
    // LOAD covers x 834 to 1019 and y 427 to 460, so (1020, 440) and (834, 461) lie one pixel past
    // its right and bottom edges and hit nothing. DUPLICATE ends before x 924 while DELETE covers
    // 930, so a point between them hits no action. An empty string means no action.
    for (const auto& p : { Point { 834, 427, "LOAD" }, Point { 1019, 460, "LOAD" }, Point { 1020, 440, "" },
                           Point { 834, 461, "" }, Point { 900, 480, "SAVE AS" }, Point { 900, 510, "RENAME" },
                           Point { 923, 550, "DUPLICATE" }, Point { 924, 550, "" }, Point { 930, 550, "DELETE" },
                           Point { 850, 600, "IMPORT" }, Point { 1000, 602, "EXPORT" }, Point { 1000, 603, "" } })
    {
        SCOPED_TRACE(juce::String(p.x) + ", " + juce::String(p.y));
        EXPECT_EQ(browser().actionAt({ p.x, p.y }), juce::String(p.action));
    }
}

TEST_F(PresetBrowserPopupTest, SearchFieldIsASingleQuietLineThatFiltersAsYouType)
{
    auto& field = browser().searchEditor;
    EXPECT_FALSE(field.isMultiLine());
    EXPECT_FALSE(field.getReturnKeyStartsNewLine());
    EXPECT_FALSE(field.isPopupMenuEnabled());
    EXPECT_EQ(field.getTextToShowWhenEmpty(), juce::String("Search presets"));
    // All three frame colours are transparent; only the text colour comes from the style.
    EXPECT_EQ(field.findColour(juce::TextEditor::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ(field.findColour(juce::TextEditor::outlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ(field.findColour(juce::TextEditor::focusedOutlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ(field.findColour(juce::TextEditor::textColourId), style::colors().textPrimary);

    uitest::typeText(field, "01");
    // Checking getSearchText right after typeText would still see the old text, so the test pumps
    // messages until the posted change arrives.
    ASSERT_TRUE(uitest::pumpUntil([this] { return selector().getSearchText() == "01"; })); // posted by the field
    EXPECT_EQ(selector().getVisiblePresetIndexes(), std::vector<int>({ 1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 }));
    EXPECT_TRUE(f.events.contains("opened"));
    EXPECT_FALSE(f.events.contains("selected 1")); // typing loads nothing

    // The text lives in the selector: a new popup shows it, and the setter updates the field.
    selector().closeBrowser();
    // The reopened popup is a new one after closeBrowser, and its field takes the search text the
    // selector kept.
    auto& reopened = f.openBrowser();
    EXPECT_EQ(reopened.searchEditor.getText(), juce::String("01"));
    // Setting the text through the selector updates the open field and refilters the rows in the
    // same call.
    selector().setSearchText("Preset 00");
    EXPECT_EQ(reopened.searchEditor.getText(), juce::String("Preset 00"));
    EXPECT_EQ(selector().getVisiblePresetIndexes().size(), 10u);
}

// Inside a host's window a press moves the window's focus away and back, and JUCE hands the focus
// back to what held it before the press (see KeyboardFocusKeeper): the popup and its search field
// still take the keys that the user's clicks give them.
TEST(PresetBrowserPopupFocus, ClicksGiveThePopupAndItsSearchFieldTheKeysInAHostsWindow)
{
    SelectorInHost f;
    f.selector->setPresetRows(numberedRows(20));
    // The host already wants and holds the keys before the click, so the popup has to take them
    // from a component that wants them too.
    f.host.setWantsKeyboardFocus(true); // as an editor does, for its shortcuts
    const uitest::ScopedDesktopWindow desktop(f.host);
    // Real key presses need a native window with the display's focus; without it the key checks
    // below would prove nothing, so the test stops here.
    ASSERT_TRUE(desktop.takeDisplayFocus()) << "the window never took the display's keyboard focus";
    auto& peer = *desktop.getPeer();
    uitest::SimulatedMouse mouse(f.host);
    f.host.grabKeyboardFocus();

    // The name opens the browser, which takes the keys for its own.
    desktop.handFocusAround([&] { mouse.click(f.onStrip(f.selector->getPresetNameBounds())); });
    auto* popup = f.selector->getPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->hasKeyboardFocus(false));
    // The key goes in through the window's peer as a real key would. It moves the selection from
    // row 0 to row 1, which shows that the popup, not the host, received it.
    peer.handleKeyPress(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(f.selector->getBrowserSelectedPresetIndex(), 1);

    // A click anywhere in the search box gives the field the keys; each key filters at once and
    // BackSpace takes a letter back.
    struct Case
    {
        const char* name;
        juce::Point<int> point;
    };
    // Two click points: the field's centre, and (20, 37), which lies inside the search box (from x
    // 16) but left of the field (from x 26). The popup must forward that second click to the
    // field.
    for (const auto& c : { Case { "on the field", BrowserPopup::getSearchFieldBounds().getCentre() },
                           Case { "in the box left of the field", { 20, 37 } } })
    {
        SCOPED_TRACE(c.name);
        desktop.handFocusAround([&] { mouse.click(f.centreIn(*popup, { c.point.x, c.point.y, 1, 1 })); });
        EXPECT_TRUE(popup->searchEditor.hasKeyboardFocus(false));
        // "05" leaves only preset 5, and the search text follows each typed character.
        uitest::typeIntoWindow(peer, "05");
        ASSERT_TRUE(uitest::pumpUntil([&] { return f.selector->getSearchText() == "05"; }))
            << "the search is \"" << f.selector->getSearchText() << "\"";
        EXPECT_EQ(f.selector->getVisiblePresetIndexes(), std::vector<int>({ 5 }));
        // Two BackSpaces remove both characters, so the search empties and all twenty rows return.
        uitest::typeIntoWindow(peer, "\b\b");
        ASSERT_TRUE(uitest::pumpUntil([&] { return f.selector->getSearchText().isEmpty(); }));
        EXPECT_EQ(f.selector->getVisiblePresetIndexes().size(), 20u);
        // The popup takes the keys back with a click into its table.
        desktop.handFocusAround([&] { mouse.click(f.onPopup(BrowserPopup::getPageRowBounds(2))); });
        EXPECT_TRUE(popup->hasKeyboardFocus(false));
    }
}

TEST_F(PresetBrowserPopupTest, PageDownMovesByAPageThenStopsAtTheLastRow)
{
    ASSERT_EQ(selector().getBrowserSelectedPresetIndex(), 0);
    struct Step
    {
        const char* name;
        int key;
        int selected;
        int offset;
    };
    // From selection 0 at offset 0: Page Down moves 15 rows to row 15 and scrolls one row so that
    // 15 is the last row shown. Again, it stops at row 19 with offset 5. Page Up from 18 goes to 3
    // and scrolls up to show it at the top, and a second Page Up clamps at row 0.
    const Step steps[] = {
        { "page down", juce::KeyPress::pageDownKey, 15, 1 },
        { "page down again", juce::KeyPress::pageDownKey, 19, 5 },
        { "down at the end", juce::KeyPress::downKey, 19, 5 },
        { "up", juce::KeyPress::upKey, 18, 5 },
        { "page up", juce::KeyPress::pageUpKey, 3, 3 },
        { "page up again", juce::KeyPress::pageUpKey, 0, 0 },
        { "up at the top", juce::KeyPress::upKey, 0, 0 },
        { "down", juce::KeyPress::downKey, 1, 0 },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(press(s.key));
        EXPECT_EQ(selector().getBrowserSelectedPresetIndex(), s.selected);
        EXPECT_EQ(browser().getScrollOffset(), s.offset);
    }
    EXPECT_FALSE(press('a')); // passed on
    EXPECT_FALSE(press(juce::KeyPress::homeKey));
    // Only the opening's own events were recorded, so moving the selection with keys fires no
    // selection callback.
    EXPECT_EQ(f.events, juce::StringArray({ "refresh", "opened" }));
}

TEST_F(PresetBrowserPopupTest, UpAndDownFromAHiddenSelectionCountFromTheFirstRow)
{
    struct Case
    {
        const char* name;
        int key;
        int selected;
    };
    // With selection 0 hidden, the first visible row (index 1) counts as the current position.
    // Down moves one past it to 2, Up stays on it at 1, and Page Down lands 15 positions along, on
    // 16.
    for (const auto& c : { Case { "down", juce::KeyPress::downKey, 2 }, Case { "up", juce::KeyPress::upKey, 1 },
                           Case { "page down", juce::KeyPress::pageDownKey, 16 } })
    {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the state from scratch: clear the search, load twenty rows, select 0,
        // filter, then rename row 0 so it drops out of the filter while staying selected.
        selector().setSearchText({});
        selector().setPresetRows(numberedRows(20));
        selector().setBrowserSelectedPresetIndex(0);
        selector().setSearchText("Preset 0");
        auto rows = numberedRows(20);
        rows[0].name = "Renamed";
        selector().setPresetRows(rows);
        ASSERT_EQ(selector().getBrowserSelectedPresetIndex(), 0); // kept, though hidden
        ASSERT_EQ(selector().getVisiblePresetIndexes().front(), 1);
        press(c.key);
        EXPECT_EQ(selector().getBrowserSelectedPresetIndex(), c.selected);
    }
}

TEST_F(PresetBrowserPopupTest, ReturnLoadsTheSelectionOrDoesNothingWithoutOne)
{
    // A search that matches nothing empties the list and clears the selection to -1.
    selector().setSearchText("nothing");
    ASSERT_EQ(selector().getBrowserSelectedPresetIndex(), -1);
    // Return and Down both report the key as handled even with nothing to act on, so neither
    // reaches the host.
    EXPECT_TRUE(press(juce::KeyPress::returnKey));
    EXPECT_TRUE(press(juce::KeyPress::downKey)); // nothing to move in an empty list
    EXPECT_TRUE(selector().isBrowserOpen());
    EXPECT_FALSE(f.events.joinIntoString(",").contains("selected"));

    selector().setSearchText({}); // selects the top row
    // Return loads the selection through the selection callback and closes the browser at once.
    press(juce::KeyPress::returnKey);
    EXPECT_TRUE(f.events.contains("selected 0"));
    EXPECT_FALSE(selector().isBrowserOpen());
}

TEST_F(PresetBrowserPopupTest, SelectingScrollsOnlyAsFarAsNeeded)
{
    struct Step
    {
        int select;
        int offset;
    };
    // The offset changes only when the selection leaves the 15 rows shown. 14 fits in 0 to 14; 15
    // needs offset 1; 10 already shows at 1; 19 needs 5; 2 pulls back to 2; 16 is the last shown
    // row at 2; 17 pushes to 3.
    for (const auto& s : { Step { 14, 0 }, Step { 15, 1 }, Step { 10, 1 }, Step { 19, 5 }, Step { 2, 2 },
                           Step { 16, 2 }, Step { 17, 3 } })
    {
        SCOPED_TRACE(s.select);
        selector().setBrowserSelectedPresetIndex(s.select);
        EXPECT_EQ(browser().getScrollOffset(), s.offset);
    }

    // A selection hidden by new rows only clamps the offset: 17 visible rows allow 2.
    selector().setSearchText("Preset");
    selector().setBrowserSelectedPresetIndex(19);
    ASSERT_EQ(browser().getScrollOffset(), 5);
    // Seventeen numbered rows, plus a row named Hidden with index 19 that the "Preset" search does
    // not show. The selection stays on 19 though the row is not listed.
    auto rows = numberedRows(17);
    rows.push_back(makeRow(19, "Hidden", PresetCategory::Factory, "C", "A"));
    selector().setPresetRows(rows);
    EXPECT_EQ(selector().getBrowserSelectedPresetIndex(), 19);
    EXPECT_EQ(browser().getScrollOffset(), 2);
}

TEST_F(PresetBrowserPopupTest, FilterChangesScrollToTheTopAndSortKeepsTheSelectionInView)
{
    selector().setBrowserSelectedPresetIndex(19);
    ASSERT_EQ(browser().getScrollOffset(), 5);
    // A filter change resets the offset to 0 even though the selection stays on row 19.
    selector().setBrowserAuthorFilter("tarvesh");
    EXPECT_EQ(browser().getScrollOffset(), 0);
    EXPECT_EQ(selector().getBrowserSelectedPresetIndex(), 19); // still visible

    selector().setSortMode(PresetSortMode::ZToA); // 19 is now on top
    EXPECT_EQ(browser().getScrollOffset(), 0);
    selector().setBrowserSelectedPresetIndex(0); // the bottom row
    // Row 0 is last in Z to A order, so selecting it scrolls to the bottom, offset 5.
    EXPECT_EQ(browser().getScrollOffset(), 5);
    selector().setSortMode(PresetSortMode::AToZ);
    // Back in A to Z order, row 0 is on top, so the offset returns to 0 to keep the selection in
    // view.
    EXPECT_EQ(browser().getScrollOffset(), 0);

    uitest::RepaintCounter repaints(browser());
    browser().scrollToTop();
    // The offset is already 0, so scrollToTop changes nothing and must not repaint.
    EXPECT_EQ(repaints.count(), 0);
}

TEST_F(PresetBrowserPopupTest, WheelScrollsThreeRowsInsideTheRowAreaAndStopsAtTheEnds)
{
    uitest::SimulatedMouse mouse(f.host);
    // onPopup turns a rectangle in popup coordinates into a point in the host for the simulated
    // mouse; here it is a point inside the row area.
    const auto rows = f.onPopup(BrowserPopup::getRowAreaBounds());
    struct Step
    {
        const char* name;
        juce::Point<float> at;
        float delta;
        int offset;
    };
    // A wheel of -0.2 or 0.2 moves three rows. -0.2 from 0 gives 3, the next -0.2 gives 6 clamped
    // to 5, -0.5 stays at 5, zero does nothing, and 0.2 goes back to 2. Over the navigation or the
    // header the wheel scrolls nothing, and 1.0 up clamps at 0.
    const Step steps[] = {
        { "down", rows, -0.2f, 3 },
        { "down to the end", rows, -0.2f, 5 },
        { "down past the end", rows, -0.5f, 5 },
        { "zero", rows, 0.0f, 5 },
        { "up", rows, 0.2f, 2 },
        { "over the navigation", f.onPopup(BrowserPopup::getNavigationEntryBounds(1)), 0.2f, 2 },
        { "over the header", f.onPopup(BrowserPopup::getTableHeaderBounds()), -0.2f, 2 },
        { "up past the top", rows, 1.0f, 0 },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.name);
        mouse.wheel(s.at, s.delta);
        EXPECT_EQ(browser().getScrollOffset(), s.offset);
    }
    // None of the wheels changed the selection from its starting row 0.
    EXPECT_EQ(selector().getBrowserSelectedPresetIndex(), 0); // the wheel only scrolls
}

TEST(PresetBrowserPopupWheel, AShortListStaysAtTheTopAndTheEditorBehindNeverSeesTheWheel)
{
    WheelCountingHost host;
    // Built by hand so that the wheel-counting host sits behind the popup instead of the fixture's
    // host.
    host.setBounds(0, 0, 1076, 730);
    PresetSelector selector;
    selector.setBounds(395, 18, 286, 32);
    host.addAndMakeVisible(selector);
    selector.setPresetRows(numberedRows(10));
    selector.openBrowser();
    auto& popup = *selector.getPopup();
    uitest::SimulatedMouse mouse(host);
    const auto at = [&popup](int x, int y) { return (popup.getPosition() + juce::Point<int>(x, y)).toFloat(); };

    // Ten rows fit in one page, so the largest offset is 0 and the wheel leaves the list at the
    // top.
    mouse.wheel(at(400, 300), -1.0f);
    EXPECT_EQ(popup.getScrollOffset(), 0);
    EXPECT_EQ(popup.getMaxScrollOffset(), 0);

    // Thirty rows allow offset 15. Only the first wheel, over the rows at popup x 400, scrolls, by
    // three rows.
    selector.setPresetRows(numberedRows(30));
    mouse.wheel(at(400, 300), -1.0f);
    mouse.wheel(at(100, 400), -1.0f); // over the navigation: swallowed
    mouse.wheel(at(900, 300), -1.0f); // over the inspector: swallowed
    EXPECT_EQ(popup.getScrollOffset(), 3);
    EXPECT_EQ(host.wheels, 0);
    // The popup spans host y 58 to 717 here (strip bottom 50, plus 8, with height 660), so y 725
    // is outside it and the wheel reaches the host.
    mouse.wheel({ 300.0f, 725.0f }, -1.0f); // below the popup: the editor's own
    EXPECT_EQ(host.wheels, 1);
}

TEST(PresetBrowserPopupShortList, ClicksSelectRowsButNotTheEmptyTable)
{
    BrowserWithRows shortList(4);
    auto& s = shortList;
    uitest::SimulatedMouse mouse(s.f.host);
    // With four rows, page row 2 is preset 2.
    mouse.click(s.f.onPopup(BrowserPopup::getPageRowBounds(2)));
    EXPECT_EQ(s.selector().getBrowserSelectedPresetIndex(), 2);
    EXPECT_TRUE(s.selector().isBrowserOpen()); // a single click only selects

    // Page row 6 is past the four rows, so the click finds no row. The header click also leaves
    // selection 2 in place.
    mouse.click(s.f.onPopup(BrowserPopup::getPageRowBounds(6))); // below the last row
    mouse.click(s.f.onPopup(BrowserPopup::getTableHeaderBounds()));
    EXPECT_EQ(s.selector().getBrowserSelectedPresetIndex(), 2);
    // None of these clicks fired a selection or load event.
    EXPECT_EQ(s.f.events, juce::StringArray({ "refresh", "opened" }));
}

TEST_F(PresetBrowserPopupTest, DoubleClickLoadsTheRowUnderThePointer)
{
    uitest::SimulatedMouse mouse(f.host);
    selector().setBrowserSelectedPresetIndex(19);
    ASSERT_EQ(browser().getScrollOffset(), 5);
    // With the list scrolled by 5, page row 3 is list position 5 + 3.
    mouse.doubleClick(f.onPopup(BrowserPopup::getPageRowBounds(3))); // position 8
    EXPECT_EQ(selector().getBrowserSelectedPresetIndex(), 8);
    EXPECT_EQ(f.count("selected 8"), 1);
    EXPECT_FALSE(selector().isBrowserOpen());
    // The browser is already marked closed, but the closed event comes only once messages are
    // pumped.
    ASSERT_TRUE(uitest::pumpUntil([this] { return f.count("closed") == 1; }));
}

TEST(PresetBrowserPopupShortList, DoubleClickBelowTheRowsLoadsNothing)
{
    BrowserWithRows shortList(3);
    uitest::SimulatedMouse mouse(shortList.f.host);
    // Page row 5 lies past the three rows, so the double click neither loads nor closes.
    mouse.doubleClick(shortList.f.onPopup(BrowserPopup::getPageRowBounds(5)));
    EXPECT_TRUE(shortList.selector().isBrowserOpen());
    EXPECT_EQ(shortList.f.events, juce::StringArray({ "refresh", "opened" }));
}

TEST_F(PresetBrowserPopupTest, TopRowAndNavigationClicks)
{
    uitest::SimulatedMouse mouse(f.host);
    // Each click on the sort box flips between the two sort orders.
    mouse.click(f.onPopup(BrowserPopup::getSortBoxBounds()));
    EXPECT_EQ(selector().getSortMode(), PresetSortMode::ZToA);
    mouse.click(f.onPopup(BrowserPopup::getSortBoxBounds()));
    EXPECT_EQ(selector().getSortMode(), PresetSortMode::AToZ);

    struct Entry
    {
        int k;
        PresetCategory category;
        int selected;
    };
    // The clicks go in a mixed order so that each change of collection is checked. With these
    // twenty numbered rows, User, Favorites and Recent leave no selection (-1), while Factory and
    // All select row 0.
    for (const auto& e : { Entry { 2, PresetCategory::User, -1 }, Entry { 3, PresetCategory::Favorites, -1 },
                           Entry { 1, PresetCategory::Factory, 0 }, Entry { 4, PresetCategory::Recent, -1 },
                           Entry { 0, PresetCategory::All, 0 } })
    {
        SCOPED_TRACE(e.k);
        mouse.click(f.onPopup(BrowserPopup::getNavigationEntryBounds(e.k)));
        EXPECT_EQ(selector().getActiveCategory(), e.category);
        EXPECT_EQ(selector().getBrowserSelectedPresetIndex(), e.selected);
    }

    // The search box around the field hands the focus to the field.
    mouse.click(f.onPopup({ 18, 22, 4, 4 }));
    EXPECT_TRUE(browser().searchEditor.hasKeyboardFocus(true));

    // The close button closes at once; the closed event and the popup's deletion follow once
    // messages are pumped.
    mouse.click(f.onPopup(BrowserPopup::getCloseButtonBounds()));
    EXPECT_FALSE(selector().isBrowserOpen());
    ASSERT_TRUE(uitest::pumpUntil([this] { return f.count("closed") == 1; }));
    EXPECT_EQ(selector().getPopup(), nullptr);
}

TEST(PresetBrowserPopupActions, ActionButtonsFireWhenEnabledAndDoNothingWhenNot)
{
    struct Case
    {
        const char* name;
        PresetCategory selectedKind; // All: no selection
        Action action;
        bool enabled;
        const char* event;
    };
    // selectedKind picks the setup. All leaves no selection through a search that matches nothing;
    // Factory selects fixture row 3 and User selects fixture row 2, as the loop below does.
    const Case cases[] = {
        { "LOAD without a selection", PresetCategory::All, Action::Load, false, "" },
        { "SAVE AS always", PresetCategory::All, Action::SaveAs, true, "save as" },
        { "IMPORT always", PresetCategory::All, Action::Import, true, "import" },
        { "DUPLICATE without a selection", PresetCategory::All, Action::Duplicate, false, "" },
        { "RENAME a factory row", PresetCategory::Factory, Action::Rename, false, "" },
        { "DELETE a factory row", PresetCategory::Factory, Action::Delete, false, "" },
        { "EXPORT a factory row", PresetCategory::Factory, Action::Export, false, "" },
        { "DUPLICATE a factory row", PresetCategory::Factory, Action::Duplicate, true, "duplicate" },
        { "RENAME a user row", PresetCategory::User, Action::Rename, true, "rename" },
        { "DELETE a user row", PresetCategory::User, Action::Delete, true, "delete" },
        { "EXPORT a user row", PresetCategory::User, Action::Export, true, "export" },
        { "LOAD a user row", PresetCategory::User, Action::Load, true, "selected 2" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SelectorInHost h;
        h.selector->setPresetRows(fixtureRows());
        if (c.selectedKind == PresetCategory::All)
            h.selector->setSearchText("nothing");
        else
            h.selector->setBrowserSelectedPresetIndex(c.selectedKind == PresetCategory::User ? 2 : 3);
        auto& popup = h.openBrowser();
        // Clearing the events after opening keeps only what the click itself fires.
        h.events.clear();
        uitest::SimulatedMouse mouse(h.host);
        const auto at = h.onPopup(BrowserPopup::getActionButtonBounds(c.action));
        mouse.moveTo(at);
        // The cursor over a button tells whether it is enabled: a pointing hand when enabled, the
        // normal arrow when not.
        const auto cursor = c.enabled ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
        EXPECT_EQ(popup.getMouseCursor(), juce::MouseCursor(cursor));
        EXPECT_EQ(popup.isActionEnabled(BrowserPopup::getActionName(c.action)), c.enabled);
        mouse.click(at);
        EXPECT_EQ(h.events, c.enabled ? juce::StringArray(c.event) : juce::StringArray());
        // Pumping lets work posted by this click run while h still exists.
        uitest::pumpMessages(20);
    }
}

TEST(PresetBrowserPopupActions, UnsetActionCallbacksMakeTheButtonsDoNothing)
{
    PresetSelector bare;
    juce::Component host;
    host.setBounds(0, 0, 1076, 730);
    bare.setBounds(395, 18, 286, 32);
    host.addAndMakeVisible(bare);
    auto rows = fixtureRows();
    bare.setPresetRows(rows);
    bare.setBrowserSelectedPresetIndex(2); // a user row: every button is enabled
    bare.openBrowser();
    auto& popup = *bare.getPopup();
    // Triggers each action from index 1 up to kActionCount - 1. With no callbacks set, none of
    // them closes the browser.
    for (int i = 1; i < BrowserPopup::kActionCount; ++i)
    {
        const auto name = BrowserPopup::getActionName(static_cast<Action>(i));
        SCOPED_TRACE(name);
        EXPECT_TRUE(popup.isActionEnabled(name));
        popup.triggerAction(name);
        EXPECT_TRUE(bare.isBrowserOpen());
    }
    // An unknown action name is ignored as well.
    popup.triggerAction("NO SUCH ACTION");
    EXPECT_TRUE(bare.isBrowserOpen());
}

TEST(PresetBrowserPopupShortList, CursorShowsAHandOverLiveAreasOnly)
{
    BrowserWithRows shortList(3);
    auto& s = shortList;
    uitest::SimulatedMouse mouse(s.f.host);
    struct Spot
    {
        const char* name;
        juce::Rectangle<int> area;
        bool hand;
    };
    // Three rows: page row 1 is a row, while page row 3 is past the end and shows the arrow. The 6
    // px strip at y 126 is the gap between navigation entries 0 (y 92 to 125) and 1 (from y 132).
    const Spot spots[] = {
        { "close", BrowserPopup::getCloseButtonBounds(), true },
        { "empty top row", { 900, 20, 40, 34 }, false },
        { "filter options", BrowserPopup::getFilterOptionsButtonBounds(), true },
        { "category", BrowserPopup::getCategoryBoxBounds(), true },
        { "author", BrowserPopup::getAuthorBoxBounds(), true },
        { "sort", BrowserPopup::getSortBoxBounds(), true },
        { "search box edge", { 16, 20, 6, 34 }, true },
        { "navigation entry", BrowserPopup::getNavigationEntryBounds(3), true },
        { "navigation gap", { 16, 126, 208, 6 }, false },
        { "a row", BrowserPopup::getPageRowBounds(1), true },
        { "below the rows", BrowserPopup::getPageRowBounds(3), false },
        { "enabled LOAD", BrowserPopup::getActionButtonBounds(Action::Load), true },
        { "disabled RENAME", BrowserPopup::getActionButtonBounds(Action::Rename), false },
        { "status line", PresetSelector::getBrowserBottomStatusBounds(), false },
    };
    for (const auto& spot : spots)
    {
        SCOPED_TRACE(spot.name);
        mouse.moveTo(s.f.onPopup(spot.area));
        const auto expected = spot.hand ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
        EXPECT_EQ(s.browser().getMouseCursor(), juce::MouseCursor(expected));
    }
    // Resting on the close button first makes the hand show, so the check after leaving proves the
    // cursor is reset on exit.
    mouse.moveTo(s.f.onPopup(BrowserPopup::getCloseButtonBounds()));
    mouse.moveTo({ 5.0f, 725.0f }); // out of the popup
    EXPECT_EQ(s.browser().getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
}

} // namespace
} // namespace tarvesh::ui_pro::controls

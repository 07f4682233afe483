/*
 * Tests PresetBrowseModel. setPresetRows trims each row's texts, fills blanks with fallback words,
 * drops blank tags and keeps one current flag. The browse state then chooses which rows show and
 * in what order: the collection category, the category and author filters, the search text and the
 * sort mode. The selection is repaired whenever the rows or the state change. selectVisiblePreset
 * accepts only a row that is visible at the time, so the tests set rows before selecting and then
 * change the state. Most tests start from the six fixture rows through modelWithFixture.
 */
#include "ui_pro/controls/presets/PresetBrowseModel.h"

#include "ui_pro/controls/presets/PresetRowFixtures.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvesh::ui_pro::controls
{
namespace
{

using presettest::fixtureRows;
using presettest::makeRow;

using Indexes = std::vector<int>;

// Returns a model already loaded with fixtureRows(), so the rows are normalised before any test
// reads them.
PresetBrowseModel modelWithFixture()
{
    PresetBrowseModel model;
    model.setPresetRows(fixtureRows());
    return model;
}

TEST(PresetBrowseModelTest, ANewModelShowsNothingAndSelectsNothing)
{
    PresetBrowseModel model;
    EXPECT_TRUE(model.getRows().empty());
    EXPECT_EQ(model.getActiveCategory(), PresetCategory::All);
    EXPECT_TRUE(model.getCategoryFilter().isEmpty());
    EXPECT_TRUE(model.getAuthorFilter().isEmpty());
    EXPECT_TRUE(model.getSearchText().isEmpty());
    EXPECT_EQ(model.getSortMode(), PresetSortMode::AToZ);
    // -1 stands for no selection, and the selected row pointer is then null.
    EXPECT_EQ(model.getBrowserSelectedIndex(), -1);
    EXPECT_EQ(model.getBrowserSelectedRow(), nullptr);
}

// Padded texts are trimmed, and blank ones take a fixed fallback word. Tags are trimmed, blank
// tags are removed, and inner spaces such as in "two words" are kept.
TEST(PresetBrowseModelTest, BlankTextsGetTheirFallbacksAndBlankTagsAreDropped)
{
    PresetRow blank;
    blank.index = 4;
    blank.name = "   ";
    blank.category = "\t";
    blank.tags = { "  x  ", "", "   ", " two words " };
    PresetRow padded = makeRow(6, "  Glue  ", PresetCategory::Factory, " Bus ", " Me ");
    padded.mode = " Punch ";
    padded.description = " Text. ";
    padded.created = " 2024 ";
    padded.modified = " today ";

    PresetBrowseModel model;
    model.setPresetRows({ blank, padded });
    const auto& rows = model.getRows();
    ASSERT_EQ(rows.size(), 2u);

    struct Field
    {
        const char* name;
        juce::String actual;
        const char* expected;
    };
    // Each field gets its own trace, so a failure names the field.
    for (const auto& f :
         { Field { "blank name", rows[0].name, "Untitled" },
           Field { "blank category", rows[0].category, "Uncategorized" },
           Field { "blank author", rows[0].author, "Unknown" }, Field { "blank mode", rows[0].mode, "Default" },
           Field { "blank description", rows[0].description, "No description." },
           Field { "blank created", rows[0].created, "-" }, Field { "blank modified", rows[0].modified, "-" },
           Field { "name", rows[1].name, "Glue" }, Field { "category", rows[1].category, "Bus" },
           Field { "author", rows[1].author, "Me" }, Field { "mode", rows[1].mode, "Punch" },
           Field { "description", rows[1].description, "Text." }, Field { "created", rows[1].created, "2024" },
           Field { "modified", rows[1].modified, "today" } })
    {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.actual, juce::String(f.expected));
    }
    EXPECT_EQ(rows[0].tags, juce::StringArray({ "x", "two words" }));
}

// Among rows flagged current, only the first row with the lowest non-negative index keeps the
// flag. With { 5, 2, 2 }, the lowest is 2 at position 1, which gives false, true, false and a
// selection of 2. Negative-index rows keep their flag untouched, so { -1, 4, -3 } keeps every flag
// and selects 4.
TEST(PresetBrowseModelTest, OnlyTheFirstRowWithTheLowestFlaggedIndexStaysCurrent)
{
    struct Case
    {
        const char* name;
        std::vector<int> indexes; // every row flagged current
        std::vector<bool> currentAfter;
        int selectedAfter;
    };
    const Case cases[] = {
        { "5, 2, 2", { 5, 2, 2 }, { false, true, false }, 2 },
        { "negative rows keep their flag", { -1, 4, -3 }, { true, true, true }, 4 },
        { "one row", { 9 }, { true }, 9 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<PresetRow> rows;
        for (const int index : c.indexes)
        {
            rows.push_back(makeRow(index, "Row", PresetCategory::Factory, "C", "A"));
            rows.back().isCurrent = true;
        }
        PresetBrowseModel model;
        model.setPresetRows(rows);
        std::vector<bool> current;
        for (const auto& row : model.getRows())
            current.push_back(row.isCurrent);
        EXPECT_EQ(current, c.currentAfter);
        EXPECT_EQ(model.getBrowserSelectedIndex(), c.selectedAfter);
    }
}

// Counts cover all non-negative-index rows, whatever the filters are. In the fixture, Factory
// holds 3, 1 and 5, User holds 2 and 7, Recent holds 1 and Favorites holds 2, since row -1 is
// excluded.
TEST(PresetBrowseModelTest, CountsAndDistinctValuesIgnoreTheBrowseStateAndHiddenRows)
{
    auto model = modelWithFixture();
    // Narrowing everything down changes neither.
    model.setActiveCategory(PresetCategory::User);
    model.setCategoryFilter("Vocal");
    model.setSearchText("zeta");

    struct Count
    {
        PresetCategory category;
        int expected;
    };
    for (const auto& c :
         { Count { PresetCategory::All, 5 }, Count { PresetCategory::Factory, 3 }, Count { PresetCategory::User, 2 },
           Count { PresetCategory::Recent, 1 }, Count { PresetCategory::Favorites, 1 } })
    {
        SCOPED_TRACE(presetCategoryLabel(c.category));
        EXPECT_EQ(model.collectionCount(c.category), c.expected);
    }
    // The first spelling met stays; the index -1 row's "Ghosts" and "Nobody" are not listed.
    EXPECT_EQ(model.distinctCategories(), juce::StringArray({ "Bus", "Mastering", "Vocal" }));
    // "tarvesh" folds into "Tarvesh", the spelling met first. These expected lists come out in
    // case-insensitive alphabetical order.
    EXPECT_EQ(model.distinctAuthors(), juce::StringArray({ "Alice", "bob", "Tarvesh" }));

    // An empty row list gives zero counts, no distinct values and no selection.
    PresetBrowseModel empty;
    empty.setPresetRows({});
    EXPECT_EQ(empty.collectionCount(PresetCategory::All), 0);
    EXPECT_TRUE(empty.distinctCategories().isEmpty());
    EXPECT_EQ(empty.getBrowserSelectedIndex(), -1);
}

/// One browse state over the fixture rows: what it shows, and where a selection of Zeta (7)
/// moves when the state is applied.
struct BrowseState
{
    // Each field names the setter it feeds in the loop below. selectionFromZeta is the index
    // selected after the state is applied to a model that had 7 selected.
    const char* name;
    PresetCategory category;
    const char* categoryFilter;
    const char* authorFilter;
    const char* search;
    PresetSortMode sort;
    Indexes visible;
    int selectionFromZeta;
};

TEST(PresetBrowseModelTest, BrowseStatesGiveTheirRowsInOrderAndRepairTheSelection)
{
    constexpr auto A = PresetSortMode::AToZ;
    constexpr auto Z = PresetSortMode::ZToA;
    constexpr auto all = PresetCategory::All;
    // Names compare without case after trimming, so " a " and "A" tie and are ordered by index.
    // When Zeta stays visible the selection stays 7. Otherwise it moves to the top visible row, or
    // to -1 if none is visible. A fallback text such as "No description." can be found by the
    // search, which is why rows 1 and 5 match that search. Row -1 matches "secret" and "drums" but
    // is not shown.
    const BrowseState states[] = {
        // The two a rows tie and keep ascending indexes in both orders.
        { "everything A to Z", all, "", "", "", A, { 1, 2, 3, 5, 7 }, 7 },
        { "everything Z to A", all, "", "", "", Z, { 7, 5, 3, 1, 2 }, 7 },
        { "factory", PresetCategory::Factory, "", "", "", A, { 1, 3, 5 }, 1 },
        { "user", PresetCategory::User, "", "", "", Z, { 7, 2 }, 7 },
        { "favorites", PresetCategory::Favorites, "", "", "", A, { 2 }, 2 },
        { "recent", PresetCategory::Recent, "", "", "", A, { 1 }, 1 },
        { "category in other case", all, "BUS", "", "", A, { 2, 3 }, 2 },
        { "category with blanks", all, "  mastering ", "", "", Z, { 5, 1 }, 5 },
        { "category All in any case", all, "  aLL ", "", "", A, { 1, 2, 3, 5, 7 }, 7 },
        { "blank category", all, "   ", "", "", A, { 1, 2, 3, 5, 7 }, 7 },
        { "author in other case", all, "", "TARVESH", "", A, { 1, 3, 5 }, 1 },
        { "author All", all, "", "all", "", A, { 1, 2, 3, 5, 7 }, 7 },
        { "search in a tag and a description", all, "", "", "  drums ", A, { 2, 3 }, 2 },
        { "search found only in a tag", all, "", "", "SECRET", A, { 7 }, 7 },
        { "search in the mode", all, "", "", "air", A, { 7 }, 7 },
        { "search in a fallback", all, "", "", "No description", A, { 1, 5 }, 1 },
        { "nothing matches", all, "", "", "nothing", A, {}, -1 },
        { "all rules at once", PresetCategory::Factory, "bus", "tarvesh", "glue", A, { 3 }, 3 },
        { "filtered out of its collection", PresetCategory::User, "Mastering", "", "", A, {}, -1 },
    };
    for (const auto& s : states)
    {
        SCOPED_TRACE(s.name);
        auto model = modelWithFixture();
        // Zeta is selected before the state changes, so every case tests how the selection is
        // repaired.
        ASSERT_TRUE(model.selectVisiblePreset(7));
        model.setSortMode(s.sort);
        model.setActiveCategory(s.category);
        model.setCategoryFilter(s.categoryFilter);
        model.setAuthorFilter(s.authorFilter);
        model.setSearchText(s.search);

        EXPECT_EQ(model.getVisiblePresetIndexes(), s.visible);
        std::vector<int> fromRows;
        for (const auto* row : model.getVisibleRows())
            fromRows.push_back(row->index);
        EXPECT_EQ(fromRows, s.visible);
        EXPECT_EQ(model.getBrowserSelectedIndex(), s.selectionFromZeta);
        // The search text is stored as typed, while the category filter is stored trimmed.
        EXPECT_EQ(model.getSearchText(), juce::String(s.search)); // stored as typed
        EXPECT_EQ(model.getCategoryFilter(), juce::String(s.categoryFilter).trim());
    }
}

TEST(PresetBrowseModelTest, NewRowsKeepAnExistingSelectionElseTakeTheCurrentElseTheTopRow)
{
    struct Case
    {
        const char* name;
        int selectBefore;   // -2: no selection made before the new rows
        const char* search; // set before the new rows arrive
        std::vector<PresetRow> rows;
        int expected;
    };
    // Clearing every flag, the -1 row's included, leaves no current row to fall back on.
    auto withoutCurrent = fixtureRows();
    for (auto& row : withoutCurrent)
        row.isCurrent = false;
    auto withoutZeta = fixtureRows();
    // Position 3 holds Zeta (index 7), so this list no longer contains the selected index.
    withoutZeta.erase(withoutZeta.begin() + 3);

    // A selected index that still exists stays selected even when the search hides it. Otherwise
    // the current row is chosen, and failing that the top visible row. "secret" shows only Zeta,
    // so 7 is chosen.
    const Case cases[] = {
        { "first rows select the current one", -2, "", fixtureRows(), 1 },
        { "a selection that still names a row stays", 7, "", fixtureRows(), 7 },
        { "even when the search hides it", 7, "zeta",
          []
          {
              auto rows = fixtureRows();
              rows[3].name = "Renamed";
              return rows;
          }(),
          7 },
        { "a lost selection takes the current row", 7, "", withoutZeta, 1 },
        { "without a current row, the top visible row", -2, "", withoutCurrent, 1 },
        { "top visible row under the search", -2, "secret", withoutCurrent, 7 },
        { "nothing visible", -2, "nothing", withoutCurrent, -1 },
        { "no rows", 7, "", {}, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PresetBrowseModel model;
        // -2 marks a case with no earlier rows or selection. The model then starts empty.
        if (c.selectBefore != -2)
        {
            model.setPresetRows(fixtureRows());
            ASSERT_TRUE(model.selectVisiblePreset(c.selectBefore));
        }
        model.setSearchText(c.search);
        model.setPresetRows(c.rows);
        EXPECT_EQ(model.getBrowserSelectedIndex(), c.expected);
    }
}

TEST(PresetBrowseModelTest, AHiddenSelectionMovesToTheTopRowOnTheNextFilterChange)
{
    // After the new rows, row 5 no longer matches "mid" but stays selected, because setPresetRows
    // keeps an existing index. The next search change re-checks the selection and moves it to the
    // top visible row. That is row 3, renamed "mid b".
    auto model = modelWithFixture();
    ASSERT_TRUE(model.selectVisiblePreset(5));
    model.setSearchText("mid");
    auto rows = fixtureRows();
    rows[4].name = "Renamed"; // row 5 no longer matches, but stays selected
    rows[0].name = "mid b";
    model.setPresetRows(rows);
    EXPECT_EQ(model.getBrowserSelectedIndex(), 5);
    ASSERT_NE(model.getBrowserSelectedRow(), nullptr);
    EXPECT_FALSE(model.rowIsVisible(*model.getBrowserSelectedRow()));

    model.setSearchText("mid "); // still hides it
    EXPECT_EQ(model.getBrowserSelectedIndex(), 3);
}

TEST(PresetBrowseModelTest, OnlyExistingVisibleRowsCanBeSelected)
{
    auto model = modelWithFixture();
    // The current row 1 is a factory row, so switching to User moves the selection to the top user
    // row A to Z, which is "A" (2).
    model.setActiveCategory(PresetCategory::User);
    ASSERT_EQ(model.getBrowserSelectedIndex(), 2); // the current row is not a user row
    // Index 1 is hidden, -1 is negative and 42 is absent, so each call fails and leaves 2
    // selected.
    for (const int index : { 1, -1, 42 })
    {
        SCOPED_TRACE(index);
        EXPECT_FALSE(model.selectVisiblePreset(index));
        EXPECT_EQ(model.getBrowserSelectedIndex(), 2);
    }
    EXPECT_TRUE(model.selectVisiblePreset(7));
    EXPECT_EQ(model.getBrowserSelectedIndex(), 7);
    // Sorting keeps the selection.
    model.setSortMode(PresetSortMode::ZToA);
    EXPECT_EQ(model.getBrowserSelectedIndex(), 7);
}

TEST(PresetBrowseModelTest, RowsWithANegativeIndexAreNeverFoundShownOrCounted)
{
    // The -1 row stays in getRows() as the last of six rows, but it cannot be found, shown or
    // selected.
    auto model = modelWithFixture();
    EXPECT_EQ(model.findSelectablePreset(-1), nullptr);
    ASSERT_EQ(model.getRows().size(), 6u);
    const auto& hidden = model.getRows().back();
    EXPECT_FALSE(model.rowIsVisible(hidden));
    EXPECT_TRUE(hidden.isCurrent); // kept as it came, with no effect
    ASSERT_NE(model.findSelectablePreset(2), nullptr);
    EXPECT_EQ(model.findSelectablePreset(2)->name, juce::String("A"));
}

TEST(PresetBrowseModelTest, FilterTextsAreActiveUnlessBlankOrAll)
{
    struct Case
    {
        const char* text;
        bool active;
    };
    // A filter counts as active unless its trimmed text is empty or "all" in any case. "All Bus"
    // is active because the whole text must equal "all".
    for (const auto& c : { Case { "", false }, Case { "   ", false }, Case { "All", false }, Case { " aLl ", false },
                           Case { "Bus", true }, Case { "All Bus", true } })
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PresetBrowseModel::filterIsActive(c.text), c.active);
    }
    PresetBrowseModel model;
    // Search activity is judged on the trimmed text, so blanks alone leave it off.
    model.setSearchText("  ");
    EXPECT_FALSE(model.isSearchActive());
    model.setSearchText(" x ");
    EXPECT_TRUE(model.isSearchActive());
    model.setCategoryFilter("all");
    model.setAuthorFilter("Me");
    EXPECT_FALSE(model.isCategoryFilterActive());
    EXPECT_TRUE(model.isAuthorFilterActive());
}

} // namespace
} // namespace tarvesh::ui_pro::controls

#pragma once

#include "ui_pro/controls/presets/PresetCategory.h"
#include "ui_pro/controls/presets/PresetRow.h"
#include "ui_pro/controls/presets/PresetSortMode.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tarvesh::ui_pro::controls
{

/// What the preset browser shows of the owner's rows: the rows themselves (normalised when they
/// arrive) and the browse state next to them: the collection, a category and an author filter, a
/// search text, the name order and the row selected in the browser. It decides which rows are
/// visible, in which order, and which row stays selected when any of these change. Pointers it
/// returns stay valid only until the next setPresetRows. Message thread.
class PresetBrowseModel
{
public:
    /// No rows, collection All, no filters, no search, A to Z, no selection.
    PresetBrowseModel() = default;

    /// Trims every text (blank ones get their fallback), drops blank tags, keeps the current flag
    /// only on the first row with the lowest flagged index, then keeps the selection when it still
    /// names a row, else selects the current row, else the top visible row (or none).
    void setPresetRows(std::vector<PresetRow> newRows);

    /// Chooses the collection and repairs the selection.
    void setActiveCategory(PresetCategory category);
    /// Stores the category filter trimmed ("All" or blank: no filter) and repairs the selection.
    void setCategoryFilter(const juce::String& filter);
    /// Stores the author filter trimmed ("All" or blank: no filter) and repairs the selection.
    void setAuthorFilter(const juce::String& filter);
    /// Stores the search text as typed (it is trimmed when matched) and repairs the selection.
    void setSearchText(const juce::String& text);
    /// Stores the name order; the selection is kept.
    void setSortMode(PresetSortMode mode);
    /// Selects the row with that index when it exists and is visible; returns whether it did.
    bool selectVisiblePreset(int index);

    /// Whether the row passes the collection, both filters and the search.
    bool rowIsVisible(const PresetRow& row) const;
    /// The first row with that index (index >= 0), visible or not; null when none.
    const PresetRow* findSelectablePreset(int index) const;
    /// The selected row, which may be filtered out; null when none.
    const PresetRow* getBrowserSelectedRow() const;
    /// The visible rows in display order (by trimmed lower-case name, ties by ascending index).
    std::vector<const PresetRow*> getVisibleRows() const;
    /// The indexes of getVisibleRows, in the same order.
    std::vector<int> getVisiblePresetIndexes() const;
    /// Rows with index >= 0 in the collection, whatever the filters and search say.
    int collectionCount(PresetCategory category) const;
    /// The categories of the rows with index >= 0: trimmed, first spelling of each, sorted
    /// ignoring case.
    juce::StringArray distinctCategories() const;
    /// The authors of the rows with index >= 0, made like distinctCategories.
    juce::StringArray distinctAuthors() const;

    /// Whether the trimmed search text is non-empty.
    bool isSearchActive() const;
    /// Whether a category filter is on (trimmed, non-empty and not "All" in any case).
    bool isCategoryFilterActive() const;
    /// Whether an author filter is on (same rule).
    bool isAuthorFilterActive() const;
    /// Whether a filter text turns its filter on (trimmed, non-empty and not "All" in any case).
    static bool filterIsActive(const juce::String& filter);

    const std::vector<PresetRow>& getRows() const { return rows; }
    PresetCategory getActiveCategory() const { return activeCategory; }
    const juce::String& getCategoryFilter() const { return categoryFilter; }
    const juce::String& getAuthorFilter() const { return authorFilter; }
    const juce::String& getSearchText() const { return searchText; }
    PresetSortMode getSortMode() const { return sortMode; }
    int getBrowserSelectedIndex() const { return browserSelectedIndex; }

private:
    /// Keeps a visible selection, else selects the top visible row (or none).
    void repairSelectionAfterFilterChange();

    std::vector<PresetRow> rows;
    PresetCategory activeCategory = PresetCategory::All;
    juce::String categoryFilter;
    juce::String authorFilter;
    PresetSortMode sortMode = PresetSortMode::AToZ;
    int browserSelectedIndex = -1;
    juce::String searchText;
};

} // namespace tarvesh::ui_pro::controls

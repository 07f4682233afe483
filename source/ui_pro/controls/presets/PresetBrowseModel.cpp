/*
 * Filters, searches and sorts a list of preset rows and keeps one browser selection, stored as a
 * row index. setPresetRows normalises the texts, leaves a single current row, and repairs the
 * selection. The collection, filter and search setters re-check that the selected row is still
 * visible and otherwise fall back to the first visible row in sort order. Rows with a negative
 * index are never visible, selectable, counted or listed among distinct values.
 */
#include "ui_pro/controls/presets/PresetBrowseModel.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tarvesh::ui_pro::controls
{
namespace
{

/// Trims the text; a blank one becomes the fallback.
void trimOrFallback(juce::String& text, const char* fallback)
{
    text = text.trim();
    if (text.isEmpty())
        text = fallback;
}

/// Trims every text field of the row and drops its blank tags (the others keep their order).
void normaliseTexts(PresetRow& row)
{
    trimOrFallback(row.name, "Untitled");
    trimOrFallback(row.category, "Uncategorized");
    trimOrFallback(row.author, "Unknown");
    trimOrFallback(row.mode, "Default");
    trimOrFallback(row.description, "No description.");
    trimOrFallback(row.created, "-");
    trimOrFallback(row.modified, "-");

    // Walks backwards so that removing a tag does not shift the positions still to be visited.
    for (int i = row.tags.size(); --i >= 0;)
    {
        const auto tag = row.tags[i].trim();
        if (tag.isEmpty())
            row.tags.remove(i);
        else
            row.tags.set(i, tag);
    }
}

/// True when the needle is empty or occurs in the text ignoring case.
bool containsIgnoreCase(const juce::String& text, const juce::String& needle)
{
    return needle.isEmpty() || text.containsIgnoreCase(needle);
}

// Factory and User compare against the row's kind; Recent and Favorites read the row's flags. All,
// and any value not listed, admits every row.
bool belongsToCollection(const PresetRow& row, PresetCategory category)
{
    switch (category)
    {
    case PresetCategory::Factory:
    case PresetCategory::User:
        return row.kind == category;
    case PresetCategory::Recent:
        return row.isRecent;
    case PresetCategory::Favorites:
        return row.isFavourite;
    case PresetCategory::All:
        break;
    }
    return true;
}

/// An inactive filter admits every row; an active one the rows whose field equals it ignoring case.
bool passesFilter(const juce::String& field, const juce::String& filter)
{
    return ! PresetBrowseModel::filterIsActive(filter) || field.equalsIgnoreCase(filter);
}

// The caller passes an already trimmed needle. The five text fields are checked before any tag.
bool matchesSearch(const PresetRow& row, const juce::String& needle)
{
    if (needle.isEmpty())
        return true;
    for (const auto* field : { &row.name, &row.category, &row.author, &row.mode, &row.description })
        if (containsIgnoreCase(*field, needle))
            return true;
    return std::any_of(row.tags.begin(), row.tags.end(),
                       [&needle](const juce::String& tag) { return containsIgnoreCase(tag, needle); });
}

/// The field's trimmed texts over the rows with index >= 0, first spelling of each, sorted
/// ignoring case.
template <typename Field> juce::StringArray distinctValues(const std::vector<PresetRow>& rows, Field field)
{
    juce::StringArray values;
    for (const auto& row : rows)
    {
        if (row.index < 0)
            continue;
        const auto value = (row.*field).trim();
        if (value.isNotEmpty() && ! values.contains(value, true))
            values.add(value);
    }
    values.sort(true);
    return values;
}

} // namespace

// Of the non-negative rows marked current, only the first row with the lowest index keeps the
// flag. For example, rows 5 and 2 both marked current leave only row 2 current.
void PresetBrowseModel::setPresetRows(std::vector<PresetRow> newRows)
{
    std::optional<int> lowestCurrent;
    for (auto& row : newRows)
    {
        normaliseTexts(row);
        if (row.isCurrent && row.index >= 0)
        {
            row.isCurrent = false;
            lowestCurrent = std::min(lowestCurrent.value_or(row.index), row.index);
        }
    }
    if (lowestCurrent.has_value())
    {
        const auto first = std::find_if(newRows.begin(), newRows.end(),
                                        [&](const PresetRow& row) { return row.index == *lowestCurrent; });
        first->isCurrent = true; // the candidate came from a row, so one exists
    }

    rows = std::move(newRows);

    // The old selection survives whenever some row still has that index. Visibility is not checked
    // on this path.
    if (findSelectablePreset(browserSelectedIndex) != nullptr)
        return;
    // With no surviving selection, the current row wins over the first visible row.
    if (lowestCurrent.has_value())
    {
        browserSelectedIndex = *lowestCurrent;
        return;
    }
    const auto visible = getVisiblePresetIndexes();
    browserSelectedIndex = visible.empty() ? -1 : visible.front();
}

void PresetBrowseModel::setActiveCategory(PresetCategory category)
{
    activeCategory = category;
    repairSelectionAfterFilterChange();
}

void PresetBrowseModel::setCategoryFilter(const juce::String& filter)
{
    categoryFilter = filter.trim();
    repairSelectionAfterFilterChange();
}

void PresetBrowseModel::setAuthorFilter(const juce::String& filter)
{
    authorFilter = filter.trim();
    repairSelectionAfterFilterChange();
}

void PresetBrowseModel::setSearchText(const juce::String& text)
{
    // Stored untrimmed. Matching and isSearchActive trim it on each use.
    searchText = text;
    repairSelectionAfterFilterChange();
}

// The sort mode does not affect visibility, so no selection repair is needed.
void PresetBrowseModel::setSortMode(PresetSortMode mode)
{
    sortMode = mode;
}

// A hidden or unknown index returns false and leaves the selection unchanged.
bool PresetBrowseModel::selectVisiblePreset(int index)
{
    const auto* row = findSelectablePreset(index);
    if (row == nullptr || ! rowIsVisible(*row))
        return false;
    browserSelectedIndex = index;
    return true;
}

void PresetBrowseModel::repairSelectionAfterFilterChange()
{
    const auto* selected = findSelectablePreset(browserSelectedIndex);
    if (selected != nullptr && rowIsVisible(*selected))
        return;
    const auto visible = getVisiblePresetIndexes();
    browserSelectedIndex = visible.empty() ? -1 : visible.front();
}

bool PresetBrowseModel::rowIsVisible(const PresetRow& row) const
{
    return row.index >= 0 && belongsToCollection(row, activeCategory) && passesFilter(row.category, categoryFilter) &&
           passesFilter(row.author, authorFilter) && matchesSearch(row, searchText.trim());
}

// Returns the first row with that index. Any negative index, including the -1 meaning no
// selection, gives null.
const PresetRow* PresetBrowseModel::findSelectablePreset(int index) const
{
    if (index < 0)
        return nullptr;
    const auto found =
        std::find_if(rows.begin(), rows.end(), [index](const PresetRow& row) { return row.index == index; });
    return found != rows.end() ? &*found : nullptr;
}

const PresetRow* PresetBrowseModel::getBrowserSelectedRow() const
{
    return findSelectablePreset(browserSelectedIndex);
}

// The pointers point into rows and stay valid only until setPresetRows replaces that vector.
std::vector<const PresetRow*> PresetBrowseModel::getVisibleRows() const
{
    struct Entry
    {
        juce::String key;
        const PresetRow* row;
    };
    std::vector<Entry> entries;
    for (const auto& row : rows)
        if (rowIsVisible(row))
            entries.push_back({ row.name.trim().toLowerCase(), &row });

    // Ordinal comparison of the keys (no locale collation); equal keys by ascending index in both
    // orders.
    const bool descending = sortMode == PresetSortMode::ZToA;
    // Example: names "b", "A", "a" with indexes 3, 1, 0 give keys b, a, a. A to Z yields 0, 1, 3
    // and Z to A yields 3, 0, 1.
    std::stable_sort(entries.begin(), entries.end(),
                     [descending](const Entry& a, const Entry& b)
                     {
                         const int order = a.key.compare(b.key);
                         if (order == 0)
                             return a.row->index < b.row->index;
                         return descending ? order > 0 : order < 0;
                     });

    std::vector<const PresetRow*> visible;
    visible.reserve(entries.size());
    for (const auto& entry : entries)
        visible.push_back(entry.row);
    return visible;
}

std::vector<int> PresetBrowseModel::getVisiblePresetIndexes() const
{
    std::vector<int> indexes;
    for (const auto* row : getVisibleRows())
        indexes.push_back(row->index);
    return indexes;
}

// Counts by collection alone; the filters and the search text are ignored.
int PresetBrowseModel::collectionCount(PresetCategory category) const
{
    return static_cast<int>(std::count_if(rows.begin(), rows.end(),
                                          [category](const PresetRow& row)
                                          { return row.index >= 0 && belongsToCollection(row, category); }));
}

juce::StringArray PresetBrowseModel::distinctCategories() const
{
    return distinctValues(rows, &PresetRow::category);
}

juce::StringArray PresetBrowseModel::distinctAuthors() const
{
    return distinctValues(rows, &PresetRow::author);
}

bool PresetBrowseModel::isSearchActive() const
{
    return searchText.trim().isNotEmpty();
}

bool PresetBrowseModel::isCategoryFilterActive() const
{
    return filterIsActive(categoryFilter);
}

bool PresetBrowseModel::isAuthorFilterActive() const
{
    return filterIsActive(authorFilter);
}

// A blank filter, or "All" in any letter case, admits every row.
bool PresetBrowseModel::filterIsActive(const juce::String& filter)
{
    const auto trimmed = filter.trim();
    return trimmed.isNotEmpty() && ! trimmed.equalsIgnoreCase("All");
}

} // namespace tarvesh::ui_pro::controls

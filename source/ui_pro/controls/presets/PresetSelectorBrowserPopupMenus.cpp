/*
 * Builds, shows and applies the browser's three popup menus: filter options, category and author.
 * The builders read the owner's browse state to set which items are enabled and ticked. The show
 * functions pass a menu, the box it drops from and an apply callback to showMenu. showMenu opens
 * the menu asynchronously with the owner's look and feel, and calls the callback only when the
 * popup still exists and an item was chosen. The category and author menus keep the value list
 * they were built from, so each item id maps back to the same string.
 */
#include "ui_pro/controls/presets/PresetSelectorBrowserPopup.h"

#include "ui_pro/controls/presets/PresetSelectorPopupLookAndFeel.h"

#include <utility>

namespace tarvesh::ui_pro::controls
{
namespace
{

// Row height for every menu item in the browser's menus.
constexpr int kBrowserMenuItemHeight = 25;

/// A result of a category or author menu: "All" turns the filter off, a value of the list the
/// menu was built from becomes the filter. Any other result changes nothing.
template <typename Setter> void applyValueFilterResult(int result, const juce::StringArray& values, Setter&& setFilter)
{
    using Popup = PresetSelector::BrowserPopup;
    // "All" clears the filter by setting an empty string.
    if (result == Popup::kAllValuesId)
    {
        setFilter(juce::String());
        return;
    }
    // Item ids run from kFirstValueId in list order. With five values, result 102 picks values[2];
    // ids 2..99 and ids past the list change nothing.
    const int position = result - Popup::kFirstValueId;
    if (result >= Popup::kFirstValueId && position < values.size())
        setFilter(values[position]);
}

} // namespace

juce::PopupMenu PresetSelector::BrowserPopup::buildFilterOptionsMenu() const
{
    // Each clear item is enabled only while its filter is active, and Clear All while any one of
    // them is. Both sort items are always enabled and ticked by the current mode.
    const auto& browse = owner.getBrowseModel();
    const bool search = browse.isSearchActive();
    const bool category = browse.isCategoryFilterActive();
    const bool author = browse.isAuthorFilterActive();
    const auto sort = browse.getSortMode();

    juce::PopupMenu menu;
    menu.addItem(kClearSearchId, "Clear Search", search, false);
    menu.addItem(kClearCategoryId, "Clear Category Filter", category, false);
    menu.addItem(kClearAuthorId, "Clear Author Filter", author, false);
    menu.addItem(kClearAllId, "Clear All Filters", search || category || author, false);
    menu.addSeparator();
    menu.addItem(kSortAToZId, "Sort A -> Z", true, sort == PresetSortMode::AToZ);
    menu.addItem(kSortZToAId, "Sort Z -> A", true, sort == PresetSortMode::ZToA);
    return menu;
}

juce::PopupMenu PresetSelector::BrowserPopup::buildValueFilterMenu(const juce::StringArray& values,
                                                                   const juce::String& filter)
{
    juce::PopupMenu menu;
    // "All" is ticked exactly when the current filter does not count as active.
    menu.addItem(kAllValuesId, "All", true, ! PresetBrowseModel::filterIsActive(filter));
    // The separator is added only when there are values to separate from "All".
    if (! values.isEmpty())
        menu.addSeparator();
    for (int position = 0; position < values.size(); ++position)
        menu.addItem(kFirstValueId + position, values[position], true, values[position].equalsIgnoreCase(filter));
    return menu;
}

void PresetSelector::BrowserPopup::applyFilterOptionsResult(int result)
{
    switch (result)
    {
    case kClearSearchId:
        owner.setSearchText({});
        break;
    case kClearCategoryId:
        owner.setBrowserCategoryFilter({});
        break;
    case kClearAuthorId:
        owner.setBrowserAuthorFilter({});
        break;
    case kClearAllId:
        // Clears each filter with its own owner call, in the order search, category, author.
        owner.setSearchText({});
        owner.setBrowserCategoryFilter({});
        owner.setBrowserAuthorFilter({});
        break;
    case kSortAToZId:
        owner.setSortMode(PresetSortMode::AToZ);
        break;
    case kSortZToAId:
        owner.setSortMode(PresetSortMode::ZToA);
        break;
    default:
        break;
    }
}

void PresetSelector::BrowserPopup::applyCategoryFilterResult(int result, const juce::StringArray& values)
{
    applyValueFilterResult(result, values, [this](juce::String value) { owner.setBrowserCategoryFilter(value); });
}

void PresetSelector::BrowserPopup::applyAuthorFilterResult(int result, const juce::StringArray& values)
{
    applyValueFilterResult(result, values, [this](juce::String value) { owner.setBrowserAuthorFilter(value); });
}

void PresetSelector::BrowserPopup::showFilterOptionsMenu()
{
    // No value list is captured because this menu's ids are fixed constants.
    showMenu(buildFilterOptionsMenu(), getFilterOptionsButtonBounds(),
             [](BrowserPopup& popup, int result) { popup.applyFilterOptionsResult(result); });
}

void PresetSelector::BrowserPopup::showCategoryFilterMenu()
{
    // The result is applied to the values listed now, even when the rows change meanwhile.
    auto values = owner.getDistinctCategories();
    showMenu(buildValueFilterMenu(values, owner.getBrowserCategoryFilter()), getCategoryBoxBounds(),
             [values](BrowserPopup& popup, int result) { popup.applyCategoryFilterResult(result, values); });
}

void PresetSelector::BrowserPopup::showAuthorFilterMenu()
{
    // Captured by value like the category list, so a later change to the authors cannot shift
    // which string an id picks.
    auto values = owner.getDistinctAuthors();
    showMenu(buildValueFilterMenu(values, owner.getBrowserAuthorFilter()), getAuthorBoxBounds(),
             [values](BrowserPopup& popup, int result) { popup.applyAuthorFilterResult(result, values); });
}

void PresetSelector::BrowserPopup::showMenu(juce::PopupMenu menu, juce::Rectangle<int> target,
                                            std::function<void(BrowserPopup&, int)> apply)
{
    // The menu draws with the owner's popup look and feel instead of the default.
    menu.setLookAndFeel(&owner.getPopupLookAndFeel());
    // The menu drops from the box it belongs to, converted to screen coordinates, and is at least
    // as wide as that box. The deletion check dismisses it if this popup is deleted while the menu
    // is open.
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent(this)
                             .withTargetScreenArea(localAreaToGlobal(target))
                             .withMinimumWidth(target.getWidth())
                             .withStandardItemHeight(kBrowserMenuItemHeight)
                             .withDeletionCheck(*this);

    // The popup can be deleted while its menu is open: the result then does nothing.
    menu.showMenuAsync(options,
                       [self = SafePointer<BrowserPopup>(this), apply = std::move(apply)](int result)
                       {
                           // A result of 0 means the menu closed with no item chosen, so nothing
                           // is applied.
                           if (self != nullptr && result != 0)
                               apply(*self, result);
                       });
}

} // namespace tarvesh::ui_pro::controls

#pragma once

#include "ui_pro/controls/presets/PresetSelector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tarvesh::ui_pro::controls
{

/// The preset browser that a PresetSelector opens: a 1052 x 660 panel with a top row (search
/// field, filter options, category and author filters, sort toggle, close button), the
/// "COLLECTIONS" navigation, the table of visible presets, an inspector with a plug-in preview and
/// seven action buttons, and a status line. It owns no preset data: it reads the owner's rows and
/// browse state whenever it paints or handles input and changes them only through the owner's
/// setters and triggers. Only the owner creates and deletes it.
///
/// A trigger may run an owner callback that deletes the owner and with it this popup, so the
/// handlers touch nothing after calling one. The search field's change callback and the three
/// menus' results hold safe pointers to the popup. Message thread only.
class PresetSelector::BrowserPopup : public juce::Component
{
public:
    /// The browser's action buttons, in the order used to find the button under a point.
    enum class Action : int
    {
        Load = 0,
        SaveAs,
        Rename,
        Duplicate,
        Delete,
        Import,
        Export,
    };
    static constexpr int kActionCount = 7;
    static constexpr int kNavigationEntryCount = 5;

    // Ids of the filter-options menu.
    static constexpr int kClearSearchId = 1;
    static constexpr int kClearCategoryId = 2;
    static constexpr int kClearAuthorId = 3;
    static constexpr int kClearAllId = 4;
    static constexpr int kSortAToZId = 5;
    static constexpr int kSortZToAId = 6;
    // Ids of the category and author menus: "All", then one per value from kFirstValueId.
    static constexpr int kAllValuesId = 1;
    static constexpr int kFirstValueId = 100;

    /// A popup of the owner: scrolled to the top, wanting keyboard focus, with the search field
    /// showing the owner's search text.
    explicit BrowserPopup(PresetSelector& ownerSelector);
    ~BrowserPopup() override;

    BrowserPopup(const BrowserPopup&) = delete;
    BrowserPopup& operator=(const BrowserPopup&) = delete;

    // Layout, popup coordinates; hit areas are the same half-open rectangles.

    static juce::Rectangle<int> getSearchBoxBounds();
    static juce::Rectangle<int> getSearchFieldBounds();
    static juce::Rectangle<int> getFilterOptionsButtonBounds();
    static juce::Rectangle<int> getCategoryBoxBounds();
    static juce::Rectangle<int> getAuthorBoxBounds();
    static juce::Rectangle<int> getSortBoxBounds();
    static juce::Rectangle<int> getCloseButtonBounds();
    /// Navigation entry k (0..4): 16, 92 + 40k, 208 x 34; empty for other k.
    static juce::Rectangle<int> getNavigationEntryBounds(int entry);
    /// The collection of navigation entry k: All, Factory, User, Favorites, Recent.
    static PresetCategory getNavigationCategory(int entry);
    static juce::Rectangle<int> getTableHeaderBounds();
    /// Where the table's rows lie (238, 104, 570 x 514).
    static juce::Rectangle<int> getRowAreaBounds();
    /// Row p of the page (0 at the top of the row area).
    static juce::Rectangle<int> getPageRowBounds(int pageRow);
    static juce::Rectangle<int> getActionButtonBounds(Action action);
    /// "LOAD", "SAVE AS", "RENAME", "DUPLICATE", "DELETE", "IMPORT", "EXPORT".
    static juce::String getActionName(Action action);
    /// What the button shows: the name, but "DUPL." for DUPLICATE.
    static juce::String getActionLabel(Action action);
    /// The chips of the tags in the inspector, from x 834 in tag order, stopping at the first that
    /// would pass x 1020.
    static std::vector<juce::Rectangle<int>> getTagChipBounds(const juce::StringArray& tags);

    // Scrolling.

    /// Table rows on one page: max(1, 514 / row height) (15).
    static int getRowsShown();
    /// max(0, visible rows - rows shown).
    int getMaxScrollOffset() const;
    /// Position, in the visible list, of the first row shown.
    int getScrollOffset() const { return scrollOffset; }
    /// Scrolls the minimum needed to show the selected row; a hidden selection only clamps the
    /// offset. Repaints the table when the offset changes.
    void scrollSelectedIntoView();
    /// Back to the first row (the table and status line repaint when the offset changed).
    void scrollToTop();
    /// Selects the visible row step rows away from the selection (from the first row when the
    /// selection is not visible), clamped to the list.
    void moveSelectionBy(int step);
    /// The scroll bar's thumb (799, y, 5, height); empty when every row fits on the page.
    juce::Rectangle<int> getScrollThumbBounds() const;

    // Hit testing and actions.

    /// The index of the preset whose row lies under the point, or -1.
    int presetIndexAt(juce::Point<int> point) const;
    /// Name of the first action button containing the point, or an empty string.
    juce::String actionAt(juce::Point<int> point) const;
    /// Whether the named action can run now (LOAD and DUPLICATE need a selected row; RENAME,
    /// DELETE and EXPORT a selected user row; SAVE AS and IMPORT always).
    bool isActionEnabled(const juce::String& action) const;
    /// Runs an enabled action's trigger; a disabled or unknown action does nothing.
    void triggerAction(const juce::String& action);

    // Menus: shown asynchronously with the owner's look, results applied while this popup exists.

    void showFilterOptionsMenu();
    void showCategoryFilterMenu();
    void showAuthorFilterMenu();
    /// Clears (search, category, author, all) and the two sort orders, enabled and ticked by the
    /// browse state.
    juce::PopupMenu buildFilterOptionsMenu() const;
    /// "All" (ticked when the filter is off), then one item per value (ticked when it is the
    /// filter, ignoring case).
    static juce::PopupMenu buildValueFilterMenu(const juce::StringArray& values, const juce::String& filter);
    /// Applies a result of the filter-options menu; 0 and unknown ids do nothing.
    void applyFilterOptionsResult(int result);
    /// Applies a result of the category menu against the values it was built from.
    void applyCategoryFilterResult(int result, const juce::StringArray& values);
    /// Applies a result of the author menu against the values it was built from.
    void applyAuthorFilterResult(int result, const juce::StringArray& values);

    // Input, painting, layout.

    /// Pointing hand over every live control, a row that exists and an enabled action button.
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    /// The first control under the release point acts (see the class comment).
    void mouseUp(const juce::MouseEvent& e) override;
    /// A double click on a row selects and loads it.
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    /// Scrolls three rows per wheel step over the row area; never passes the wheel on.
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    /// Escape closes, Up/Down/Page Up/Page Down move the selection, Return loads it.
    bool keyPressed(const juce::KeyPress& key) override;
    /// Places the search field.
    void resized() override;

    /// A filter box: tinted and outlined in the accent when active, the label centred.
    void drawBox(juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& label, bool active,
                 bool enabled) const;
    void drawTopRow(juce::Graphics& g) const;
    void drawLeftNavigation(juce::Graphics& g) const;
    /// Header, the page of rows and the scroll bar (clamps the scroll offset first).
    void drawCenterTable(juce::Graphics& g);
    void drawInspector(juce::Graphics& g) const;
    void drawPluginPreview(juce::Graphics& g, const PresetRow* selected) const;
    void drawActionButtons(juce::Graphics& g) const;
    void drawStatusLine(juce::Graphics& g) const;

    juce::TextEditor searchEditor;
    PresetSelector& owner;

private:
    /// Stores a new offset, clamped to 0..max; repaints the table when it changed.
    void applyScrollOffset(int newOffset);
    int clampedScrollOffset(int offset) const;
    int visibleRowCount() const;
    void repaintTable();
    /// Whether a navigation entry, top-row box or close button lies under the point.
    bool isOverTopRowOrNavigation(juce::Point<int> point) const;
    void showMenu(juce::PopupMenu menu, juce::Rectangle<int> target, std::function<void(BrowserPopup&, int)> apply);

    int scrollOffset = 0;
};

} // namespace tarvesh::ui_pro::controls

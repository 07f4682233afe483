#pragma once

#include "ui_pro/controls/presets/PresetBrowseModel.h"
#include "ui_pro/controls/presets/PresetCategory.h"
#include "ui_pro/controls/presets/PresetRow.h"
#include "ui_pro/controls/presets/PresetSortMode.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tarvesh::ui_pro::controls
{

/// The preset control of an editor header: a strip with "INIT", a previous button, the name of the
/// loaded preset and a next button. Clicking the name opens the preset browser (BrowserPopup) over
/// the rest of the editor. A pure view: the owner tells it which preset is loaded (setPresetState)
/// and which presets exist (setPresetRows), and every user action leaves through one of the
/// fourteen callbacks; none of them is fired by a setter, and an unset one is skipped.
///
/// The browser is closed, open, or closing (hidden, deleted by a posted call that holds a safe
/// pointer to this selector). The destructor closes an open browser and so calls onBrowserClosed
/// while the selector is being torn down: an owner that sets onBrowserClosed must clear it (or make
/// it safe to call) before destroying what the callback touches.
///
/// Rows are never referenced across a callback: the owner may answer onPresetSelected and
/// onRefreshRequested by pushing new rows, which replaces them. Message thread only.
class PresetSelector : public juce::Component
{
public:
    class BrowserPopup;
    class PopupLookAndFeel;

    /// No rows, no preset ("--  No Preset"), browser closed, pointing-hand cursor.
    PresetSelector();
    /// Closes the browser first (onBrowserClosed runs if it was open; see the class comment).
    ~PresetSelector() override;

    PresetSelector(const PresetSelector&) = delete;
    PresetSelector& operator=(const PresetSelector&) = delete;

    // Callbacks, all unset at construction.

    std::function<void()> onInit;              ///< click on "INIT"
    std::function<void()> onPrevious;          ///< click on "<"
    std::function<void()> onNext;              ///< click on ">"
    std::function<void()> onRefreshRequested;  ///< the browser opened (the popup is showing)
    std::function<void()> onBrowserOpened;     ///< right after onRefreshRequested
    std::function<void()> onBrowserClosed;     ///< the browser closed (also from the destructor)
    std::function<void(int)> onPresetSelected; ///< a row was loaded from the browser; its index
    std::function<void()> onSave;              ///< no gesture fires it
    std::function<void()> onSaveAs;            ///< "SAVE AS"
    std::function<void()> onRename;            ///< "RENAME"
    std::function<void()> onDuplicate;         ///< "DUPLICATE"
    std::function<void()> onDelete;            ///< "DELETE"
    std::function<void()> onImport;            ///< "IMPORT"
    std::function<void()> onExport;            ///< "EXPORT"

    // The loaded preset.

    /// Stores the index as given, the count floored at 0 and the name; repaints the strip and an
    /// existing popup.
    void setPresetState(int index, int count, juce::String name);
    /// "--  No Preset" when the index is outside 0..count-1, else the 1-based number (two digits
    /// at least), two blanks and the name.
    juce::String getDisplayText() const;
    int getCurrentIndex() const { return currentIndex; }
    int getPresetCount() const { return presetCount; }
    const juce::String& getDisplayName() const { return displayName; }

    // The rows and the browse state (see PresetBrowseModel). The setters fire no callback.

    /// Normalises and stores the rows and repairs the selection; an existing popup scrolls the
    /// selection into view and repaints. The strip is not repainted.
    void setPresetRows(std::vector<PresetRow> newRows);
    /// Whether the row passes the collection, filters and search.
    bool rowIsVisible(const PresetRow& row) const;
    /// The first row with that index (>= 0), visible or not; null when none.
    const PresetRow* findSelectablePreset(int index) const;
    /// The browser's selected row (possibly filtered out); null when none.
    const PresetRow* getBrowserSelectedRow() const;
    /// The visible rows in display order.
    std::vector<const PresetRow*> getVisibleRows() const;
    /// Their indexes, same order.
    std::vector<int> getVisiblePresetIndexes() const;
    /// Chooses the collection, repairs the selection, scrolls an existing popup to the top and
    /// repaints it.
    void setActiveCategory(PresetCategory category);
    /// Sets the category filter (trimmed), then like setActiveCategory.
    void setBrowserCategoryFilter(juce::String filter);
    /// Sets the author filter (trimmed), then like setActiveCategory.
    void setBrowserAuthorFilter(juce::String filter);
    /// Sets the search text (as typed), then like setActiveCategory; the popup's search field gets
    /// the text (without notification) when it shows another one.
    void setSearchText(juce::String text);
    /// Sets the name order; an existing popup scrolls the selection into view and repaints.
    void setSortMode(PresetSortMode mode);
    /// Selects the row when it exists and is visible (an existing popup scrolls it into view and
    /// repaints); otherwise does nothing.
    void setBrowserSelectedPresetIndex(int index);

    PresetCategory getActiveCategory() const { return browse.getActiveCategory(); }
    const juce::String& getBrowserCategoryFilter() const { return browse.getCategoryFilter(); }
    const juce::String& getBrowserAuthorFilter() const { return browse.getAuthorFilter(); }
    const juce::String& getSearchText() const { return browse.getSearchText(); }
    PresetSortMode getSortMode() const { return browse.getSortMode(); }
    int getBrowserSelectedPresetIndex() const { return browse.getBrowserSelectedIndex(); }
    const std::vector<PresetRow>& getPresetRows() const { return browse.getRows(); }
    /// Rows with index >= 0 in the collection, whatever the filters and search say.
    int getCollectionCount(PresetCategory category) const { return browse.collectionCount(category); }
    /// The values the category menu lists.
    juce::StringArray getDistinctCategories() const { return browse.distinctCategories(); }
    /// The values the author menu lists.
    juce::StringArray getDistinctAuthors() const { return browse.distinctAuthors(); }
    /// The browse state itself (read-only).
    const PresetBrowseModel& getBrowseModel() const { return browse; }

    // The plug-in picture of the browser's preview box.

    /// Stores the picture; an existing popup repaints its preview box (grown by 2 px).
    void setPreviewImage(juce::Image image);
    const juce::Image& getPreviewImage() const { return previewImage; }

    // Opening and closing.

    /// Opens a closed browser: shows the popup, then calls onRefreshRequested and onBrowserOpened.
    void openBrowser();
    /// Closes at once: an open browser loses its popup and calls onBrowserClosed; a closing one
    /// loses its hidden popup silently.
    void closeBrowser();
    /// openBrowser for true, closeBrowser for false.
    void setBrowserOpen(bool shouldBeOpen);
    /// Opens a closed browser and closes an open one.
    void toggleBrowser();
    /// toggleBrowser (what a click on the name does).
    void triggerOpenBrowser();
    /// closeBrowser.
    void triggerCloseBrowser();
    /// Closes from inside the popup's own handlers: hides the popup now and deletes it from a
    /// posted call, which calls onBrowserClosed if the browser was open, unless it was reopened
    /// meanwhile or this selector is gone.
    void closeBrowserDeferred();
    /// Creates the popup if needed, puts it on the host (this selector without one) visible, on
    /// top, placed, scrolled to the selection and, when showing, focused.
    void createPopupIfNeeded();
    /// Removes the popup from its parent and deletes it.
    void destroyPopup();
    /// True while the browser is open (false while closing).
    bool isBrowserOpen() const { return browserOpen; }
    /// The popup while one exists (open, or hidden while closing), else null.
    BrowserPopup* getPopup() const { return popup.get(); }
    /// The look of the browser's menus.
    PopupLookAndFeel& getPopupLookAndFeel() const { return *popupLookAndFeel; }

    // User actions: each calls its callback when set and does nothing else.

    void triggerInit();
    void triggerPrevious();
    void triggerNext();
    void triggerSave();
    void triggerSaveAs();
    void triggerRename();
    void triggerDuplicate();
    void triggerDelete();
    void triggerImport();
    void triggerExport();
    /// When a row has the index (visible or not): calls onPresetSelected with it, then closes the
    /// browser through the deferred path. Does nothing for an unknown index.
    void triggerPresetSelection(int index);

    // Geometry, local coordinates of the strip.

    /// x 0, full height, min(width, 56) wide.
    juce::Rectangle<int> getInitButtonBounds() const;
    /// The bounds without their left min(width, 64) pixels.
    juce::Rectangle<int> getSelectorBodyBounds() const;
    /// The body's left min(body width, 34) pixels.
    juce::Rectangle<int> getPreviousButtonBounds() const;
    /// The body's right min(body width, 34) pixels.
    juce::Rectangle<int> getNextButtonBounds() const;
    /// The body between the two buttons.
    juce::Rectangle<int> getPresetNameBounds() const;

    // Geometry of the browser.

    /// The top-level component that carries the popup; null without a parent.
    juce::Component* getPopupHost() const;
    /// This selector's bounds in the host's coordinates (in its parent's without a distinct host).
    juce::Rectangle<int> getSelectorBoundsInHost() const;
    /// 1052 x 660, centred 8 px below the strip, kept 12 px inside the host (the design canvas
    /// without a host) and never left of x 12.
    juce::Rectangle<int> getBrowserPopupBounds() const;
    /// The browser's panes, in popup coordinates.
    static juce::Rectangle<int> getBrowserTopFilterRowBounds();
    static juce::Rectangle<int> getBrowserLeftNavigationBounds();
    static juce::Rectangle<int> getBrowserCenterTableBounds();
    static juce::Rectangle<int> getBrowserInspectorBounds();
    static juce::Rectangle<int> getBrowserPreviewBounds();
    static juce::Rectangle<int> getBrowserBottomStatusBounds();

    // Mouse and painting.

    /// Pointing hand over the buttons and the name, arrow over the gap.
    void mouseMove(const juce::MouseEvent& e) override;
    /// Arrow.
    void mouseExit(const juce::MouseEvent& e) override;
    /// A release over init, previous, next or the name acts; presses and drags do nothing.
    void mouseUp(const juce::MouseEvent& e) override;
    /// Init button, body, dividers, arrows and the display text.
    void paint(juce::Graphics& g) override;

private:
    void repaintPopup();
    void afterFilterChange();
    /// Calls a copy of the callback when it is set.
    static void fire(std::function<void()> callback);

    int currentIndex = -1;
    int presetCount = 0;
    juce::String displayName;
    PresetBrowseModel browse;
    juce::Image previewImage;
    std::unique_ptr<PopupLookAndFeel> popupLookAndFeel;
    bool browserOpen = false;
    std::unique_ptr<BrowserPopup> popup;
};

} // namespace tarvesh::ui_pro::controls

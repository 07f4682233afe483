/*
 * Lays out, scrolls, hit-tests and handles input for the preset browser popup. Every area is a
 * fixed rectangle in popup coordinates, returned by a static function, and painting and hit
 * testing use the same rectangles. The scroll offset is the position, in the owner's visible list,
 * of the first row shown. Each change to it is clamped to 0..max and repaints only the table and
 * the status line. Handlers read the owner's rows and browse state on every event and change them
 * only through the owner's setters and triggers, so a handler ends as soon as it has called one.
 */
#include "ui_pro/controls/presets/PresetSelectorBrowserPopup.h"

#include "ui_pro/controls/KeyboardFocusKeeper.h"
#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarvesh::ui_pro::controls
{
namespace
{

// Height of the row area; with a row height of 34 it holds 514 / 34 = 15 whole rows.
constexpr int kRowAreaHeight = 514;
// Each wheel event moves three rows, whatever the size of its delta.
constexpr int kWheelStepRows = 3;
// The scroll track runs from y 108 to 614, 4 px inside each end of the row area (104..618).
constexpr int kScrollTrackTop = 108;
constexpr int kScrollTrackHeight = 506;
// The thumb never gets shorter than this, however long the list.
constexpr int kScrollThumbMinimum = 36;
// The tag chips sit on one line at y 346, between x 834 and 1020, which is the 186 px inspector
// column.
constexpr int kChipTop = 346;
constexpr int kChipsLeft = 834;
constexpr int kChipsRight = 1020;

// The table and its edges, repainted whenever the scroll offset changes.
const juce::Rectangle<int> kTableRepaintArea { 238, 102, 570, 518 };

// Navigation entries from top to bottom; getNavigationCategory indexes this array by entry.
constexpr std::array<PresetCategory, PresetSelector::BrowserPopup::kNavigationEntryCount> kNavigationOrder {
    PresetCategory::All, PresetCategory::Factory, PresetCategory::User, PresetCategory::Favorites,
    PresetCategory::Recent
};

// One action button: name is the string that isActionEnabled and triggerAction match on, label is
// the text drawn on the button.
struct ActionButton
{
    const char* name;
    const char* label;
    juce::Rectangle<int> bounds;
};

// Built once on first use, in the order of the Action enumeration so that the action's integer
// value indexes it; actionAt also searches it in this order. DUPLICATE/DELETE and IMPORT/EXPORT
// each share a row as two 90 px halves with a 6 px gap.
const std::array<ActionButton, PresetSelector::BrowserPopup::kActionCount>& actionButtons()
{
    static const std::array<ActionButton, PresetSelector::BrowserPopup::kActionCount> buttons { {
        { "LOAD", "LOAD", { 834, 427, 186, 34 } },
        { "SAVE AS", "SAVE AS", { 834, 468, 186, 30 } },
        { "RENAME", "RENAME", { 834, 503, 186, 30 } },
        { "DUPLICATE", "DUPL.", { 834, 538, 90, 30 } },
        { "DELETE", "DELETE", { 930, 538, 90, 30 } },
        { "IMPORT", "IMPORT", { 834, 573, 90, 30 } },
        { "EXPORT", "EXPORT", { 930, 573, 90, 30 } },
    } };
    return buttons;
}

/// The button of the action; a value outside the enumeration reads as LOAD.
const ActionButton& actionButton(PresetSelector::BrowserPopup::Action action)
{
    // An out-of-range value is mapped to position 0, so it reads as LOAD instead of going past the
    // array.
    const int position = static_cast<int>(action);
    return actionButtons()[static_cast<size_t>(
        position >= 0 && position < PresetSelector::BrowserPopup::kActionCount ? position : 0)];
}

/// The position of the index in the list, or -1.
int positionOf(const std::vector<int>& list, int index)
{
    // Only the first occurrence counts when the index appears more than once.
    const auto found = std::find(list.begin(), list.end(), index);
    return found != list.end() ? static_cast<int>(found - list.begin()) : -1;
}

} // namespace

PresetSelector::BrowserPopup::BrowserPopup(PresetSelector& ownerSelector) : owner(ownerSelector)
{
    setWantsKeyboardFocus(true);

    const auto& colours = style::colors();
    // Same font as the labels that drawTopRow paints in the other top-row boxes.
    searchEditor.setFont(style::makeFont(style::typography().popupTextSize)); // the top row's font
    searchEditor.setMultiLine(false);
    searchEditor.setReturnKeyStartsNewLine(false);
    searchEditor.setScrollbarsShown(false);
    searchEditor.setPopupMenuEnabled(false);
    // A click that focuses the field selects the whole query, so the next keystroke replaces it.
    searchEditor.setSelectAllWhenFocused(true);
    searchEditor.setTextToShowWhenEmpty("Search presets", colours.textSecondary.withAlpha(0.72f));
    searchEditor.setJustification(juce::Justification::centredLeft);
    searchEditor.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    searchEditor.setColour(juce::TextEditor::textColourId, colours.textPrimary);
    searchEditor.setColour(juce::TextEditor::highlightColourId, colours.accent.withAlpha(0.35f));
    searchEditor.setColour(juce::TextEditor::highlightedTextColourId, colours.textPrimary);
    searchEditor.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    searchEditor.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    // No notification here, so showing the owner's text does not call setSearchText back on the
    // owner.
    searchEditor.setText(owner.getSearchText(), juce::dontSendNotification);
    // Every keystroke filters the table at once.
    searchEditor.onTextChange = [self = SafePointer<BrowserPopup>(this)]
    {
        // The callback can outlive the popup; the SafePointer turns into null once the popup is
        // deleted.
        if (self != nullptr)
            self->owner.setSearchText(self->searchEditor.getText());
    };
    addAndMakeVisible(searchEditor);
}

PresetSelector::BrowserPopup::~BrowserPopup() = default;

// Layout.

juce::Rectangle<int> PresetSelector::BrowserPopup::getSearchBoxBounds()
{
    return { 16, 20, 254, 34 };
}

juce::Rectangle<int> PresetSelector::BrowserPopup::getSearchFieldBounds()
{
    return { 26, 23, 234, 28 };
}

juce::Rectangle<int> PresetSelector::BrowserPopup::getFilterOptionsButtonBounds()
{
    return { 280, 20, 38, 34 };
}

juce::Rectangle<int> PresetSelector::BrowserPopup::getCategoryBoxBounds()
{
    return { 338, 20, 150, 34 };
}

juce::Rectangle<int> PresetSelector::BrowserPopup::getAuthorBoxBounds()
{
    return { 504, 20, 146, 34 };
}

juce::Rectangle<int> PresetSelector::BrowserPopup::getSortBoxBounds()
{
    return { 662, 20, 150, 34 };
}

juce::Rectangle<int> PresetSelector::BrowserPopup::getCloseButtonBounds()
{
    return { 1008, 20, 28, 34 };
}

// Entries are 40 px apart and 34 px tall; entry 2, for example, starts at y 92 + 80 = 172.
juce::Rectangle<int> PresetSelector::BrowserPopup::getNavigationEntryBounds(int entry)
{
    if (entry < 0 || entry >= kNavigationEntryCount)
        return {};
    return { 16, 92 + 40 * entry, 208, 34 };
}

PresetCategory PresetSelector::BrowserPopup::getNavigationCategory(int entry)
{
    // An out-of-range entry is clamped, so it gives All (below 0) or Recent (above 4) instead of
    // reading past the array.
    return kNavigationOrder[static_cast<size_t>(std::clamp(entry, 0, kNavigationEntryCount - 1))];
}

juce::Rectangle<int> PresetSelector::BrowserPopup::getTableHeaderBounds()
{
    return { 238, 70, 570, 34 };
}

juce::Rectangle<int> PresetSelector::BrowserPopup::getRowAreaBounds()
{
    return { 238, 104, 570, kRowAreaHeight };
}

juce::Rectangle<int> PresetSelector::BrowserPopup::getPageRowBounds(int pageRow)
{
    // A negative row height from the style counts as 0. Rows are not clipped to the row area: with
    // a height of 34, page row 2 starts at y 104 + 68 = 172.
    const int rowHeight = std::max(style::presetBrowser().rowHeight, 0);
    return { 238, 104 + pageRow * rowHeight, 570, rowHeight };
}

juce::Rectangle<int> PresetSelector::BrowserPopup::getActionButtonBounds(Action action)
{
    return actionButton(action).bounds;
}

juce::String PresetSelector::BrowserPopup::getActionName(Action action)
{
    return actionButton(action).name;
}

juce::String PresetSelector::BrowserPopup::getActionLabel(Action action)
{
    return actionButton(action).label;
}

std::vector<juce::Rectangle<int>> PresetSelector::BrowserPopup::getTagChipBounds(const juce::StringArray& tags)
{
    std::vector<juce::Rectangle<int>> chips;
    int x = kChipsLeft;
    for (const auto& tag : tags)
    {
        // Width is 7 px per character plus 18, kept within 42..92: "Bass" gives 46 and "Ambient"
        // 67. From x 834 they end at 880 and 953; the next start is 959 and a 42 px chip still
        // fits (ends at 1001). The one after would start at 1007 and end at 1049, past 1020, so it
        // is dropped. Every later tag is skipped as well, even a shorter one.
        const int width = std::clamp(tag.length() * 7 + 18, 42, 92);
        if (x + width > kChipsRight)
            break; // the chips take one line
        chips.push_back({ x, kChipTop, width, 22 });
        x += width + 6;
    }
    return chips;
}

void PresetSelector::BrowserPopup::resized()
{
    // The search editor is the only child component; every other control is painted and hit-tested
    // by hand.
    searchEditor.setBounds(getSearchFieldBounds());
}

// Scrolling.

int PresetSelector::BrowserPopup::getRowsShown()
{
    const int rowHeight = style::presetBrowser().rowHeight;
    // A row height of zero or less gives one row instead of dividing by zero.
    return rowHeight > 0 ? std::max(1, kRowAreaHeight / rowHeight) : 1;
}

int PresetSelector::BrowserPopup::visibleRowCount() const
{
    return static_cast<int>(owner.getVisiblePresetIndexes().size());
}

int PresetSelector::BrowserPopup::getMaxScrollOffset() const
{
    // For example, 40 visible rows with 15 shown allow offsets 0..25.
    return std::max(0, visibleRowCount() - getRowsShown());
}

int PresetSelector::BrowserPopup::clampedScrollOffset(int offset) const
{
    return std::clamp(offset, 0, getMaxScrollOffset());
}

// Repaints only what a scroll changes: the table with its edges, and the status line.
void PresetSelector::BrowserPopup::repaintTable()
{
    repaint(kTableRepaintArea);
    repaint(PresetSelector::getBrowserBottomStatusBounds());
}

void PresetSelector::BrowserPopup::applyScrollOffset(int newOffset)
{
    // Clamped first, so an offset already at a limit causes no repaint when pushed past it.
    newOffset = clampedScrollOffset(newOffset);
    if (newOffset == scrollOffset)
        return;
    scrollOffset = newOffset;
    repaintTable();
}

void PresetSelector::BrowserPopup::scrollSelectedIntoView()
{
    // Three cases: the selection is absent from the list or already on the page, it lies above the
    // page, or it lies below the page.
    const auto visible = owner.getVisiblePresetIndexes();
    const int position = positionOf(visible, owner.getBrowserSelectedPresetIndex());
    const int rowsShown = getRowsShown();
    if (position < 0 || (position >= scrollOffset && position < scrollOffset + rowsShown))
        scrollOffset = clampedScrollOffset(scrollOffset); // silently: nothing visible moves
    else if (position < scrollOffset)
        applyScrollOffset(position);
    else
        applyScrollOffset(position - rowsShown + 1);
}

void PresetSelector::BrowserPopup::scrollToTop()
{
    // Skips clamping because 0 is always a valid offset, and skips the repaint when nothing moves.
    if (scrollOffset == 0)
        return;
    scrollOffset = 0;
    repaintTable();
}

void PresetSelector::BrowserPopup::moveSelectionBy(int step)
{
    const auto visible = owner.getVisiblePresetIndexes();
    if (visible.empty())
        return;
    // A selection outside the list counts from the first row.
    const int position = std::max(positionOf(visible, owner.getBrowserSelectedPresetIndex()), 0);
    // Added in 64 bits, so a step of any int size cannot overflow before the clamp. For example,
    // in 10 rows, position 8 plus a page of 15 gives 23, clamped to 9.
    const auto target = std::clamp<juce::int64>(static_cast<juce::int64>(position) + step, 0,
                                                static_cast<juce::int64>(visible.size()) - 1);
    owner.setBrowserSelectedPresetIndex(visible[static_cast<size_t>(target)]);
}

juce::Rectangle<int> PresetSelector::BrowserPopup::getScrollThumbBounds() const
{
    const int count = visibleRowCount();
    const int rowsShown = getRowsShown();
    // The early return also guarantees that count - rowsShown is positive in the division below.
    if (rowsShown >= count)
        return {};
    // The thumb's share of the track is the share of rows shown: 15 of 60 rows gives 15 * 506 / 60
    // = 126 px.
    const int height = std::clamp(rowsShown * kScrollTrackHeight / count, kScrollThumbMinimum, kScrollTrackHeight);
    const int offset = clampedScrollOffset(scrollOffset);
    // The thumb moves along the 506 - height px left free. With 126 px and a maximum offset of 45,
    // offset 45 gives y 108 + 380 = 488, so the thumb ends at 614, the bottom of the track. The
    // offset is clamped locally because this method is const and cannot store it.
    const int y = kScrollTrackTop + (kScrollTrackHeight - height) * offset / (count - rowsShown);
    return { 799, y, 5, height };
}

// Hit testing and actions.

int PresetSelector::BrowserPopup::presetIndexAt(juce::Point<int> point) const
{
    const int rowHeight = style::presetBrowser().rowHeight;
    if (! getRowAreaBounds().contains(point) || rowHeight <= 0)
        return -1;
    const auto visible = owner.getVisiblePresetIndexes();
    // Integer division gives the page row under the point, and the scroll offset turns it into a
    // position in the visible list. A position past the end of the list gives -1.
    const int position = (point.getY() - getRowAreaBounds().getY()) / rowHeight + scrollOffset;
    return position >= 0 && position < static_cast<int>(visible.size()) ? visible[static_cast<size_t>(position)] : -1;
}

juce::String PresetSelector::BrowserPopup::actionAt(juce::Point<int> point) const
{
    // Searched in enumeration order; the empty result matches no name, so isActionEnabled rejects
    // it.
    for (const auto& button : actionButtons())
        if (button.bounds.contains(point))
            return button.name;
    return {};
}

bool PresetSelector::BrowserPopup::isActionEnabled(const juce::String& action) const
{
    const auto* selected = owner.getBrowserSelectedRow();
    // Rename, delete and export need a selected row whose kind is User.
    const bool userRow = selected != nullptr && selected->kind == PresetCategory::User;
    if (action == getActionName(Action::Load) || action == getActionName(Action::Duplicate))
        return selected != nullptr;
    if (action == getActionName(Action::SaveAs) || action == getActionName(Action::Import))
        return true;
    if (action == getActionName(Action::Rename) || action == getActionName(Action::Delete) ||
        action == getActionName(Action::Export))
        return userRow;
    return false;
}

void PresetSelector::BrowserPopup::triggerAction(const juce::String& action)
{
    // Checked again here, so a click on a faded button, or an unknown name, does nothing.
    if (! isActionEnabled(action))
        return;
    if (action == getActionName(Action::Load))
        owner.triggerPresetSelection(owner.getBrowserSelectedPresetIndex());
    else if (action == getActionName(Action::SaveAs))
        owner.triggerSaveAs();
    else if (action == getActionName(Action::Rename))
        owner.triggerRename();
    else if (action == getActionName(Action::Duplicate))
        owner.triggerDuplicate();
    else if (action == getActionName(Action::Delete))
        owner.triggerDelete();
    else if (action == getActionName(Action::Import))
        owner.triggerImport();
    else if (action == getActionName(Action::Export))
        owner.triggerExport();
}

// Input.

bool PresetSelector::BrowserPopup::isOverTopRowOrNavigation(juce::Point<int> point) const
{
    // Covers the search box as well as the buttons; only mouseMove uses it, to choose the cursor.
    for (const auto& box : { getCloseButtonBounds(), getSearchBoxBounds(), getFilterOptionsButtonBounds(),
                             getCategoryBoxBounds(), getAuthorBoxBounds(), getSortBoxBounds() })
        if (box.contains(point))
            return true;
    for (int entry = 0; entry < kNavigationEntryCount; ++entry)
        if (getNavigationEntryBounds(entry).contains(point))
            return true;
    return false;
}

void PresetSelector::BrowserPopup::mouseMove(const juce::MouseEvent& e)
{
    const auto point = e.getPosition();
    // An action button counts only when it is enabled; the empty name from a miss is never
    // enabled.
    const bool live = isOverTopRowOrNavigation(point) || presetIndexAt(point) >= 0 || isActionEnabled(actionAt(point));
    setMouseCursor(live ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void PresetSelector::BrowserPopup::mouseExit(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
}

void PresetSelector::BrowserPopup::mouseUp(const juce::MouseEvent& e)
{
    // Whatever acts last here may end in an owner callback that deletes this popup: nothing
    // follows it.
    const auto point = e.getPosition();
    // Areas are tested in a fixed order and only the first match acts; the close button goes
    // through the owner's deferred close.
    if (getCloseButtonBounds().contains(point))
        owner.closeBrowserDeferred();
    else if (getSearchBoxBounds().contains(point))
        giveKeyboardFocus(searchEditor);
    else if (getFilterOptionsButtonBounds().contains(point))
        showFilterOptionsMenu();
    else if (getCategoryBoxBounds().contains(point))
        showCategoryFilterMenu();
    else if (getAuthorBoxBounds().contains(point))
        showAuthorFilterMenu();
    else if (getSortBoxBounds().contains(point))
        owner.setSortMode(owner.getSortMode() == PresetSortMode::AToZ ? PresetSortMode::ZToA : PresetSortMode::AToZ);
    else
    {
        // A navigation click switches the owner's active collection and ends the handler.
        for (int entry = 0; entry < kNavigationEntryCount; ++entry)
        {
            if (getNavigationEntryBounds(entry).contains(point))
            {
                owner.setActiveCategory(getNavigationCategory(entry));
                return;
            }
        }
        if (getRowAreaBounds().contains(point))
        {
            // A single click only selects; below the last row it changes nothing.
            const int index = presetIndexAt(point);
            if (index >= 0)
                owner.setBrowserSelectedPresetIndex(index);
            return;
        }
        // Whatever is left can only be an action button, or empty space, which gives an empty name
        // that does nothing.
        triggerAction(actionAt(point));
    }
}

void PresetSelector::BrowserPopup::mouseDoubleClick(const juce::MouseEvent& e)
{
    const int index = presetIndexAt(e.getPosition());
    if (index < 0)
        return;
    // Selecting before loading keeps the browser's selection on the preset that was loaded.
    owner.setBrowserSelectedPresetIndex(index);
    owner.triggerPresetSelection(index); // may end in a callback that deletes this popup
}

void PresetSelector::BrowserPopup::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Not passed on to the parent, inside the row area or not: the editor below must not scroll.
    if (! getRowAreaBounds().contains(e.getPosition()) || ! std::isfinite(wheel.deltaY) || wheel.deltaY == 0.0f)
        return;
    // A positive deltaY, which is wheel up, moves toward the top of the list. Non-finite or zero
    // deltas were ignored above.
    applyScrollOffset(scrollOffset + (wheel.deltaY > 0.0f ? -kWheelStepRows : kWheelStepRows));
}

bool PresetSelector::BrowserPopup::keyPressed(const juce::KeyPress& key)
{
    // Handled keys return true so they are used up; any other key returns false so it can go
    // elsewhere.
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey)
        owner.closeBrowserDeferred();
    else if (code == juce::KeyPress::upKey)
        moveSelectionBy(-1);
    else if (code == juce::KeyPress::downKey)
        moveSelectionBy(1);
    else if (code == juce::KeyPress::pageUpKey)
        moveSelectionBy(-getRowsShown());
    else if (code == juce::KeyPress::pageDownKey)
        moveSelectionBy(getRowsShown());
    else if (code == juce::KeyPress::returnKey)
        owner.triggerPresetSelection(owner.getBrowserSelectedPresetIndex());
    else
        return false;
    return true;
}

} // namespace tarvesh::ui_pro::controls

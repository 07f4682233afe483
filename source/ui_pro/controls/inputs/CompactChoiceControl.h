#pragma once

#include "ui_pro/chrome/PopupMenuLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace tarvesh::ui_pro::controls
{

/// The library's small drop-down: a rounded box with an optional bold "TITLE:", the selected
/// item's label and a chevron. A click opens the framework's pop-up menu of the items; choosing
/// one selects it and reports its id through onChange. The owner fills the items and pushes the
/// selection through setters. Message thread.
class CompactChoiceControl : public juce::Component, public juce::SettableTooltipClient
{
public:
    /// One entry of the list. Ids need not be contiguous; the first item with an id wins.
    struct Item
    {
        int id = 0;
        juce::String label;
        bool enabled = true; ///< a disabled item is greyed in the menu and cannot be chosen
    };

    /// The given title, pointing-hand cursor, no items, selected id 0, no size.
    explicit CompactChoiceControl(juce::String initialTitle);
    ~CompactChoiceControl() override;

    CompactChoiceControl(const CompactChoiceControl&) = delete;
    CompactChoiceControl& operator=(const CompactChoiceControl&) = delete;

    /// Stores the title (drawn with a colon); repaints when it changed.
    void setTitle(juce::String newTitle);
    /// Stores the accent; repaints when it changed.
    void setAccentColour(juce::Colour newColour);
    /// Replaces the list; keeps the selection when its id remains, else selects the first item
    /// (an empty list keeps the old id). Always repaints; never notifies.
    void setItems(std::vector<Item> newItems);
    /// Selects an existing id that is not yet selected and repaints; calls onChange at once
    /// unless the notification type is dontSendNotification. Unknown ids are ignored.
    void setSelectedId(int id, juce::NotificationType notification);

    /// Id of the selected item (may name no item while the list is empty).
    int getSelectedId() const { return selectedId; }
    /// The items in display order.
    const std::vector<Item>& getItems() const { return items; }
    /// Label of the selected item, or an empty string.
    juce::String getSelectedLabel() const;
    /// The first item with the id, or none.
    std::optional<Item> itemForId(int id) const;

    /// The user's choice: false when the control is disabled or the id names no enabled item;
    /// otherwise true, and a new id is stored, repainted and reported through onChange.
    bool triggerSelectId(int id);
    /// Opens the pop-up menu of the items below the control (nothing when disabled or empty).
    void showMenu();

    /// A click released inside the control opens the menu.
    void mouseUp(const juce::MouseEvent& e) override;
    /// Box, title, selected label and chevron. The title with its colon takes its measured width
    /// plus a gap, 38 to 76 pixels (condensed, or cut short, when longer); the label is shortened
    /// with an ellipsis in the room right of it, so the two never meet.
    void paint(juce::Graphics& g) override;

    std::function<void(int)> onChange; ///< receives the newly selected id

    juce::String title;
    std::vector<Item> items;
    int selectedId = 0;
    juce::Colour accentColour { 0xfff67f2d }; ///< stored for the owner; the painting does not use it
    chrome::PopupMenuLookAndFeel popupLookAndFeel;

private:
    const Item* findItem(int id) const;
};

} // namespace tarvesh::ui_pro::controls

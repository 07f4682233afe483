/*
 * Wraps a compact choice whose item ids equal the Selection values, so a selection and an item id
 * convert into each other by a cast. The routing mode decides which labels are offered and whether
 * the choice is enabled. A pick in the inner choice flows back through its onChange into selection
 * and onSelectionChanged.
 */
#include "ui_pro/controls/inputs/ChannelListenControl.h"

#include <algorithm>
#include <vector>

namespace tarvesh::ui_pro::controls
{
namespace
{

using Item = CompactChoiceControl::Item;

/// The items offered in a routing mode; empty for a mode outside the enumeration.
std::vector<Item> itemsFor(ChannelListenControl::RoutingMode mode)
{
    switch (mode)
    {
    case ChannelListenControl::RoutingMode::Single:
        return { { 0, "L+R", true } };
    case ChannelListenControl::RoutingMode::LeftRight:
        return { { 0, "L+R", true }, { 1, "Left", true }, { 2, "Right", true } };
    case ChannelListenControl::RoutingMode::MidSide:
        return { { 0, "M+S", true }, { 1, "Mid", true }, { 2, "Side", true } };
    }
    return {};
}

} // namespace

ChannelListenControl::ChannelListenControl()
{
    choice.onChange = [this](int id)
    {
        // Ids outside 0 to 2 are clamped, so an id of 5 would arrive as RightOrSide.
        selection = static_cast<Selection>(std::clamp(id, 0, 2));
        if (onSelectionChanged)
            onSelectionChanged(selection);
    };
    addAndMakeVisible(choice);
    refreshChoices();
}

ChannelListenControl::~ChannelListenControl() = default;

void ChannelListenControl::resized()
{
    choice.setBounds(getLocalBounds());
}

void ChannelListenControl::setRoutingMode(RoutingMode newMode)
{
    if (routingMode == newMode)
        return;
    routingMode = newMode;
    // Other mode changes keep the numeric position: Left in LeftRight becomes Mid after a switch
    // to MidSide, since both are id 1.
    if (routingMode == RoutingMode::Single)
        selection = Selection::Both;
    refreshChoices();
}

void ChannelListenControl::setSelection(Selection newSelection, juce::NotificationType notification)
{
    selection = routingMode == RoutingMode::Single ? Selection::Both : newSelection;
    choice.setSelectedId(static_cast<int>(selection), notification);
}

void ChannelListenControl::triggerSelect(Selection newSelection)
{
    // In mode Single the inner choice is disabled and refuses, so nothing is stored. When it
    // accepts, its onChange has already stored and reported the new selection.
    if (choice.triggerSelectId(static_cast<int>(newSelection)))
        selection = newSelection;
}

void ChannelListenControl::refreshChoices()
{
    auto items = itemsFor(routingMode);
    // An empty list never replaces the current items.
    if (! items.empty())
        choice.setItems(std::move(items));
    choice.setSelectedId(static_cast<int>(selection), juce::dontSendNotification);
    choice.setEnabled(routingMode != RoutingMode::Single);
    repaint();
}

} // namespace tarvesh::ui_pro::controls

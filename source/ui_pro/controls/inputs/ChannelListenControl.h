#pragma once

#include "ui_pro/controls/inputs/CompactChoiceControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace tarvesh::ui_pro::controls
{

/// Chooses which channel of the signal to listen to: both, or one channel of the current routing
/// (left or right, mid or side). A compact choice titled "LISTEN" whose items follow the routing
/// mode the owner sets; a user choice arrives through onSelectionChanged. Message thread.
class ChannelListenControl : public juce::Component
{
public:
    /// What to listen to; also the id of the matching item of the inner choice.
    enum class Selection : std::int32_t
    {
        Both = 0,
        LeftOrMid = 1,
        RightOrSide = 2,
    };

    /// Which choices are offered.
    enum class RoutingMode : std::int32_t
    {
        Single = 0,    ///< "L+R" only; the drop-down is disabled
        LeftRight = 1, ///< "L+R", "Left", "Right"
        MidSide = 2,   ///< "M+S", "Mid", "Side"
    };

    /// Mode Single, selection Both, the inner choice as a visible child. No size is set.
    ChannelListenControl();
    ~ChannelListenControl() override;

    ChannelListenControl(const ChannelListenControl&) = delete;
    ChannelListenControl& operator=(const ChannelListenControl&) = delete;

    /// The inner choice fills the control.
    void resized() override;

    /// Offers the mode's choices, keeping the position (Single forces Both); never notifies.
    void setRoutingMode(RoutingMode newMode);
    /// Selects (Both in mode Single); with a notification and a change, onSelectionChanged runs.
    void setSelection(Selection newSelection, juce::NotificationType notification);
    /// The user's choice made in code; stored when the inner choice accepts it.
    void triggerSelect(Selection newSelection);
    /// Rebuilds the inner items for the routing mode, reselects silently, enables the drop-down
    /// unless the mode is Single, and repaints.
    void refreshChoices();

    /// The routing mode set last.
    RoutingMode getRoutingMode() const { return routingMode; }
    /// The selection set or chosen last.
    Selection getSelection() const { return selection; }

    std::function<void(Selection)> onSelectionChanged; ///< receives the user's new selection

    CompactChoiceControl choice { "LISTEN" };
    RoutingMode routingMode = RoutingMode::Single;
    Selection selection = Selection::Both;
};

} // namespace tarvesh::ui_pro::controls

#pragma once

#include <cstdint>
#include <functional>

namespace tarvesh::ui_pro::controls
{

/// One of the two compare slots.
enum class ABSlot : std::int32_t
{
    A = 0,
    B = 1,
};

/// What the A/B control asks of its owner. Passed by value and moved into the control; any member
/// may be empty. Called on the message thread.
struct ABControlActions
{
    /// The slot active in the owner; empty leaves the shown slot unchanged.
    std::function<ABSlot()> activeSlot;
    /// Switches the owner to the slot; empty makes a click change only the shown slot.
    std::function<void(ABSlot)> selectSlot;
    /// Whether comparing is possible now; empty counts as available.
    std::function<bool()> isAvailable;
};

} // namespace tarvesh::ui_pro::controls

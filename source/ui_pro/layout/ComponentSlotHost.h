#pragma once

#include "ui_pro/layout/ComponentSlot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarvesh::ui_pro::layout
{

/// A component that hosts other components at rectangles its owner registers (at most one entry
/// per component, in registration order). Deriving bars decide in resized() where each entry
/// really goes. Slotted components are children but never owned. Message thread only.
class ComponentSlotHost : public juce::Component
{
public:
    ComponentSlotHost() = default;
    ~ComponentSlotHost() override = default;

    /// Replaces the bounds of the component's entry, or appends one; makes the component a
    /// visible child (on top) when this is not yet its parent; then lays out.
    void setComponentSlot(juce::Component& component, juce::Rectangle<int> bounds);
    /// When an entry names the component: removes every such entry (the rest keep their order),
    /// removes the child and lays out. Otherwise nothing, not even a layout.
    void clearComponentSlot(juce::Component& component);
    /// Removes every slotted child, empties the list and lays out (also when it was empty).
    void clearComponentSlots();

    /// Number of entries.
    int getComponentSlotCount() const;
    /// The stored bounds of the first entry naming the component, else the empty rectangle.
    juce::Rectangle<int> getComponentSlotBounds(const juce::Component& component) const;

protected:
    /// The entries in registration order, for the deriving bar's layout.
    const std::vector<ComponentSlot>& getComponentSlots() const { return slotList; }

private:
    std::vector<ComponentSlot> slotList;
};

} // namespace tarvesh::ui_pro::layout

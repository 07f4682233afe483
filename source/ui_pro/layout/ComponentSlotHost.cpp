/*
 * Keeps a list of components, each with the bounds its owner registered. Registering a component
 * also makes it a visible child, and clearing removes it. Every change that alters the list then
 * calls resized(), so the deriving bar re-lays out from getComponentSlots().
 */
#include "ui_pro/layout/ComponentSlotHost.h"

#include <algorithm>

namespace tarvesh::ui_pro::layout
{
namespace
{

/// Matches the entries naming one component (by identity).
auto naming(const juce::Component& component)
{
    // A deleted component's entry holds null and never matches a live component.
    return [&component](const ComponentSlot& slot) { return slot.component.getComponent() == &component; };
}

} // namespace

void ComponentSlotHost::setComponentSlot(juce::Component& component, juce::Rectangle<int> bounds)
{
    const auto entry = std::find_if(slotList.begin(), slotList.end(), naming(component));
    if (entry != slotList.end())
        entry->bounds = bounds;
    else
        slotList.push_back({ &component, bounds });

    // A component parented elsewhere is moved here.
    if (component.getParentComponent() != this)
        addAndMakeVisible(component);
    resized();
}

void ComponentSlotHost::clearComponentSlot(juce::Component& component)
{
    // Nothing is removed, and no layout runs, unless some entry names the component.
    const auto removed = std::remove_if(slotList.begin(), slotList.end(), naming(component));
    if (removed == slotList.end())
        return;

    slotList.erase(removed, slotList.end());
    removeChildComponent(&component);
    resized();
}

void ComponentSlotHost::clearComponentSlots()
{
    // Entries whose component was deleted are skipped.
    for (const auto& slot : slotList)
        if (auto* component = slot.component.getComponent())
            removeChildComponent(component);
    slotList.clear();
    resized();
}

int ComponentSlotHost::getComponentSlotCount() const
{
    return static_cast<int>(slotList.size());
}

juce::Rectangle<int> ComponentSlotHost::getComponentSlotBounds(const juce::Component& component) const
{
    const auto entry = std::find_if(slotList.begin(), slotList.end(), naming(component));
    return entry != slotList.end() ? entry->bounds : juce::Rectangle<int>();
}

} // namespace tarvesh::ui_pro::layout

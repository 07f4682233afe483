#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace tarvesh::ui_pro::controls
{

/// The setter rule of the library's components: stores the value and repaints the component only
/// when it differs from the stored one. Returns whether it changed. Message thread.
template <typename Value>
bool assignAndRepaintIfChanged(juce::Component& component, Value& stored, Value newValue)
{
    if (stored == newValue)
        return false;
    stored = std::move(newValue);
    component.repaint();
    return true;
}

} // namespace tarvesh::ui_pro::controls

#pragma once

// Mouse events handed straight to a component's handlers, for the cases a real pointer cannot
// produce through the framework: a release without a press, or events at a hidden component.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{

/// An event of the main mouse source at the position in the component's own coordinates.
inline juce::MouseEvent directMouseEvent(juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             {},
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             position,
             now,
             1,
             false };
}

} // namespace tarvesh::ui_pro::controls

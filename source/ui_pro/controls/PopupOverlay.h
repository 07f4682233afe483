#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{

/// Lays a control's pop-up overlay over its whole host: the overlay becomes the host's visible
/// child (taken from any other parent), gets the host's local bounds, comes to the front without
/// being activated, and takes the keyboard focus when it is showing. Message thread.
void coverHostWithOverlay(juce::Component& overlay, juce::Component& host);

} // namespace tarvesh::ui_pro::controls

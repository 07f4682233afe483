#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::uitest
{

/// The window of the pop-up menu that is opening, once it shows; null when none opens in time.
/// Message thread.
juce::Component* waitForPopupMenu();

/// Closes every pop-up menu and lets the framework finish with them. Message thread.
void dismissPopupMenus();

} // namespace tarvesh::ui_pro::uitest

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Whether the window system shows a component's window, as the X server says. JUCE keeps its
// window requests (map, unmap) until its next paint or question to the server, which on a busy
// machine may come much later than a fixed pause: tests wait for the server's answer.
namespace tarvesh::ui_pro::uitest
{
/// Whether the X server shows the window of a component on the desktop (mapped, inside mapped
/// windows); false without a window. Message thread.
bool isViewable(const juce::Component& onDesktop);

/// Runs the message loop until the X server shows the component's window, or no longer shows it
/// when `viewable` is false; whether that happened within the limit (which only guards against a
/// hang). Message thread.
bool pumpUntilViewable(const juce::Component& onDesktop, bool viewable = true, int limitMilliseconds = 5000);
} // namespace tarvesh::ui_pro::uitest

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::uitest
{

/// Delivers a key press to the target's keyPressed, then to each parent's in turn until one
/// uses it, as JUCE does from the focused component (key listeners are not called). The key's
/// modifiers are the current modifiers during the call. Returns whether a component used it.
/// Needs no display or focus. Message thread.
bool pressKey(juce::Component& target, const juce::KeyPress& key);

/// Sends each character of the text to the target as a key press without modifiers.
void typeText(juce::Component& target, const juce::String& text);

/// Types the text into a window as the window system delivers keys: each goes through the peer to
/// the component holding the keyboard focus (key listeners included); '\b' is BackSpace, '\n'
/// Return and '\x1b' Escape. Message thread.
void typeIntoWindow(juce::ComponentPeer& peer, const juce::String& text);

} // namespace tarvesh::ui_pro::uitest

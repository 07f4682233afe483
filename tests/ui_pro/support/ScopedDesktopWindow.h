#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::uitest
{

/// Shows a component as a plain top-level window on the (virtual) display for the life of this
/// object, so it gets a native peer: real mouse dispatch, pop-up menus and overlays need one.
/// Removes it from the desktop again unless it was there already. Message thread.
class ScopedDesktopWindow
{
public:
    explicit ScopedDesktopWindow(juce::Component& component);
    ~ScopedDesktopWindow();

    ScopedDesktopWindow(const ScopedDesktopWindow&) = delete;
    ScopedDesktopWindow& operator=(const ScopedDesktopWindow&) = delete;

    /// The native peer, or null when no display is available.
    juce::ComponentPeer* getPeer() const { return component.getPeer(); }

private:
    juce::Component& component;
    bool addedHere = false;
};

} // namespace tarvesh::ui_pro::uitest

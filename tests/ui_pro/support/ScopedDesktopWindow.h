#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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

    /// Gives the window the display's keyboard focus, as a window manager does, and waits until it
    /// holds it; false when it never does (or there is no peer).
    bool takeDisplayFocus() const;

    /// What a host's window does around a press under a click-to-focus window manager: the window
    /// loses the keyboard focus, `whileAway` runs (the press), and the focus comes back, which JUCE
    /// hands to what held it when the window lost it. Then runs what that posted.
    void handFocusAround(const std::function<void()>& whileAway) const;

private:
    juce::Component& component;
    bool addedHere = false;
};

} // namespace tarvesh::ui_pro::uitest

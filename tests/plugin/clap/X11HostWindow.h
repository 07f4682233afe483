#pragma once

#include <clap/ext/gui.h>

#include <cstdint>

// A host's top-level X11 window for the editor tests, kept apart so no test file sees Xlib's
// macros.
namespace tarvesh::dunmeresaucebuscomp::clap::testing
{
class X11HostWindow
{
public:
    /// Opens the display and maps an 800 x 600 window; isOpen is false without an X server.
    X11HostWindow();
    ~X11HostWindow();

    X11HostWindow(const X11HostWindow&) = delete;
    X11HostWindow& operator=(const X11HostWindow&) = delete;

    bool isOpen() const noexcept { return display != nullptr; }
    /// The window as a CLAP parent window.
    clap_window_t clapWindow() const noexcept
    {
        clap_window_t parent{};
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = window;
        return parent;
    }
    /// Number of child windows the window holds now.
    unsigned childCount() const;

    /// Prepares Xlib the way a host does before the plug-in's first window: threads enabled,
    /// and errors reported instead of ending the process (a bare server refuses some of JUCE's
    /// requests). Call once before any display is opened.
    static void prepareXlib();

private:
    void* display = nullptr;
    unsigned long window = 0;
};
} // namespace tarvesh::dunmeresaucebuscomp::clap::testing

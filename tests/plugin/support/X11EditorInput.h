#pragma once

#include <cstdint>

// Mouse clicks and key presses sent as X11 events to a plug-in's editor window, the window the
// plug-in put into a host window; kept apart so no test file sees Xlib's macros.
namespace tarvesh::dunmeresaucebuscomp::test_support
{
class X11EditorInput
{
public:
    /// Opens its own display connection; isOpen is false without an X server.
    X11EditorInput();
    ~X11EditorInput();

    X11EditorInput(const X11EditorInput&) = delete;
    X11EditorInput& operator=(const X11EditorInput&) = delete;

    bool isOpen() const noexcept { return display != nullptr; }

    /// The first child window of the host window `parent` (the editor's own window), or 0.
    unsigned long editorWindowIn(unsigned long parent) const;
    /// A press and release of the left button at (x, y) of the window.
    void click(unsigned long window, int x, int y) const;
    /// A click as a desktop with a click-to-focus window manager delivers it inside a host's
    /// window: the manager gives the keyboard focus to the host's top-level window at the press,
    /// then the press and release reach the window.
    void clickFocusingTopLevel(unsigned long topLevel, unsigned long window, int x, int y) const;
    /// A press and release of the key of the Latin letter `letter` (lower case) with Control
    /// held, and Shift too when asked.
    void pressControlKey(unsigned long window, char letter, bool shift = false) const;
    /// The window that holds the keyboard focus, or 0 when none does.
    unsigned long focusedWindow() const;
    /// Gives the keyboard focus to the window, as a click-to-focus window manager gives it to the
    /// host's top-level window at every press of a button in it.
    void focus(unsigned long window) const;
    /// Types lower-case Latin letters, digits, '-', '.', '\n' (Return) and '\b' (BackSpace) as a
    /// keyboard does: each key goes to the window that holds the keyboard focus at that moment.
    void typeAtFocus(const char* text) const;

private:
    void* display = nullptr;
};
} // namespace tarvesh::dunmeresaucebuscomp::test_support

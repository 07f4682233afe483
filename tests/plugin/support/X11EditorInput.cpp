/*
 * Sends synthetic mouse and keyboard input to editor windows over an X connection of its own,
 * opened in the constructor and closed in the destructor. Every method does nothing, or returns 0,
 * when no display could be opened. Events are built by hand and delivered with XSendEvent either
 * to a given window or to whichever window holds input focus, and XSync then makes the server
 * handle them before the call returns. editorWindowIn finds a host window's first child, and focus
 * and focusedWindow set and read input focus for typing.
 */
#include "plugin/support/X11EditorInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace tarvesh::dunmeresaucebuscomp::test_support
{
namespace
{
Display* connectionOf(void* display)
{
    // The display is kept as void* by the class and cast back to Xlib's type here.
    return static_cast<Display*>(display);
}

/// One key event as a keyboard makes it, with the modifiers held before it, sent to the window.
void sendKey(Display* connection, Window window, KeySym symbol, bool press, unsigned held)
{
    // Zero-initialised, so the fields not set below, such as time and coordinates, are 0.
    XEvent event{};
    auto& key = event.xkey;
    key.type = press ? KeyPress : KeyRelease;
    key.display = connection;
    key.window = window;
    key.root = DefaultRootWindow(connection);
    key.same_screen = True;
    key.state = held;
    // The keycode comes from this server's keyboard mapping for the keysym.
    key.keycode = XKeysymToKeycode(connection, symbol);
    XSendEvent(connection, window, True, press ? KeyPressMask : KeyReleaseMask, &event);
}
} // namespace

X11EditorInput::X11EditorInput() : display(XOpenDisplay(nullptr))
{
}

X11EditorInput::~X11EditorInput()
{
    if (display != nullptr)
        XCloseDisplay(connectionOf(display));
}

unsigned long X11EditorInput::editorWindowIn(unsigned long parent) const
{
    if (display == nullptr)
        return 0;
    Window root = 0;
    Window parentOfParent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(connectionOf(display), parent, &root, &parentOfParent, &children, &count) == 0)
        return 0;
    // XQueryTree lists children bottom-most first; a parent without children gives 0.
    const Window first = count > 0 ? children[0] : 0;
    // The child list is allocated by Xlib and freed once its first entry is read.
    if (children != nullptr)
        XFree(children);
    return first;
}

void X11EditorInput::click(unsigned long window, int x, int y) const
{
    if (display == nullptr)
        return;
    auto* connection = connectionOf(display);
    XEvent event{};
    auto& button = event.xbutton;
    button.display = connection;
    button.window = window;
    button.root = DefaultRootWindow(connection);
    button.x = x;
    button.y = y;
    button.same_screen = True;
    button.button = Button1;
    button.type = ButtonPress;
    XSendEvent(connection, window, True, ButtonPressMask, &event);
    button.type = ButtonRelease;
    // The release carries Button1Mask because the button was held before it, as a real click
    // reports.
    button.state = Button1Mask;
    XSendEvent(connection, window, True, ButtonReleaseMask, &event);
    // Flushes and waits, so both events are handled by the server before the click returns.
    XSync(connection, False);
}

void X11EditorInput::clickFocusingTopLevel(unsigned long topLevel, unsigned long window, int x, int y) const
{
    // Focus goes to the top level first so later key input lands there.
    focus(topLevel);
    click(window, x, y);
}

void X11EditorInput::pressControlKey(unsigned long window, char letter, bool shift) const
{
    if (display == nullptr)
        return;
    auto* connection = connectionOf(display);
    // As a keyboard sends them: the modifier keys go down first and come up last, and every
    // event carries the modifiers held before it.
    unsigned held = 0;
    const auto send = [&](KeySym symbol, bool press) { sendKey(connection, window, symbol, press, held); };
    send(XK_Control_L, true);
    // held is updated only after each press, so the Control press carries no modifiers and the
    // letter carries Control, plus Shift when asked.
    held |= ControlMask;
    if (shift)
    {
        send(XK_Shift_L, true);
        held |= ShiftMask;
    }
    // The letter is used directly as a keysym, which matches for ASCII letters, such as 'z' and
    // XK_z.
    send(static_cast<KeySym>(letter), true);
    send(static_cast<KeySym>(letter), false);
    if (shift)
    {
        send(XK_Shift_L, false);
        // The Shift release still carries Shift, since held is cleared only after it is sent.
        held &= ~static_cast<unsigned>(ShiftMask);
    }
    send(XK_Control_L, false);
    XSync(connection, False);
}

void X11EditorInput::focus(unsigned long window) const
{
    if (display == nullptr)
        return;
    auto* connection = connectionOf(display);
    // RevertToParent hands focus to the parent if this window becomes unviewable.
    XSetInputFocus(connection, window, RevertToParent, CurrentTime);
    XSync(connection, False);
}

unsigned long X11EditorInput::focusedWindow() const
{
    if (display == nullptr)
        return 0;
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(connectionOf(display), &focused, &revert);
    // PointerRoot is mapped to 0, and None is 0 as well, so callers get 0 when no single window
    // holds focus.
    return focused == PointerRoot ? 0 : focused;
}

void X11EditorInput::typeAtFocus(const char* text) const
{
    if (display == nullptr)
        return;
    auto* connection = connectionOf(display);
    for (const char* c = text; *c != 0; ++c)
    {
        KeySym symbol = NoSymbol;
        // Only lowercase letters, digits, minus, period, newline and backspace are mapped;
        // "-1.5\n" sends minus, 1, period, 5 and Return, and any other character is skipped.
        if (*c >= 'a' && *c <= 'z')
            symbol = XK_a + static_cast<KeySym>(*c - 'a');
        else if (*c >= '0' && *c <= '9')
            symbol = XK_0 + static_cast<KeySym>(*c - '0');
        else if (*c == '-')
            symbol = XK_minus;
        else if (*c == '.')
            symbol = XK_period;
        else if (*c == '\n')
            symbol = XK_Return;
        else if (*c == '\b')
            symbol = XK_BackSpace;
        if (symbol == NoSymbol)
            continue;
        // Focus is read again for every character, so once a key moves focus, later keys go to the
        // new window.
        const Window focused = focusedWindow();
        if (focused == None)
            continue; // nobody would get the key
        // Typed keys carry no modifiers.
        sendKey(connection, focused, symbol, true, 0);
        sendKey(connection, focused, symbol, false, 0);
        XSync(connection, False);
    }
}
} // namespace tarvesh::dunmeresaucebuscomp::test_support

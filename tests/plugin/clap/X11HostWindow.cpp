#include "X11HostWindow.h"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace tarvesh::dunmeresaucebuscomp::clap::testing
{
X11HostWindow::X11HostWindow()
{
    // A virtual server that is still closing the previous test's connections may refuse a new
    // one for a moment (EAGAIN); a host would simply try again.
    Display* connection = XOpenDisplay(nullptr);
    for (int attempt = 0; connection == nullptr && attempt < 40; ++attempt)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        connection = XOpenDisplay(nullptr);
    }
    if (connection == nullptr)
        return;
    display = connection;
    window = XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, 800, 600, 0, 0, 0);
    XMapWindow(connection, window);
    XSync(connection, False);
}

X11HostWindow::~X11HostWindow()
{
    if (display == nullptr)
        return;
    auto* connection = static_cast<Display*>(display);
    XDestroyWindow(connection, window);
    XCloseDisplay(connection);
}

unsigned X11HostWindow::childCount() const
{
    if (display == nullptr)
        return 0;
    auto* connection = static_cast<Display*>(display);
    XSync(connection, False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(connection, window, &root, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        XFree(children);
    return count;
}

void X11HostWindow::prepareXlib()
{
    // Like a real host: threads enabled before the first connection (JUCE enables them too,
    // and Xlib requires that to happen before any display is opened).
    XInitThreads();
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}
} // namespace tarvesh::dunmeresaucebuscomp::clap::testing

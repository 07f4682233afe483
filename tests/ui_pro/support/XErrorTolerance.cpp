#include "ui_pro/support/XErrorTolerance.h"

// Xlib's macros (None, Bool, Status...) clash with JUCE, so this file includes no JUCE header.
#include <X11/Xlib.h>

#include <cstdio>

namespace tarvesh::ui_pro::uitest
{
namespace
{

int reportAndContinue(Display*, XErrorEvent* event)
{
    std::fprintf(stderr, "X error %d for request %d ignored by the UI test bench\n",
                 static_cast<int>(event->error_code), static_cast<int>(event->request_code));
    return 0;
}

} // namespace

void tolerateXErrors()
{
    XSetErrorHandler(reportAndContinue);
}

} // namespace tarvesh::ui_pro::uitest

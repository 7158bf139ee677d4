#include "x_window_close.h"

#include <X11/Xlib.h>

namespace mobtown {
namespace {

bool failed = false;
int NoteFailure(::Display*, XErrorEvent*) {
    failed = true;
    return 0;
}

}  // namespace

bool SendWindowClose(const std::string& display, unsigned long window) {
    ::Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    // A window that is gone is a failed request, not the end of the test program.
    failed = false;
    XErrorHandler previous = XSetErrorHandler(NoteFailure);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &event);
    XSync(x, False);
    XSetErrorHandler(previous);
    XCloseDisplay(x);
    return !failed;
}

}  // namespace mobtown

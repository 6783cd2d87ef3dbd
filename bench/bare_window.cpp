// The reference for the game's start time: a bare X client that connects,
// maps a 640 x 480 window, waits for its exposure, fills it and syncs, then
// prints "first-frame MICROS" (CLOCK_REALTIME) to stderr as the game's
// SNAKE_TRACE_FIRST_FRAME does, and stays until killed. Run by start_time.sh.
#include <X11/Xlib.h>

#include "first_frame.h"

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 640, 480,
                                              0, 0, BlackPixel(display, screen));
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    XEvent event;
    do {
        XNextEvent(display, &event);
    } while (event.type != Expose);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, WhitePixel(display, screen));
    XFillRectangle(display, window, gc, 20, 20, 600, 440);
    XSync(display, False);
    ReportFirstFrameAndWait();
    return 0;
}

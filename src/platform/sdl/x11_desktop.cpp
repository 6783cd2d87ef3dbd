// The window manager check on the X display: the root window's
// _NET_SUPPORTING_WM_CHECK names a child window that names itself the same
// way while the manager runs; a stale name left by a manager that ended
// names a window that is gone.
#include "platform/sdl/x11_desktop.h"

#include "platform/sdl/window_system.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The window named by `owner`'s property `atom`, or 0 (None).
Window NamedWindow(Display* display, Window owner, Atom atom) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (XGetWindowProperty(display, owner, atom, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1) {
        named = *reinterpret_cast<Window*>(data);
    }
    if (data != nullptr) XFree(data);
    return named;
}

// Errors of the check (a check window that has gone) are expected: dropped.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

bool X11WithoutWindowManager(SDL_Window* window) {
    const SDL_SysWMinfo info = WindowSystemOf(window);
    if (info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return true;
    const Window child = NamedWindow(display, DefaultRootWindow(display), check);
    if (child == 0) return true;
    XSync(display, False);
    auto* previous = XSetErrorHandler(IgnoreError);
    const bool live = NamedWindow(display, child, check) == child;
    XSync(display, False);
    XSetErrorHandler(previous);
    return !live;
}

#else

bool X11WithoutWindowManager(SDL_Window*) {
    return false;
}

#endif

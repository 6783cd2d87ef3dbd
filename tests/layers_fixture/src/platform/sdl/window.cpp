// Fixture: the window backend knows SDL, X11, its own headers and the shared platform.
#include <SDL.h>
#include <X11/Xlib.h>

#include "platform/backend.h"
#include "platform/sdl/window.h"

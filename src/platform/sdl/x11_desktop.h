// What the X desktop offers the window beyond SDL: whether a window manager
// runs at all (without one, a full-screen request is never carried out). Only
// the SDL backend's window uses this header.
#pragma once

#include <SDL.h>

// True when `window` is an X window and no window manager runs on its
// display (the root names no live check window); false under a window
// manager and under other video drivers. Called by the window's F11.
bool X11WithoutWindowManager(SDL_Window* window);

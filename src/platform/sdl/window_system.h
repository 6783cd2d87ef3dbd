// The window system behind the SDL window, as SDL describes it, for the parts
// of the SDL backend that speak to X or Wayland themselves. Only the SDL
// backend uses this header.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

// SDL's description of `window`'s connection (its subsystem and, for X11 and
// Wayland, its display); subsystem SDL_SYSWM_UNKNOWN when SDL cannot tell.
// Called once for the window by the display wait, the X desktop check and the
// Wayland present.
inline SDL_SysWMinfo WindowSystemOf(SDL_Window* window) {
    SDL_SysWMinfo info{};
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) info.subsystem = SDL_SYSWM_UNKNOWN;
    return info;
}

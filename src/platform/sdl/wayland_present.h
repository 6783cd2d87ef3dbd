// The window's present under SDL's Wayland driver, which has no window
// framebuffer of its own (SDL 2.26): our own shared-memory buffers attached
// to the window's Wayland surface, with only the changed rectangles copied in
// and damaged. Only the SDL backend's window uses this header.
#pragma once

#include <SDL.h>

struct wl_display;
struct wl_surface;

// Finds the window's Wayland display and surface and binds the compositor's
// shared-memory service on a queue of its own. False when the window is not a
// Wayland one or the service is missing; then nothing is kept. Called once by
// the window, before its first surface.
bool OpenWaylandPresent(SDL_Window* window);
// As OpenWaylandPresent, for a surface of the display's that is no SDL
// window's, whose picture is `width` x `height` pixels; for the present's
// tests, which play the compositor.
bool OpenWaylandPresentOn(wl_display* display, wl_surface* surface, int width, int height);
// Destroys the buffers, the surface and the service (a failed start).
void CloseWaylandPresent();
// The 32-bit surface the window draws its picture in, the size of the
// window's pixels (SDL_GetWindowSizeInPixels): made anew, with buffers of the
// new size, when that size changed; null when it cannot be made. Called by the
// window wherever it would fetch SDL's window surface.
SDL_Surface* WaylandSurface();
// Copies the `count` rectangles of the surface (with `count` 0 the whole
// surface) into a buffer the compositor has released, together with what
// that buffer missed of earlier frames, and attaches, damages and commits it.
// Never waits for a refresh; when every buffer is still held after one round
// trip the frame waits for WaylandTakeReleases.
void WaylandPresent(const SDL_Rect* rects, int count);
// Takes in the buffer releases already read from the display's socket and,
// when a frame is waiting for a buffer, presents the whole picture into a
// released one: the last frame always reaches the screen. Called by the
// waits whenever they have read the socket, and before they sleep on it.
void WaylandTakeReleases();

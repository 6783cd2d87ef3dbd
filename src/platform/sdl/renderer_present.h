// The window's present where SDL's video driver has no window framebuffer of
// its own (Wayland in SDL 2.26): our own surface, a streaming texture of the
// window's pixels and an SDL renderer. Only the SDL backend's window uses
// this header.
#pragma once

#include <SDL.h>

// Creates the renderer for `window`; the caller has set SDL_HINT_RENDER_VSYNC
// to "0", so that a present never waits for a refresh. False when SDL has
// none for it; then nothing is kept. Called once by the window, before its
// first surface.
bool OpenRendererPresent(SDL_Window* window);
// Destroys the renderer, the texture and the surface (a failed start).
void CloseRendererPresent();
// The 32-bit surface the window draws its picture in, the size of the
// window's pixels: made anew when that size changed, null
// when it cannot be made. Called by the window wherever it would fetch
// SDL's window surface.
SDL_Surface* RendererSurface();
// Uploads the `count` rectangles of the surface to the texture and shows
// them; with `count` 0 the whole surface. Where the renderer keeps its
// drawing from one frame to the next (Mesa's software renderer, whose one
// image the Wayland present copies out) only the rectangles are drawn;
// elsewhere the whole texture is drawn anew. Does not wait for a refresh.
void RendererPresent(const SDL_Rect* rects, int count);

// The desktop window inside the SDL backend: creating it once, showing the
// palette-index screen in it at a whole-number scale, full screen, hiding.
// Only the SDL backend's files (and its benchmark) use this header.
#pragma once

#include <SDL.h>

#include <cstdint>

// The standard 16-colour palette as 0xAARRGGBB, indexed by palette index.
extern const uint32_t kPaletteArgb[16];

// Converts `height` rows of the 640-wide index buffer to ARGB rows `pitch`
// bytes apart in `out` (480 rows); rows from `height` on become black.
void ConvertFrame(const uint8_t* pixels, int height, uint32_t* out, int pitch);

// Starts SDL video and creates the window, renderer and texture on the first
// call; shows the window again on later calls. Returns false when there is no
// real display (SDL's invisible drivers count as none unless the environment
// variable SNAKE_ALLOW_OFFSCREEN is 1). Called by BackendOpenScreen.
bool OpenWindow();
// True once the window exists and SDL video runs.
bool WindowExists();
// Hides the window (closegraph); the next OpenWindow shows it again.
void HideWindow();
// Converts `height` rows of the index buffer into the texture; keeps a copy for
// re-showing after the renderer lost its textures.
void UploadFrame(const uint8_t* pixels, int height);
// Copies the texture to the window, letterboxed at whole-number scale, and
// presents it without waiting for a display refresh.
void PresentFrame();
// Window events that need the picture again: exposure, resizing, lost textures.
void HandleWindowEvent(const SDL_Event& event);
// Switches between a window and desktop full screen (F11).
void ToggleFullScreen();
// The window's id, to tell its events from others; 0 before it exists.
uint32_t WindowId();

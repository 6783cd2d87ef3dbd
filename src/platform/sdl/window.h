// The desktop window inside the SDL backend: creating it once, showing the
// palette-index screen in its window surface at any size, full screen, the
// switch to whole-number scales, hiding. Only the SDL backend's files (and its benchmark) use this
// header.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/graphics.h"
#include "platform/palette.h"

// Converts `height` rows of the 640-wide index buffer to ARGB rows `pitch`
// bytes apart in `out` (480 rows); rows from `height` on become black. Used
// for window surfaces that are not 32 bits a pixel.
void ConvertFrame(const uint8_t* pixels, int height, uint32_t* out, int pitch);

// Starts SDL video and creates the window on the first call; shows the window
// again on later calls. Returns false when there is no real display (SDL's
// invisible drivers count as none, unless a test allows them: test_hooks.h)
// or the window has no surface to draw in.
// Called by BackendOpenScreen.
bool OpenWindow();
// True once the window exists and SDL video runs.
bool WindowExists();
// Hides the window (closegraph); the next OpenWindow shows it again.
void HideWindow();
// Writes `height` rows of the index buffer (rows below are black) into the
// window surface, scaled and centred. Only the rows in the `count` bands (top
// to bottom) are compared with the last frame, and only the columns that
// differ in them are written and later shown; the rows outside the bands must
// be as they were. Keeps a copy for re-showing after a resize.
void UploadFrame(const uint8_t* pixels, int height, const RowBand* bands, int count);
// Hands the window surface to the display without waiting for a refresh:
// the areas changed since the last present, or the whole window when
// `whole` is true (exposure, a new size). Redraws the picture first if the
// surface was replaced since the last upload. Shows nothing before the first
// upload, so that the window's first picture is the program's first frame.
void PresentFrame(bool whole = false);
// Window events that need the picture again: exposure, resizing.
void HandleWindowEvent(const SDL_Event& event);
// Switches between a window and desktop full screen (F11).
void ToggleFullScreen();
// Switches between filling the largest 4:3 area smoothly and whole-number
// scales only (F12), and shows the picture anew.
void ToggleWholeScale();
// Sets whole-number scales only (true) or the smoothly filled area (false,
// the start); shows the picture anew when that changes it. Used by
// ToggleWholeScale and the window's tests.
void SetWholeScaleOnly(bool only);
// The window's id, to tell its events from others; 0 before it exists.
uint32_t WindowId();

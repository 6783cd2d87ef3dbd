// Sleeping on the display connection itself: until the window system has
// input for the program or a deadline passes, to the microsecond, without
// taking events in. Only the SDL backend uses this header.
#pragma once

#include <SDL.h>

#include <cstdint>

// How a wait on the display connection ended.
enum class DisplayWait {
    Input,        // input has come or is queued already: pump the events
    Deadline,     // the deadline passed with nothing to read
    Unavailable,  // the video driver gives no connection to watch
};

// Sleeps until the window system has input for `window`'s program (events in
// SDL's or Xlib's queue, or data on the X connection) or the monotonic clock
// (BackendNowMicros) reaches `untilMicros` (INT64_MAX: no deadline); a
// deadline already past still looks for input once. Returns Unavailable at
// once under drivers other than X11, where the caller waits through SDL.
// Called by BackendWait, which pumps the events only after Input.
DisplayWait WaitOnDisplay(SDL_Window* window, int64_t untilMicros);

// Sleeping on the display connection itself, X's or Wayland's: until the
// window system has input for the program or a deadline passes, to the
// microsecond, without taking events in. Only the SDL backend uses this
// header.
#pragma once

#include <SDL.h>

#include <cstdint>

// How a wait on the display connection ended.
enum class DisplayWait {
    Input,        // input has come or is queued already: pump the events
    Deadline,     // the deadline passed with nothing to read
    Other,        // the other descriptor given is ready to read
    Unavailable,  // the video driver gives no connection to watch
};

// Sleeps until the window system has input for `window`'s program (events in
// SDL's, Xlib's or the Wayland library's queue, or data on the X connection;
// on Wayland the data is read here and only what it brings for SDL counts) or
// the monotonic clock (CLOCK_MONOTONIC, in microseconds) reaches `untilMicros`
// (INT64_MAX: no deadline), or `otherFd` (when not -1: the test clock's FIFO)
// is ready to read; a deadline already past still looks for input once. On Wayland,
// while a key is held, returns Input every 2 ms, as SDL makes that key's
// repeats at its pumps. Returns Unavailable at once under drivers other than
// X11 and Wayland, where the caller waits through SDL. Called by BackendWait,
// which pumps the events only after Input.
DisplayWait WaitOnDisplay(SDL_Window* window, int64_t untilMicros, int otherFd = -1);
// The monotonic clock that the waits' deadlines are on, in microseconds.
int64_t MonotonicMicros();

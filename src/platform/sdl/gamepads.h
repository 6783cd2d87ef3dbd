// The window's gamepads: SDL's game controllers (hot-plugged, named by SDL's
// mapping database) read into the shared gamepad rules (platform/gamepad.h),
// and the digit picker's digit shown in the window's title. Only the SDL
// backend uses this header.
#pragma once

#include <SDL.h>

#include <cstdint>

// Starts SDL's game controller service, which then reports the pads already
// plugged in and those plugged in later. Called by BackendWait at each wait
// in the window (the first one comes after the first frame, which the
// service's start does not delay); later calls do nothing.
void OpenGamepads(SDL_Window* window);
// Handles a controller event (a pad plugged in or out, a button, an axis);
// true when it typed a key. Other events are left alone (false).
bool HandleGamepadEvent(const SDL_Event& event);
// Types the repeats of held directions due by `nowMicros`; true when one was typed.
bool RepeatGamepads(int64_t nowMicros);
// The latest moment, on BackendNowMicros' clock, by which a wait must pump
// SDL's events and call RepeatGamepads: SDL reads the pads only in its pumps,
// so every 8 ms while one is plugged in, and a held direction's next repeat;
// INT64_MAX without a pad. `lastPumpMicros` is when the events were last pumped.
int64_t GamepadsDue(int64_t lastPumpMicros);

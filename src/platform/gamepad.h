// The gamepad's keys, shared by the window's and the page's gamepad readers:
// which button types which key, the left stick's dead zone, the repeat of a
// held direction, and the digit picker worked by a shoulder button.
#pragma once

#include <array>
#include <cstdint>

// The buttons the game reads, by their place on the pad (a standard layout:
// South is the bottom face button, "A" on most pads).
enum class PadButton {
    Up,
    Down,
    Left,
    Right,
    South,  // Enter
    East,   // Esc
    West,   // "p"
    Start,  // Enter
    Back,   // Esc (Back, Select, View)
    LeftShoulder,
    RightShoulder,
};
constexpr int kPadButtons = 11;

// A held direction repeats as a held PC key does: first after 500 ms, then
// every 92 ms (10.9 a second).
constexpr int64_t kPadRepeatDelayMicros = 500000;
constexpr int64_t kPadRepeatPeriodMicros = 92000;
// The stick gives a direction once its push passes half its travel, and
// lets it go when the push falls back below a third.
constexpr double kStickPress = 0.5;
constexpr double kStickRelease = 0.33;

// One pad's state, owned by the backend that reads it.
struct Gamepad {
    std::array<bool, kPadButtons> held{};
    // The direction the stick holds, or -1.
    int stickDirection = -1;
    // The direction that repeats (the last one pushed), or -1, and when.
    int repeating = -1;
    int64_t repeatAt = INT64_MAX;
    // The digit picker: open while a shoulder button is held.
    bool picking = false;
    bool pickCancelled = false;
    int digit = 0;
};

// A button went down or up at `nowMicros` (BackendNowMicros' clock). Types
// its key on the way down: the d-pad the arrows (0 and 72, 80, 75, 77),
// South and Start Enter, East and Back Esc, West "p". While a shoulder button
// is held the digit picker is open instead: Up and Down step its digit (0 to
// 9, round; it opens at 0), East cancels it, and releasing the last shoulder
// button types the digit ("0" to "9"). Returns true when a key was typed.
bool PadButtonChanged(Gamepad& pad, PadButton button, bool down, int64_t nowMicros);
// The left stick at (`x`, `y`), each -1 to 1, y growing downwards: a push
// past the dead zone is a d-pad direction (the larger axis wins) held until
// the stick falls back. Returns true when a key was typed.
bool PadStickMoved(Gamepad& pad, double x, double y, int64_t nowMicros);
// Types the held direction's repeats that are due by `nowMicros` (one, even
// when several fell due while the backend slept). Returns true when one was typed.
bool PadRepeat(Gamepad& pad, int64_t nowMicros);
// When the next repeat falls due; INT64_MAX when none is.
int64_t PadNextRepeat(const Gamepad& pad);
// The digit the picker shows, or -1 while it is closed.
int PadPickerDigit(const Gamepad& pad);

// What a backend (the SDL window, the headless test harness, the browser)
// provides to the shared platform code. Exactly one backend is linked into
// each executable. Only platform/ and the tests and benchmarks of a backend
// itself (which call it directly, as the waits do) include this header; the
// game's subsystems never do.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/graphics.h"

// Opens the screen on the first call (later calls keep the same window) and
// gives its largest x and y; returns grOk or a graphics error code. Called by
// initgraph.
int BackendOpenScreen(int* maxX, int* maxY);
// Hides the screen again; called by closegraph.
void BackendCloseScreen();
// Shows `height` rows of the 640-wide palette-index buffer, rows from `height`
// on as black. Only the rows in the `count` bands (top to bottom, apart) may
// differ from the last frame shown; the rest are taken as they were. Called by
// the waits when the buffer changed, with the rows written since.
void BackendShow(const uint8_t* pixels, int height, const RowBand* bands, int count);
// Handles pending events (keys go to PushKeystroke) and sleeps until
// `untilMicros` on BackendNowMicros' clock or until a key arrives, whichever is
// first. `untilMicros` of INT64_MAX waits for a key only.
void BackendWait(int64_t untilMicros);
// Monotonic time in microseconds.
int64_t BackendNowMicros();
// A seed taken from the clock, for Randomize.
uint32_t BackendClockSeed();
// Today's date as days since 1970-01-01 in UTC, for the game of the day.
uint32_t BackendDayUtc();
// Keeps the text of the run of a game that just ended where the player can
// send it on (the desktop: the file kLastRunFile in the game's folder, saved
// whole or not at all; a failure is passed over). Called by KeepRun.
void BackendKeepRun(std::string_view runText);
// Writes to the console (standard error on the desktop).
void BackendConsoleWrite(std::string_view text);
// Reads one line from standard input and discards it; used when no window is
// open.
void BackendReadConsoleLine();
// Ends the process with `status`.
[[noreturn]] void BackendExit(int status);
// Called by the file services just before each system call that changes the
// disk: an open that creates or empties a file, a write, an fsync, the close
// of a written file, a rename, an unlink. The desktop backend does nothing;
// the test backend may end the process there, as a kill at that moment would.
void BackendFileStep();

// The window program's test hooks: environment variables that only the test
// build's program (snake_hooked, and the backend tests and benchmarks) reads.
// In the shipped program each hook is a constant that turns its code off, so
// the program reads no environment variable of its own.
#pragma once

#include <cstdint>

#ifdef SNAKE_TEST_HOOKS
// True when SNAKE_TRACE_FRAMES is 1: every shown frame prints "frame T" (T
// the monotonic time in microseconds at which it was handed over) to stderr.
// Read once; asked by BackendShow.
bool TraceFrames();
// True when SNAKE_TRACE_FIRST_FRAME is set: the first frame shown prints
// "first-frame T" (T the real-time clock in microseconds) to stderr. Asked by
// BackendShow.
bool TraceFirstFrame();
// Called by BackendFileStep just before each system call that changes the
// disk. With SNAKE_STOP_AT_FILE_STEP=N set (read once), each step prints
// "file-step K" (K counting from 1) to stderr, and step N then kills the
// process with SIGKILL, as a kill from outside at that moment would: no
// buffer is written, no lock let go but by the system. N = 0 kills at none,
// so that a first run counts a save's steps.
void StopAtFileStep();
// True when SNAKE_ALLOW_OFFSCREEN is 1: SDL's invisible drivers count as a
// display. Asked by OpenWindow.
bool OffscreenAllowed();
#else
constexpr bool TraceFrames() {
    return false;
}
constexpr bool TraceFirstFrame() {
    return false;
}
constexpr void StopAtFileStep() {}
constexpr bool OffscreenAllowed() {
    return false;
}
#endif

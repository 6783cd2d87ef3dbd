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
// The milliseconds that SNAKE_SLOW_FILE_STEPS holds (0 when unset): each file
// step then prints "file-step N" to stderr and sleeps that long, so that a
// real-window test's kill can land inside a save. Read once; asked by
// BackendFileStep.
long SlowFileStepMs();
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
constexpr long SlowFileStepMs() {
    return 0;
}
constexpr bool OffscreenAllowed() {
    return false;
}
#endif

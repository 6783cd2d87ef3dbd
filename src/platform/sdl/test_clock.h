// The test build's held clock: with SNAKE_TEST_CLOCK naming a FIFO, the
// window program's time stands still and each game tick waits until the test
// grants it, so a real-window test types keys, lets one tick pass and reads
// the picture with nothing left to the machine's speed. Compiled into the
// test build's backend only (SNAKE_TEST_HOOKS); the shipped program runs on
// the real clock.
#pragma once

#include <cstdint>

#ifdef SNAKE_TEST_HOOKS
// True when SNAKE_TEST_CLOCK names a FIFO that could be opened; the clock is
// then held for the whole run. Read once; asked by the backend's waits and
// its clock.
bool ClockHeld();
// The held clock's time in microseconds: it moves only when a wait passes.
int64_t HeldClockMicros();
// The FIFO's descriptor, which a wait watches beside the display connection:
// each line "N" the test writes there grants N more ticks.
int HeldClockFd();
// Asked by BackendWait, on entry and after each wake, for a wait until
// `untilMicros` on the held clock: true when the wait is over. A deadline
// reached, or at most a millisecond away (a key poll's yield), passes at
// once; a longer one is a tick and passes only when a tick is granted, the
// clock then standing at its end. A tick without a grant prints "clock-wait
// K" to stderr once (K the ticks passed so far plus one) and returns false.
bool HeldWaitPasses(int64_t untilMicros);
// Prints "key C S" to stderr for a keystroke the window put in the queue
// (its character and scan code), so that a test knows its key was taken in
// before it grants a tick. Called by the backend for every keystroke.
void TraceHeldKey(uint8_t ch, uint8_t scan);
// Prints "look-away" to stderr when the window has marked a look away.
void TraceHeldLookAway();
#else
constexpr bool ClockHeld() {
    return false;
}
constexpr int64_t HeldClockMicros() {
    return 0;
}
constexpr int HeldClockFd() {
    return -1;
}
constexpr bool HeldWaitPasses(int64_t) {
    return true;
}
inline void TraceHeldKey(uint8_t, uint8_t) {}
inline void TraceHeldLookAway() {}
#endif

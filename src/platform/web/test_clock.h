// The test build's clock for the browser tests (SNAKE_TEST_HOOKS only): once a
// test holds it (window.snakeTestClock, test_clock.js), the game's clock stands
// still but for the ticks the test grants and the time it passes, and the
// page's root element tells the test which wait the game is in.
#pragma once

#include <cstdint>

#ifdef SNAKE_TEST_HOOKS
// True once the test has held the clock; asked by BackendNowMicros and
// WaitUntil.
bool TestClockHeld();
// The held clock, in microseconds on BackendNowMicros' scale: the moment of
// the hold, moved on by the ticks that passed and the time the test passed.
int64_t TestClockNowMicros();
// WaitUntil while the clock is held. A tick (a wait longer than a millisecond,
// a game tick's Delay) ends at its deadline once the test has granted a tick
// or passed the time; until then the root element's data-clock-wait holds K
// (ticks passed + 1). A wait for a key only (INT64_MAX) is a real one, told
// by data-key-wait = K. Either returns early at a key or a grant, as
// WaitUntil may. A shorter wait or a poll takes one turn of the event loop
// and moves the held clock to its deadline.
void TestClockWait(int64_t untilMicros);
#endif

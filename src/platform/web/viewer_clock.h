// The replay viewer's clock on the page: while a replay plays, the game's
// clock runs at the speed the viewer chose (1x, 2x, 4x) over the page's own
// clock, stands still while paused, and moves one tick at a time on a step.
// The page's controls (replay.js) set it through WebReplayControl.
#pragma once

#include <cstdint>

// The page's own clock in microseconds: the browser's, or in the test build
// the one a test holds. The waits (wait.cpp) sleep on it.
int64_t PageNowMicros();
// The game's clock: the viewer's in a replay, else the page's. Called by
// BackendNowMicros.
int64_t ViewerNowMicros();
// The game's wait until `untilMicros` on ViewerNowMicros' clock: in a
// replay scaled to the viewer's speed, a key wait while paused (a control
// wakes it, and the caller waits again), and ended at once on a step.
// Called by BackendWait.
void ViewerWait(int64_t untilMicros);

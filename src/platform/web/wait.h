// The browser backend's waits: sleeps that hand the main thread back to the
// browser (through Asyncify) until a deadline or a key, on the browser's
// whole-millisecond timer, kept in step with a periodic wait such as the
// game's tick.
#pragma once

#include <cstdint>

// Sleeps until `untilMicros` on BackendNowMicros' clock, or until the page's
// key listener pushes a keystroke, whichever is first; may also return
// earlier (the caller loops until its deadline). INT64_MAX waits for a key
// only and costs nothing while it waits. A deadline already passed (a poll)
// still yields one turn of the event loop, where the page's events come in,
// unless the page had one less than a millisecond ago. In the test build, once
// a browser test holds the clock, the held clock's wait (TestClockWait) in its
// place. Called by BackendWait.
void WaitUntil(int64_t untilMicros);

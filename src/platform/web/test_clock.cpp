// The test build's held clock (test_clock.h): its time, the ticks granted and
// passed, the waits on it, and the root element's note of the wait in
// progress, which the browser tests wait for.
#include "platform/web/test_clock.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/keyboard.h"

// The page's side: the wait in progress on the root element (0: none), and
// the sleeps of bridge.js (until a wake, or for one turn of the loop).
EM_JS(void, WebShowClockWait, (int tick, int key), {
    var data = document.documentElement.dataset;
    if (tick > 0)
        data.clockWait = String(tick);
    else
        delete data.clockWait;
    if (key > 0)
        data.keyWait = String(key);
    else
        delete data.keyWait;
});
EM_ASYNC_JS(void, WebClockSleep, (double ms), { await Module['bridge'].sleep(ms); });

namespace {

// Timed waits this long or shorter are polls and yields, not ticks.
constexpr int64_t kLongestPollMicros = 1000;
// No tick in progress.
constexpr int64_t kNoTick = INT64_MIN;

struct HeldClock {
    bool held = false;
    int64_t nowMicros = 0;
    // Ticks the test granted that no wait has taken yet; ticks passed.
    int granted = 0;
    int passed = 0;
    // The deadline of the tick being waited for: a wait for it again after a
    // key is the same tick, however little of it a pass left.
    int64_t tickUntil = kNoTick;
    // The note on the root element: the tick waited for, the key wait's K.
    int shownTick = 0;
    int shownKey = 0;
};
HeldClock gClock;

void ShowWait(int tick, int key) {
    if (tick == gClock.shownTick && key == gClock.shownKey) return;
    gClock.shownTick = tick;
    gClock.shownKey = key;
    WebShowClockWait(tick, key);
}

void AwaitKey() {
    if (QueuedKeystrokes() == 0) {
        ShowWait(0, gClock.passed + 1);
        WebClockSleep(-1);
    }
    if (QueuedKeystrokes() > 0) ShowWait(0, 0);
}

// A tick ends at its deadline, on a grant or once the test passed the time.
void AwaitTick(int64_t untilMicros) {
    gClock.tickUntil = untilMicros;
    if (gClock.granted == 0 && gClock.nowMicros < untilMicros) {
        ShowWait(gClock.passed + 1, 0);
        WebClockSleep(-1);
        // A key or a wake with nothing granted: the caller waits again.
        if (gClock.granted == 0 && gClock.nowMicros < untilMicros) return;
    }
    if (gClock.nowMicros < untilMicros) {
        --gClock.granted;
        gClock.nowMicros = untilMicros;
    }
    ++gClock.passed;
    gClock.tickUntil = kNoTick;
    ShowWait(0, 0);
}

}  // namespace

// Called by the page (snakeTestClock.hold): the clock stands still from now.
extern "C" EMSCRIPTEN_KEEPALIVE void WebTestClockHold() {
    if (gClock.held) return;
    gClock.nowMicros = static_cast<int64_t>(emscripten_get_now() * 1000.0);
    gClock.held = true;
}

// Called by the page (snakeTestClock.advance): `ticks` more ticks may pass.
extern "C" EMSCRIPTEN_KEEPALIVE void WebTestClockAdvance(int ticks) {
    if (ticks > 0) gClock.granted += ticks;
}

// Called by the page (snakeTestClock.pass): the held clock moves on `ms`
// milliseconds, ending the tick waited for if its deadline falls within them.
extern "C" EMSCRIPTEN_KEEPALIVE void WebTestClockPass(double ms) {
    if (gClock.held && ms > 0) gClock.nowMicros += std::llround(ms * 1000.0);
}

// Called by the page (snakeTestClock.now): the held clock's time in
// microseconds (a whole number, exact in the double).
extern "C" EMSCRIPTEN_KEEPALIVE double WebTestClockNowMicros() {
    return static_cast<double>(gClock.nowMicros);
}

// Called by the page (snakeTestClock.ticks): the ticks passed since the hold.
extern "C" EMSCRIPTEN_KEEPALIVE int WebTestClockTicks() {
    return gClock.passed;
}

bool TestClockHeld() {
    return gClock.held;
}

int64_t TestClockNowMicros() {
    return gClock.nowMicros;
}

void TestClockWait(int64_t untilMicros) {
    if (untilMicros == INT64_MAX) {
        AwaitKey();
    } else if (untilMicros == gClock.tickUntil ||
               untilMicros - gClock.nowMicros > kLongestPollMicros) {
        AwaitTick(untilMicros);
    } else {
        // A poll or a short yield.
        WebClockSleep(0);
        gClock.nowMicros = std::max(gClock.nowMicros, untilMicros);
    }
}

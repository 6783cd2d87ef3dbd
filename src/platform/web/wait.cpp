// The waits on the browser's timer, which keeps whole milliseconds only (it
// drops a fraction, and holds a nested short sleep back to 4 ms) and fires a
// little late. A wait sleeps on a timer armed a little short of its deadline
// and finishes with zero-delay yields; a short wait (a poll) just sleeps to
// its deadline or past it. A wait that ends re-arms the timer for the same
// length at once: a periodic wait (the game's tick: a short piece of work,
// then the next wait of the same length) then finds its timer running
// already, due about when its deadline falls, and hardly yields at all.
#include "platform/web/wait.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/keyboard.h"
#include "platform/web/test_clock.h"
#include "platform/web/viewer_clock.h"

// The page's side (bridge.js): the one timer, armed for whole
// milliseconds (re-arming replaces it); whether it is still to fire; and a
// sleep until it fires or a key comes (a negative time), or for one turn of
// the browser's event loop (0).
EM_JS(void, WebArmTimer, (double ms), { Module['bridge'].armTimer(ms); });
EM_JS(int, WebTimerArmed, (), { return Module['bridge'].timerArmed(); });
EM_ASYNC_JS(void, WebSleep, (double ms), { await Module['bridge'].sleep(ms); });

namespace {

// The timer's lateness that nine firings in ten keep to, tracked from its
// firings: a timer is armed that much short of the deadline. The tracking
// steps up nine steps for a later firing and down one for another.
constexpr double kStartMarginMs = 0.5;
constexpr double kMinMarginMs = 0.05;
constexpr double kMaxMarginMs = 4.0;
constexpr double kMarginStepMs = 0.01;
// Waits shorter than this are polls, not ticks.
constexpr int64_t kShortWaitMicros = 5000;
// The longest the game keeps the main thread from the browser when no wait
// has to sleep.
constexpr int64_t kHoldMicros = 1000;

struct Timer {
    bool armed = false;
    // The earliest moment the armed timer fires, in microseconds.
    int64_t dueMicros = 0;
    double marginMs = kStartMarginMs;
    // The deadline being waited for, and when its wait began.
    int64_t untilMicros = -1;
    int64_t beganMicros = 0;
    // When the last sleep gave the page back its main thread.
    int64_t lastTurnMicros = 0;
};
Timer gTimer;

void Arm(int64_t now, double ms) {
    WebArmTimer(ms);
    gTimer.armed = true;
    gTimer.dueMicros = now + static_cast<int64_t>(ms * 1000.0);
}

// A sleep on the timer or for a turn of the event loop (see WebSleep).
void Sleep(double ms) {
    WebSleep(ms);
    gTimer.lastTurnMicros = PageNowMicros();
}

// Learns the timer's lateness from a firing that ended a sleep at `now`.
void LearnLateness(int64_t now) {
    const double lateMs = static_cast<double>(now - gTimer.dueMicros) / 1000.0;
    const double step = lateMs > gTimer.marginMs ? 9 * kMarginStepMs : -kMarginStepMs;
    gTimer.marginMs = std::clamp(gTimer.marginMs + step, kMinMarginMs, kMaxMarginMs);
}

}  // namespace

void WaitUntil(int64_t untilMicros) {
#ifdef SNAKE_TEST_HOOKS
    if (TestClockHeld()) {
        TestClockWait(untilMicros);
        return;
    }
#endif
    if (untilMicros == INT64_MAX) {
        // A key wait costs nothing: the page wakes it with the key.
        if (QueuedKeystrokes() == 0) Sleep(-1);
        if (gTimer.armed && WebTimerArmed() == 0) gTimer.armed = false;
        return;
    }
    // A timer that fired while the game was not sleeping in a wait (in the
    // fsync's sleep until IndexedDB has the folder, however long that took)
    // is no longer running: a sleep on it would last until a key.
    if (gTimer.armed && WebTimerArmed() == 0) gTimer.armed = false;
    int64_t now = PageNowMicros();
    if (untilMicros != gTimer.untilMicros) {
        gTimer.untilMicros = untilMicros;
        gTimer.beganMicros = now;
    }
    if (now >= untilMicros) {
        // Past its deadline a wait still takes a turn of the event loop once
        // the page has had none for a while: a tick that ran late (a loaded
        // machine, a slow phone) puts its frame on the screen and takes in
        // the page's keys before the next tick runs. The poll right after a
        // tick's sleep skips it.
        if (now - gTimer.lastTurnMicros >= kHoldMicros) Sleep(0);
        return;
    }

    // Sleep on a timer due by the deadline: the one running, or one armed a
    // margin short; the last stretch is zero-delay yields. A short wait (the
    // pause's poll) is no tick to keep: it sleeps to its end or past it.
    const bool shortWait = untilMicros - gTimer.beganMicros < kShortWaitMicros;
    bool onTimer = gTimer.armed && (gTimer.dueMicros <= untilMicros || shortWait);
    if (!onTimer) {
        const double remainingMs = static_cast<double>(untilMicros - now) / 1000.0;
        const double ms =
            shortWait ? std::ceil(remainingMs) : std::floor(remainingMs - gTimer.marginMs);
        if (ms >= 1) {
            Arm(now, ms);
            onTimer = true;
        }
    }
    Sleep(onTimer ? -1 : 0);
    now = gTimer.lastTurnMicros;
    if (gTimer.armed && WebTimerArmed() == 0) {
        gTimer.armed = false;
        if (onTimer) LearnLateness(now);
    }

    // Over: the next wait of the same length finds its timer running.
    if (now >= untilMicros && !gTimer.armed) {
        const double lengthMs = static_cast<double>(untilMicros - gTimer.beganMicros) / 1000.0;
        if (lengthMs >= 1) Arm(now, std::ceil(lengthMs));
    }
}

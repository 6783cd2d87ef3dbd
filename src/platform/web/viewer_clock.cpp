// The replay viewer's clock (viewer_clock.h): the game's time as an offset
// and a rate over the page's clock, re-based at each change of speed, a
// pause and a step, so that the game's time never jumps back.
#include "platform/web/viewer_clock.h"

#include <emscripten.h>

#include <cstdint>

#include "platform/replay_record.h"
#include "platform/web/test_clock.h"
#include "platform/web/wait.h"

// The page's side (bridge.js): a sleep until a wake (a key, a control).
EM_ASYNC_JS(void, WebViewerSleep, (), { await Module['bridge'].sleep(-1); });

namespace {

struct ViewerClock {
    // The game's time and the page's at the last change.
    int64_t baseGame = 0;
    int64_t basePage = 0;
    int rate = 1;
    bool paused = false;
    // A step asked for: the wait in progress ends at its deadline.
    bool step = false;
};
ViewerClock gViewer;

bool Viewing() {
    return RunPlaying();
}

// Starts the game's time afresh from where it stands now.
void Rebase() {
    const int64_t now = ViewerNowMicros();
    gViewer.basePage = PageNowMicros();
    gViewer.baseGame = now;
}

}  // namespace

// Called by the page's replay controls: 0 plays, 1 pauses, 2 steps one tick
// (paused), 3 plays at 2x, 4 at 4x, 5 at 1x. Returns the speed now, negated
// while paused.
extern "C" EMSCRIPTEN_KEEPALIVE int WebReplayControl(int op) {
    Rebase();
    switch (op) {
        case 0:
            gViewer.paused = false;
            break;
        case 1:
            gViewer.paused = true;
            break;
        case 2:
            gViewer.paused = true;
            gViewer.step = true;
            break;
        case 3:
            gViewer.rate = 2;
            break;
        case 4:
            gViewer.rate = 4;
            break;
        case 5:
            gViewer.rate = 1;
            break;
        default:
            break;
    }
    return gViewer.paused ? -gViewer.rate : gViewer.rate;
}

int64_t PageNowMicros() {
#ifdef SNAKE_TEST_HOOKS
    if (TestClockHeld()) return TestClockNowMicros();
#endif
    return static_cast<int64_t>(emscripten_get_now() * 1000.0);
}

int64_t ViewerNowMicros() {
    if (!Viewing()) return PageNowMicros();
    if (gViewer.paused) return gViewer.baseGame;
    return gViewer.baseGame + (PageNowMicros() - gViewer.basePage) * gViewer.rate;
}

void ViewerWait(int64_t untilMicros) {
    if (!Viewing() || untilMicros == INT64_MAX) {
        WaitUntil(untilMicros);
        return;
    }
    const int64_t ahead = untilMicros - ViewerNowMicros();
    if (ahead <= 0) {
        // A poll (the keys between ticks): a turn of the page, paused or not.
        WaitUntil(PageNowMicros());
        return;
    }
    if (gViewer.step) {
        // The tick waited for ends now; the clock then stands still again.
        gViewer.step = false;
        gViewer.baseGame = untilMicros;
        gViewer.basePage = PageNowMicros();
        return;
    }
    if (gViewer.paused) {
        // Keys queued in a pause do not end it: only a control does.
        WebViewerSleep();
        return;
    }
    WaitUntil(PageNowMicros() + (ahead + gViewer.rate - 1) / gViewer.rate);
}

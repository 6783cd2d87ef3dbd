// The browser backend's services: the screen on the page's canvas, keys from
// the page's listener, the waits as sleeps that hand the main thread back to
// the browser (Asyncify), the page's clock, its console, and the end of the
// game told to the page.
#include <emscripten.h>

#include <cstdint>
#include <string_view>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/web/canvas.h"
#include "platform/web/dom_keys.h"

// The page's side, in the module's set-up script (web_module.js). A sleep
// ends at its time, at a key, or (0 ms) after one turn of the browser's
// event loop; a negative time waits for a key only.
EM_ASYNC_JS(void, WebSleep, (double ms), { await snakeSleep(ms); });
// A promise that never settles: the program stays suspended for good.
EM_ASYNC_JS(void, WebSuspend, (), { await snakeSuspend(); });
EM_JS(void, WebEnd, (int status), { snakeEnd(status); });
EM_JS(void, WebConsoleWrite, (const char* text, int length),
      { snakeConsoleWrite(UTF8ToString(text, length)); });
EM_JS(double, WebClockSeed, (), { return snakeClockSeed(); });

namespace {

// The key value and code of the keydown being mapped, written by the page.
constexpr int kKeyTextSize = 32;
char gKeyText[2][kKeyTextSize];

// How much earlier than the deadline a timed sleep asks the browser's timer to
// end: its usual lateness, learnt from the sleeps so far, plus a safety share.
// The rest of the wait is zero-delay yields.
struct TimerLearning {
    double marginMs = 1.5;
};
TimerLearning gTimer;

constexpr double kMinMarginMs = 0.3;
constexpr double kMaxMarginMs = 4.0;
constexpr double kSafetyMs = 0.25;

}  // namespace

// Called by the page for each keydown, after it wrote the key value and code
// into WebKeyText(): bit 0 of the result asks the page to keep the key from
// the browser, bit 1 tells that a keystroke went to the queue.
extern "C" EMSCRIPTEN_KEEPALIVE char* WebKeyText() {
    return &gKeyText[0][0];
}

extern "C" EMSCRIPTEN_KEEPALIVE int WebKeyDown(unsigned modifiers) {
    gKeyText[0][kKeyTextSize - 1] = '\0';
    gKeyText[1][kKeyTextSize - 1] = '\0';
    const DomKeyResult result = MapDomKey(gKeyText[0], gKeyText[1], modifiers);
    if (result.pushed) PushKeystroke(result.key.ch, result.key.scan);
    return (result.claimed ? 1 : 0) | (result.pushed ? 2 : 0);
}

int BackendOpenScreen(int* maxX, int* maxY) {
    if (!OpenCanvas()) return grNotDetected;
    *maxX = kScreenWidth - 1;
    *maxY = kScreenHeight - 1;
    return grOk;
}

void BackendCloseScreen() {
    HideCanvas();
}

void BackendShow(const uint8_t* pixels, int height) {
    PutFrame(pixels, height);
}

void BackendWait(int64_t untilMicros) {
    if (untilMicros == INT64_MAX) {
        // A key wait costs nothing: the page wakes it with the key.
        if (QueuedKeystrokes() == 0) WebSleep(-1);
        return;
    }
    const int64_t now = BackendNowMicros();
    if (now >= untilMicros) return;
    const double remainingMs = static_cast<double>(untilMicros - now) / 1000.0;
    if (remainingMs <= gTimer.marginMs) {
        WebSleep(0);
        return;
    }
    // The timer's lateness is learnt from this sleep: up at once, down slowly.
    const double askedMs = remainingMs - gTimer.marginMs;
    WebSleep(askedMs);
    const double sleptMs = static_cast<double>(BackendNowMicros() - now) / 1000.0;
    if (sleptMs < askedMs) return;  // a key ended the sleep early
    const double wanted = sleptMs - askedMs + kSafetyMs;
    double margin = wanted > gTimer.marginMs ? wanted : gTimer.marginMs * 0.9 + wanted * 0.1;
    if (margin < kMinMarginMs) margin = kMinMarginMs;
    if (margin > kMaxMarginMs) margin = kMaxMarginMs;
    gTimer.marginMs = margin;
}

int64_t BackendNowMicros() {
    return static_cast<int64_t>(emscripten_get_now() * 1000.0);
}

uint32_t BackendClockSeed() {
    return static_cast<uint32_t>(WebClockSeed());
}

void BackendConsoleWrite(std::string_view text) {
    WebConsoleWrite(text.data(), static_cast<int>(text.size()));
}

void BackendReadConsoleLine() {
    // No standard input in a page: the line is typed, up to Enter.
    for (;;) {
        const uint8_t code = ReadKey();
        if (code == 0) {
            ReadKey();
            continue;
        }
        if (code == kKeyEnter) return;
    }
}

void BackendExit(int status) {
    WebEnd(status);
    for (;;)
        WebSuspend();
}

// Files live in the page's memory and reach IndexedDB at each fsync: nothing
// to do at the steps themselves.
void BackendFileStep() {}

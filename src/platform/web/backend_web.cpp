// The browser backend's services: the screen on the page's canvas (canvas.h),
// keys from the page's listener, the waits (wait.h), the page's clock (in the
// test build the one a browser test may hold, test_clock.h), its console, the
// words on the screen (words.h), the end of the game told to the page, and
// the run of each game handed to the page for its replay link (a replay's
// clock is viewer_clock.h's).
#include <emscripten.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/replay_record.h"
#include "platform/run_code.h"
#include "platform/web/canvas.h"
#include "platform/web/dom_keys.h"
#include "platform/web/page_calls.h"
#include "platform/web/test_clock.h"
#include "platform/web/viewer_clock.h"
#include "platform/web/wait.h"
#include "platform/web/words.h"

// The page's side: the module's bridge (bridge.js) and the hooks the page
// passed in (game.js). A promise that never settles: the program stays
// suspended for good.
EM_ASYNC_JS(void, WebSuspend, (), { await Module['bridge'].suspend(); });
EM_JS(void, WebEnd, (int status, int score), { Module['page'].end(status, score); });
EM_JS(void, WebConsoleWrite, (const char* text, int length),
      { Module['page'].consoleWrite(UTF8ToString(text, length)); });
EM_JS(double, WebClockSeed, (), { return Module['page'].clockSeed(); });
EM_JS(double, WebDayUtc, (), { return Module['page'].dayUtc(); });
EM_JS(void, WebKeepRun, (const char* text, int length, int day),
      { Module['page'].keepRun(UTF8ToString(text, length), day); });

namespace {

// The key value and code of the keydown being mapped, written by the page.
constexpr int kKeyTextSize = 32;
char gKeyText[2][kKeyTextSize];
// The number being typed on the keypad with Alt held.
AltNumber gAltNumber;

}  // namespace

// Called by the page for each keydown, after it wrote the key value and code
// into WebKeyText(): the result holds kKeyClaimed when the page is to keep
// the key from the browser, kKeyPushed when a keystroke went to the queue.
extern "C" EMSCRIPTEN_KEEPALIVE char* WebKeyText() {
    return &gKeyText[0][0];
}

extern "C" EMSCRIPTEN_KEEPALIVE int WebKeyDown(unsigned modifiers) {
    gKeyText[0][kKeyTextSize - 1] = '\0';
    gKeyText[1][kKeyTextSize - 1] = '\0';
    const DomKeyResult result = MapDomKey(gKeyText[0], gKeyText[1], modifiers);
    if (result.altDigit >= 0) AltDigitTyped(gAltNumber, result.altDigit);
    if (result.pushed) PushKeystroke(result.key.ch, result.key.scan);
    return (result.claimed ? kKeyClaimed : 0) | (result.pushed ? kKeyPushed : 0);
}

// Called by the page for each keyup, after it wrote the key value into
// WebKeyText(): 1 when a keystroke went to the queue (Alt released after a
// number typed on the keypad).
extern "C" EMSCRIPTEN_KEEPALIVE int WebKeyUp() {
    gKeyText[0][kKeyTextSize - 1] = '\0';
    if (!IsDomAltRelease(gKeyText[0])) return 0;
    const std::optional<MappedKey> typed = AltReleased(gAltNumber);
    if (!typed) return 0;
    PushKeystroke(typed->ch, typed->scan);
    return 1;
}

// Called by the page for the game's clock in whole microseconds (the times of
// its keys: how long Esc was held).
extern "C" EMSCRIPTEN_KEEPALIVE double WebNowMicros() {
    return static_cast<double>(BackendNowMicros());
}

// Called by the page when it is hidden (another tab, a minimised browser).
extern "C" EMSCRIPTEN_KEEPALIVE void WebHidden() {
    MarkLookAway();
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

void BackendShow(const uint8_t* pixels, int height, const RowBand* bands, int count) {
    PutFrame(pixels, height, bands, count);
    HandWords();
}

void BackendWait(int64_t untilMicros) {
    ViewerWait(untilMicros);
}

int64_t BackendNowMicros() {
    return ViewerNowMicros();
}

uint32_t BackendClockSeed() {
    return static_cast<uint32_t>(WebClockSeed());
}

uint32_t BackendDayUtc() {
    return static_cast<uint32_t>(WebDayUtc());
}

// The page makes the replay link of the run, naming the day of a game of the
// day (-1 for another game).
void BackendKeepRun(std::string_view runText) {
    RunRecord run;
    const bool daily = DecodeRun(runText, run) == RunRefusal::Ok && run.daily;
    WebKeepRun(runText.data(), static_cast<int>(runText.size()),
               daily ? static_cast<int>(run.day) : -1);
}

void BackendConsoleWrite(std::string_view text) {
    WebConsoleWrite(text.data(), static_cast<int>(text.size()));
}

void BackendReadConsoleLine() {
    // No standard input in a page: the line is typed, up to Enter.
    ReadQueuedLine();
}

void BackendExit(int status) {
    // A replay's end names the score the run came to.
    WebEnd(status, RunPlaying() ? static_cast<int>(CurrentRun().score) : -1);
    for (;;)
        WebSuspend();
}

// Files live in the page's memory and reach IndexedDB at each fsync: nothing
// to do at the steps themselves.
void BackendFileStep() {}

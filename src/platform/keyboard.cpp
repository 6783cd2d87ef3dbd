// The key code stream: a type-ahead queue of 15 keystrokes filled by the
// backend, the pending scan code of an extended key, the look-aways in their
// place among the keystrokes, and the console's write and line read.
#include "platform/keyboard.h"

#include <array>
#include <cstdint>

#include "platform/backend.h"
#include "platform/graphics.h"

namespace {

constexpr int64_t kPollYieldMicros = 1000;

struct QueuedKey {
    uint8_t ch;
    uint8_t scan;
    bool awayBefore;  // the player looked away just before typing it
};

struct KeyboardState {
    std::array<QueuedKey, kTypeAheadSize> queue{};
    int head = 0;   // index of the oldest keystroke
    int count = 0;  // keystrokes waiting
    bool scanPending = false;
    uint8_t pendingScan = 0;
    int64_t lastEmptyPoll = INT64_MIN;  // when a KeyPressed last found nothing
    bool awayAfterLast = false;         // a look-away after the newest keystroke
};

KeyboardState gKeys;

bool CodeWaiting() {
    return gKeys.scanPending || gKeys.count > 0;
}

// A look-away in front of the queue: before the oldest keystroke, or after
// the last one read when none waits.
bool LookAwayInFront() {
    return gKeys.count > 0 ? gKeys.queue[gKeys.head].awayBefore : gKeys.awayAfterLast;
}

QueuedKey PopKeystroke() {
    const QueuedKey key = gKeys.queue[gKeys.head];
    gKeys.head = (gKeys.head + 1) % kTypeAheadSize;
    --gKeys.count;
    return key;
}

}  // namespace

void ShowChangedScreen() {
    if (GraphicsActive() && ScreenDirty()) {
        std::array<RowBand, kMaxRowBands> bands;
        const int count = ScreenChangedRows(bands.data());
        BackendShow(ScreenPixels(), getmaxy() + 1, bands.data(), count);
        ScreenShown();
    }
}

uint8_t ReadKey() {
    if (gKeys.scanPending) {
        gKeys.scanPending = false;
        return gKeys.pendingScan;
    }
    if (gKeys.count == 0) {
        ShowChangedScreen();
        while (gKeys.count == 0)
            BackendWait(INT64_MAX);
    }
    const QueuedKey key = PopKeystroke();
    if (key.ch == 0) {
        gKeys.scanPending = true;
        gKeys.pendingScan = key.scan;
    }
    return key.ch;
}

bool KeyPressed() {
    ShowChangedScreen();
    // Take in what the backend has without sleeping.
    BackendWait(BackendNowMicros());
    if (CodeWaiting()) return true;
    // A poll within a moment of a fruitless one yields for that moment, so
    // the pause loop sleeps instead of spinning; one poll per tick costs none.
    const int64_t now = BackendNowMicros();
    if (gKeys.lastEmptyPoll != INT64_MIN && now - gKeys.lastEmptyPoll < kPollYieldMicros) {
        BackendWait(now + kPollYieldMicros);
    }
    gKeys.lastEmptyPoll = BackendNowMicros();
    return CodeWaiting();
}

void WaitForKey() {
    ShowChangedScreen();
    while (!CodeWaiting())
        BackendWait(INT64_MAX);
}

void MarkLookAway() {
    gKeys.awayAfterLast = true;
}

bool TakeLookAway() {
    if (!LookAwayInFront()) return false;
    ForgetLookAway();
    return true;
}

void ForgetLookAway() {
    if (gKeys.count > 0) {
        gKeys.queue[gKeys.head].awayBefore = false;
    } else {
        gKeys.awayAfterLast = false;
    }
}

void PushKeystroke(uint8_t ch, uint8_t scan) {
    if (gKeys.count == kTypeAheadSize) return;
    gKeys.queue[(gKeys.head + gKeys.count) % kTypeAheadSize] =
        QueuedKey{ch, scan, gKeys.awayAfterLast};
    gKeys.awayAfterLast = false;
    ++gKeys.count;
}

void ClearKeyboard() {
    gKeys = KeyboardState{};
}

int QueuedKeystrokes() {
    return gKeys.count;
}

void ConsoleWrite(std::string_view text) {
    BackendConsoleWrite(text);
}

void ConsoleReadLine() {
    if (!GraphicsActive()) {
        BackendReadConsoleLine();
        return;
    }
    ReadQueuedLine();
}

void ReadQueuedLine() {
    // The scan code of an extended key is not a character and never ends the line.
    for (;;) {
        const uint8_t code = ReadKey();
        if (code == 0) {
            ReadKey();
            continue;
        }
        if (code == kKeyEnter) return;
    }
}

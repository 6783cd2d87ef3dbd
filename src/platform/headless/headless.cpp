// The headless backend: a virtual microsecond clock, a script of timed
// keystrokes fed into the keyboard queue, a console captured in memory, the
// end of the process thrown as ProcessExit, a kill at a chosen file step, and
// checks of what is shown: stale rows and a log of the screen at each wait.
// Tests drive it through headless.h; the platform code sees only backend.h.
#include "platform/headless/headless.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/arena.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/timing.h"

namespace {

constexpr int64_t kOneHourMicros = int64_t{3600} * 1000 * 1000;

struct ScriptedKey {
    int64_t at;
    Keystroke key;
    bool lookAway = false;  // the player looks away instead of typing
};

struct HeadlessState {
    int64_t now = 0;
    int64_t limit = kOneHourMicros;
    std::deque<ScriptedKey> script;  // ordered by arrival time
    std::string console;
    int shows = 0;
    int stdinLines = 0;
    int screenHeight = kScreenHeight;
    int failCode = grOk;
    uint32_t clockSeed = 1;
    int fileSteps = 0;
    int fileStepBudget = -1;  // steps left before the kill; negative: no kill
    // The picture as a display would hold it after the shows so far.
    std::vector<uint8_t> shown = std::vector<uint8_t>(kScreenWidth * kScreenHeight, 0);
    int staleRows = 0;
    bool logFrames = false;
    std::vector<FrameRecord> frames;
};

HeadlessState state;

// Moves every scripted keystroke whose time has come into the keyboard queue.
// A typist waits while the queue is full, so a long script never loses keys;
// the drop of a keystroke typed into a full queue is PushKeystroke's own.
bool DeliverDueKeys() {
    bool delivered = false;
    while (!state.script.empty() && state.script.front().at <= state.now &&
           QueuedKeystrokes() < kTypeAheadSize) {
        const ScriptedKey next = state.script.front();
        state.script.pop_front();
        if (next.lookAway) {
            MarkLookAway();
            continue;
        }
        PushKeystroke(next.key.ch, next.key.scan);
        delivered = true;
    }
    return delivered;
}

void AdvanceTo(int64_t micros) {
    if (micros > state.now) state.now = micros;
    if (state.now > state.limit) throw VirtualTimeout{state.now};
}

uint64_t ScreenHash() {
    // FNV-1a over 64-bit words.
    const uint8_t* pixels = ScreenPixels();
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size_t{kScreenWidth} * kScreenHeight; i += 8) {
        uint64_t word;
        std::memcpy(&word, pixels + i, 8);
        hash = (hash ^ word) * 1099511628211ull;
    }
    return hash;
}

void Schedule(Keystroke key, int64_t at, bool lookAway = false) {
    // Keep the script ordered; keys of the same time stay in typing order.
    auto pos = state.script.end();
    while (pos != state.script.begin() && std::prev(pos)->at > at)
        --pos;
    state.script.insert(pos, ScriptedKey{at, key, lookAway});
}

}  // namespace

ProcessExit::ProcessExit(int exitStatus)
    : std::runtime_error("the process ended with status " + std::to_string(exitStatus)),
      status(exitStatus) {}

KeysExhausted::KeysExhausted(int64_t at)
    : std::runtime_error("the key script ran out at t = " + std::to_string(at) + " us") {}

VirtualTimeout::VirtualTimeout(int64_t at)
    : std::runtime_error("the virtual clock passed its limit at t = " + std::to_string(at) +
                         " us") {}

int BackendOpenScreen(int* maxX, int* maxY) {
    if (state.failCode != grOk) return state.failCode;
    *maxX = kScreenWidth - 1;
    *maxY = state.screenHeight - 1;
    return grOk;
}

void BackendCloseScreen() {}

void BackendShow(const uint8_t* pixels, int height, const RowBand* bands, int count) {
    ++state.shows;
    // Take the rows in the bands, as a display would, and count every other
    // row that has changed.
    static const std::vector<uint8_t> kBlackRow(kScreenWidth, 0);
    int band = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        while (band < count && bands[band].bottom <= y)
            ++band;
        const bool inBand = band < count && bands[band].top <= y;
        const uint8_t* row = y < height ? pixels + y * kScreenWidth : kBlackRow.data();
        uint8_t* kept = state.shown.data() + y * kScreenWidth;
        if (std::memcmp(kept, row, kScreenWidth) == 0) continue;
        if (inBand) {
            std::memcpy(kept, row, kScreenWidth);
        } else {
            ++state.staleRows;
        }
    }
}

void BackendWait(int64_t untilMicros) {
    if (state.logFrames) state.frames.push_back(FrameRecord{state.now, ScreenHash()});
    if (DeliverDueKeys()) return;
    if (untilMicros == INT64_MAX) {
        // A wait for a key only: jump to the next scripted key.
        if (QueuedKeystrokes() > 0) return;
        if (state.script.empty()) throw KeysExhausted{state.now};
        AdvanceTo(state.script.front().at);
    } else {
        // A timed wait ends early only for a key still to come; one that is
        // due but waits for room in the queue does not stop the clock.
        int64_t next = untilMicros;
        if (!state.script.empty()) {
            const int64_t at = state.script.front().at;
            if (at > state.now && at < next) next = at;
        }
        AdvanceTo(next);
    }
    DeliverDueKeys();
}

int64_t BackendNowMicros() {
    return state.now;
}

uint32_t BackendClockSeed() {
    return state.clockSeed;
}

void BackendConsoleWrite(std::string_view text) {
    state.console.append(text);
}

void BackendReadConsoleLine() {
    if (state.stdinLines > 0) --state.stdinLines;
}

void BackendExit(int status) {
    throw ProcessExit{status};
}

void BackendFileStep() {
    if (state.fileStepBudget == 0) {
        state.fileStepBudget = -1;
        throw ProcessExit{kKillStatus};
    }
    if (state.fileStepBudget > 0) --state.fileStepBudget;
    ++state.fileSteps;
}

void HeadlessReset() {
    closegraph();
    state = HeadlessState{};
    ClearKeyboard();
    SetHeapLimit(kDefaultHeapLimit);
    RandomSeed(1);
}

void HeadlessSetScreenHeight(int height) {
    state.screenHeight = height;
}

void HeadlessFailGraphics(int code) {
    state.failCode = code;
}

void HeadlessKeys(std::initializer_list<Keystroke> keys, int64_t afterMicros) {
    for (const Keystroke& key : keys)
        Schedule(key, state.now + afterMicros);
}

void HeadlessLookAway(int64_t afterMicros) {
    Schedule(Keystroke{0, 0}, state.now + afterMicros, true);
}

void HeadlessType(const std::string& text, int64_t afterMicros) {
    for (char c : text)
        Schedule(Char(c), state.now + afterMicros);
}

void HeadlessStdinLines(int lines) {
    state.stdinLines = lines;
}

int64_t HeadlessNow() {
    return state.now;
}

void HeadlessSetTimeLimit(int64_t micros) {
    state.limit = micros;
}

void HeadlessSetClockSeed(uint32_t seed) {
    state.clockSeed = seed;
}

const std::string& HeadlessConsole() {
    return state.console;
}

int HeadlessShows() {
    return state.shows;
}

int HeadlessRowsShownStale() {
    return state.staleRows;
}

void HeadlessLogFrames() {
    state.logFrames = true;
    state.frames.clear();
}

const std::vector<FrameRecord>& HeadlessFrameLog() {
    return state.frames;
}

int HeadlessPendingKeys() {
    return static_cast<int>(state.script.size());
}

int HeadlessStdinLinesLeft() {
    return state.stdinLines;
}

int ScreenPixel(int x, int y) {
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return -1;
    return ScreenPixels()[y * kScreenWidth + x];
}

void HeadlessKillAfterFileSteps(int steps) {
    state.fileStepBudget = steps;
}

int HeadlessFileSteps() {
    return state.fileSteps;
}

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
#include "platform/replay_record.h"
#include "platform/run_file.h"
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
    uint32_t day = kHeadlessDay;
    int fileSteps = 0;
    int fileStepBudget = -1;  // steps left before the kill; negative: no kill
    // The picture as a display would hold it after the shows so far.
    std::vector<uint8_t> shown = std::vector<uint8_t>(kScreenWidth * kScreenHeight, 0);
    int staleRows = 0;
    bool logFrames = false;
    std::vector<FrameRecord> frames;
};

HeadlessState gState;

// Moves every scripted keystroke whose time has come into the keyboard queue.
// A typist waits while the queue is full, so a long script never loses keys;
// the drop of a keystroke typed into a full queue is PushKeystroke's own.
bool DeliverDueKeys() {
    bool delivered = false;
    while (!gState.script.empty() && gState.script.front().at <= gState.now &&
           QueuedKeystrokes() < kTypeAheadSize) {
        const ScriptedKey next = gState.script.front();
        gState.script.pop_front();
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
    if (micros > gState.now) gState.now = micros;
    if (gState.now > gState.limit) throw VirtualTimeout{gState.now};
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
    auto pos = gState.script.end();
    while (pos != gState.script.begin() && std::prev(pos)->at > at)
        --pos;
    gState.script.insert(pos, ScriptedKey{at, key, lookAway});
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
    if (gState.failCode != grOk) return gState.failCode;
    *maxX = kScreenWidth - 1;
    *maxY = gState.screenHeight - 1;
    return grOk;
}

void BackendCloseScreen() {}

void BackendShow(const uint8_t* pixels, int height, const RowBand* bands, int count) {
    ++gState.shows;
    // Take the rows in the bands, as a display would, and count every other
    // row that has changed.
    static const std::vector<uint8_t> kBlackRow(kScreenWidth, 0);
    int band = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        while (band < count && bands[band].bottom <= y)
            ++band;
        const bool inBand = band < count && bands[band].top <= y;
        const uint8_t* row = y < height ? pixels + y * kScreenWidth : kBlackRow.data();
        uint8_t* kept = gState.shown.data() + y * kScreenWidth;
        if (std::memcmp(kept, row, kScreenWidth) == 0) continue;
        if (inBand) {
            std::memcpy(kept, row, kScreenWidth);
        } else {
            ++gState.staleRows;
        }
    }
}

void BackendWait(int64_t untilMicros) {
    if (gState.logFrames) gState.frames.push_back(FrameRecord{gState.now, ScreenHash()});
    if (DeliverDueKeys()) return;
    if (untilMicros == INT64_MAX) {
        // A wait for a key only: jump to the next scripted key.
        if (QueuedKeystrokes() > 0) return;
        if (gState.script.empty()) throw KeysExhausted{gState.now};
        AdvanceTo(gState.script.front().at);
    } else {
        // A timed wait ends early only for a key still to come; one that is
        // due but waits for room in the queue does not stop the clock.
        int64_t next = untilMicros;
        if (!gState.script.empty()) {
            const int64_t at = gState.script.front().at;
            if (at > gState.now && at < next) next = at;
        }
        AdvanceTo(next);
    }
    DeliverDueKeys();
}

int64_t BackendNowMicros() {
    return gState.now;
}

uint32_t BackendClockSeed() {
    return gState.clockSeed;
}

void HeadlessSetDay(uint32_t day) {
    gState.day = day;
}

uint32_t BackendDayUtc() {
    return gState.day;
}

void BackendKeepRun(std::string_view runText) {
    SaveWholeFile(kLastRunFile, kLastRunScratchFile, std::string(runText) + "\n");
}

void BackendConsoleWrite(std::string_view text) {
    gState.console.append(text);
}

void BackendReadConsoleLine() {
    if (gState.stdinLines > 0) --gState.stdinLines;
}

void BackendExit(int status) {
    throw ProcessExit{status};
}

void BackendFileStep() {
    if (gState.fileStepBudget == 0) {
        gState.fileStepBudget = -1;
        throw ProcessExit{kKillStatus};
    }
    if (gState.fileStepBudget > 0) --gState.fileStepBudget;
    ++gState.fileSteps;
}

void HeadlessReset() {
    closegraph();
    gState = HeadlessState{};
    ClearKeyboard();
    SetHeapLimit(kDefaultHeapLimit);
    RandomSeed(1);
    SetRunMode(RunMode::Record);
}

void HeadlessSetScreenHeight(int height) {
    gState.screenHeight = height;
}

void HeadlessFailGraphics(int code) {
    gState.failCode = code;
}

void HeadlessKeys(std::initializer_list<Keystroke> keys, int64_t afterMicros) {
    for (const Keystroke& key : keys)
        Schedule(key, gState.now + afterMicros);
}

void HeadlessLookAway(int64_t afterMicros) {
    Schedule(Keystroke{0, 0}, gState.now + afterMicros, true);
}

void HeadlessType(const std::string& text, int64_t afterMicros) {
    for (char c : text)
        Schedule(Char(c), gState.now + afterMicros);
}

void HeadlessStdinLines(int lines) {
    gState.stdinLines = lines;
}

int64_t HeadlessNow() {
    return gState.now;
}

void HeadlessSetTimeLimit(int64_t micros) {
    gState.limit = micros;
}

void HeadlessSetClockSeed(uint32_t seed) {
    gState.clockSeed = seed;
}

const std::string& HeadlessConsole() {
    return gState.console;
}

int HeadlessShows() {
    return gState.shows;
}

int HeadlessRowsShownStale() {
    return gState.staleRows;
}

void HeadlessLogFrames() {
    gState.logFrames = true;
    gState.frames.clear();
}

const std::vector<FrameRecord>& HeadlessFrameLog() {
    return gState.frames;
}

int HeadlessPendingKeys() {
    return static_cast<int>(gState.script.size());
}

int HeadlessStdinLinesLeft() {
    return gState.stdinLines;
}

int ScreenPixel(int x, int y) {
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return -1;
    return ScreenPixels()[y * kScreenWidth + x];
}

void HeadlessKillAfterFileSteps(int steps) {
    gState.fileStepBudget = steps;
}

int HeadlessFileSteps() {
    return gState.fileSteps;
}

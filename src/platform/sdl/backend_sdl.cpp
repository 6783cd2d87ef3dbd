// The desktop backend's services: the screen in a SDL window, the event pump
// that feeds the keyboard queue and sleeps until a deadline or a key, the
// monotonic clock, the console on stderr/stdin and the end of the process.
#include <SDL.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/replay_record.h"
#include "platform/run_file.h"
#include "platform/runtime.h"
#include "platform/sdl/display_wait.h"
#include "platform/sdl/gamepads.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/test_clock.h"
#include "platform/sdl/test_hooks.h"
#include "platform/sdl/window.h"

namespace {

// True from a press whose text must not be typed until the next press.
bool gDropText = false;
// The number being typed on the keypad with Alt held.
AltNumber gAltNumber;
bool gFirstFrameTraced = false;

// The longest a wait goes without a pump even when nothing comes in: SDL keeps
// the screen saver off and settles focus changes in its pumps.
constexpr int64_t kPumpPeriodMicros = 1000000;
int64_t gLastPumpMicros = 0;

int64_t Micros(const timespec& ts) {
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void QueueKey(uint8_t ch, uint8_t scan) {
    PushKeystroke(ch, scan);
    TraceHeldKey(ch, scan);
}

// Handles one event; true when it put a keystroke in the queue.
bool HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            EndProcess(0);
        case SDL_KEYDOWN: {
            const KeyDownResult result = MapKeyDown(event.key.keysym.sym, event.key.keysym.mod);
            gDropText = result.dropText;
            if (result.kind == KeyDownKind::ToggleFullScreen) ToggleFullScreen();
            if (result.kind == KeyDownKind::ToggleWholeScale) ToggleWholeScale();
            if (result.kind == KeyDownKind::AltDigit) AltDigitTyped(gAltNumber, result.key.ch);
            if (result.kind != KeyDownKind::Keystroke) return false;
            QueueKey(result.key.ch, result.key.scan);
            return true;
        }
        case SDL_KEYUP: {
            if (!IsAltRelease(event.key.keysym.sym)) return false;
            const std::optional<MappedKey> typed = AltReleased(gAltNumber);
            if (!typed) return false;
            QueueKey(typed->ch, typed->scan);
            return true;
        }
        case SDL_TEXTINPUT: {
            if (gDropText) return false;
            bool pushed = false;
            for (const MappedKey& key : MapText(event.text.text)) {
                QueueKey(key.ch, key.scan);
                pushed = true;
            }
            return pushed;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) EndProcess(0);
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                event.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                event.window.event == SDL_WINDOWEVENT_HIDDEN) {
                MarkLookAway();
                TraceHeldLookAway();
            }
            HandleWindowEvent(event);
            return false;
        default:
            if (HandleGamepadEvent(event)) return true;
            HandleWindowEvent(event);
            return false;
    }
}

// Takes in what the window system delivered, in one pump, and handles every
// event; true when one of them was a keystroke.
bool DrainEvents() {
    gLastPumpMicros = MonotonicMicros();
    SDL_PumpEvents();
    bool key = false;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        key = HandleEvent(event) || key;
    return key;
}

// Sleeps on the monotonic clock until `untilMicros`, to the microsecond.
void SleepUntil(int64_t untilMicros) {
    timespec deadline{static_cast<time_t>(untilMicros / 1000000),
                      static_cast<long>(untilMicros % 1000000) * 1000};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
    }
}

// The wait under video drivers without a connection to watch: pumps, then
// sleeps on SDL's event queue in whole milliseconds and the last fraction of
// one precisely; returns at a keystroke or the deadline.
void WaitThroughSdl(int64_t untilMicros) {
    for (;;) {
        if (DrainEvents() || RepeatGamepads(MonotonicMicros())) return;
        const int64_t now = MonotonicMicros();
        if (now >= untilMicros) return;
        SDL_Event event;
        int timeoutMs = -1;
        const int64_t wake = std::min(untilMicros, GamepadsDue(now));
        if (wake != INT64_MAX) {
            const int64_t remaining = wake - now;
            if (remaining < 1000) {
                SleepUntil(wake);
                if (DrainEvents() || RepeatGamepads(MonotonicMicros())) return;
                continue;
            }
            timeoutMs = static_cast<int>(std::min<int64_t>(remaining / 1000, INT32_MAX));
        }
        if (SDL_WaitEventTimeout(&event, timeoutMs) != 0 && HandleEvent(event)) return;
    }
}

// A timed wait on the held clock: events are taken in as they come, and the
// wait ends at a keystroke or once the test has granted its tick. The sleep
// is on the display connection and the clock's FIFO together, with the
// housekeeping pump as its only deadline.
void WaitOnHeldClock(SDL_Window* window, int64_t untilMicros) {
    for (;;) {
        if (DrainEvents() || RepeatGamepads(MonotonicMicros())) return;
        if (HeldWaitPasses(untilMicros)) return;
        const int64_t pumpDue =
            std::min(gLastPumpMicros + kPumpPeriodMicros, GamepadsDue(gLastPumpMicros));
        if (WaitOnDisplay(window, pumpDue, HeldClockFd()) == DisplayWait::Unavailable) {
            // No connection to watch: a look at both every few milliseconds.
            pollfd fifo{HeldClockFd(), POLLIN, 0};
            poll(&fifo, 1, 5);
        }
    }
}

}  // namespace

int BackendOpenScreen(int* maxX, int* maxY) {
    if (!OpenWindow()) return grNotDetected;
    *maxX = kScreenWidth - 1;
    *maxY = kScreenHeight - 1;
    return grOk;
}

void BackendCloseScreen() {
    HideWindow();
}

void BackendShow(const uint8_t* pixels, int height, const RowBand* bands, int count) {
    // Stamped on arrival, so that the trace times the ticks, not the presents.
    const int64_t arrival = TraceFrames() ? BackendNowMicros() : 0;
    UploadFrame(pixels, height, bands, count);
    PresentFrame();
    if (!gFirstFrameTraced && TraceFirstFrame()) {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        std::fprintf(stderr, "first-frame %lld\n", static_cast<long long>(Micros(now)));
    }
    gFirstFrameTraced = true;
    if (TraceFrames()) std::fprintf(stderr, "frame %lld\n", static_cast<long long>(arrival));
}

void BackendWait(int64_t untilMicros) {
    if (!WindowExists()) {
        if (untilMicros != INT64_MAX) SleepUntil(untilMicros);
        return;
    }
    SDL_Window* window = SDL_GetWindowFromID(WindowId());
    // The pads are looked for at the first wait, after the first frame.
    OpenGamepads(window);
    if (ClockHeld() && untilMicros != INT64_MAX) {
        WaitOnHeldClock(window, untilMicros);
        return;
    }
    for (;;) {
        // Sleep until the window system has input, the deadline passes,
        // SDL's housekeeping is due, or the gamepads need a look.
        const int64_t pumpDue =
            std::min(gLastPumpMicros + kPumpPeriodMicros, GamepadsDue(gLastPumpMicros));
        const DisplayWait woke = WaitOnDisplay(window, std::min(untilMicros, pumpDue));
        if (woke == DisplayWait::Unavailable) {
            WaitThroughSdl(untilMicros);
            return;
        }
        // Take it in with one pump; a keystroke or a gamepad's repeat ends the wait.
        if ((woke == DisplayWait::Input || MonotonicMicros() >= pumpDue) && DrainEvents()) return;
        if (RepeatGamepads(MonotonicMicros())) return;
        if (BackendNowMicros() >= untilMicros) return;
    }
}

int64_t BackendNowMicros() {
    if (ClockHeld()) return HeldClockMicros();
    return MonotonicMicros();
}

uint32_t BackendClockSeed() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint32_t>(now.tv_sec) * 1000003u ^ static_cast<uint32_t>(now.tv_nsec);
}

uint32_t BackendDayUtc() {
    return static_cast<uint32_t>(std::time(nullptr) / 86400);
}

void BackendKeepRun(std::string_view runText) {
    SaveWholeFile(kLastRunFile, kLastRunScratchFile, std::string(runText) + "\n");
}

void BackendConsoleWrite(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void BackendReadConsoleLine() {
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
    }
}

void BackendExit(int status) {
    // SDL is not torn down: destroying the window could overtake a wake-up
    // message that SDL's second X connection has just sent to it, and the
    // server's error for that message would end the process with status 1.
    // The server drops the window with the connections; the game's files use
    // no stdio buffers, so only the console streams need flushing.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

// A file step costs nothing on the desktop; in the test build's program the
// kill trials can stop the process at a chosen one (test_hooks.h).
void BackendFileStep() {
    StopAtFileStep();
}

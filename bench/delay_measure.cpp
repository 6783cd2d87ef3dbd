// Measures how late Delay ends in the real window: each round changes the
// picture, so a frame is shown inside every wait, then waits level 9's 10 ms or
// level 0's 190 ms; prints the median and the largest lateness. Then how soon
// a wait wakes for a key: a second X connection sends the window a key at a
// moment inside a 50 ms wait. Run by window_measure.sh.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/sdl/window.h"
#include "platform/timing.h"

namespace {

int64_t NowMicros() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void Measure(uint16_t units, int rounds) {
    std::vector<int64_t> late;
    for (int i = 0; i < rounds; ++i) {
        // A changed picture for the wait to show: a moving bar, as a game tick draws.
        setfillstyle(SOLID_FILL, 1 + i % 15);
        bar(10 + (i % 50) * 8, 10, 17 + (i % 50) * 8, 330);
        const int64_t start = NowMicros();
        Delay(units);
        late.push_back(NowMicros() - start - int64_t{units} * kDelayUnitMicros);
    }
    const auto worst = std::max_element(late.begin(), late.end()) - late.begin();
    std::sort(late.begin(), late.end());
    std::printf(
        "Delay(%u) = %d ms, %d rounds: median late %.3f ms, 90th %.3f ms, largest %.3f ms "
        "(round %d)\n",
        units, units * kDelayUnitMicros / 1000, rounds, late[late.size() / 2] / 1000.0,
        late[late.size() * 9 / 10] / 1000.0, late.back() / 1000.0, static_cast<int>(worst));
}

void SleepUntil(int64_t micros) {
    const timespec at{static_cast<time_t>(micros / 1000000),
                      static_cast<long>(micros % 1000000) * 1000};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
}

void SendKey(Display* display, Window window, KeyCode code, int type) {
    XKeyEvent key{};
    key.type = type;
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow(display);
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = code;
    XEvent event{};
    event.xkey = key;
    XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    XFlush(display);
}

// Each round waits up to 50 ms for a key ("a") that another thread sends at a
// moment 2 to 17 ms in; the time from the send to the wait's end is the wake.
void MeasureKeyWake(int rounds) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(SDL_GetWindowFromID(WindowId()), &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        std::printf("key wake: not an X window\n");
        return;
    }
    Display* sender = XOpenDisplay(nullptr);
    if (sender == nullptr) {
        std::printf("key wake: no second connection\n");
        return;
    }
    const Window window = info.info.x11.window;
    const KeyCode code = XKeysymToKeycode(sender, XK_a);
    std::vector<int64_t> wake;
    int missed = 0;
    for (int i = 0; i < rounds; ++i) {
        const int64_t start = BackendNowMicros();
        const int64_t sendAt = start + 2000 + (i * 7919) % 15000;
        std::atomic<int64_t> sent{0};
        std::thread typist([&] {
            SleepUntil(sendAt);
            sent = BackendNowMicros();
            SendKey(sender, window, code, KeyPress);
            SendKey(sender, window, code, KeyRelease);
        });
        BackendWait(start + 50000);
        const int64_t woke = BackendNowMicros();
        typist.join();
        if (QueuedKeystrokes() == 0) {
            ++missed;
        } else {
            wake.push_back(woke - sent);
        }
        // Take the key and its release before the next round.
        BackendWait(BackendNowMicros() + 2000);
        while (QueuedKeystrokes() > 0)
            ReadKey();
    }
    XCloseDisplay(sender);
    if (wake.empty()) {
        std::printf("key wake: no key arrived in %d rounds\n", rounds);
        return;
    }
    std::sort(wake.begin(), wake.end());
    std::printf("key wake, %d rounds: median %.3f ms, 90th %.3f ms, largest %.3f ms, %d missed\n",
                rounds, wake[wake.size() / 2] / 1000.0, wake[wake.size() * 9 / 10] / 1000.0,
                wake.back() / 1000.0, missed);
}

}  // namespace

int main() {
    int driver = DETECT;
    int mode = 0;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    // The first frames of a new window map it; a game's ticks start after the menu did that.
    for (int i = 0; i < 3; ++i) {
        cleardevice();
        Delay(1000);
    }
    Measure(1000, 100);
    Measure(19000, 100);
    MeasureKeyWake(50);
    return 0;
}

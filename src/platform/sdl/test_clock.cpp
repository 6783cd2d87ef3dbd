// The held clock of the test build's window program: the time that stands
// still, the ticks that the test grants through its FIFO, and the trace lines
// that tell the test what the program is waiting for.
#include "platform/sdl/test_clock.h"

#ifdef SNAKE_TEST_HOOKS

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// A wait at most this far ahead is a key poll's yield, not a tick.
constexpr int64_t kYieldMicros = 1000;

struct HeldClock {
    int fd = -1;
    int64_t now = 0;
    int64_t granted = 0;
    int64_t passed = 0;
    int64_t announced = -1;  // the deadline whose "clock-wait" was printed
    long pending = 0;        // the number being read from the FIFO
};

HeldClock& Clock() {
    static HeldClock clock = [] {
        HeldClock made;
        const char* path = std::getenv("SNAKE_TEST_CLOCK");
        if (path == nullptr || *path == '\0') return made;
        // Read and write, so that the FIFO never reads as ended when the
        // test's end is closed between two grants; not blocking, so that the
        // open never waits for a writer.
        made.fd = ::open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (made.fd < 0) {
            std::fprintf(stderr, "clock-error cannot open %s\n", path);
            std::fflush(stderr);
        }
        return made;
    }();
    return clock;
}

// Adds what the test has written since the last look to the grants.
void ReadGrants(HeldClock& clock) {
    char bytes[64];
    for (;;) {
        const ssize_t got = ::read(clock.fd, bytes, sizeof bytes);
        if (got <= 0) return;
        for (ssize_t i = 0; i < got; ++i) {
            const char c = bytes[i];
            if (c >= '0' && c <= '9') {
                clock.pending = clock.pending * 10 + (c - '0');
            } else if (c == '\n') {
                clock.granted += clock.pending;
                clock.pending = 0;
            }
        }
    }
}

}  // namespace

bool ClockHeld() {
    return Clock().fd >= 0;
}

int64_t HeldClockMicros() {
    return Clock().now;
}

int HeldClockFd() {
    return Clock().fd;
}

bool HeldWaitPasses(int64_t untilMicros) {
    HeldClock& clock = Clock();
    if (untilMicros <= clock.now) return true;
    if (untilMicros - clock.now <= kYieldMicros) {
        clock.now = untilMicros;
        return true;
    }
    ReadGrants(clock);
    if (clock.granted > 0) {
        --clock.granted;
        ++clock.passed;
        clock.now = untilMicros;
        return true;
    }
    if (clock.announced != untilMicros) {
        clock.announced = untilMicros;
        std::fprintf(stderr, "clock-wait %lld\n", static_cast<long long>(clock.passed + 1));
        std::fflush(stderr);
    }
    return false;
}

void TraceHeldKey(uint8_t ch, uint8_t scan) {
    if (!ClockHeld()) return;
    std::fprintf(stderr, "key %u %u\n", unsigned{ch}, unsigned{scan});
    std::fflush(stderr);
}

void TraceHeldLookAway() {
    if (!ClockHeld()) return;
    std::fputs("look-away\n", stderr);
    std::fflush(stderr);
}

#endif

// The wait on the display connection, X's or Wayland's: a look at the event
// queues already filled, then a ppoll on its socket with the deadline as a
// timeout in nanoseconds, so that a wait pumps SDL's events only when input
// has come.
#include "platform/sdl/display_wait.h"

#include <poll.h>
#include <time.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/sdl/wayland_present.h"
#include "platform/sdl/window_system.h"

namespace {

constexpr int64_t kPreciseMicros = 50000;
constexpr int64_t kFinalStepMicros = 1000;
// On Wayland a held key repeats in the program, at SDL's pumps: while one is
// down a wait ends this often for a pump, so that no repeat comes late.
constexpr int64_t kRepeatLookMicros = 2000;

// The window's X or Wayland connection, or neither under another driver;
// looked up once, as the one window lives for the whole run.
struct Connection {
    bool known = false;
    int fd = -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
#endif
    wl_display* wayland = nullptr;
};

Connection& ConnectionOf(SDL_Window* window) {
    static Connection connection;
    if (connection.known || window == nullptr) return connection;
    connection.known = true;
    const SDL_SysWMinfo info = WindowSystemOf(window);
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) {
        connection.display = info.info.x11.display;
        connection.fd = ConnectionNumber(connection.display);
    }
#endif
    if (info.subsystem == SDL_SYSWM_WAYLAND) {
        connection.wayland = info.info.wl.display;
        connection.fd = wl_display_get_fd(connection.wayland);
    }
    return connection;
}

// True while a key is held down: SDL's state of its SDL_NUM_SCANCODES keys
// compared whole at once, as every wait asks.
bool KeyHeld() {
    static constexpr std::array<Uint8, SDL_NUM_SCANCODES> kNoKeys{};
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    const size_t keys = std::min(static_cast<size_t>(std::max(count, 0)), kNoKeys.size());
    return std::memcmp(state, kNoKeys.data(), keys) != 0;
}

// Input already read from the connection: events in SDL's queue, or in
// Xlib's, where reading a reply (the present's) leaves those that came first.
bool InputTakenIn(const Connection& connection) {
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (connection.display != nullptr && QLength(connection.display) > 0) return true;
#else
    (void)connection;
#endif
    return false;
}

// Waits on the socket itself, to the microsecond, as long as nothing has come
// for SDL. On Wayland the socket is read here while a read is prepared, so
// that what comes only for our own queue (the present's released buffers)
// does not end the wait; SDL's pump finds the rest queued.
DisplayWait PollConnection(const Connection& connection, int64_t untilMicros, int otherFd) {
    wl_display* wayland = connection.wayland;
    pollfd fds[2] = {{connection.fd, POLLIN, 0}, {otherFd, POLLIN, 0}};
    pollfd& socket = fds[0];
    for (;;) {
        // Events already queued for SDL are input; the socket is read only
        // with a read prepared. Buffers released meanwhile take a frame that
        // found them all held.
        if (wayland != nullptr) {
            WaylandTakeReleases();
            if (wl_display_prepare_read(wayland) != 0) return DisplayWait::Input;
            wl_display_flush(wayland);
        }
        timespec timeout{};
        timespec* limit = nullptr;
        if (untilMicros != INT64_MAX) {
            // A deadline already past still looks once, without sleeping.
            const int64_t remaining = std::max<int64_t>(untilMicros - MonotonicMicros(), 0);
            // The kernel may end a poll late by a thousandth of its timeout
            // (and by 50 us in any case): a wait long enough for that to be
            // more stops short of the deadline and sleeps the last millisecond
            // in a second poll.
            const int64_t step = remaining > kPreciseMicros
                                     ? remaining - kFinalStepMicros - remaining / 1000
                                     : remaining;
            timeout.tv_sec = static_cast<time_t>(step / 1000000);
            timeout.tv_nsec = static_cast<long>(step % 1000000) * 1000;
            limit = &timeout;
        }
        const int ready = ppoll(fds, otherFd >= 0 ? 2 : 1, limit, nullptr);
        const bool otherReady = ready > 0 && otherFd >= 0 && (fds[1].revents & POLLIN) != 0;
        if (wayland != nullptr) {
            if (ready > 0 && (socket.revents & POLLIN) != 0) {
                // Read into the queues; what came for SDL ends the wait above.
                if (wl_display_read_events(wayland) != 0) return DisplayWait::Input;
                continue;
            }
            wl_display_cancel_read(wayland);
        }
        // A hang-up or an error is input too: the pump lets SDL and Xlib see it.
        if (ready > 0 && socket.revents != 0) return DisplayWait::Input;
        if (otherReady) return DisplayWait::Other;
        if (ready < 0 && errno != EINTR) return DisplayWait::Unavailable;
        if (MonotonicMicros() >= untilMicros) return DisplayWait::Deadline;
    }
}

}  // namespace

int64_t MonotonicMicros() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

DisplayWait WaitOnDisplay(SDL_Window* window, int64_t untilMicros, int otherFd) {
    const Connection& connection = ConnectionOf(window);
    if (connection.fd < 0) return DisplayWait::Unavailable;
    if (InputTakenIn(connection)) return DisplayWait::Input;
    if (connection.wayland != nullptr && KeyHeld()) {
        // The repeat look is a pump's turn, as input would be.
        const int64_t look = MonotonicMicros() + kRepeatLookMicros;
        if (look < untilMicros) {
            const DisplayWait woke = PollConnection(connection, look, otherFd);
            return woke == DisplayWait::Deadline ? DisplayWait::Input : woke;
        }
    }
    return PollConnection(connection, untilMicros, otherFd);
}

// The wait on the X connection: a look at the event queues already filled,
// then a ppoll on its socket with the deadline as a timeout in nanoseconds, so
// that a wait pumps SDL's events only when input has come.
#include "platform/sdl/display_wait.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/backend.h"

namespace {

constexpr int64_t kPreciseMicros = 50000;
constexpr int64_t kFinalStepMicros = 1000;

// The window's X connection, or null under another driver; looked up once,
// as the one window lives for the whole run.
struct Connection {
    bool known = false;
    int fd = -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
#endif
};

Connection& ConnectionOf(SDL_Window* window) {
    static Connection connection;
    if (connection.known || window == nullptr) return connection;
    connection.known = true;
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        connection.display = info.info.x11.display;
        connection.fd = ConnectionNumber(connection.display);
    }
#endif
    return connection;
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

}  // namespace

DisplayWait WaitOnDisplay(SDL_Window* window, int64_t untilMicros) {
    const Connection& connection = ConnectionOf(window);
    if (connection.fd < 0) return DisplayWait::Unavailable;
    if (InputTakenIn(connection)) return DisplayWait::Input;
    pollfd socket{connection.fd, POLLIN, 0};
    for (;;) {
        timespec timeout{};
        timespec* limit = nullptr;
        if (untilMicros != INT64_MAX) {
            // A deadline already past still looks once, without sleeping.
            const int64_t remaining = std::max<int64_t>(untilMicros - BackendNowMicros(), 0);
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
        const int ready = ppoll(&socket, 1, limit, nullptr);
        // A hang-up or an error is input too: the pump lets SDL and Xlib see it.
        if (ready > 0) return DisplayWait::Input;
        if (ready < 0 && errno != EINTR) return DisplayWait::Unavailable;
        if (BackendNowMicros() >= untilMicros) return DisplayWait::Deadline;
    }
}

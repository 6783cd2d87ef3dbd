// The end of the start-time benchmark's bare programs: the first frame is on
// screen, so "first-frame MICROS" (CLOCK_REALTIME) goes to stderr as the
// game's SNAKE_TRACE_FIRST_FRAME line does; then waits for start_time.sh's
// signal (SDL's handler turns SIGTERM into a quit event, so the caller
// returns after it).
#pragma once

#include <time.h>
#include <unistd.h>

#include <cstdio>

inline void ReportFirstFrameAndWait() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "first-frame %lld\n",
                 static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000);
    pause();
}

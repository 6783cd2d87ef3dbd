// The environment variables behind the window program's test hooks; compiled
// into the test build's copy of the backend only (SNAKE_TEST_HOOKS).
#include "platform/sdl/test_hooks.h"

#ifdef SNAKE_TEST_HOOKS

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

bool IsOne(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && std::string_view(value) == "1";
}

}  // namespace

bool TraceFrames() {
    static const bool trace = IsOne("SNAKE_TRACE_FRAMES");
    return trace;
}

bool TraceFirstFrame() {
    return std::getenv("SNAKE_TRACE_FIRST_FRAME") != nullptr;
}

void StopAtFileStep() {
    // -1 when unset: no step is traced.
    static const long stopAt = [] {
        const char* value = std::getenv("SNAKE_STOP_AT_FILE_STEP");
        return value != nullptr ? std::max(0L, std::strtol(value, nullptr, 10)) : -1L;
    }();
    if (stopAt < 0) return;
    static long step = 0;
    std::fprintf(stderr, "file-step %ld\n", ++step);
    std::fflush(stderr);
    if (step == stopAt) std::raise(SIGKILL);
}

bool OffscreenAllowed() {
    return IsOne("SNAKE_ALLOW_OFFSCREEN");
}

#endif

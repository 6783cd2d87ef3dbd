// The environment variables behind the window program's test hooks; compiled
// into the test build's copy of the backend only (SNAKE_TEST_HOOKS).
#include "platform/sdl/test_hooks.h"

#ifdef SNAKE_TEST_HOOKS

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

long SlowFileStepMs() {
    static const long delayMs = [] {
        const char* value = std::getenv("SNAKE_SLOW_FILE_STEPS");
        return value != nullptr ? std::strtol(value, nullptr, 10) : 0L;
    }();
    return delayMs;
}

bool OffscreenAllowed() {
    return IsOne("SNAKE_ALLOW_OFFSCREEN");
}

#endif

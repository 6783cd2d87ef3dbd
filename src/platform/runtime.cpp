// The failure report and the one way out of the process: "Runtime error NNN
// at Place." on the console, then the backend ends the process. The places
// form a stack of markers, one per running procedure that set one.
#include "platform/runtime.h"

#include <cstdio>
#include <string>

#include "platform/backend.h"

namespace {

const FailurePlace* innermost = nullptr;

}  // namespace

FailurePlace::FailurePlace(const char* name) : outer_(innermost), name_(name) {
    innermost = this;
}

// Markers leave in the reverse order of their making, also when a failure
// unwinds through them in the test backend.
FailurePlace::~FailurePlace() {
    innermost = outer_;
}

const char* CurrentFailurePlace() {
    return innermost != nullptr ? innermost->name_ : kOutermostPlace;
}

void RunError(int code) {
    char number[16];
    std::snprintf(number, sizeof number, "%03d", code);
    BackendConsoleWrite("Runtime error " + std::string(number) + " at " + CurrentFailurePlace() +
                        ".\n");
    EndProcess(code);
}

void EndProcess(int status) {
    BackendExit(status);
}

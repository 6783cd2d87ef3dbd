// The runtime failure path and the end of the process: every way the program
// ends goes through EndProcess, so that a test can catch it. The place a
// failure names is set explicitly by the game's procedures (FailurePlace).
#pragma once

// Runtime error numbers and the system's error codes that the file services
// report.
constexpr int kErrFileNotFound = 2;
constexpr int kErrPathNotFound = 3;
constexpr int kErrTooManyOpenFiles = 4;
constexpr int kErrAccessDenied = 5;
constexpr int kErrDiskRead = 100;
constexpr int kErrDiskWrite = 101;
constexpr int kErrHeapOverflow = 203;

// The place named while no procedure has set one.
constexpr const char* kOutermostPlace = "MainLoop";

// Names the game's procedure that is running, for the failure report. Each of
// the game's procedures that uses files or memory opens with one,
// `FailurePlace place{"GameOver"};`; a failure names the innermost one still
// in scope. `name` must outlive the marker (a string literal).
class FailurePlace {
  public:
    explicit FailurePlace(const char* name);
    ~FailurePlace();
    FailurePlace(const FailurePlace&) = delete;
    FailurePlace& operator=(const FailurePlace&) = delete;

  private:
    const FailurePlace* outer_;
    const char* name_;
    friend const char* CurrentFailurePlace();
};

// The innermost FailurePlace's name, or kOutermostPlace when none is in scope.
const char* CurrentFailurePlace();

// Reports "Runtime error 002 at LoadLevel." and a line end ("\n") on the
// console and ends the process with `code` as its status. Nothing is flushed
// or closed. The place is CurrentFailurePlace().
[[noreturn]] void RunError(int code);

// Ends the process with `status` (0 after Exit); graphics are left as they are.
[[noreturn]] void EndProcess(int status);

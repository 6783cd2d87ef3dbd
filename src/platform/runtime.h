// The runtime failure path and the end of the process: every way the program
// ends goes through EndProcess, so that a test can catch it.
#pragma once

#include <source_location>
#include <string>

// Runtime error numbers and the system's error codes that the file services
// report.
constexpr int kErrFileNotFound = 2;
constexpr int kErrPathNotFound = 3;
constexpr int kErrTooManyOpenFiles = 4;
constexpr int kErrAccessDenied = 5;
constexpr int kErrDiskRead = 100;
constexpr int kErrDiskWrite = 101;
constexpr int kErrHeapOverflow = 203;

// The bare name of the procedure at `where`, e.g. "LoadLevel" for "void
// LoadLevel(Board&, ...)", "Method" for "Class::Method"; a lambda is named by
// the procedure around it.
std::string PlaceName(const std::source_location& where);

// Reports "Runtime error 002 at LoadLevel." and a line end ("\n") on the
// console and ends the process with `code` as its status. Nothing is flushed
// or closed. The place is the procedure that called the failing service.
[[noreturn]] void RunError(int code, const std::source_location& where);

// Ends the process with `status` (0 after Exit); graphics are left as they are.
[[noreturn]] void EndProcess(int status);

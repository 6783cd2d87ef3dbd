// The controls of the lockless tests' seam (lockless_shim.cpp): the test
// program's own flock, link, renameat2, fsync, rename, unlink, clock_gettime
// and nanosleep stand in front of the C library's. The game itself has no
// such seam. A test sets a control and its fixture's TearDown clears it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// flock refuses (ENOLCK): the folder takes no advisory lock.
extern bool gRefuseLock;
// A file system without links: link (EPERM) and renameat2 (EINVAL) refuse.
extern bool gNoLinks;
// Each runs once: after the next fsync, before the next rename, and before
// or after the next removal of a scratch file (temp.txt, settings.tmp).
extern std::function<void()> gAfterSync;
extern std::function<void()> gBeforeRename;
extern std::function<void()> gBeforeScratchUnlink;
extern std::function<void()> gAfterScratchUnlink;
// Set when the lock file is removed, with the headless console as it stood
// at that moment.
extern bool gLockFileRemoved;
extern std::string gConsoleAtLockRemoval;

// The clock the test holds: while gHeldClock is on, the monotonic clock
// stands at gHeldNanos and moves only in the pauses (nanosleep), each of
// which adds its length at once and counts in gPauses; gOnPause runs once,
// in the next pause. Processes forked meanwhile hold clocks of their own.
extern bool gHeldClock;
extern int64_t gHeldNanos;
extern int gPauses;
extern std::function<void()> gOnPause;

// The C library's rename and unlink, past the seam: another copy's moves.
int RealRename(const char* from, const char* to);
int RealUnlink(const char* name);

// The folder's lock that copies of the game sharing a folder take turns on
// for a save, and the lock file that stands for it where the folder takes no
// advisory lock.
#pragma once

#include <cstdint>

// Holds the current folder's advisory lock from its making to the end of its
// scope, so that copies of the game sharing the folder take turns on a save:
// the score merge and the settings save each hold one. Waits while another
// copy holds it. Where the system offers no lock on the folder (a file system
// without locks, a folder the game may write but not read), the lock is the
// file kLockFile, holding the owner's process id and that process's start
// time ("1234 567890\n") from the moment it appears, removed at the end of
// the scope and before any failure of the file services ends the process
// (ReleaseLockFileAtFailure). A live copy's lock file is waited for, at most
// kLockWaitMicros. One whose process is gone, whose process id now names a
// process started at another time, or that holds no such text (an empty one,
// say) is taken over at once. Anything else at that name (a folder, a pipe,
// a link, a file that cannot be read or removed) is left as it is, never
// opened in a way that could block, and the save goes on without a lock at
// once, as it does past the wait: ReplaceWrittenFile then catches clashes (5).
class DirectoryLock {
  public:
    DirectoryLock();
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

  private:
    int fd_ = -1;
    bool ownsFile_ = false;
};

// The lock file of a folder that takes no advisory lock, and how long a save
// waits for another copy's lock file before it goes on without (microseconds).
constexpr const char* kLockFile = "save.lck";
constexpr int64_t kLockWaitMicros = 5'000'000;

// Called by the file services just before a failure ends the process (which
// ends it without unwinding): removes the lock file this process holds, if
// any, so that it never outlives a failed save.
void ReleaseLockFileAtFailure();

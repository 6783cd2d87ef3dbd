// The folder's lock for a save: an advisory lock on the folder, or where the
// system gives none, the lock file, made in one step with its text and told
// from what else may stand at its name (a stranger's process, a folder, a
// pipe) without ever blocking on it.
#include "platform/save_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/files.h"

namespace {

// The lock file this process holds while it saves.
struct HeldLockFile {
    bool held = false;
    FileId id{};
};
HeldLockFile gLockFile;

// A descriptor closed when it goes out of scope.
struct ScopedDescriptor {
    int fd;
    ~ScopedDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// True while `name` itself (not a link's target) is the file `id`.
bool NameHolds(const char* name, FileId id) {
    struct stat info {};
    return ::lstat(name, &info) == 0 && static_cast<uint64_t>(info.st_dev) == id.device &&
           static_cast<uint64_t>(info.st_ino) == id.inode;
}

// Removes the lock file this process holds, if the name still holds it.
void ReleaseLockFile() {
    if (!gLockFile.held) return;
    gLockFile.held = false;
    if (NameHolds(kLockFile, gLockFile.id)) ::unlink(kLockFile);
}

// What stands at kLockFile.
enum class LockSeen {
    Gone,      // nothing: the lock file may be made
    Held,      // a live copy's lock file: wait for it
    Empty,     // an empty file: a copy may be about to write its text in it
    Stale,     // one whose copy is gone, or that no copy wrote: take it over
    Unusable,  // no lock file of the game's (a folder, a pipe, a link, one
               // that cannot be read): left alone, and the save goes on without
};

// The start time of process `pid` (clock ticks after the boot, field 22 of
// /proc/PID/stat), or 0 where it cannot be read.
uint64_t StartTimeOf(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const ScopedDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return 0;
    char text[1024] = {};
    if (::read(file.fd, text, sizeof text - 1) <= 0) return 0;
    // The name in parentheses may hold blanks and parentheses; the fields
    // after it are numbers and letters, field 3 first.
    const char* field = std::strrchr(text, ')');
    if (field == nullptr) return 0;
    ++field;
    for (int number = 3; number < 22; ++number) {
        while (*field == ' ')
            ++field;
        while (*field != ' ' && *field != '\0')
            ++field;
    }
    return std::strtoull(field, nullptr, 10);
}

// What a lock file holds: the process id of the copy that made it and that
// process's start time, so that a process given the same id later is told
// from it: "1234 567890\n".
std::string LockText() {
    const pid_t self = ::getpid();
    return std::to_string(self) + " " + std::to_string(StartTimeOf(self)) + "\n";
}

// True when `text` is a lock file's text; its id and start time are then set.
bool ParseLockText(const char* text, pid_t& pid, uint64_t& start) {
    char* end = nullptr;
    errno = 0;
    const long id = std::strtol(text, &end, 10);
    if (end == text || *end != ' ' || id <= 0 || errno != 0) return false;
    const char* startText = end + 1;
    start = std::strtoull(startText, &end, 10);
    if (end == startText || *end != '\n' || end[1] != '\0' || errno != 0) return false;
    pid = static_cast<pid_t>(id);
    return true;
}

// True when two looks saw the very same file: the same inode, of the same
// size, unchanged in between (a file given the inode of a removed one has
// another change time).
bool SameLook(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino &&
           one.st_size == other.st_size && one.st_ctim.tv_sec == other.st_ctim.tv_sec &&
           one.st_ctim.tv_nsec == other.st_ctim.tv_nsec;
}

// True while `name` is still the very file `seen` looked at.
bool StillSame(const char* name, const struct stat& seen) {
    struct stat now {};
    return ::lstat(name, &now) == 0 && SameLook(now, seen);
}

// Looks at what stands at the lock file's name, never blocking on it (a pipe
// is not even opened); `seen` is set to what was looked at.
LockSeen LookAtLockFile(struct stat& seen) {
    if (::lstat(kLockFile, &seen) != 0)
        return errno == ENOENT ? LockSeen::Gone : LockSeen::Unusable;
    if (!S_ISREG(seen.st_mode)) return LockSeen::Unusable;
    const ScopedDescriptor file{
        ::open(kLockFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) return errno == ENOENT ? LockSeen::Gone : LockSeen::Unusable;
    struct stat opened {};
    if (::fstat(file.fd, &opened) != 0 || opened.st_ino != seen.st_ino ||
        opened.st_dev != seen.st_dev) {
        return LockSeen::Gone;  // another file took the name meanwhile: try again
    }
    char text[64] = {};
    const ssize_t got = ::read(file.fd, text, sizeof text - 1);
    if (got < 0) return LockSeen::Unusable;
    if (got == 0) return LockSeen::Empty;
    pid_t owner = 0;
    uint64_t start = 0;
    if (!ParseLockText(text, owner, start)) return LockSeen::Stale;
    if (::kill(owner, 0) != 0 && errno == ESRCH) return LockSeen::Stale;
    // A live process that started at another time than the one written is
    // not the copy that wrote the file: the id has been given again since.
    // Where the start cannot be read the process is taken for that copy.
    const uint64_t started = StartTimeOf(owner);
    if (start != 0 && started != 0 && started != start) return LockSeen::Stale;
    return LockSeen::Held;
}

// Writes this process's lock text into a new file `name`; its id in `made`.
// False (errno set) when none can be made or written, and then no file is left.
bool WriteLockText(const char* name, FileId& made) {
    const std::string text = LockText();
    int fd;
    do {
        fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    ::close(fd);
    made = FileId{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    if (written && known) return true;
    if (known && NameHolds(name, made)) ::unlink(name);
    errno = EIO;
    return false;
}

// Makes the lock file with this process's text in it; false when another
// copy's is there (errno EEXIST) or none can be made. The text is written
// under a name of this process's own and then linked at kLockFile in one step
// that never replaces, so that no copy ever finds a live copy's lock file
// empty or half written. Where that cannot be done (a file system without
// links) the file is made at its name and written there: a copy that finds
// it still empty takes it over, and this copy then finds its file gone and
// another's in its place (EEXIST).
bool MakeLockFile(FileId& made) {
    const std::string own = std::string(kLockFile) + "." + std::to_string(::getpid());
    // One of this name is a leftover of a process of this id that is gone.
    ::unlink(own.c_str());
    if (WriteLockText(own.c_str(), made)) {
        const bool placed = ::link(own.c_str(), kLockFile) == 0;
        int error = placed ? 0 : errno;
#ifdef RENAME_NOREPLACE
        // A file system without links may still rename without replacing.
        if (!placed && error != EEXIST) {
            if (::renameat2(AT_FDCWD, own.c_str(), AT_FDCWD, kLockFile, RENAME_NOREPLACE) == 0) {
                return true;
            }
            if (errno != EINVAL && errno != ENOSYS) error = errno;
        }
#endif
        ::unlink(own.c_str());
        if (placed) return true;
        if (error == EEXIST) {
            errno = EEXIST;
            return false;
        }
    } else if (errno != EEXIST) {
        return false;
    }
    if (!WriteLockText(kLockFile, made)) return false;
    // A copy that found the file empty twice may have taken it over meanwhile.
    if (NameHolds(kLockFile, made)) return true;
    errno = EEXIST;
    return false;
}

// Removes a stale lock file, as long as the name still holds the very file
// looked at; false when it is not this process's to remove (another user's
// in a folder with the sticky bit, say).
bool DropStaleLockFile(const struct stat& seen) {
    if (!StillSame(kLockFile, seen)) return true;
    return ::unlink(kLockFile) == 0 || errno == ENOENT;
}

int64_t MonotonicMicros() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

}  // namespace

void ReleaseLockFileAtFailure() {
    ReleaseLockFile();
}

DirectoryLock::DirectoryLock() {
    fd_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0) {
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            ::close(fd_);
            fd_ = -1;
            break;
        }
        if (fd_ >= 0) return;
    }
    // No lock on the folder: the lock file, made when the name is free. A
    // live copy's is looked at again each millisecond until kLockWaitMicros
    // have passed; one whose copy is gone is taken over; past anything else
    // the save goes on without.
    const int64_t until = MonotonicMicros() + kLockWaitMicros;
    FileId made{};
    struct stat emptySeen {};
    for (;;) {
        struct stat seen {};
        LockSeen state = LookAtLockFile(seen);
        // Where a copy has to make its lock file first and write it after, an
        // empty one may be a live copy's: it is taken over only when the next
        // look finds it empty and unchanged still.
        if (state == LockSeen::Empty) {
            state = SameLook(seen, emptySeen) ? LockSeen::Stale : LockSeen::Held;
            emptySeen = seen;
        }
        if (state == LockSeen::Gone) {
            if (MakeLockFile(made)) break;
            if (errno != EEXIST) return;
        }
        if (state == LockSeen::Unusable) return;
        if (state == LockSeen::Stale && !DropStaleLockFile(seen)) return;
        if (MonotonicMicros() >= until) return;
        if (state != LockSeen::Held) continue;
        const timespec pause{0, 1'000'000};
        ::nanosleep(&pause, nullptr);
    }
    gLockFile = HeldLockFile{true, made};
    ownsFile_ = true;
}

DirectoryLock::~DirectoryLock() {
    // Closing the folder's descriptor gives the lock up.
    if (fd_ >= 0) ::close(fd_);
    if (ownsFile_) ReleaseLockFile();
}

// Text and record files on POSIX descriptors, and the rename that ends a save.
// Every failure ends the process through RunError with the system's error
// mapped to the old codes: missing file 2, missing directory 3, too many open
// files 4, any other refusal 5; a short record read 100, a short write 101.
// Each system call that changes the disk is announced to the backend first.
// A save's rename checks by device and inode that it moves the file it wrote.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/runtime.h"

namespace {

// Text is read and written in blocks of this size.
constexpr std::size_t kBufferSize = 64 * 1024;
// A long read lets the backend take in the window's events after each this
// many bytes, so that the window keeps answering.
constexpr std::size_t kBytesBetweenEvents = 16 * 1024 * 1024;
// Misuse of a file object: not open, or open the other way.
constexpr int kErrFileNotOpen = 103;
constexpr int kErrNotOpenForInput = 104;
constexpr int kErrNotOpenForOutput = 105;

int ErrorCode(int error) {
    switch (error) {
        case ENOENT:
            return kErrFileNotFound;
        case ENOTDIR:
            return kErrPathNotFound;
        case EMFILE:
        case ENFILE:
            return kErrTooManyOpenFiles;
        case ENOSPC:
            return kErrDiskWrite;
        default:
            return kErrAccessDenied;  // EACCES, EPERM, EROFS, EISDIR, EEXIST, ...
    }
}

// True while `name` itself (not a link's target) is the file `id`.
bool NameHolds(const char* name, FileId id) {
    struct stat info {};
    return ::lstat(name, &info) == 0 && static_cast<uint64_t>(info.st_dev) == id.device &&
           static_cast<uint64_t>(info.st_ino) == id.inode;
}

// Ends the process through RunError with `code`. The process ends without
// unwinding, so the lock file of a save goes first: it never outlives a
// failed save.
[[noreturn]] void FailWith(int code) {
    ReleaseLockFileAtFailure();
    RunError(code);
}

[[noreturn]] void Fail() {
    FailWith(ErrorCode(errno));
}

// Opens `name`, retrying when a signal interrupts; fails through RunError.
// An open that may create or empty the file is a step that changes the disk.
int OpenOrFail(const char* name, int flags) {
    if ((flags & (O_CREAT | O_TRUNC)) != 0) BackendFileStep();
    int fd;
    do {
        fd = ::open(name, flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) Fail();
    return fd;
}

// Closes `fd` and reports a refusal with `code`; the descriptor is gone either way.
[[noreturn]] void CloseAndFail(int fd, int code) {
    ::close(fd);
    FailWith(code);
}

// Writes all of `size` bytes; a write that moves nothing is a short write.
void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        BackendFileStep();
        const ssize_t done = ::write(fd, data, size);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) Fail();
        if (done == 0) FailWith(kErrDiskWrite);
        data += done;
        size -= static_cast<std::size_t>(done);
    }
}

// Reads up to `size` bytes, fewer only at the end of the file.
std::size_t ReadUpTo(int fd, char* data, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t done = ::read(fd, data + got, size - got);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) Fail();
        if (done == 0) break;
        got += static_cast<std::size_t>(done);
    }
    return got;
}

// Opens an existing data file without blocking on a pipe or taking a
// terminal, and refuses with 5 anything that is not a regular file.
int OpenDataFile(const char* name, int flags) {
    // A device is not even opened: opening one can act on it.
    struct stat before {};
    if (::stat(name, &before) == 0 && !S_ISREG(before.st_mode) && !S_ISDIR(before.st_mode)) {
        FailWith(kErrAccessDenied);
    }
    const int fd = OpenOrFail(name, flags | O_NONBLOCK | O_NOCTTY);
    struct stat info {};
    if (::fstat(fd, &info) != 0) CloseAndFail(fd, ErrorCode(errno));
    if (!S_ISREG(info.st_mode)) CloseAndFail(fd, kErrAccessDenied);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// A new regular file of our own at `name`, or -1 with errno set: what stands
// there is removed first (a link is removed, not followed; one that another
// copy removed meanwhile is gone all the same), and the create refuses to
// reuse anything that appears in between (EEXIST).
int TryCreateNewFile(const char* name, int flags) {
    struct stat info {};
    if (::lstat(name, &info) == 0) {
        BackendFileStep();
        if (::unlink(name) != 0 && errno != ENOENT) return -1;
    }
    BackendFileStep();
    int fd;
    do {
        fd = ::open(name, flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int CreateNewFile(const char* name, int flags) {
    const int fd = TryCreateNewFile(name, flags);
    if (fd < 0) Fail();
    return fd;
}

// `name` itself, opened for writing afresh where its folder takes no new file:
// an existing regular file with a write permission bit, emptied; a missing one
// fails with its create's error, anything else with 5.
int OpenInPlace(const char* name) {
    struct stat before {};
    if (::lstat(name, &before) == 0 && !S_ISREG(before.st_mode)) FailWith(kErrAccessDenied);
    const int fd = OpenOrFail(name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    struct stat info {};
    if (::fstat(fd, &info) != 0) CloseAndFail(fd, ErrorCode(errno));
    if (!S_ISREG(info.st_mode) || (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        CloseAndFail(fd, kErrAccessDenied);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    BackendFileStep();
    if (::ftruncate(fd, 0) != 0) CloseAndFail(fd, ErrorCode(errno));
    return fd;
}

void SyncOrFail(int fd) {
    BackendFileStep();
    if (::fsync(fd) != 0 && errno != EINVAL) Fail();
}

FileId IdOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) Fail();
    return FileId{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

// Where the first line end or Ctrl+Z in `buffer` from `from` on stands; the
// buffer's size when it holds none.
std::size_t NextStop(const std::vector<char>& buffer, std::size_t from) {
    const char* begin = buffer.data() + from;
    const char* end = buffer.data() + buffer.size();
    for (const char stop : {'\n', '\r', kTextEnd}) {
        const void* hit = std::memchr(begin, stop, static_cast<std::size_t>(end - begin));
        if (hit != nullptr) end = static_cast<const char*>(hit);
    }
    return static_cast<std::size_t>(end - buffer.data());
}

// A descriptor closed when it goes out of scope, also when a failure or a
// kill unwinds past it.
struct ScopedDescriptor {
    int fd;
    ~ScopedDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

// ---- Text files ----

TextFile::~TextFile() {
    if (fd_ >= 0) ::close(fd_);
}

void TextFile::OpenRead(const char* name) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    fd_ = OpenDataFile(name, O_RDONLY);
    writing_ = false;
    buffer_.clear();
    pos_ = 0;
    ended_ = false;
}

void TextFile::Create(const char* name) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    fd_ = CreateNewFile(name, O_WRONLY);
    writing_ = true;
    buffer_.clear();
    pos_ = 0;
    ended_ = false;
}

bool TextFile::FillBuffer() {
    if (ended_) return false;
    buffer_.resize(kBufferSize);
    const std::size_t got = ReadUpTo(fd_, buffer_.data(), kBufferSize);
    buffer_.resize(got);
    pos_ = 0;
    if (got == 0) ended_ = true;
    readSinceEvents_ += got;
    if (readSinceEvents_ >= kBytesBetweenEvents) {
        readSinceEvents_ = 0;
        BackendWait(BackendNowMicros());
    }
    return got > 0;
}

std::string TextFile::ReadLine() {
    if (fd_ < 0) FailWith(kErrFileNotOpen);
    if (writing_) FailWith(kErrNotOpenForInput);
    std::string line;
    for (;;) {
        if (pos_ == buffer_.size() && !FillBuffer()) return line;
        // Characters past kMaxLine are skipped up to the line end, a block at a time.
        if (line.size() >= kMaxLine) {
            pos_ = NextStop(buffer_, pos_);
            if (pos_ == buffer_.size()) continue;
        }
        const char c = buffer_[pos_];
        if (c == kTextEnd) {
            // Nothing after a Ctrl+Z is text, not even the rest of its line.
            ended_ = true;
            buffer_.clear();
            pos_ = 0;
            return line;
        }
        ++pos_;
        if (c == '\n') return line;
        if (c == '\r') {
            if (pos_ == buffer_.size() && !FillBuffer()) return line;
            if (buffer_[pos_] == '\n') ++pos_;
            return line;
        }
        line.push_back(c);
    }
}

FileId TextFile::Id() const {
    if (fd_ < 0) FailWith(kErrFileNotOpen);
    return IdOf(fd_);
}

bool TextFile::Eof() {
    if (fd_ < 0) FailWith(kErrFileNotOpen);
    if (writing_) FailWith(kErrNotOpenForInput);
    if (pos_ < buffer_.size()) return buffer_[pos_] == kTextEnd;
    return !FillBuffer() || buffer_[pos_] == kTextEnd;
}

void TextFile::WriteLine(std::string_view line) {
    if (fd_ < 0) FailWith(kErrFileNotOpen);
    if (!writing_) FailWith(kErrNotOpenForOutput);
    buffer_.insert(buffer_.end(), line.begin(), line.end());
    buffer_.push_back('\r');
    buffer_.push_back('\n');
    if (buffer_.size() >= kBufferSize) {
        WriteAll(fd_, buffer_.data(), buffer_.size());
        buffer_.clear();
    }
}

void TextFile::Flush() {
    if (fd_ < 0) FailWith(kErrFileNotOpen);
    if (!writing_) return;
    WriteAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    SyncOrFail(fd_);
}

void TextFile::Close() {
    if (fd_ < 0) FailWith(kErrFileNotOpen);
    if (writing_) {
        WriteAll(fd_, buffer_.data(), buffer_.size());
        buffer_.clear();
        BackendFileStep();
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) Fail();
}

// ---- Record files ----

RecordFile::~RecordFile() {
    if (fd_ >= 0) ::close(fd_);
}

void RecordFile::OpenExisting(const char* name, std::size_t recordSize) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    const int fd = OpenDataFile(name, O_RDWR);
    // A file without any write permission is read-only, as the old read-only
    // attribute was, even for a user whom the system would let write it.
    struct stat info {};
    if (::fstat(fd, &info) != 0) CloseAndFail(fd, ErrorCode(errno));
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        CloseAndFail(fd, kErrAccessDenied);
    }
    fd_ = fd;
    size_ = recordSize;
    written_ = false;
}

void RecordFile::Create(const char* name, std::size_t recordSize) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    fd_ = CreateNewFile(name, O_RDWR);
    size_ = recordSize;
    written_ = true;
}

void RecordFile::CreateScratch(const char* scratch, const char* target, std::size_t recordSize) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    int fd = TryCreateNewFile(scratch, O_RDWR);
    if (fd < 0 && errno != EACCES && errno != EPERM && errno != EROFS) Fail();
    // A folder that takes no new file: the file itself is written afresh.
    if (fd < 0) fd = OpenInPlace(target);
    fd_ = fd;
    size_ = recordSize;
    written_ = true;
}

FileId RecordFile::Id() const {
    if (fd_ < 0) FailWith(kErrFileNotOpen);
    return IdOf(fd_);
}

void RecordFile::Seek(long record) {
    if (fd_ < 0) FailWith(kErrFileNotOpen);
    if (record < 0) FailWith(kErrAccessDenied);
    if (::lseek(fd_, static_cast<off_t>(record) * static_cast<off_t>(size_), SEEK_SET) < 0) {
        Fail();
    }
}

void RecordFile::Read(void* record) {
    if (fd_ < 0) FailWith(kErrFileNotOpen);
    if (ReadUpTo(fd_, static_cast<char*>(record), size_) < size_) {
        FailWith(kErrDiskRead);
    }
}

void RecordFile::Write(const void* record) {
    if (fd_ < 0) FailWith(kErrFileNotOpen);
    written_ = true;
    WriteAll(fd_, static_cast<const char*>(record), size_);
}

void RecordFile::Flush() {
    if (fd_ < 0) FailWith(kErrFileNotOpen);
    SyncOrFail(fd_);
}

void RecordFile::Close() {
    if (fd_ < 0) FailWith(kErrFileNotOpen);
    if (written_) BackendFileStep();
    written_ = false;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) Fail();
}

// ---- Names ----

namespace {

// Makes the rename of a file now named `to` durable where its folder cannot
// be opened for the folder's sync (one the player may write but not read):
// the file is synced under its new name, which on the journalling file
// systems (ext4, XFS, Btrfs) takes the rename to the disk with it; where even
// that file cannot be opened, the rename stands as the system keeps it.
void SyncRenamedFile(const char* to) {
    const ScopedDescriptor file{
        ::open(to, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) return;
    BackendFileStep();
    if (::fsync(file.fd) != 0 && errno != EINVAL) Fail();
}

// Renames `from` over `to` and makes the rename durable (ReplaceWrittenFile);
// a missing `from` fails with `missingCode`.
void ReplaceOrFail(const char* from, const char* to, int missingCode) {
    struct stat old {};
    if (::lstat(to, &old) == 0 && S_ISREG(old.st_mode) &&
        (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        FailWith(kErrAccessDenied);
    }
    BackendFileStep();
    if (::rename(from, to) != 0) FailWith(errno == ENOENT ? missingCode : ErrorCode(errno));
    // The rename is durable once the directory that holds `to` is on the disk.
    // From here on the new file stands: only a failure of the disk itself
    // reports the save as failed.
    const std::string target(to);
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    int fd;
    do {
        fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && (errno == EACCES || errno == EPERM)) {
        SyncRenamedFile(to);
        return;
    }
    if (fd < 0) Fail();
    const ScopedDescriptor folder{fd};
    BackendFileStep();
    if (::fsync(folder.fd) != 0 && errno != EINVAL) Fail();
}

}  // namespace

void ReplaceWrittenFile(const char* from, FileId written, const char* to, const FileId* read) {
    // A file written in place (RecordFile::CreateScratch) is already there.
    if (NameHolds(to, written)) return;
    // Without the folder's lock another copy of the game may have taken the
    // scratch name or replaced `to` since: its file is never moved, nor is a
    // save made from a table that is no longer there. A scratch file that
    // another copy removed before the rename is such a crossed save too.
    if (!NameHolds(from, written)) FailWith(kErrAccessDenied);
    if (read != nullptr && !NameHolds(to, *read)) FailWith(kErrAccessDenied);
    ReplaceOrFail(from, to, kErrAccessDenied);
    // A copy that took the scratch name just before the rename had its own
    // file moved in place of ours: our save did not land.
    if (!NameHolds(to, written)) FailWith(kErrAccessDenied);
}

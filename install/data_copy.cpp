// The shipped files copied into the game directory by descriptor: each one
// the directory lacks goes through a new scratch file, made with O_EXCL so
// that no existing name is written through, and takes its name only while
// the name is still free, so that a copy of the game started at the same
// moment, which may have made the file and saved in it, keeps its file.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "game_dir.h"

namespace {

constexpr std::array kStopSignals{SIGHUP, SIGINT, SIGTERM};

// A scratch name that is taken is drawn again, a bounded number of times.
constexpr int kScratchAttempts = 100;

[[noreturn]] void CannotCopy(const std::string& name, const GameDir& dir) {
    Fail("cannot copy '" + name + "' into the game directory '" + dir.path + "'");
}

// The stop signals end the launcher with status 1; while they are blocked
// (a scratch file exists) they wait until it is gone.
void StopOnSignal(int) {
    _exit(1);
}

void SetStopSignals(void (*handler)(int)) {
    for (const int sig : kStopSignals) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        sigaction(sig, &action, nullptr);
    }
}

void BlockStopSignals(int how) {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : kStopSignals)
        sigaddset(&set, sig);
    sigprocmask(how, &set, nullptr);
}

// ".NAME." and six random letters or digits.
std::string ScratchName(const std::string& name) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::array<unsigned char, 6> bytes{};
    if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        bytes.fill(0);
    std::string scratch = "." + name + ".";
    for (const unsigned char b : bytes)
        scratch += kLetters[b % (sizeof kLetters - 1)];
    return scratch;
}

bool WriteAll(int fd, const char* bytes, ssize_t count) {
    while (count > 0) {
        const ssize_t written = write(fd, bytes, static_cast<size_t>(count));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        count -= written;
    }
    return true;
}

// The whole of `from` into `to`, flushed to the disk.
bool CopyBytes(int from, int to) {
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got = read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return fsync(to) == 0;
        if (!WriteAll(to, buffer.data(), got)) return false;
    }
}

// Gives the scratch file `scratch` the name `name` unless that name is taken;
// a name taken meanwhile is the other copy's file and stays. Where the file
// system has no rename that replaces nothing, a hard link does the same, and
// where it has no hard links either, a rename after a look: only the player
// may write in the directory, so only the player's own copy of the game
// could come between them.
bool PlaceScratch(int dir, const std::string& scratch, const std::string& name) {
    bool placed = renameat2(dir, scratch.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0;
    if (placed) return true;
    if (errno == EEXIST) {
        placed = true;
    } else if (errno == EINVAL || errno == ENOSYS) {
        placed = linkat(dir, scratch.c_str(), dir, name.c_str(), 0) == 0 || errno == EEXIST;
        struct stat st {};
        if (!placed && fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            placed = true;
        } else if (!placed && errno == ENOENT &&
                   renameat(dir, scratch.c_str(), dir, name.c_str()) == 0) {
            return true;
        }
    }
    unlinkat(dir, scratch.c_str(), 0);
    return placed;
}

// One shipped file, `name` in the open data directory `data`, into `dir`.
void CopyOne(int data, const std::string& name, const GameDir& dir) {
    const Fd source(openat(data, name.c_str(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0) CannotCopy(name, dir);
    BlockStopSignals(SIG_BLOCK);
    std::string scratch;
    Fd out;
    for (int attempt = 0; attempt < kScratchAttempts && out.get() < 0; ++attempt) {
        scratch = ScratchName(name);
        out = Fd(openat(dir.fd.get(), scratch.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (out.get() < 0 && errno != EEXIST) break;
    }
    if (out.get() < 0) CannotCopy(name, dir);
    bool copied = CopyBytes(source.get(), out.get());
    copied = close(out.release()) == 0 && copied;
    if (!copied) unlinkat(dir.fd.get(), scratch.c_str(), 0);
    const bool placed = copied && PlaceScratch(dir.fd.get(), scratch, name);
    BlockStopSignals(SIG_UNBLOCK);
    if (!placed) CannotCopy(name, dir);
}

}  // namespace

void CopyMissingFiles(const GameDir& dir, const std::string& dataDir) {
    const Fd data(open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (data.get() < 0) Fail("the game's data directory '" + dataDir + "' is missing");
    // The names, in the order a shell's * gives them, without the hidden ones.
    std::vector<std::string> names;
    DIR* listing = fdopendir(fcntl(data.get(), F_DUPFD_CLOEXEC, 0));
    if (listing == nullptr) Fail("the game's data directory '" + dataDir + "' cannot be read");
    while (const dirent* entry = readdir(listing))
        if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    closedir(listing);
    std::sort(names.begin(), names.end());

    SetStopSignals(StopOnSignal);
    for (const std::string& name : names) {
        struct stat st {};
        if (fstatat(data.get(), name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        if (fstatat(dir.fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
        if (errno != ENOENT) CannotCopy(name, dir);
        CopyOne(data.get(), name, dir);
    }
    SetStopSignals(SIG_DFL);
}

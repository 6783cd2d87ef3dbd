// The game directory of the `wriggle` command, held by descriptor from the
// moment it is opened: found, made or taken over from the older name in its
// parent, followed through a link only when the player owns the link, and
// given the shipped files it lacks. No name that another user can change is
// looked up twice, so what is checked is what the game runs in.
#pragma once

#include <string>

// An open descriptor, closed when it goes out of scope; -1 holds none.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();
    int get() const { return fd_; }
    // Hands the descriptor over to the caller, who closes it.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

// The directory that was opened and the path that names it in messages: the
// new name, or the old one where the old directory could not be renamed.
struct GameDir {
    Fd fd;
    std::string path;
};

// Writes "wriggle: MESSAGE" to standard error and ends the process with
// status 1. Called on every failure before the game starts.
[[noreturn]] void Fail(const std::string& message);

// Called once by main: opens the game directory `dirPath` (absolute), making
// its missing parents as `mkdir -p` does, each mode 700. Where no entry of
// that name exists and the sibling `oldPath` is a directory, renames the old
// one to the new name without replacing anything, and plays in the old one
// where it cannot be renamed. Where neither exists, makes the directory
// (mode 700). A link at the name is followed only when the player owns it.
// Returns the directory as an O_PATH descriptor (not yet checked for its
// owner and mode); fails with the launcher's message.
GameDir OpenGameDirectory(const std::string& dirPath, const std::string& oldPath);

// Called by main once the game directory is entered and checked: copies each
// regular file of `dataDir` whose name `dir` lacks (no entry of any kind)
// through a new scratch file of its own, mode 600, that takes the name only
// while it is still free. Fails with "cannot copy NAME into the game
// directory DIR_PATH"; no scratch file stays behind, even after SIGHUP,
// SIGINT or SIGTERM.
void CopyMissingFiles(const GameDir& dir, const std::string& dataDir);

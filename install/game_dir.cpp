// Opening the game directory by descriptor: its parent made level by level,
// the older directory renamed to the new name only where that replaces
// nothing, and a link at the name followed only when it is the player's, by
// the very link whose owner was read.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <utility>

#include "game_dir.h"

namespace {

// A parent changed by others between a look and a make is looked at again, a
// few times; past that the directory counts as one that cannot be made.
constexpr int kAttempts = 64;

[[noreturn]] void CannotCreate(const std::string& dirPath) {
    Fail("cannot create the game directory '" + dirPath + "'");
}

// The part of `path` before its last slash ("/" for a top-level name) and
// the part after it.
std::pair<std::string, std::string> SplitLast(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string parent = path.substr(0, slash);
    return {parent.empty() ? "/" : parent, path.substr(slash + 1)};
}

// The directory `path`, made as `mkdir -p` makes it where it is missing:
// every level is opened from the one above it, and a level that is missing
// is made (mode 700) and then opened.
Fd OpenParent(const std::string& path, const std::string& dirPath) {
    Fd whole(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (whole.get() >= 0) return whole;
    if (errno != ENOENT) CannotCreate(dirPath);
    Fd level(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::size_t from = 0;
    while (level.get() >= 0 && from < path.size()) {
        std::size_t to = path.find('/', from);
        if (to == std::string::npos) to = path.size();
        const std::string name = path.substr(from, to - from);
        from = to + 1;
        if (name.empty()) continue;
        Fd next(openat(level.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (next.get() < 0 && errno == ENOENT) {
            if (mkdirat(level.get(), name.c_str(), 0700) != 0 && errno != EEXIST)
                CannotCreate(dirPath);
            next = Fd(openat(level.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        }
        level = std::move(next);
    }
    if (level.get() < 0) CannotCreate(dirPath);
    return level;
}

bool IsDirectory(int parent, const std::string& name) {
    struct stat st {};
    return fstatat(parent, name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// Renames `from` to `to` in `parent` only while `to` names nothing: never
// over an entry, never into a directory that a link at `to` leads to. Where
// the file system has no such rename, a plain one still replaces no link,
// file or directory of another user's in a sticky parent, and moves nothing
// into a directory.
int RenameNoReplace(int parent, const std::string& from, const std::string& to) {
    if (renameat2(parent, from.c_str(), parent, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    return renameat(parent, from.c_str(), parent, to.c_str());
}

// The directory that the player's link `link` (an O_PATH descriptor of the
// link itself, with status `st`) leads to. The target is read from that same
// link, so a link swapped in after the owner was read is never followed.
Fd FollowOwnLink(int parent, const Fd& link, const struct stat& st, const std::string& path) {
    if (st.st_uid != geteuid())
        Fail("the game directory '" + path +
             "' is a link that belongs to another user; the game does not run in it");
    char target[PATH_MAX];
    const ssize_t length = readlinkat(link.get(), "", target, sizeof target);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof target)) CannotCreate(path);
    target[length] = '\0';
    Fd dir(openat(parent, target, O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) CannotCreate(path);
    return dir;
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Fd::~Fd() {
    if (fd_ >= 0) close(fd_);
}

GameDir OpenGameDirectory(const std::string& dirPath, const std::string& oldPath) {
    const auto [parentPath, newName] = SplitLast(dirPath);
    const std::string oldName = SplitLast(oldPath).second;
    const Fd parent = OpenParent(parentPath, dirPath);
    std::string name = newName;
    std::string path = dirPath;
    bool takeOver = true;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Whatever stands at the name, opened without following it.
        Fd entry(openat(parent.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (entry.get() >= 0) {
            struct stat st {};
            if (fstat(entry.get(), &st) != 0) CannotCreate(path);
            if (S_ISDIR(st.st_mode)) return {std::move(entry), path};
            if (S_ISLNK(st.st_mode)) return {FollowOwnLink(parent.get(), entry, st, path), path};
            CannotCreate(path);
        }
        if (errno != ENOENT) CannotCreate(path);

        // The first run takes over the old directory: renamed where that can
        // be done, else used where it is. A name that appeared meanwhile is
        // looked at again.
        if (takeOver && IsDirectory(parent.get(), oldName)) {
            if (RenameNoReplace(parent.get(), oldName, name) == 0 || errno == EEXIST ||
                errno == ENOTEMPTY || errno == ENOTDIR)
                continue;
            name = oldName;
            path = oldPath;
            takeOver = false;
            continue;
        }

        // A new directory is the player's alone, as XDG asks for its data.
        if (mkdirat(parent.get(), name.c_str(), 0700) != 0 && errno != EEXIST) CannotCreate(path);
    }
    CannotCreate(path);
}

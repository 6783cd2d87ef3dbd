// Whole-file reads and the atomic save of a small file, on the system's file
// calls, reporting failure to the caller only.
#include "platform/run_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>

bool ReadWholeFile(const std::string& path, std::string& text) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    text.clear();
    std::array<char, 4096> block{};
    for (;;) {
        const ssize_t n = read(fd, block.data(), block.size());
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(block.data(), static_cast<std::size_t>(n));
    }
    close(fd);
    return true;
}

bool ReadFileBytes(const std::string& path, std::size_t offset, std::size_t count,
                   std::string& bytes) {
    std::string text;
    if (!ReadWholeFile(path, text) || text.size() < offset || text.size() - offset < count) {
        return false;
    }
    bytes = text.substr(offset, count);
    return true;
}

bool SaveWholeFile(const char* name, const char* scratch, std::string_view text) {
    // A new file of our own: whatever stood at the scratch name goes first.
    unlink(scratch);
    const int fd = open(scratch, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(scratch, name) == 0;
    if (!ok) unlink(scratch);
    return ok;
}

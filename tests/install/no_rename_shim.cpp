// Preloaded into wriggle-dir by the launcher's tests, it stands for a file
// system without the rename that replaces nothing: renameat2 fails with
// EINVAL. With SHIM_NO_LINKS=1 set, linkat fails with EPERM too, as on a
// file system without hard links. Everything else is the C library's.
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern "C" int renameat2(int, const char*, int, const char*, unsigned int) {
    errno = EINVAL;
    return -1;
}

extern "C" int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    const char* noLinks = std::getenv("SHIM_NO_LINKS");
    if (noLinks != nullptr && std::strcmp(noLinks, "1") == 0) {
        errno = EPERM;
        return -1;
    }
    return static_cast<int>(syscall(SYS_linkat, fromDir, from, toDir, to, flags));
}

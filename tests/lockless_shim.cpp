// The lockless tests' seam: flock, link, renameat2, fsync, rename, unlink,
// clock_gettime and nanosleep of this test program go through here before
// the C library's, as the controls in lockless_shim.h say.
#include "lockless_shim.h"

#include <dlfcn.h>
#include <time.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/files.h"
#include "platform/headless/headless.h"

bool gRefuseLock = false;
bool gNoLinks = false;
std::function<void()> gAfterSync;
std::function<void()> gBeforeRename;
std::function<void()> gBeforeScratchUnlink;
std::function<void()> gAfterScratchUnlink;
bool gLockFileRemoved = false;
std::string gConsoleAtLockRemoval;
bool gHeldClock = false;
int64_t gHeldNanos = 0;
int gPauses = 0;
std::function<void()> gOnPause;

namespace {

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool IsScratch(const char* name) {
    return std::strcmp(name, "temp.txt") == 0 || std::strcmp(name, "settings.tmp") == 0;
}

}  // namespace

int RealRename(const char* from, const char* to) {
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

int RealUnlink(const char* name) {
    static const auto real = Next<int (*)(const char*)>("unlink");
    return real(name);
}

extern "C" int flock(int fd, int operation) {
    static const auto real = Next<int (*)(int, int)>("flock");
    if (gRefuseLock) {
        errno = ENOLCK;
        return -1;
    }
    return real(fd, operation);
}

extern "C" int link(const char* from, const char* to) {
    static const auto real = Next<int (*)(const char*, const char*)>("link");
    if (!gNoLinks) return real(from, to);
    errno = EPERM;
    return -1;
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned int flags) {
    static const auto real =
        Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    if (!gNoLinks) return real(fromFolder, from, toFolder, to, flags);
    errno = EINVAL;
    return -1;
}

extern "C" int fsync(int fd) {
    static const auto real = Next<int (*)(int)>("fsync");
    const int result = real(fd);
    if (gAfterSync) std::exchange(gAfterSync, nullptr)();
    return result;
}

extern "C" int rename(const char* from, const char* to) {
    if (gBeforeRename) std::exchange(gBeforeRename, nullptr)();
    return RealRename(from, to);
}

extern "C" int unlink(const char* name) {
    if (IsScratch(name) && gBeforeScratchUnlink) std::exchange(gBeforeScratchUnlink, nullptr)();
    const int result = RealUnlink(name);
    if (IsScratch(name) && gAfterScratchUnlink) std::exchange(gAfterScratchUnlink, nullptr)();
    if (std::strcmp(name, kLockFile) == 0 && result == 0) {
        gLockFileRemoved = true;
        gConsoleAtLockRemoval = HeadlessConsole();
    }
    return result;
}

extern "C" int clock_gettime(clockid_t clock, timespec* now) {
    static const auto real = Next<int (*)(clockid_t, timespec*)>("clock_gettime");
    if (!gHeldClock || clock != CLOCK_MONOTONIC) return real(clock, now);
    now->tv_sec = static_cast<time_t>(gHeldNanos / 1'000'000'000);
    now->tv_nsec = static_cast<long>(gHeldNanos % 1'000'000'000);
    return 0;
}

extern "C" int nanosleep(const timespec* length, timespec* left) {
    static const auto real = Next<int (*)(const timespec*, timespec*)>("nanosleep");
    if (!gHeldClock) return real(length, left);
    ++gPauses;
    gHeldNanos += static_cast<int64_t>(length->tv_sec) * 1'000'000'000 + length->tv_nsec;
    if (gOnPause) std::exchange(gOnPause, nullptr)();
    return 0;
}

// The Compose cache's directory: chosen, made and handed to libX11 before the
// input method opens. libX11 checks the cache against the Compose file's time
// and rewrites it when that changed or the cache is a day old.
#include "platform/sdl/compose_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

bool Absolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

bool IsDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

void UseComposeCache() {
    if (std::getenv("XCOMPOSECACHE") != nullptr) return;
    if (geteuid() == 0 || getuid() != geteuid() || getgid() != getegid()) return;
    const char* home = std::getenv("HOME");
    if (!Absolute(home) || IsDirectory(std::string(home) + "/.compose-cache")) return;
    const char* xdgCache = std::getenv("XDG_CACHE_HOME");
    std::string dir = Absolute(xdgCache) ? xdgCache : std::string(home) + "/.cache";
    // Each missing level is made the player's alone, as XDG asks; libX11 takes
    // no directory that others may write to.
    for (const char* level : {"/wriggle", "/compose"}) {
        mkdir(dir.c_str(), 0700);
        dir += level;
    }
    mkdir(dir.c_str(), 0700);
    if (IsDirectory(dir)) setenv("XCOMPOSECACHE", dir.c_str(), 0);
}

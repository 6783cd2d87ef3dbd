// wriggle-dir GAME_DIR OLD_DIR DATA_DIR PROGRAM [ARGUMENT...]: the `wriggle`
// command's last step. Opens, makes or takes over the player's game
// directory, enters it by its descriptor, refuses it unless it is the
// player's and closed to others, copies the missing shipped files in and
// starts the program there with the arguments given after it.
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "game_dir.h"

#ifndef SNAKE_COMMAND
#define SNAKE_COMMAND "wriggle"
#endif

namespace {

constexpr char kUsage[] = SNAKE_COMMAND "-dir: usage: " SNAKE_COMMAND
                                        "-dir GAME_DIR OLD_DIR DATA_DIR PROGRAM [ARGUMENT...] "
                                        "(absolute paths, the two directories side "
                                        "by side)\n";

bool IsAbsolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

std::string Parent(const std::string& path) {
    return path.substr(0, path.find_last_of('/'));
}

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

void Fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", SNAKE_COMMAND, message.c_str());
    std::exit(1);
}

int main(int argc, char** argv) {
    if (argc < 5 || !IsAbsolute(argv[1]) || !IsAbsolute(argv[2]) || !IsAbsolute(argv[4]) ||
        Parent(argv[1]) != Parent(argv[2])) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string dirPath = argv[1];
    const std::string program = argv[4];
    // What this program makes is the player's alone; the game gets the
    // caller's umask back.
    const mode_t umaskOfCaller = umask(077);

    const GameDir dir = OpenGameDirectory(dirPath, argv[2]);
    if (fchdir(dir.fd.get()) != 0) Fail("cannot enter the game directory '" + dir.path + "'");

    // From here on only the directory entered is used, by its descriptor and
    // by names in it: it must be the player's own and closed to every other
    // user, so that no one else can put a name into it while the files are
    // copied and the game runs.
    struct stat st {};
    if (fstat(dir.fd.get(), &st) != 0 || st.st_uid != geteuid())
        Fail("the game directory '" + dir.path +
             "' belongs to another user; the game does not run in it");
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        Fail("the game directory '" + dir.path +
             "' may be written by other users; 'chmod go-w' it to play");
    CopyMissingFiles(dir, argv[3]);

    // Without a desktop session the game reports that it found no graphics
    // and waits; this line says why.
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"))
        std::fputs(SNAKE_COMMAND
                   ": no desktop session found (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
                   stderr);
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) != nullptr) setenv("PWD", cwd, 1);
    umask(umaskOfCaller);
    // The program's own arguments are the ones after its path, and argv
    // ends with its null pointer.
    execv(program.c_str(), argv + 4);
    Fail("cannot start the game program '" + program + "'");
}

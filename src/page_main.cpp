// The page's program: the game, or with the arguments the page passes in
// (the replay link's run file, or "--daily") the replay program's runs,
// from the same game code. The desktop's game reads no arguments.
#include <string>
#include <vector>

#include "shell/main_loop.h"
#include "shell/replay.h"

int main(int argc, char** argv) {
    if (argc > 1) ReplayProgram(std::vector<std::string>(argv + 1, argv + argc));
    MainLoop();
}

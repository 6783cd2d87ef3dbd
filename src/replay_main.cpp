// The replay program's entry: plays a run file or the game of the day with
// the game's own code (the game itself reads no arguments).
#include <string>
#include <vector>

#include "shell/replay.h"

int main(int argc, char** argv) {
    ReplayProgram(std::vector<std::string>(argv + 1, argv + argc));
}

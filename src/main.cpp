// The program's entry: no arguments, no environment; the main loop never
// returns, it ends the process.
#include "shell/main_loop.h"

int main() {
    MainLoop();
}

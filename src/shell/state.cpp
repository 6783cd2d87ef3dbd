// The one definition of the program-wide state.
#include "shell/state.h"

ProgramState Program;

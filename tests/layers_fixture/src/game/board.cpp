// Fixture: the game knows the shared platform but its drawing.
#include <cstdint>

#include "game/board.h"
#include "platform/runtime.h"
#include "platform/timing.h"

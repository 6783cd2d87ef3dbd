// Fixture: the shell may use every layer above the backends.
#include <string>

#include "game/level.h"
#include "menu/menu.h"
#include "platform/graphics.h"
#include "screen/startup.h"
#include "shell/main_loop.h"

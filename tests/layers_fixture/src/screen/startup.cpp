// Fixture: the screen knows of the game only its board, rules and view.
#include "game/board.h"
#include "game/rules.h"
#include "game/view.h"
#include "platform/graphics.h"
#include "screen/startup.h"

// Fixture: the menu knows only the shared platform.
#include "menu/menu.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"

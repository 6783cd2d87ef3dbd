// Fixture: the page's backend knows the browser.
#include <emscripten.h>

#include "platform/backend.h"
#include "platform/web/canvas.h"

// Fixture: shared platform code knows the backend's seam, no backend.
#include "font_default_glyphs.inc"
#include "platform/backend.h"
#include "platform/graphics.h"

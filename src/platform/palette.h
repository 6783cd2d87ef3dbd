// The shades of the standard 16-colour palette, for the backends that show the
// screen buffer's palette indices.
#pragma once

#include <cstdint>

// The standard 16-colour palette as 0xAARRGGBB, indexed by palette index.
constexpr uint32_t kPaletteArgb[16] = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

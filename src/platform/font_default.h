// The 8 x 8 bitmap font of DEFAULT_FONT: all 256 code-page-437 glyphs, built
// into the program from a table read when the build is configured.
#pragma once

#include <cstdint>

// Rows of 8 pixels from top to bottom, the leftmost pixel in the high bit.
constexpr int kDefaultGlyphSize = 8;

// The eight rows of glyph `code`; for text.cpp and tests.
const uint8_t* DefaultFontGlyph(uint8_t code);

// The stroke fonts of SANS_SERIF_FONT and GOTHIC_FONT: Hershey glyphs read
// from .jhf files by a reader of our own, kept once loaded.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// Stroke glyphs cover the printable ASCII codes 32 to 126, in file order.
constexpr int kFirstStrokeChar = 32;
constexpr int kStrokeGlyphCount = 95;

// One vertex in font units (x to the right, y downwards, 0 at the glyph's
// centre line); `penUp` marks the break between two strokes.
struct StrokePoint {
    int8_t x;
    int8_t y;
    bool penUp;
};

struct StrokeGlyph {
    int left;   // left bound: the glyph's origin
    int right;  // right bound; the advance is right - left
    std::vector<StrokePoint> points;
};

struct StrokeFont {
    std::array<StrokeGlyph, kStrokeGlyphCount> glyphs;
};

// Parses the text of a .jhf file: each record is a 5-character id, a
// 3-character vertex count (the left/right pair included) and that many pairs
// of characters, a coordinate being the character minus 'R' and " R" lifting
// the pen; a record may go on over several lines. True when the first 95
// records were read whole; `font` is then filled in.
bool ParseStrokeFont(std::string_view text, StrokeFont* font);

// The font for SANS_SERIF_FONT or GOTHIC_FONT, loaded on the first call from
// the current directory or else the system's directory; nullptr when neither
// gives a valid file (the next call looks again). Called by settextstyle.
const StrokeFont* StrokeFontFor(int font);

// The icon's picture: seven by seven cells of the board with their red grid,
// one character a cell, drawn at any size.
#include "platform/icon_picture.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/palette.h"

namespace {

// Grid and outline red (4), field light green (10), snake green (2), food
// light magenta (13), walls black (0).
constexpr uint32_t kRed = kPaletteArgb[4];
constexpr uint32_t kClear = 0x00000000;

// The picture, one character a cell: '.' empty, 'S' snake, 'F' food, '#' wall.
constexpr int kCells = 7;
constexpr std::array<const char*, kCells> kPicture = {
    ".......",  //
    "..SSS.F",  //
    "..S...#",  //
    "..SSS.#",  //
    "....S.#",  //
    ".SSSS..",  //
    ".......",  //
};

uint32_t CellColour(char cell) {
    switch (cell) {
        case 'S':
            return kPaletteArgb[2];
        case 'F':
            return kPaletteArgb[13];
        case '#':
            return kPaletteArgb[0];
        default:
            return kPaletteArgb[10];
    }
}

}  // namespace

// The board with cells of `pitch` pixels, `line` of them the red line at a
// cell's left and top, and a closing line at the right and bottom; centred on
// a clear (maskable: black) square of `size` pixels.
std::vector<uint32_t> DrawIcon(int size, bool maskable) {
    const int pitch = maskable ? size / 13 : size / 8;
    const int line = std::max(1, size / 64);
    const int board = kCells * pitch + line;
    const int origin = (size - board) / 2;
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size,
                                 maskable ? kPaletteArgb[0] : kClear);
    for (int y = 0; y < board; ++y) {
        for (int x = 0; x < board; ++x) {
            const bool onLine = x % pitch < line || y % pitch < line;
            const uint32_t colour = onLine ? kRed : CellColour(kPicture[y / pitch][x / pitch]);
            pixels[static_cast<size_t>(origin + y) * size + origin + x] = colour;
        }
    }
    return pixels;
}

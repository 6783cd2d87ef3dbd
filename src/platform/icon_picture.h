// The program's icon as pixels: a snake heading for its food on the game's
// board, in the game's palette. Drawn by the window (its X icon) and by the
// icon drawer that wrote install/icons; no display needed.
#pragma once

#include <cstdint>
#include <vector>

// The icon of `size` x `size` pixels (size a multiple of 8, at least 16) as
// 0xAARRGGBB values, rows top to bottom; the corners round the board clear.
// A `maskable` icon (the page's manifest) is black to its edges, its board
// inside the middle circle of 80 % that any mask leaves whole.
std::vector<uint32_t> DrawIcon(int size, bool maskable = false);

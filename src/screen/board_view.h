// Painting the board: each of the 2000 cells as a 7 x 7 square in its code's
// colour, inside the grid of the game screen.
#pragma once

#include "game/board.h"

// Paints the board's cells, column by column, one setfillstyle and one bar
// each, in game viewport coordinates, so that the screen shows every cell as a
// whole repaint would. A cell whose code is the one this call painted there
// last time is skipped, as long as nothing else has drawn, cleared the screen,
// set the viewport or started graphics since: otherwise all 2000 are painted.
// Leaves the fill style at the last cell's colour. Called after every tick
// that does not end the game, and at set-up.
void DrawBoard(const Board& board);
#ifdef SNAKE_TEST_HOOKS
// Test hook (test builds only): with `on` false every DrawBoard paints all
// 2000 cells, as with no memory of painted cells; true (the default) skips the
// unchanged ones again.
void SetBoardPaintMemory(bool on);
#endif

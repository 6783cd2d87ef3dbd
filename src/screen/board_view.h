// Painting the board: each of the 2000 cells as a 7 x 7 square in its code's
// colour, inside the grid of the game screen.
#pragma once

#include "game/board.h"

// Paints every cell, column by column, one setfillstyle and one bar each, in
// game viewport coordinates. Leaves the fill style at the last cell's colour.
// Called after every tick that does not end the game, and at set-up.
void DrawBoard(const Board& board);

// Painting the board: DrawBoard of game/view.h, each of the 2000 cells as a
// 7 x 7 square in its code's colour, inside the grid of the game screen.
#pragma once

#ifdef SNAKE_TEST_HOOKS
// Test hook (test builds only): with `on` false every DrawBoard paints all
// 2000 cells, as with no memory of painted cells; true (the default) skips the
// unchanged ones again.
void SetBoardPaintMemory(bool on);
#endif

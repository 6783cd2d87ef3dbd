// Painting the board: every cell as a 7 x 7 square in its code's colour,
// leaving the grid lines between the squares alone.
#include "screen/board_view.h"

#include "platform/graphics.h"
#include "screen/startup.h"

namespace {

int CellColour(CellCode code) {
    switch (code) {
        case CellCode::Empty:
            return LIGHTGREEN;
        case CellCode::Wall:
            return BLACK;
        case CellCode::Snake:
            return GREEN;
        case CellCode::Food:
            return LIGHTMAGENTA;
    }
    return LIGHTGREEN;
}

}  // namespace

void DrawBoard(const Board& board) {
    for (int x = 1; x <= kBoardCols; ++x) {
        for (int y = 1; y <= kBoardRows; ++y) {
            setfillstyle(SOLID_FILL, CellColour(board.at(x, y)));
            bar((x - 1) * kCellSize + 1, (y - 1) * kCellSize + 1, x * kCellSize - 1,
                y * kCellSize - 1);
        }
    }
}

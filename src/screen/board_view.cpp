// Painting the board: every cell as a 7 x 7 square in its code's colour,
// leaving the grid lines between the squares alone; cells whose code is still
// the one last painted there are skipped while nothing else has drawn.
#include "screen/board_view.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "game/view.h"
#include "platform/graphics.h"
#include "screen/startup.h"

namespace {

// The codes last painted into the cells, valid while the drawing count is
// still the one after that paint: no other drawing, clearing, viewport change
// or new start of graphics has come between.
struct PaintedBoard {
    std::array<CellCode, kBoardCols * kBoardRows> codes{};
    uint64_t drawingCount = 0;
    bool known = false;
};

PaintedBoard gPainted;
// Whether unchanged cells are skipped; only the test builds can turn it off.
#ifdef SNAKE_TEST_HOOKS
bool gMemoryOn = true;
#else
constexpr bool gMemoryOn = true;
#endif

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

void PaintCell(const Board& board, int x, int y) {
    setfillstyle(SOLID_FILL, CellColour(board.at(x, y)));
    bar((x - 1) * kCellSize + 1, (y - 1) * kCellSize + 1, x * kCellSize - 1, y * kCellSize - 1);
}

}  // namespace

void DrawBoard(const Board& board) {
    const bool known = gMemoryOn && gPainted.known && gPainted.drawingCount == DrawingCount();
    for (int x = 1; x <= kBoardCols; ++x) {
        // Cell (x, y) is byte (x - 1) * 40 + (y - 1): a column is 40 bytes.
        const CellCode* column = board.cells.data() + (x - 1) * kBoardRows;
        CellCode* painted = gPainted.codes.data() + (x - 1) * kBoardRows;
        if (known && std::memcmp(column, painted, kBoardRows) == 0) continue;
        for (int y = 1; y <= kBoardRows; ++y) {
            if (known && painted[y - 1] == column[y - 1]) continue;
            PaintCell(board, x, y);
        }
        std::memcpy(painted, column, kBoardRows);
    }
    // The fill style a whole repaint leaves: the last cell's colour.
    setfillstyle(SOLID_FILL, CellColour(board.at(kBoardCols, kBoardRows)));
    gPainted.known = true;
    gPainted.drawingCount = DrawingCount();
}

#ifdef SNAKE_TEST_HOOKS
void SetBoardPaintMemory(bool on) {
    gMemoryOn = on;
}
#endif

// Fuzz target: a labyrinth record laid out on a board. Any 200 bytes as
// record 1 of "labirint.dat", on a board of left-over bytes: every cell ends
// as one of the four codes; the walls are exactly the cells of the record's
// whole on-board rectangles, less the snake's; the snake lies in row 3 from
// column 3 to 6; one food lies on a free cell while there is one; the picture
// shows each cell's colour; the game's memory goes back to its mark.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "cell_colours.h"
#include "fuzz_support.h"
#include "game/board.h"
#include "game/level.h"
#include "game/rules.h"
#include "platform/arena.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "screen/game_screen.h"
#include "screen/startup.h"

namespace {

constexpr int kCorner = 10;  // the game viewport's corner on the screen

using Cells = std::array<std::array<bool, kBoardRows + 1>, kBoardCols + 1>;

// The cells the record walls in: each rectangle with X1 not 0 whose four
// coordinates all lie on the board, corners in either order.
Cells ModelWalls(const LevelRecord& record) {
    Cells walls{};
    for (std::size_t r = 0; r < record.size(); r += 4) {
        const int x1 = record[r], y1 = record[r + 1], x2 = record[r + 2], y2 = record[r + 3];
        if (x1 == 0) continue;
        const bool onBoard = std::max(x1, x2) <= kBoardCols && std::min(x1, x2) >= 1 &&
                             std::max(y1, y2) <= kBoardRows && std::min(y1, y2) >= 1;
        if (!onBoard) continue;
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
            for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
                walls[x][y] = true;
        }
    }
    return walls;
}

bool IsStartSnake(int x, int y) {
    return y == kStartRow && x >= kStartTailColumn && x <= kStartHeadColumn;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    LevelRecord record{};
    std::memcpy(record.data(), data, std::min(size, record.size()));
    const uint8_t leftOver = size > record.size() ? data[record.size()] : 0xA5;
    EnterScratchFolder();
    HeadlessReset();
    WriteBytes(kLevelFile,
               std::string(reinterpret_cast<const char*>(record.data()), record.size()));
    WriteBytes(kSettingsFile, "\x01\x05");
    WriteBytes(kTableFile, "100\r\n");

    SnakeNode* head = nullptr;
    SnakeNode* tail = nullptr;
    Board* board = nullptr;
    const std::size_t inUse = HeapInUse();
    HeapMarkType mark = 0;
    try {
        StartGraphics();
        DrawGameScreen();
        mark = MarkHeap();
        board = NewBlock<Board>();
        std::memset(board->cells.data(), leftOver, board->cells.size());
        LoadLevel(*board, 1, head, tail);
    } catch (const ProcessExit&) {
        Check(false, "a level record failed to load");
    }

    // The cells: walls, the snake, at most one food, the rest empty.
    const Cells walls = ModelWalls(record);
    int food = 0;
    int free = 0;
    for (int x = 1; x <= kBoardCols; ++x) {
        for (int y = 1; y <= kBoardRows; ++y) {
            const CellCode code = board->at(x, y);
            Check(static_cast<uint8_t>(code) <= 3, "a cell holds no cell code");
            const int px = kCorner + (x - 1) * kCellSize + kCellSize / 2;
            const int py = kCorner + (y - 1) * kCellSize + kCellSize / 2;
            Check(ScreenPixel(px, py) == CellColourOf(code), "a cell is painted in another colour");
            if (IsStartSnake(x, y)) {
                Check(code == CellCode::Snake, "the snake is not laid out");
                continue;
            }
            if (walls[x][y]) {
                Check(code == CellCode::Wall, "a rectangle's cell is no wall");
                continue;
            }
            ++free;
            food += code == CellCode::Food ? 1 : 0;
            Check(code == CellCode::Empty || code == CellCode::Food, "a free cell is walled");
        }
    }
    Check(food == (free > 0 ? 1 : 0), "not one food on a board with a free cell");

    // The snake's list, tail to head.
    const SnakeNode* node = tail;
    for (int x = kStartTailColumn; x <= kStartHeadColumn; ++x) {
        Check(node != nullptr && node->X == x && node->Y == kStartRow, "the snake's list is wrong");
        Check((node == head) == (x == kStartHeadColumn), "the head is not the last node");
        node = node->Next;
    }
    Check(node == nullptr, "the head has a successor");

    ReleaseHeap(mark);
    Check(HeapInUse() == inUse, "the game's memory is not back at its mark");
    return 0;
}

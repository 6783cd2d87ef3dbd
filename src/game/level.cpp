// Level loading and game set-up: the labyrinth's 200-byte record from
// "labirint.dat" becomes the board's walls; then the starting snake, the first
// food, the board's picture and the three status values.
#include "game/level.h"

#include <string>
#include <utility>

#include "game/view.h"
#include "platform/arena.h"
#include "platform/files.h"
#include "platform/numtext.h"
#include "platform/replay_record.h"
#include "platform/runtime.h"

namespace {

constexpr int kWallRects = kLevelRecordSize / 4;
static_assert(kRunLabyrinthBytes == kLevelRecordSize, "a run hashes the whole labyrinth record");

bool OnBoard(int x, int y) {
    return x >= 1 && x <= kBoardCols && y >= 1 && y <= kBoardRows;
}

// Every cell Empty, then each used rectangle's cells Wall.
void LayWalls(Board& board, const LevelRecord& record) {
    board.cells.fill(CellCode::Empty);
    for (int r = 0; r < kWallRects; ++r) {
        int x1 = record[r * 4];
        int y1 = record[r * 4 + 1];
        int x2 = record[r * 4 + 2];
        int y2 = record[r * 4 + 3];
        if (x1 == 0) continue;
        if (!OnBoard(x1, y1) || !OnBoard(x2, y2)) continue;
        if (x1 > x2) std::swap(x1, x2);
        if (y1 > y2) std::swap(y1, y2);
        for (int x = x1; x <= x2; ++x) {
            for (int y = y1; y <= y2; ++y)
                board.at(x, y) = CellCode::Wall;
        }
    }
}

// Appends the node (x, kStartRow) after `last` and marks its cell.
SnakeNode* LayNode(Board& board, SnakeNode* last, uint8_t x) {
    board.at(x, kStartRow) = CellCode::Snake;
    SnakeNode* node = NewNode(x, kStartRow);
    if (last != nullptr) last->Next = node;
    return node;
}

}  // namespace

void LoadLevel(Board& board, uint16_t labyrinth, SnakeNode*& head, SnakeNode*& tail) {
    FailurePlace place{"LoadLevel"};
    RecordFile file;
    file.OpenExisting(kLevelFile, kLevelRecordSize);
    // The record number is 16-bit: labyrinth 0 asks for record 65535, which no
    // level file holds whole, so the read fails.
    file.Seek(static_cast<uint16_t>(labyrinth - 1));
    LevelRecord* record = NewBlock<LevelRecord>();
    file.Read(record->data());
    file.Close();
    RunLabyrinth(record->data());
    SetupGame(board, *record, head, tail);
    FreeBlock(record);
}

void SetupGame(Board& board, const LevelRecord& record, SnakeNode*& head, SnakeNode*& tail) {
    FailurePlace place{"SetupGame"};
    LayWalls(board, record);

    // The snake in row 3, from the tail at column 3 to the head at column 6.
    tail = LayNode(board, nullptr, kStartTailColumn);
    SnakeNode* last = tail;
    for (uint8_t x = kStartTailColumn + 1; x < kStartHeadColumn; ++x)
        last = LayNode(board, last, x);
    head = LayNode(board, last, kStartHeadColumn);

    PlaceFood(board);
    DrawBoard(board);

    // The status values: score 0, the table's best line as stored, the speed.
    DrawStatusValue(StatusValue::Score, "0");

    TextFile table;
    table.OpenRead(kTableFile);
    // A replay shows the values its player saw, a game of the day its own.
    std::string best = table.ReadLine();
    RunShownBest(best);
    DrawStatusValue(StatusValue::HighScore, best);
    table.Close();

    RecordFile settings;
    settings.OpenExisting(kSettingsFile, 1);
    settings.Seek(1);
    uint8_t speed = 0;
    settings.Read(&speed);
    RunShownSpeed(speed);
    DrawStatusValue(StatusValue::SpeedLevel, IntToText(speed));
    settings.Close();
}

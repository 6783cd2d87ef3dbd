// The board's and the snake's small operations: food on a random empty cell,
// the tail dropped as the snake advances, nodes from the per-game heap area.
#include "game/board.h"

#include <algorithm>

#include "platform/arena.h"
#include "platform/timing.h"

void PlaceFood(Board& board) {
    // A full board has nowhere to put food; drawing positions would never end.
    if (std::find(board.cells.begin(), board.cells.end(), CellCode::Empty) == board.cells.end()) {
        return;
    }
    for (;;) {
        const int x = Random(kBoardCols) + 1;
        const int y = Random(kBoardRows) + 1;
        if (board.at(x, y) == CellCode::Empty) {
            board.at(x, y) = CellCode::Food;
            return;
        }
    }
}

void DropTail(SnakeNode*& tail) {
    SnakeNode* old = tail;
    tail = old->Next;
    FreeBlock(old);
}

SnakeNode* NewNode(uint8_t x, uint8_t y) {
    SnakeNode* node = NewBlock<SnakeNode>();
    node->X = x;
    node->Y = y;
    node->Next = nullptr;
    return node;
}

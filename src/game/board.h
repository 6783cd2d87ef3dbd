// The board of cell codes and the snake, a list of cells from tail to head;
// placing food and dropping the tail.
#pragma once

#include <array>
#include <cstdint>

#include "game/rules.h"

enum class CellCode : uint8_t { Empty = 0, Wall = 1, Snake = 2, Food = 3 };

// 2000 cells, column-major: cell (X, Y), 1-based, is byte (X-1)*40 + (Y-1).
// Allocated per game from the heap area and not cleared there.
struct Board {
    std::array<CellCode, kBoardCols * kBoardRows> cells;
    CellCode& at(int x, int y) { return cells[(x - 1) * kBoardRows + (y - 1)]; }
    CellCode at(int x, int y) const { return cells[(x - 1) * kBoardRows + (y - 1)]; }
};

// One cell of the snake; Next points towards the head, null at the head.
struct SnakeNode {
    uint8_t X;
    uint8_t Y;
    SnakeNode* Next;
};

// Puts one Food on a random Empty cell, drawing the column before the row on
// every try. Places nothing on a board without an Empty cell.
void PlaceFood(Board& board);
// Moves Tail to the old tail's Next and frees the old tail node; the board is
// left alone (the caller clears the cell first).
void DropTail(SnakeNode*& tail);
// A new node (x, y) with a null Next, from the heap area; an allocation that
// cannot be met ends the process with 203.
SnakeNode* NewNode(uint8_t x, uint8_t y);

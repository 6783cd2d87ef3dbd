// Level loading and game set-up: the labyrinth's 200-byte record, the walls it
// describes, the starting snake, the first food and the status values.
#pragma once

#include <array>
#include <cstdint>

#include "game/board.h"

using LevelRecord = std::array<uint8_t, kLevelRecordSize>;

// Reads record Labyrinth - 1 of "labirint.dat" and calls SetupGame; `head` and
// `tail` receive the snake's ends. Called by StartGame on a fresh board.
void LoadLevel(Board& board, uint16_t labyrinth, SnakeNode*& head, SnakeNode*& tail);
// Lays out the record's walls (50 rectangles X1, Y1, X2, Y2; X1 0 unused),
// the four-cell snake in row 3, the first food; paints the board and writes the
// score 0, the table's first line and the stored speed level (in a replay or
// a game of the day, the run's own best line and speed).
void SetupGame(Board& board, const LevelRecord& record, SnakeNode*& head, SnakeNode*& tail);

// Step resolution: what the cell under a new head means.
#pragma once

#include <cstdint>

#include "game/board.h"

// Resolves the move whose node `head` the loop has just appended: advance,
// eat (grow, new food, 9 points, score box redrawn) or crash (GameOver).
// Returns true when the game is over.
bool StepSnake(SnakeNode* head, SnakeNode*& tail, Board& board, uint16_t& score);

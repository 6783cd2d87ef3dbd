// One game: the first key, then tick by tick a move, a repaint, the speed
// level's delay and at most one key, until Esc or a crash.
#pragma once

#include <cstdint>

#include "game/board.h"

// The Delay argument of one tick at `speedLevel`; above 9 plays as 9.
uint16_t TickDelay(uint8_t speedLevel);
// Plays until Esc is in force after a tick's key read or a step ends the game.
// Works on its own copies of the pointers and of `score`. Called by StartGame.
void RunGame(SnakeNode* head, SnakeNode* tail, Board& board, uint8_t speedLevel, uint16_t score);

// The program-wide state that outlives a pass of the main loop: the settings
// pair, the game's board and snake ends, the heap mark, the line buffer and
// the last key. One struct, defined in state.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "game/board.h"
#include "platform/arena.h"

struct ProgramState {
    // The settings pair as read from or saved to "settings.dat".
    uint8_t Labyrinth = 0;
    uint8_t SpeedLevel = 0;
    // Valid only during a game, between the heap mark and its release.
    Board* GameBoard = nullptr;
    SnakeNode* Head = nullptr;
    SnakeNode* Tail = nullptr;
    HeapMarkType HeapMark = 0;
    // The last text line read by a viewer (at most 255 characters).
    std::string Line;
    // The last key code read by the settings screen or a viewer.
    uint8_t Key = 0;
};

// Lent by the main loop to the screens it runs.
extern ProgramState Program;

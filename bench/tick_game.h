// The game both tick benchmarks play: a game screen, a board with a wall and
// a food, the four-cell snake in row 3, and a step to the right that always
// enters an empty cell. Header-only, for the benchmark programs.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "game/board.h"
#include "game/step.h"
#include "screen/game_screen.h"
#include "screen/startup.h"

struct TickGame {
    Board board{};
    SnakeNode* head = nullptr;
    SnakeNode* tail = nullptr;
    uint16_t score = 0;
};

// Draws the game screen and lays out the board and snake; graphics must be
// available (the headless backend reset, or the window).
inline void SetUpTickGame(TickGame& game) {
    StartGraphics();
    DrawGameScreen();
    game.board.cells.fill(CellCode::Empty);
    for (int x = 10; x <= 40; ++x)
        game.board.at(x, 20) = CellCode::Wall;
    game.board.at(25, 30) = CellCode::Food;
    game.tail = NewNode(3, 3);
    SnakeNode* last = game.tail;
    for (uint8_t x = 4; x <= 6; ++x)
        last = last->Next = NewNode(x, 3);
    game.head = last;
    for (int x = 3; x <= 6; ++x)
        game.board.at(x, 3) = CellCode::Snake;
}

// The move to the right along row 3, through the edge: always an empty cell.
inline void StepRight(TickGame& game) {
    const uint8_t x = game.head->X >= kBoardCols ? 1 : game.head->X + 1;
    SnakeNode* node = NewNode(x, game.head->Y);
    game.head->Next = node;
    game.head = node;
    benchmark::DoNotOptimize(StepSnake(game.head, game.tail, game.board, game.score));
}

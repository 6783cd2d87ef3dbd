// One game tick's own work on the headless backend: the step of a snake
// moving into an empty cell plus the repaint of all 2000 cells, and each of
// the two alone. The tick's delay is not part of it.
#include <benchmark/benchmark.h>

#include "game/board.h"
#include "game/step.h"
#include "platform/headless/headless.h"
#include "screen/board_view.h"
#include "screen/game_screen.h"
#include "screen/startup.h"

namespace {

struct Game {
    Board board{};
    SnakeNode* head = nullptr;
    SnakeNode* tail = nullptr;
    uint16_t score = 0;
};

// A game screen and a board with walls and food, the snake in row 3.
void SetUpTickGame(Game& game) {
    HeadlessReset();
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
void StepRight(Game& game) {
    const uint8_t x = game.head->X >= kBoardCols ? 1 : game.head->X + 1;
    SnakeNode* node = NewNode(x, game.head->Y);
    game.head->Next = node;
    game.head = node;
    benchmark::DoNotOptimize(StepSnake(game.head, game.tail, game.board, game.score));
}

void BM_Tick(benchmark::State& state) {
    Game game;
    SetUpTickGame(game);
    for (auto _ : state) {
        StepRight(game);
        DrawBoard(game.board);
    }
}
BENCHMARK(BM_Tick);

void BM_Repaint(benchmark::State& state) {
    Game game;
    SetUpTickGame(game);
    for (auto _ : state)
        DrawBoard(game.board);
}
BENCHMARK(BM_Repaint);

void BM_Step(benchmark::State& state) {
    Game game;
    SetUpTickGame(game);
    for (auto _ : state)
        StepRight(game);
}
BENCHMARK(BM_Step);

}  // namespace

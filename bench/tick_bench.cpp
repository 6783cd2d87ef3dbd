// One game tick's own work on the headless backend: the step of a snake
// moving into an empty cell plus the board's repaint, which paints the cells
// that changed; each of the two alone; and a whole repaint of all 2000 cells,
// as after anything else drew. The tick's delay is not part of it.
#include <benchmark/benchmark.h>

#include "game/view.h"
#include "platform/headless/headless.h"
#include "screen/board_view.h"
#include "tick_game.h"

namespace {

void BM_Tick(benchmark::State& state) {
    TickGame game;
    HeadlessReset();
    SetUpTickGame(game);
    for (auto _ : state) {
        StepRight(game);
        DrawBoard(game.board);
    }
}
BENCHMARK(BM_Tick);

void BM_Repaint(benchmark::State& state) {
    TickGame game;
    HeadlessReset();
    SetUpTickGame(game);
    for (auto _ : state)
        DrawBoard(game.board);
}
BENCHMARK(BM_Repaint);

void BM_WholeRepaint(benchmark::State& state) {
    TickGame game;
    HeadlessReset();
    SetUpTickGame(game);
    SetBoardPaintMemory(false);
    for (auto _ : state)
        DrawBoard(game.board);
    SetBoardPaintMemory(true);
}
BENCHMARK(BM_WholeRepaint);

void BM_Step(benchmark::State& state) {
    TickGame game;
    HeadlessReset();
    SetUpTickGame(game);
    for (auto _ : state)
        StepRight(game);
}
BENCHMARK(BM_Step);

}  // namespace

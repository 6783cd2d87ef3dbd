// One game tick's own work on the headless backend: the step of a snake
// moving into an empty cell plus the board's repaint, which paints the cells
// that changed; each of the two alone; and a whole repaint of all 2000 cells,
// as after anything else drew; and the tick with the run's record kept (a
// tick counted, a key every few ticks noted), beside the record alone. The
// tick's delay is not part of it.
#include <benchmark/benchmark.h>

#include "game/view.h"
#include "platform/headless/headless.h"
#include "platform/replay_record.h"
#include "platform/timing.h"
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

// A player's key every 8 ticks: more than any player types at level 9.
constexpr int kTicksPerKey = 8;

void BM_TickRecorded(benchmark::State& state) {
    TickGame game;
    HeadlessReset();
    SetUpTickGame(game);
    Randomize();
    int ticks = 0;
    for (auto _ : state) {
        StepRight(game);
        DrawBoard(game.board);
        RunTick();
        if (++ticks % kTicksPerKey == 0) RecordKey(77);
    }
}
BENCHMARK(BM_TickRecorded);

void BM_RecordAlone(benchmark::State& state) {
    HeadlessReset();
    Randomize();
    int ticks = 0;
    for (auto _ : state) {
        RunTick();
        if (++ticks % kTicksPerKey == 0) RecordKey(77);
    }
    benchmark::DoNotOptimize(CurrentRun().keys.size());
}
BENCHMARK(BM_RecordAlone);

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

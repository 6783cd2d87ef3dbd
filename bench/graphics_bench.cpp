// Speed of the drawing services on the headless backend: a whole board of
// 2000 cells as the game repaints it each tick, the field's grid of lines and
// a menu item in the sans-serif stroke font at size 7.
#include <benchmark/benchmark.h>

#include "platform/graphics.h"
#include "platform/headless/headless.h"

namespace {

void StartGraphics() {
    HeadlessReset();
    int driver = DETECT;
    int mode = 0;
    initgraph(&driver, &mode, "");
}

// 2000 fill-style selections and 7 x 7 bars in the game viewport.
void BM_BoardOfBars(benchmark::State& state) {
    StartGraphics();
    setviewport(10, 10, 639, 479, true);
    constexpr int kColors[] = {LIGHTGREEN, BLACK, GREEN, LIGHTMAGENTA};
    for (auto _ : state) {
        for (int x = 1; x <= 50; ++x) {
            for (int y = 1; y <= 40; ++y) {
                setfillstyle(SOLID_FILL, kColors[(x * 7 + y) & 3]);
                bar((x - 1) * 8 + 1, (y - 1) * 8 + 1, x * 8 - 1, y * 8 - 1);
            }
        }
        benchmark::DoNotOptimize(ScreenPixels()[11 * kScreenWidth + 11]);
    }
    state.counters["bars"] = benchmark::Counter(2000.0 * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BoardOfBars);

// The frame's 49 vertical and 39 horizontal grid lines.
void BM_GridLines(benchmark::State& state) {
    StartGraphics();
    setviewport(10, 10, 639, 479, true);
    setcolor(RED);
    for (auto _ : state) {
        for (int i = 1; i < 50; ++i)
            line(i * 8, 0, i * 8, 320);
        for (int i = 1; i < 40; ++i)
            line(0, i * 8, 400, i * 8);
        benchmark::DoNotOptimize(ScreenPixels()[18 * kScreenWidth + 18]);
    }
}
BENCHMARK(BM_GridLines);

// Diagonal lines, which go through the general stepping path.
void BM_DiagonalLines(benchmark::State& state) {
    StartGraphics();
    setcolor(WHITE);
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i)
            line(0, i * 7, 639, 479 - i * 7);
        benchmark::DoNotOptimize(ScreenPixels()[240 * kScreenWidth + 320]);
    }
}
BENCHMARK(BM_DiagonalLines);

// One menu item as the menu draws and erases it.
void BM_StrokeTextStartGame(benchmark::State& state) {
    StartGraphics();
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 7);
    setcolor(RED);
    for (auto _ : state) {
        outtextxy(30, 30, "Start Game");
        benchmark::DoNotOptimize(ScreenPixels()[60 * kScreenWidth + 60]);
    }
}
BENCHMARK(BM_StrokeTextStartGame);

// A status value in the bitmap font.
void BM_BitmapTextScore(benchmark::State& state) {
    StartGraphics();
    setcolor(WHITE);
    for (auto _ : state) {
        outtextxy(433, 31, "1234");
        benchmark::DoNotOptimize(ScreenPixels()[31 * kScreenWidth + 433]);
    }
}
BENCHMARK(BM_BitmapTextScore);

}  // namespace

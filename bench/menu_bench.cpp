// Speed of drawing the main menu on the headless backend: the six items in
// gothic and item 0's highlight in sans-serif at size 7, as each pass of the
// main loop draws them.
#include <benchmark/benchmark.h>

#include "menu/menu.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"

namespace {

const MenuItems kMain = {MakeMenuItem("Start Game"), MakeMenuItem("Settings"),
                         MakeMenuItem("High score"), MakeMenuItem("Help"),
                         MakeMenuItem("Exit"),       MakeMenuItem("")};

void StartScreen() {
    HeadlessReset();
    int driver = DETECT;
    int mode = 0;
    initgraph(&driver, &mode, "");
}

// The whole menu as the player first sees it: RunMenu draws the items and the
// highlight, then a scripted Esc returns at once.
void BM_MainMenu(benchmark::State& state) {
    StartScreen();
    for (auto _ : state) {
        HeadlessKeys({Keystroke{27, 1}});
        benchmark::DoNotOptimize(RunMenu(kMain, 20, 20, 7, 4));
    }
}
BENCHMARK(BM_MainMenu)->Unit(benchmark::kMicrosecond);

// The six gothic items alone.
void BM_MenuItems(benchmark::State& state) {
    StartScreen();
    for (auto _ : state) {
        DrawMenuItems(kMain, 20, 20, 7);
        benchmark::DoNotOptimize(ScreenPixels()[40 * kScreenWidth + 40]);
    }
}
BENCHMARK(BM_MenuItems)->Unit(benchmark::kMicrosecond);

}  // namespace

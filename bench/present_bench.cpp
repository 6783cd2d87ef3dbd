// Cost of showing a frame in the desktop window: the palette conversion to
// ARGB (for surfaces of another depth), the palette lookup and scale into the
// window surface, the present alone, the whole BackendShow of a frame changed
// on every row and on one row, and one game tick with its present, also with
// its changes in one board row and in two far apart.
// Run under a display (measure.sh and present_sizes.sh start Xvfb); without
// one it uses SDL's invisible driver, which measures only the conversion and
// copies. With --full-screen the window is made full screen first (F11).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "game/view.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/sdl/window.h"
#include "tick_game.h"

namespace {

// A full 640 x 480 frame using every palette index, changed a little per call.
std::array<uint8_t, kScreenWidth * kScreenHeight> gFrame;

void FillFrame() {
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            gFrame[y * kScreenWidth + x] = static_cast<uint8_t>((x / 8 + y / 8) & 15);
        }
    }
}

constexpr RowBand kAllRows{0, kScreenHeight};

// Changes one pixel: one row of the frame differs from the last one shown.
// Returns that row.
RowBand TouchOneRow(int64_t i) {
    const size_t at = (i * 997) % gFrame.size();
    gFrame[at] ^= 1;
    const int y = static_cast<int>(at / kScreenWidth);
    return RowBand{y, y + 1};
}

// Changes one pixel in every row: the whole picture is rewritten and shown.
void TouchEveryRow(int64_t i) {
    const int x = static_cast<int>(i % kScreenWidth);
    for (int y = 0; y < kScreenHeight; ++y)
        gFrame[y * kScreenWidth + x] ^= 1;
}

void BM_ConvertOnly(benchmark::State& state) {
    std::vector<uint32_t> out(kScreenWidth * kScreenHeight);
    int64_t i = 0;
    for (auto _ : state) {
        TouchOneRow(i++);
        ConvertFrame(gFrame.data(), kScreenHeight, out.data(), kScreenWidth * 4);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ConvertOnly)->Unit(benchmark::kMicrosecond);

// Palette lookup and scale of all 480 rows into the window surface.
void BM_ConvertAndUpload(benchmark::State& state) {
    int64_t i = 0;
    for (auto _ : state) {
        TouchEveryRow(i++);
        UploadFrame(gFrame.data(), kScreenHeight, &kAllRows, 1);
    }
    PresentFrame(true);
}
BENCHMARK(BM_ConvertAndUpload)->Unit(benchmark::kMicrosecond);

// Showing the whole window surface, as after an exposure.
void BM_PresentOnly(benchmark::State& state) {
    UploadFrame(gFrame.data(), kScreenHeight, &kAllRows, 1);
    for (auto _ : state)
        PresentFrame(true);
}
BENCHMARK(BM_PresentOnly)->Unit(benchmark::kMicrosecond);

void BM_BackendShowFullFrame(benchmark::State& state) {
    int64_t i = 0;
    for (auto _ : state) {
        TouchEveryRow(i++);
        BackendShow(gFrame.data(), kScreenHeight, &kAllRows, 1);
    }
}
BENCHMARK(BM_BackendShowFullFrame)->Unit(benchmark::kMicrosecond);

void BM_BackendShowOneRowChanged(benchmark::State& state) {
    int64_t i = 0;
    for (auto _ : state) {
        const RowBand row = TouchOneRow(i++);
        BackendShow(gFrame.data(), kScreenHeight, &row, 1);
    }
}
BENCHMARK(BM_BackendShowOneRowChanged)->Unit(benchmark::kMicrosecond);

// One game tick as the window sees it: the step, the repaint of all 2000
// cells and the present of the resulting frame.
void BM_TickWithPresent(benchmark::State& state) {
    TickGame game;
    SetUpTickGame(game);
    ShowChangedScreen();
    for (auto _ : state) {
        StepRight(game);
        DrawBoard(game.board);
        ShowChangedScreen();
    }
}
BENCHMARK(BM_TickWithPresent)->Unit(benchmark::kMicrosecond);

// A tick whose changes lie in the board rows `state.range(0)` and
// `state.range(1)`: a head cell appears in the one and a tail cell goes in
// the other, as when the snake's ends lie far apart; then the repaint and the
// present. Rows 3 and 3 is the one-row case to compare with.
void BM_TickChangingRows(benchmark::State& state) {
    TickGame game;
    SetUpTickGame(game);
    const int headRow = static_cast<int>(state.range(0));
    const int tailRow = static_cast<int>(state.range(1));
    for (int x = 1; x <= kBoardCols; ++x)
        game.board.at(x, tailRow) = CellCode::Snake;
    DrawBoard(game.board);
    ShowChangedScreen();
    int64_t i = 0;
    for (auto _ : state) {
        const int x = static_cast<int>(i++ % kBoardCols) + 1;
        CellCode& head = game.board.at(x, headRow);
        head = head == CellCode::Snake ? CellCode::Empty : CellCode::Snake;
        CellCode& tail = game.board.at(kBoardCols + 1 - x, tailRow);
        tail = tail == CellCode::Snake ? CellCode::Empty : CellCode::Snake;
        DrawBoard(game.board);
        ShowChangedScreen();
    }
}
BENCHMARK(BM_TickChangingRows)
    ->Args({3, 3})
    ->Args({1, 40})
    ->ArgNames({"head", "tail"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The invisible driver is acceptable here; the game itself refuses it.
    setenv("SNAKE_ALLOW_OFFSCREEN", "1", 0);
    int maxX = 0;
    int maxY = 0;
    if (BackendOpenScreen(&maxX, &maxY) != grOk) {
        std::fprintf(stderr, "present_bench: no screen\n");
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) != "--full-screen") continue;
        ToggleFullScreen();
        // The window system's answer (the new size) comes in the waits.
        BackendWait(BackendNowMicros() + 500000);
    }
    SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(WindowId()));
    if (surface != nullptr) std::fprintf(stderr, "window surface %dx%d\n", surface->w, surface->h);
    FillFrame();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BackendExit(0);
}

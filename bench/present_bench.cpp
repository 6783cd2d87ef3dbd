// Cost of showing a frame in the desktop window: the palette conversion alone,
// conversion plus texture upload, the present alone (scaling and showing), and
// the whole BackendShow.
// Run under a display (measure.sh starts Xvfb); without one it uses SDL's
// invisible driver, which measures only the conversion and copies.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/sdl/window.h"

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

void Touch(int64_t i) {
    gFrame[(i * 997) % gFrame.size()] ^= 1;
}

void BM_ConvertOnly(benchmark::State& state) {
    std::vector<uint32_t> out(kScreenWidth * kScreenHeight);
    int64_t i = 0;
    for (auto _ : state) {
        Touch(i++);
        ConvertFrame(gFrame.data(), kScreenHeight, out.data(), kScreenWidth * 4);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ConvertOnly)->Unit(benchmark::kMicrosecond);

void BM_ConvertAndUpload(benchmark::State& state) {
    int64_t i = 0;
    for (auto _ : state) {
        Touch(i++);
        UploadFrame(gFrame.data(), kScreenHeight);
    }
}
BENCHMARK(BM_ConvertAndUpload)->Unit(benchmark::kMicrosecond);

void BM_PresentOnly(benchmark::State& state) {
    UploadFrame(gFrame.data(), kScreenHeight);
    for (auto _ : state)
        PresentFrame();
}
BENCHMARK(BM_PresentOnly)->Unit(benchmark::kMicrosecond);

void BM_BackendShowFullFrame(benchmark::State& state) {
    int64_t i = 0;
    for (auto _ : state) {
        Touch(i++);
        BackendShow(gFrame.data(), kScreenHeight);
    }
}
BENCHMARK(BM_BackendShowFullFrame)->Unit(benchmark::kMicrosecond);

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
    FillFrame();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BackendExit(0);
}

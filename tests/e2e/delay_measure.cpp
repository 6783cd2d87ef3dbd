// Measures how late Delay ends in the real window: each round changes the
// picture, so a frame is shown inside every wait, then waits level 9's 10 ms or
// level 0's 190 ms; prints the median and the largest lateness. Run by measure.sh.
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/graphics.h"
#include "platform/timing.h"

namespace {

int64_t NowMicros() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void Measure(uint16_t units, int rounds) {
    std::vector<int64_t> late;
    for (int i = 0; i < rounds; ++i) {
        // A changed picture for the wait to show: a moving bar, as a game tick draws.
        setfillstyle(SOLID_FILL, 1 + i % 15);
        bar(10 + (i % 50) * 8, 10, 17 + (i % 50) * 8, 330);
        const int64_t start = NowMicros();
        Delay(units);
        late.push_back(NowMicros() - start - int64_t{units} * kDelayUnitMicros);
    }
    const auto worst = std::max_element(late.begin(), late.end()) - late.begin();
    std::sort(late.begin(), late.end());
    std::printf(
        "Delay(%u) = %d ms, %d rounds: median late %.3f ms, 90th %.3f ms, largest %.3f ms "
        "(round %d)\n",
        units, units * kDelayUnitMicros / 1000, rounds, late[late.size() / 2] / 1000.0,
        late[late.size() * 9 / 10] / 1000.0, late.back() / 1000.0, static_cast<int>(worst));
}

}  // namespace

int main() {
    int driver = DETECT;
    int mode = 0;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    // The first frames of a new window map it; a game's ticks start after the menu did that.
    for (int i = 0; i < 3; ++i) {
        cleardevice();
        Delay(1000);
    }
    Measure(1000, 100);
    Measure(19000, 100);
    return 0;
}

// The pacing delay on the backend's monotonic clock and the random generator
// (a PCG32 of our own, seeded from the clock or by hand).
#include "platform/timing.h"

#include <cstdint>

#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/replay_record.h"

namespace {

constexpr uint64_t kPcgMultiplier = 6364136223846793005ULL;
constexpr uint64_t kPcgIncrement = 1442695040888963407ULL;

uint64_t gRandomState = 0;

uint32_t NextRandom() {
    const uint64_t old = gRandomState;
    gRandomState = old * kPcgMultiplier + kPcgIncrement;
    const uint32_t xorShifted = static_cast<uint32_t>(((old >> 18U) ^ old) >> 27U);
    const uint32_t rotation = static_cast<uint32_t>(old >> 59U);
    return (xorShifted >> rotation) | (xorShifted << ((32U - rotation) & 31U));
}

}  // namespace

void Delay(uint16_t units) {
    // The end is fixed before the frame is shown, so showing does not lengthen the wait.
    const int64_t end = BackendNowMicros() + int64_t{units} * kDelayUnitMicros;
    ShowChangedScreen();
    while (BackendNowMicros() < end)
        BackendWait(end);
}

void Randomize() {
    // A replay and a game of the day play with their given seed.
    RandomSeed(RunSeed(BackendClockSeed()));
}

uint32_t DayUtc() {
    return BackendDayUtc();
}

void RandomSeed(uint32_t seed) {
    gRandomState = 0;
    NextRandom();
    gRandomState += seed;
    NextRandom();
}

uint16_t Random(uint16_t n) {
    if (n == 0) return 0;
    // Multiply-shift with rejection of the biased low products.
    uint64_t product = uint64_t{NextRandom()} * n;
    uint32_t low = static_cast<uint32_t>(product);
    if (low < n) {
        const uint32_t threshold = (0U - uint32_t{n}) % n;
        while (low < threshold) {
            product = uint64_t{NextRandom()} * n;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<uint16_t>(product >> 32U);
}

// The timer and random services: the game's pacing delay and the
// clock-seeded random generator.
#pragma once

#include <cstdint>

// One Delay unit, in microseconds: level 0's 19000 units are 190 ms.
constexpr int kDelayUnitMicros = 10;

// Waits `units` x 10 microseconds from the moment of the call, on a monotonic
// clock, sleeping; a changed screen is shown inside the wait, and keys that
// arrive go to the type-ahead queue without ending it. Called once per game
// tick.
void Delay(uint16_t units);

// Seeds the random generator from the clock (a replay's or a game of the
// day's own seed in those modes) and starts the game's record. Called at the
// start of each game.
void Randomize();
// Today's date as days since 1970-01-01 in UTC; for the game of the day.
uint32_t DayUtc();
// Seeds the generator with a fixed value; for tests and replays.
void RandomSeed(uint32_t seed);
// A uniform whole number from 0 to n - 1 (0 when n is 0).
uint16_t Random(uint16_t n);

// The game of the day: its seed from the date, its fixed speed and
// labyrinth, and its own score table "daily.txt" (the day's date and that
// day's best ten), never mixed with the high-score table.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Every game of the day plays at this speed level in this labyrinth.
constexpr uint8_t kDailySpeed = 5;
constexpr uint8_t kDailyLabyrinth = 1;
// The day's table holds this many scores, best first.
constexpr int kDailyRanks = 10;

using DailyScores = std::array<uint16_t, kDailyRanks>;

// The seed of day `day` (days since 1970-01-01, UTC): day x 2654435761,
// modulo 2^32. The page computes the same (Math.imul(day, 2654435761) >>> 0).
uint32_t DailySeed(uint32_t day);
// The date of `day` as "YYYY-MM-DD" (proleptic Gregorian, UTC).
std::string DayText(uint32_t day);
// The scores of day `day` from "daily.txt", best first: all 0 when the file
// is missing, unreadable or holds another day. Reading never fails.
DailyScores ReadDailyScores(uint32_t day);
// Puts `score` into day `day`'s table below every score greater than it and
// saves the table whole (date line, then the ten scores, CR LF) through
// "daily.tmp", renamed over "daily.txt" in one step under the folder's lock.
// A table of another day is started afresh. Failures end the process through
// the runtime failure path, named GameOver. Called by GameOver in a game of
// the day.
void MergeDailyScore(uint16_t score, uint32_t day);

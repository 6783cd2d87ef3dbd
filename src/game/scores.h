// The game-over caption and the high-score table "high sco.txt": ten ranked
// lines of decimal scores and one spare line, rewritten through "temp.txt".
#pragma once

#include <cstdint>

// Shows "Game Over", waits for Enter and merges `score` into the table (a
// game of the day's into the day's table, a replay's nowhere). Called by
// StepSnake on a crash.
void GameOver(uint16_t score);
// The merge alone: inserts `score` below every one of lines 1 to 10 whose value
// is greater, writes the 11 lines to "temp.txt", flushes it and renames it over
// the table in one step.
void MergeScore(uint16_t score);

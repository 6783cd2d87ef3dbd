// The game's rule values and the names of its files, in one place for the
// game, the shell, the labyrinth tool and the tests.
#pragma once

#include <cstdint>

// The board: 50 columns by 40 rows of cells, 1-based.
constexpr int kBoardCols = 50;
constexpr int kBoardRows = 40;

// The starting snake: row 3, from the tail at column 3 to the head at column
// 6, four cells long.
constexpr uint8_t kStartRow = 3;
constexpr uint8_t kStartTailColumn = 3;
constexpr uint8_t kStartHeadColumn = 6;
constexpr int kStartLength = kStartHeadColumn - kStartTailColumn + 1;

// Points for each food eaten (the snake grows by one cell as well).
constexpr uint16_t kScoreStep = 9;

// "labirint.dat" holds one 200-byte record for each of the labyrinths 1 to
// kLabyrinths, made by the build from tools/labyrinths/1.txt, 2.txt ...; the
// settings screen offers them as the digits '1' to '0' + kLabyrinths.
constexpr int kLevelRecordSize = 200;
constexpr int kLabyrinths = 2;
static_assert(kLabyrinths >= 1 && kLabyrinths <= 9, "a labyrinth is chosen with one digit key");

// Speed levels run from 0 (slowest) to 9; a higher stored level plays as 9.
constexpr uint8_t kFastestLevel = 9;

// The key code ("p") that pauses a game.
constexpr uint8_t kKeyPause = 112;

// The game's files, in its current directory, and the scratch names that the
// score table and the settings are written to before they replace them.
constexpr const char* kTableFile = "high sco.txt";
constexpr const char* kTableScratchFile = "temp.txt";
constexpr const char* kSettingsFile = "settings.dat";
constexpr const char* kSettingsScratchFile = "settings.tmp";
constexpr const char* kLevelFile = "labirint.dat";
constexpr const char* kHelpFile = "help.txt";
// The game of the day's own table and its scratch name.
constexpr const char* kDailyFile = "daily.txt";
constexpr const char* kDailyScratchFile = "daily.tmp";

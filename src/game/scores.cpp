// The game-over caption and the high-score table: the finished score goes in
// below every stored score greater than it; the 11 lines are written to
// "temp.txt" and renamed over "high sco.txt", so the table is never missing.
#include "game/scores.h"

#include <string>
#include <utility>

#include "game/daily.h"
#include "game/rules.h"
#include "game/view.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/numtext.h"
#include "platform/replay_record.h"
#include "platform/runtime.h"

namespace {

constexpr int kTableLines = 10;

// The number of the last of the ten lines whose value exceeds `score`, 0 if
// none does, in the table `merged` (open): another copy's table that took its
// name in between fails with 5.
int InsertionPoint(uint16_t score, FileId merged) {
    TextFile table;
    table.OpenRead(kTableFile);
    if (table.Id() != merged) RunError(kErrAccessDenied);
    int pos = 0;
    for (int i = 1; i <= kTableLines; ++i) {
        if (TextToInt(table.ReadLine()) > static_cast<int32_t>(score)) pos = i;
    }
    table.Close();
    return pos;
}

}  // namespace

void GameOver(uint16_t score) {
    FailurePlace place{"GameOver"};
    DrawGameOver();
    ConsoleReadLine();
    // A replay stores nothing; a game of the day goes into the day's table.
    switch (CurrentRunMode()) {
        case RunMode::Record:
            MergeScore(score);
            break;
        case RunMode::Daily:
            MergeDailyScore(score, CurrentRun().day);
            break;
        case RunMode::Play:
            break;
    }
}

void MergeScore(uint16_t score) {
    // The merge is the game-over procedure's work, also when called alone.
    FailurePlace place{"GameOver"};
    // Another copy of the game in this folder merges before or after us,
    // never in between: its score and ours both land.
    const DirectoryLock lock;
    TextFile table;
    table.OpenRead(kTableFile);
    const FileId read = table.Id();
    const int pos = InsertionPoint(score, read);

    TextFile scratch;
    scratch.Create(kTableScratchFile);
    const std::string scoreText = IntToText(score);

    // The lines ranked above the score, unchanged.
    for (int i = 1; i <= pos; ++i)
        scratch.WriteLine(table.ReadLine());
    // The score, then the rest of the ten shifted down by one line.
    std::string held = table.ReadLine();
    scratch.WriteLine(scoreText);
    for (int i = pos + 1; i <= kTableLines; ++i) {
        std::string next = table.ReadLine();
        scratch.WriteLine(held);
        held = std::move(next);
    }

    // Both files stay open until the rename is checked.
    scratch.Flush();
    ReplaceWrittenFile(kTableScratchFile, scratch.Id(), kTableFile, &read);
    scratch.Close();
    table.Close();
}

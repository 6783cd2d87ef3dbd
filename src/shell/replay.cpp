// The replay program's runs: the run file read, checked against the folder's
// labyrinth and played through StartGame in the replay mode; the game of the
// day started with its header given, then the day's table shown.
#include "shell/replay.h"

#include <string>

#include "game/daily.h"
#include "game/rules.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/numtext.h"
#include "platform/replay_record.h"
#include "platform/run_code.h"
#include "platform/run_file.h"
#include "platform/runtime.h"
#include "platform/timing.h"
#include "screen/startup.h"
#include "shell/keys.h"
#include "shell/start_game.h"

namespace {

[[noreturn]] void Refuse(const std::string& sentence) {
    ConsoleWrite(sentence + "\n");
    EndProcess(1);
}

// The day's best ten, ranked, under the day's date.
void ShowDailyScores(uint32_t day) {
    StartGraphics();
    outtextxy(20, 20, "Today's best, " + DayText(day));
    const DailyScores scores = ReadDailyScores(day);
    for (int i = 1; i <= kDailyRanks; ++i) {
        outtextxy(20, 15 * i + 30, IntToText(i));
        outtextxy(50, 15 * i + 30, IntToText(scores[static_cast<std::size_t>(i - 1)]));
    }
    WaitForEsc();
}

}  // namespace

void PlayRunFile(const std::string& path) {
    ClearKeyboard();
    std::string text;
    if (!ReadWholeFile(path, text)) Refuse("The run file \"" + path + "\" cannot be read.");
    RunRecord run;
    const RunRefusal refusal = DecodeRun(text, run);
    if (refusal != RunRefusal::Ok) Refuse(RefusalSentence(refusal));
    std::string record;
    if (run.labyrinth == 0 ||
        !ReadFileBytes(kLevelFile, std::size_t{run.labyrinth - 1U} * kLevelRecordSize,
                       kLevelRecordSize, record) ||
        Fnv1a32(reinterpret_cast<const uint8_t*>(record.data()), record.size()) !=
            run.labyrinthHash) {
        Refuse(kForeignLabyrinthSentence);
    }

    SetRunMode(RunMode::Play, run);
    StartGraphics();
    StartGame();
    if (PlayStopped()) {
        closegraph();
        EndProcess(0);
    }
    if (!PlayedAsRecorded()) {
        closegraph();
        Refuse(kPlaysOtherwiseSentence);
    }
    // After Esc the last board and score stay up until a key; "Game Over"
    // was already left with Enter.
    if (run.keys.back().code == kKeyEsc) ReadKeyCode();
    closegraph();
    EndProcess(0);
}

void PlayDailyGame() {
    ClearKeyboard();
    RunRecord day;
    day.daily = true;
    day.day = DayUtc();
    day.seed = DailySeed(day.day);
    day.speed = kDailySpeed;
    day.labyrinth = kDailyLabyrinth;
    day.best = IntToText(ReadDailyScores(day.day)[0]);
    SetRunMode(RunMode::Daily, day);
    StartGraphics();
    StartGame();
    ShowDailyScores(day.day);
    closegraph();
    EndProcess(0);
}

void ReplayProgram(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "--daily") PlayDailyGame();
    if (args.size() == 1 && !args[0].empty() && args[0][0] != '-') PlayRunFile(args[0]);
    ConsoleWrite("usage: snake_replay RUN-FILE | snake_replay --daily\n");
    EndProcess(2);
}

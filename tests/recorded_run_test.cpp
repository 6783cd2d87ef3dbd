// Recorded games played back on the headless backend: a scripted game is
// recorded, its run file played by the replay program's code, and every
// screen compared; a replay writes no file; cut, altered and foreign-files
// runs are refused with their sentence; the game of the day's seed, table
// and record.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/daily.h"
#include "game/rules.h"
#include "platform/keyboard.h"
#include "platform/replay_record.h"
#include "platform/run_code.h"
#include "platform/run_file.h"
#include "platform/runtime.h"
#include "screen/startup.h"
#include "shell/replay.h"
#include "shell/start_game.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t Tick(int speed) {
    return int64_t{190 - 20 * (speed > 9 ? 9 : speed)} * 1000;
}

// One scripted event: a keystroke, or the player looking away.
struct Event {
    int64_t at;
    Keystroke key;
    bool lookAway = false;
};

Keystroke KeyOf(char move) {
    switch (move) {
        case 'U':
            return kUp;
        case 'D':
            return kDown;
        case 'L':
            return kLeft;
        default:
            return kRight;
    }
}

// Steers a game whose first key is read at 0: one move a tick, a turn typed
// in the middle of the tick before it. Returns the time of the last move.
int64_t Moves(std::vector<Event>& events, int speed, const std::string& moves) {
    for (std::size_t k = 0; k < moves.size(); ++k) {
        if (k == 0 || moves[k] != moves[k - 1]) {
            const int64_t at =
                k == 0 ? 0 : static_cast<int64_t>(k - 1) * Tick(speed) + Tick(speed) / 2;
            events.push_back({at, KeyOf(moves[k])});
        }
    }
    return static_cast<int64_t>(moves.size() - 1) * Tick(speed);
}

struct GameCase {
    const char* name;
    uint32_t seed;
    std::string settings;  // labyrinth and speed bytes
    std::vector<Event> events;
    bool crashes;    // ends in "Game Over" (else by Esc)
    uint16_t score;  // the final score
};

std::vector<GameCase> Cases() {
    std::vector<GameCase> cases;
    {
        GameCase c{
            "labyrinth 1, speed 5: two meals, into its own body", 2024, "\x01\x05", {}, true, 18};
        const int64_t crash = Moves(
            c.events, 5, "DDDDDDDDDDRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRUUUUUUUUUUUUUUUUURRRRRULD");
        c.events.push_back({crash + Tick(5) / 2, kEnter});
        cases.push_back(c);
    }
    {
        // The pause by "p" and by looking away, each ended by a key a while
        // later; a key the game ignores, a reversal, then Esc.
        GameCase c{"labyrinth 2, speed 0: pauses, ignored keys, Esc", 77, {2, 0}, {}, false, 0};
        const int64_t t = Tick(0);
        c.events = {{0, kRight},
                    {2 * t + t / 2, Char('x')},
                    {4 * t + t / 2, kLeft},
                    {6 * t + t / 2, Char('p')},
                    {60'000'000, kDown},
                    {60'000'000 + 3 * t + t / 2, {0, 0}, true},
                    {90'000'000, kRight},
                    {90'000'000 + 3 * t + t / 2, kEsc}};
        cases.push_back(c);
    }
    {
        // A stored speed above 9, shown as stored and played as 9; "H" typed
        // as a character gives the code of Up. Up column 9 through the edge
        // to row 29, then right into the wall there.
        GameCase c{"labyrinth 1, speed 12: H for Up, into a wall", 9, "\x01\x0c", {}, true, 0};
        const int64_t t = Tick(12);
        c.events = {
            {0, kRight}, {2 * t + t / 2, Char('H')}, {16 * t + t / 2, kRight}, {25 * t, kEnter}};
        cases.push_back(c);
    }
    return cases;
}

// The screens of a run, each once (a wait showing the same picture adds none).
std::vector<uint64_t> Screens(const std::vector<FrameRecord>& frames) {
    std::vector<uint64_t> screens;
    for (const FrameRecord& f : frames) {
        if (screens.empty() || screens.back() != f.hash) screens.push_back(f.hash);
    }
    return screens;
}

// Every file of the current folder by name, with its bytes.
std::map<std::string, std::string> Folder() {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(".")) {
        std::string bytes;
        ReadWholeFile(entry.path().filename().string(), bytes);
        files[entry.path().filename().string()] = bytes;
    }
    return files;
}

class RecordedRunTest : public HeadlessTest {
  protected:
    void Files(const std::string& settings) {
        CopyDataFile("labirint.dat");
        WriteFile("settings.dat", settings);
        WriteFile(kTableFile, CrLfText({"30", "20", "10", "", "", "", "", "", "", "", ""}));
    }
    // Plays one game as StartGame does from the menu; its screens.
    std::vector<uint64_t> Record(const GameCase& c) {
        HeadlessReset();
        Files(c.settings);
        HeadlessSetClockSeed(c.seed);
        for (const Event& e : c.events) {
            if (e.lookAway) {
                HeadlessLookAway(e.at);
            } else {
                HeadlessKeys({e.key}, e.at);
            }
        }
        HeadlessLogFrames();
        EXPECT_TRUE(EndedAs(RunProgram([] {
                                StartGraphics();
                                StartGame();
                            }),
                            RunEnd::Returned));
        EXPECT_EQ(HeadlessPendingKeys(), 0) << "keys left unread";
        return Screens(HeadlessFrameLog());
    }
    // Plays the run file `name` as the replay program does, the viewer
    // typing `viewer` meanwhile; its screens.
    std::vector<uint64_t> Replay(const std::string& name, int wantStatus = 0,
                                 const std::vector<Event>& viewer = {}) {
        // Enter after the run's end leaves "Game Over", or the board after Esc.
        std::string text;
        RunRecord run;
        int64_t end = 0;
        if (ReadWholeFile(name, text) && DecodeRun(text, run) == RunRefusal::Ok) {
            end = (int64_t{run.endTick} + 2) * Tick(run.speed);
        }
        HeadlessReset();
        HeadlessSetClockSeed(4242);  // the clock's seed must not matter
        for (const Event& e : viewer)
            HeadlessKeys({e.key}, e.at);
        HeadlessKeys({kEnter}, end);
        HeadlessLogFrames();
        EXPECT_EQ(ExitStatusOf([&] { PlayRunFile(name); }), wantStatus) << HeadlessConsole();
        return Screens(HeadlessFrameLog());
    }
    static RunRecord LastRun() {
        RunRecord run;
        EXPECT_EQ(DecodeRun(ReadFile(kLastRunFile), run), RunRefusal::Ok);
        return run;
    }
};

TEST_F(RecordedRunTest, ARecordedGamePlaysBackToTheSameScreensAndWritesNothing) {
    for (const GameCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint64_t> played = Record(c);
        const RunRecord run = LastRun();
        EXPECT_EQ(run.seed, c.seed);
        EXPECT_EQ(run.labyrinth, static_cast<uint8_t>(c.settings[0]));
        EXPECT_EQ(run.speed, static_cast<uint8_t>(c.settings[1]));
        EXPECT_EQ(run.best, "30");
        EXPECT_EQ(run.keys.front().tick, 0U);
        EXPECT_EQ(run.keys.back().code == kKeyEsc, !c.crashes);
        EXPECT_EQ(run.score, c.score);
        if (c.crashes) {
            EXPECT_NE(ReadFile(kTableFile),
                      CrLfText({"30", "20", "10", "", "", "", "", "", "", "", ""}))
                << "the score merged";
        }

        // Another player's folder: its own table, whose best line the
        // replay does not show.
        WriteFile(kTableFile, CrLfText({"990", "", "", "", "", "", "", "", "", "", ""}));
        const std::map<std::string, std::string> before = Folder();
        // The viewer's keys other than Esc change nothing.
        const int64_t t = Tick(c.settings[1]);
        const std::vector<uint64_t> replayed =
            Replay(kLastRunFile, 0, {{t / 2, Char('x')}, {2 * t + t / 2, kLeft}, {3 * t, kUp}});
        EXPECT_EQ(Folder(), before) << "a replay wrote to the folder";
        EXPECT_GT(played.size(), 5U);
        EXPECT_EQ(replayed, played);
        EXPECT_EQ(CurrentRun(), run);
    }
}

TEST_F(RecordedRunTest, TheViewersEscStopsTheReplay) {
    const GameCase c = Cases()[0];
    const std::vector<uint64_t> played = Record(c);
    const std::map<std::string, std::string> before = Folder();
    const std::vector<uint64_t> stopped =
        Replay(kLastRunFile, 0, {{5 * Tick(5) + Tick(5) / 2, kEsc}});
    EXPECT_EQ(HeadlessConsole(), "");
    EXPECT_EQ(Folder(), before);
    // The set-up and six ticks shown as played, then no more.
    ASSERT_GE(played.size(), 8U);
    EXPECT_EQ(stopped, std::vector<uint64_t>(played.begin(), played.begin() + 7));
}

TEST_F(RecordedRunTest, APausedGameRecordsEachPauseAsThePItTakes) {
    const GameCase c = Cases()[1];
    Record(c);
    const RunRecord run = LastRun();
    // Right, x (ignored), Left (a reversal), p, Down, the look-away's p,
    // Right, Esc: one a tick, a pause's end at the tick after it.
    std::vector<uint8_t> codes;
    for (const RunKey& k : run.keys)
        codes.push_back(k.code);
    EXPECT_EQ(codes, (std::vector<uint8_t>{kKeyRight, 'x', kKeyLeft, kKeyPause, kKeyDown, kKeyPause,
                                           kKeyRight, kKeyEsc}));
    ASSERT_EQ(run.keys.size(), 8U);
    EXPECT_EQ(run.keys[4].tick, run.keys[3].tick + 1) << "the pause takes one tick";
    EXPECT_EQ(run.keys[6].tick, run.keys[5].tick + 1);
    EXPECT_EQ(run.endTick, run.keys[7].tick);
}

TEST_F(RecordedRunTest, RefusedRunsTellTheirSentenceAndShowNothing) {
    Record(Cases()[0]);
    const std::string text = ReadFile(kLastRunFile);
    std::string altered = text;
    altered[text.size() / 2] = altered[text.size() / 2] == 'A' ? 'B' : 'A';
    RunRecord longer = LastRun();
    longer.endTick += 5;
    RunRecord otherScore = LastRun();
    otherScore.score = static_cast<uint16_t>(otherScore.score + 9);
    struct Case {
        const char* name;
        std::string file;  // the run file's bytes
        std::string sentence;
        bool played;  // shown before it was found to end otherwise
    };
    const std::vector<Case> cases = {
        {"cut", text.substr(0, text.size() * 2 / 3), RefusalSentence(RunRefusal::Cut), false},
        {"altered", altered, RefusalSentence(RunRefusal::Altered), false},
        {"empty", "", RefusalSentence(RunRefusal::Cut), false},
        {"not base64url", "<html>", RefusalSentence(RunRefusal::Altered), false},
        {"recorded to end later", EncodeRun(longer) + "\n", kPlaysOtherwiseSentence, true},
        {"recorded with another score", EncodeRun(otherScore) + "\n", kPlaysOtherwiseSentence,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("run.txt", c.file);
        const std::map<std::string, std::string> before = Folder();
        const std::vector<uint64_t> screens = Replay("run.txt", 1);
        EXPECT_EQ(HeadlessConsole(), c.sentence + "\n");
        EXPECT_EQ(screens.size() > 1, c.played) << screens.size() << " screens";
        EXPECT_EQ(Folder(), before);
    }

    // Another labyrinth file: one changed wall byte, or no such labyrinth.
    WriteFile("run.txt", text);
    std::string level = ReadFile(kLevelFile);
    level[7] = static_cast<char>(level[7] ^ 1);
    WriteFile(kLevelFile, level);
    Replay("run.txt", 1);
    EXPECT_EQ(HeadlessConsole(), std::string(kForeignLabyrinthSentence) + "\n");
    WriteFile(kLevelFile, level.substr(0, kLevelRecordSize - 1));
    Replay("run.txt", 1);
    EXPECT_EQ(HeadlessConsole(), std::string(kForeignLabyrinthSentence) + "\n");

    Replay("no such run.txt", 1);
    EXPECT_EQ(HeadlessConsole(), "The run file \"no such run.txt\" cannot be read.\n");
}

// ---- The game of the day ----

class DailyTest : public RecordedRunTest {
  protected:
    // Today's game with `keys` from 0 on, ended by Esc on the day's table;
    // the first screen with the board (its food) and the last run.
    uint64_t PlayDay(uint32_t day, const std::vector<Event>& events) {
        HeadlessReset();
        HeadlessSetDay(day);
        HeadlessSetClockSeed(1);
        for (const Event& e : events)
            HeadlessKeys({e.key}, e.at);
        HeadlessLogFrames();
        EXPECT_EQ(ExitStatusOf([] { PlayDailyGame(); }), 0) << HeadlessConsole();
        EXPECT_EQ(HeadlessPendingKeys(), 0);
        const std::vector<uint64_t> screens = Screens(HeadlessFrameLog());
        return screens.size() > 1 ? screens[1] : 0;
    }
};

TEST_F(DailyTest, TheDateGivesTheSeedAndTheSameFoodToEveryPlayerThatDay) {
    EXPECT_EQ(DailySeed(0), 0U);
    EXPECT_EQ(DailySeed(1), 2654435761U);
    EXPECT_EQ(DailySeed(20000), static_cast<uint32_t>(20000ULL * 2654435761ULL));
    EXPECT_EQ(DayText(0), "1970-01-01");
    EXPECT_EQ(DayText(20000), "2024-10-04");
    EXPECT_EQ(DayText(11016), "2000-02-29");
    EXPECT_EQ(DayText(11017), "2000-03-01");

    Files("\x02\x09");  // the player's own settings are not the day's
    const std::vector<Event> escAtOnce = {{0, kRight}, {Tick(5) / 2, kEsc}, {Tick(5) * 2, kEsc}};
    const uint64_t first = PlayDay(20000, escAtOnce);
    const RunRecord run = LastRun();
    EXPECT_TRUE(run.daily);
    EXPECT_EQ(run.day, 20000U);
    EXPECT_EQ(run.seed, DailySeed(20000));
    EXPECT_EQ(run.speed, kDailySpeed);
    EXPECT_EQ(run.labyrinth, kDailyLabyrinth);
    EXPECT_EQ(run.best, "0");
    EXPECT_EQ(PlayDay(20000, escAtOnce), first) << "the same day, another player";
    EXPECT_NE(PlayDay(20001, escAtOnce), first) << "the next day";
}

TEST_F(DailyTest, ScoresGoIntoTheDaysTableOnlyAndItsRunReplays) {
    Files("\x01\x05");
    const std::string table = ReadFile(kTableFile);
    const std::string settings = ReadFile(kSettingsFile);
    // Into its own body at once, for a score of 0.
    const std::vector<Event> crash = {{0, kDown},
                                      {Tick(5) / 2, kLeft},
                                      {Tick(5) + Tick(5) / 2, kUp},
                                      {Tick(5) * 4, kEnter},
                                      {Tick(5) * 5, kEsc}};
    PlayDay(20000, crash);
    EXPECT_EQ(ReadFile(kDailyFile),
              CrLfText({"2024-10-04", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(ReadFile(kTableFile), table) << "the high-score table is left alone";
    EXPECT_EQ(ReadFile(kSettingsFile), settings);
    EXPECT_FALSE(FileExists(kDailyScratchFile));

    // The day's best shows in the status panel, and the run replays as
    // recorded, storing nothing.
    WriteFile(kDailyFile, CrLfText({"2024-10-04", "50", "30"}));
    PlayDay(20000, crash);
    EXPECT_EQ(LastRun().best, "50");
    const std::map<std::string, std::string> before = Folder();
    Replay(kLastRunFile);
    EXPECT_EQ(Folder(), before);
}

TEST_F(DailyTest, TheDaysTableKeepsTheBestTenOfThatDay) {
    struct Case {
        const char* name;
        std::string before;  // "daily.txt", or none when empty
        uint16_t score;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases = {
        {"no table yet", "", 12, {"2024-10-04", "12", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
        {"in the middle, the tenth drops out",
         CrLfText({"2024-10-04", "90", "80", "70", "60", "50", "40", "30", "20", "10", "5"}),
         45,
         {"2024-10-04", "90", "80", "70", "60", "50", "45", "40", "30", "20", "10"}},
        {"below scores as good as it",
         CrLfText({"2024-10-04", "27", "27", "18"}),
         27,
         {"2024-10-04", "27", "27", "27", "18", "0", "0", "0", "0", "0", "0"}},
        {"below all ten: the table stays",
         CrLfText({"2024-10-04", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9"}),
         0,
         {"2024-10-04", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9"}},
        {"another day's table starts afresh",
         CrLfText({"2024-10-03", "99", "98"}),
         9,
         {"2024-10-04", "9", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
        {"lines ended by LF alone",
         "2024-10-04\n40\n20\n",
         30,
         {"2024-10-04", "40", "30", "20", "0", "0", "0", "0", "0", "0", "0"}},
        {"no date line at all",
         "hello\r\n",
         3,
         {"2024-10-04", "3", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before.empty()) {
            fs::remove(kDailyFile);
        } else {
            WriteFile(kDailyFile, c.before);
        }
        EXPECT_EQ(ExitStatusOf([&] {
                      MergeDailyScore(c.score, 20000);
                      EndProcess(0);
                  }),
                  0);
        EXPECT_EQ(ReadFile(kDailyFile), CrLfText(c.after));
        EXPECT_EQ(ReadDailyScores(20000)[0], static_cast<uint16_t>(std::stoi(c.after[1])));
        EXPECT_EQ(ReadDailyScores(20001), DailyScores{}) << "the next day has none yet";
    }
}

}  // namespace

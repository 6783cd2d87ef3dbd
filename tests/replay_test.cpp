// Whole games replayed on the headless backend: a fixed clock seed, the
// shipped data files and a script of timed keys in; the board read back from
// the screen's cell colours, the status panel and the files out; every
// screen of whole games compared with whole repaints of the board. And the
// two saves that rewrite a file, killed at each of their file steps in turn.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/game_loop.h"
#include "game/scores.h"
#include "platform/arena.h"
#include "platform/graphics.h"
#include "screen/board_view.h"
#include "screen/startup.h"
#include "shell/main_loop.h"
#include "shell/settings.h"
#include "shell/start_game.h"
#include "test_support.h"

namespace {

constexpr uint32_t kSeed = 2024;  // the clock seed of every replayed game
constexpr uint8_t kShippedSpeed = 5;
constexpr int64_t kTick = 90000;  // microseconds: level 5 waits 9000 units of 10

// ---- Reading the board off the screen ----

// The board as 40 rows of 50 characters: '.' empty, '#' wall, 's' snake,
// '*' food, '?' any other colour.
using Picture = std::vector<std::string>;

char CellChar(int x, int y) {
    const int px = kCorner + (x - 1) * kCellSize + kCellSize / 2;
    const int py = kCorner + (y - 1) * kCellSize + kCellSize / 2;
    const int colour = ScreenPixel(px, py);
    for (const auto& [code, c] :
         {std::pair{CellCode::Empty, '.'}, std::pair{CellCode::Wall, '#'},
          std::pair{CellCode::Snake, 's'}, std::pair{CellCode::Food, '*'}}) {
        if (colour == CellColourOf(code)) return c;
    }
    return '?';
}

Picture BoardPicture() {
    Picture rows;
    for (int y = 1; y <= kBoardRows; ++y) {
        std::string row;
        for (int x = 1; x <= kBoardCols; ++x)
            row.push_back(CellChar(x, y));
        rows.push_back(row);
    }
    return rows;
}

int CountCells(const Picture& picture, char c) {
    int n = 0;
    for (const std::string& row : picture)
        n += static_cast<int>(std::count(row.begin(), row.end(), c));
    return n;
}

// The white pixels of the score box, as offsets from the value's place.
std::vector<std::pair<int, int>> WhiteInScoreBox() {
    std::vector<std::pair<int, int>> white;
    for (int y = kCorner + 30; y <= kCorner + 40; ++y) {
        for (int x = kCorner + 421; x <= kCorner + 458; ++x) {
            if (ScreenPixel(x, y) == WHITE) white.push_back({x - kCorner - 433, y - kCorner - 31});
        }
    }
    return white;
}

// The white pixels of `text` drawn alone in the default font, same offsets.
std::vector<std::pair<int, int>> WhiteOfText(const std::string& text) {
    HeadlessReset();
    StartGraphics();
    setcolor(WHITE);
    outtextxy(kCorner + 433, kCorner + 31, text);
    return WhiteInScoreBox();
}

// ---- Steering ----

struct Cell {
    int x, y;
    bool operator==(const Cell&) const = default;
};

enum class Dir { Up, Down, Left, Right };

constexpr std::array<Dir, 4> kDirs = {Dir::Up, Dir::Down, Dir::Left, Dir::Right};

Keystroke KeyOf(Dir d) {
    switch (d) {
        case Dir::Up:
            return kUp;
        case Dir::Down:
            return kDown;
        case Dir::Left:
            return kLeft;
        case Dir::Right:
            return kRight;
    }
    return kRight;
}

Dir Opposite(Dir d) {
    switch (d) {
        case Dir::Up:
            return Dir::Down;
        case Dir::Down:
            return Dir::Up;
        case Dir::Left:
            return Dir::Right;
        case Dir::Right:
            return Dir::Left;
    }
    return d;
}

// The next cell in `d`, through the board's edges.
Cell Next(Cell c, Dir d) {
    switch (d) {
        case Dir::Up:
            return {c.x, c.y == 1 ? kBoardRows : c.y - 1};
        case Dir::Down:
            return {c.x, c.y == kBoardRows ? 1 : c.y + 1};
        case Dir::Left:
            return {c.x == 1 ? kBoardCols : c.x - 1, c.y};
        case Dir::Right:
            return {c.x == kBoardCols ? 1 : c.x + 1, c.y};
    }
    return c;
}

char At(const Picture& picture, Cell c) {
    return picture[c.y - 1][c.x - 1];
}

// A shortest way from `from` to `to` over empty cells of the starting board
// (walls and the snake's own cells avoided), as the moves to make.
std::vector<Dir> PathTo(const Picture& picture, Cell from, Cell to) {
    std::vector<std::optional<Dir>> came(kBoardCols * kBoardRows);
    auto index = [](Cell c) { return (c.y - 1) * kBoardCols + (c.x - 1); };
    std::deque<Cell> frontier = {from};
    std::vector<bool> seen(came.size(), false);
    seen[index(from)] = true;
    while (!frontier.empty() && !seen[index(to)]) {
        const Cell c = frontier.front();
        frontier.pop_front();
        for (Dir d : kDirs) {
            const Cell n = Next(c, d);
            if (seen[index(n)] || (At(picture, n) != '.' && At(picture, n) != '*')) continue;
            seen[index(n)] = true;
            came[index(n)] = d;
            frontier.push_back(n);
        }
    }
    std::vector<Dir> path;
    if (!seen[index(to)]) return path;
    for (Cell c = to; !(c == from); c = Next(c, Opposite(*came[index(c)])))
        path.insert(path.begin(), *came[index(c)]);
    return path;
}

struct TimedKey {
    Keystroke key;
    int64_t at;
};

// Keys that make the moves `moves`, one per tick: the first key starts the
// game at once; a turn is typed in the middle of the tick before its move.
std::vector<TimedKey> SteerScript(const std::vector<Dir>& moves) {
    std::vector<TimedKey> keys;
    for (std::size_t k = 0; k < moves.size(); ++k) {
        if (k == 0) {
            keys.push_back({KeyOf(moves[0]), 0});
        } else if (moves[k] != moves[k - 1]) {
            keys.push_back({KeyOf(moves[k]), static_cast<int64_t>(k - 1) * kTick + kTick / 2});
        }
    }
    return keys;
}

// How a replayed game stopped.

class ReplayTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        for (const char* name : {"settings.dat", "high sco.txt", "labirint.dat"})
            CopyDataFile(name);
        shippedTable = ReadFile("high sco.txt");
        ASSERT_EQ(ReadFile("settings.dat"), std::string({'\x01', char(kShippedSpeed)}));
    }
    void TearDown() override {
        SetBoardPaintMemory(true);
        HeadlessTest::TearDown();
    }
    // A fresh run of the program that starts a game from the main menu's
    // cleared screen, with `keys` typed and the clock stopped at `limit`.
    RunResult Replay(const std::vector<TimedKey>& keys, int64_t limit = int64_t{3600} * 1000000) {
        HeadlessReset();
        HeadlessSetClockSeed(kSeed);
        HeadlessSetTimeLimit(limit);
        StartGraphics();
        for (const TimedKey& k : keys)
            HeadlessKeys({k.key}, k.at);
        heapBefore = HeapInUse();
        return RunProgram(StartGame);
    }
    std::string shippedTable;
    std::size_t heapBefore = 0;
};

// ---- Replays ----

TEST_F(ReplayTest, AGameThatEatsScoresNineGrowsCrashesAndMergesTheScore) {
    // The board before the first key: the start snake and the seed's food.
    ASSERT_TRUE(EndedAs(Replay({}), RunEnd::WaitsForKey));
    const Picture start = BoardPicture();
    ASSERT_EQ(CountCells(start, '?'), 0);
    ASSERT_EQ(start[2].substr(2, 4), "ssss");
    ASSERT_EQ(CountCells(start, 's'), 4);
    ASSERT_EQ(CountCells(start, '*'), 1);
    Cell food{};
    for (int y = 1; y <= kBoardRows; ++y) {
        const auto x = start[y - 1].find('*');
        if (x != std::string::npos) food = {static_cast<int>(x) + 1, y};
    }

    // Steer to the food, then turn three times the same way, so that the head
    // comes back into the cell behind the one where it ate.
    std::vector<Dir> moves = PathTo(start, {6, 3}, food);
    ASSERT_FALSE(moves.empty()) << "no way to the food at " << food.x << "," << food.y;
    const std::size_t eatMove = moves.size() - 1;
    const Dir last = moves.back();
    std::optional<Dir> side;
    for (Dir d : kDirs) {
        if (d == last || d == Opposite(last)) continue;
        const Cell p1 = Next(food, d);
        const Cell p2 = Next(p1, Opposite(last));
        if (At(start, p1) == '.' && At(start, p2) == '.') side = d;
    }
    ASSERT_TRUE(side.has_value()) << "no room to turn beside the food";
    moves.insert(moves.end(), {*side, Opposite(last), Opposite(*side)});
    const int64_t crashAt = static_cast<int64_t>(moves.size() - 1) * kTick;
    std::vector<TimedKey> keys = SteerScript(moves);

    // Just after the meal: one cell longer, one new food, the score box "9".
    ASSERT_TRUE(EndedAs(Replay(keys, static_cast<int64_t>(eatMove) * kTick + kTick / 2),
                        RunEnd::TimeLimit));
    const Picture fed = BoardPicture();
    EXPECT_EQ(CountCells(fed, 's'), 5);
    EXPECT_EQ(At(fed, food), 's');
    EXPECT_EQ(CountCells(fed, '*'), 1);
    EXPECT_EQ(CountCells(fed, '#'), CountCells(start, '#'));
    const auto scoreShown = WhiteInScoreBox();

    // The crash into the body: "Game Over" waits for Enter, the table untouched.
    ASSERT_TRUE(EndedAs(Replay(keys), RunEnd::WaitsForKey));
    EXPECT_EQ(HeadlessNow(), crashAt);
    const int white = CountColour(0, 0, 639, 479, WHITE);
    EXPECT_GT(white, 0);
    EXPECT_EQ(CountColour(260, 280, 260 + 9 * 16 - 1, 295, WHITE), white);
    EXPECT_EQ(ReadFile("high sco.txt"), shippedTable);

    // Enter: the score goes in at its rank, line 9 of the shipped table, above
    // the shipped 9, which moves to line 10 and pushes the 0 out to line 11;
    // every block of the game is released.
    keys.push_back({kEnter, crashAt + kTick / 2});
    ASSERT_TRUE(EndedAs(Replay(keys), RunEnd::Returned));
    EXPECT_EQ(HeadlessNow(), crashAt + kTick / 2 + kTick) << "one tick delay after Game Over";
    ASSERT_EQ(shippedTable, "90\r\n72\r\n63\r\n54\r\n45\r\n36\r\n27\r\n18\r\n9\r\n0\r\n");
    EXPECT_EQ(ReadFile("high sco.txt"),
              "90\r\n72\r\n63\r\n54\r\n45\r\n36\r\n27\r\n18\r\n9\r\n9\r\n0\r\n");
    EXPECT_FALSE(FileExists("temp.txt"));
    EXPECT_EQ(HeapInUse(), heapBefore);

    EXPECT_EQ(scoreShown, WhiteOfText("9"));
    EXPECT_NE(scoreShown, WhiteOfText("0"));
}

TEST_F(ReplayTest, TheBoardAfterAScriptedRunReadsAsExpected) {
    // Up from (6,3) through the top edge to row 40, then Right twice; Esc
    // read after the fifth tick ends the game on that tick's picture.
    const std::vector<TimedKey> keys = {
        {kUp, 0}, {kRight, 2 * kTick + kTick / 2}, {kEsc, 4 * kTick + kTick / 2}};
    ASSERT_TRUE(EndedAs(Replay(keys), RunEnd::Returned));
    EXPECT_EQ(HeadlessNow(), 5 * kTick);
    const Picture board = BoardPicture();
    const std::vector<std::pair<int, std::string>> expected = {
        {1, ".....s............................................"},
        {2, ".................................................."},
        {3, ".................................................."},
        {12, "..........##############################.........."},
        {13, "............................*....................."},
        {17, ".....#......................................#....."},
        {39, ".................................................."},
        {40, ".....sss.........................................."},
    };
    for (const auto& [row, text] : expected)
        EXPECT_EQ(board[row - 1], text) << "row " << row;
    EXPECT_EQ(CountCells(board, 's'), 4);
    EXPECT_EQ(CountCells(board, '*'), 1);
    EXPECT_EQ(CountCells(board, '?'), 0);
}

TEST_F(ReplayTest, KeysThatAreNotGameKeysLeaveTheRunAsItWas) {
    // Right from the start, then one more key read after the third tick; at
    // six and a half ticks the board must be the one the plain run shows.
    const int64_t limit = 6 * kTick + kTick / 2;
    const int64_t keyAt = 2 * kTick + kTick / 2;
    ASSERT_TRUE(EndedAs(Replay({{kRight, 0}}, limit), RunEnd::TimeLimit));
    const Picture plain = BoardPicture();

    struct Case {
        const char* name;
        Keystroke key;
    };
    const Case ignored[] = {
        {"Space", Char(' ')},
        {"Enter", kEnter},
        {"Tab", {9, 15}},
        {"Backspace", {8, 14}},
        {"a", Char('a')},
        {"lower-case h", Char('h')},
        {"lower-case k", Char('k')},
        {"lower-case m", Char('m')},
        {"q", Char('q')},
        {"Q", Char('Q')},
        {"digit 5", Char('5')},
        {"Home", {0, 71}},
        {"End", {0, 79}},
        {"PgUp", {0, 73}},
        {"Ins", {0, 82}},
        {"Del", {0, 83}},
        {"F1", {0, 59}},
        {"Ctrl+Left", {0, 115}},
    };
    for (const Case& c : ignored) {
        ASSERT_TRUE(EndedAs(Replay({{kRight, 0}, {c.key, keyAt}}, limit), RunEnd::TimeLimit))
            << c.name;
        EXPECT_EQ(BoardPicture(), plain) << c.name;
    }

    // The pause key, typed the same way, does change the run (the game sleeps
    // on a key wait, the snake where the pause found it): the check can fail.
    ASSERT_TRUE(EndedAs(Replay({{kRight, 0}, {Char(static_cast<char>(kKeyPause)), keyAt}}, limit),
                        RunEnd::WaitsForKey));
    EXPECT_NE(BoardPicture(), plain);
}

TEST_F(ReplayTest, EscDuringPlayEndsWithoutGameOverAndLeavesTheTableAlone) {
    struct stat before {};
    ASSERT_EQ(stat("high sco.txt", &before), 0);
    const std::vector<TimedKey> keys = {{kRight, 0}, {kEsc, 2 * kTick + kTick / 2}};
    ASSERT_TRUE(EndedAs(Replay(keys), RunEnd::Returned));
    // Esc is read at the end of the third tick; nothing moves or paints after it.
    EXPECT_EQ(HeadlessNow(), 3 * kTick);
    const Picture board = BoardPicture();
    EXPECT_EQ(board[2].substr(5, 4), "ssss");
    EXPECT_EQ(CountCells(board, 's'), 4);
    EXPECT_EQ(CountColour(260, 280, 260 + 9 * 16 - 1, 295, WHITE), 0) << "no Game Over";
    EXPECT_EQ(HeapInUse(), heapBefore);
    // The table is the same file with the same bytes: not even rewritten.
    struct stat after {};
    ASSERT_EQ(stat("high sco.txt", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadFile("high sco.txt"), shippedTable);
    EXPECT_FALSE(FileExists("temp.txt"));
    EXPECT_EQ(HeadlessFileSteps(), 0) << "a game ended by Esc changes nothing on the disk";
}

// ---- Painting only what changed ----

// Where the food lies on a board picture.
Cell FoodOf(const Picture& picture) {
    for (int y = 1; y <= kBoardRows; ++y) {
        const auto x = picture[y - 1].find('*');
        if (x != std::string::npos) return {static_cast<int>(x) + 1, y};
    }
    return {0, 0};
}

// The screen at every wait of a whole run of the program, and what it took.
struct RunRecord {
    std::vector<FrameRecord> frames;
    int staleRows = 0;
    uint64_t drawings = 0;
    int status = -1;
};

TEST_F(ReplayTest, EveryFrameOfWholeGamesIsTheOneThatWholeRepaintsGive) {
    // Game A eats five foods, each found on the board just after the meal
    // before, then turns back into its own body. Worked out with whole
    // repaints, so that the plan does not rest on what is tested.
    constexpr int kMeals = 5;
    SetBoardPaintMemory(false);
    ASSERT_TRUE(EndedAs(Replay({}), RunEnd::WaitsForKey));
    Picture board = BoardPicture();
    std::vector<Dir> moves;
    Cell head{6, 3};
    for (int meal = 0; meal < kMeals; ++meal) {
        const Cell food = FoodOf(board);
        const std::vector<Dir> path = PathTo(board, head, food);
        ASSERT_FALSE(path.empty()) << "no way to the food of meal " << meal;
        moves.insert(moves.end(), path.begin(), path.end());
        head = food;
        const int64_t afterMeal = static_cast<int64_t>(moves.size() - 1) * kTick + kTick / 2;
        ASSERT_TRUE(EndedAs(Replay(SteerScript(moves), afterMeal), RunEnd::TimeLimit));
        board = BoardPicture();
        ASSERT_EQ(CountCells(board, 's'), 5 + meal);
    }
    const Dir last = moves.back();
    std::optional<Dir> side;
    for (Dir d : kDirs) {
        if (d == last || d == Opposite(last)) continue;
        const Cell p1 = Next(head, d);
        if (At(board, p1) == '.' && At(board, Next(p1, Opposite(last))) == '.') side = d;
    }
    ASSERT_TRUE(side.has_value()) << "no room to turn back";
    moves.insert(moves.end(), {*side, Opposite(last), Opposite(*side)});
    const int64_t crashAt = static_cast<int64_t>(moves.size() - 1) * kTick;

    // The whole program: the menu starts game A; after "Game Over" and Enter
    // the menu starts game B, which moves, pauses, moves on and ends with
    // Esc; Esc in the menu ends the program.
    std::vector<TimedKey> keys = {{kEnter, 0}};
    for (const TimedKey& k : SteerScript(moves))
        keys.push_back(k);
    const int64_t gameB = crashAt + 3 * kTick;
    const std::vector<TimedKey> rest = {
        {kEnter, crashAt + kTick / 2},
        {kEnter, gameB},
        {kUp, gameB},
        {Char('p'), gameB + kTick + kTick / 2},
        {kRight, gameB + 5 * kTick},
        {kEsc, gameB + 7 * kTick + kTick / 2},
        {kEsc, gameB + 10 * kTick},
    };
    keys.insert(keys.end(), rest.begin(), rest.end());

    for (int height : {480, 350}) {
        SCOPED_TRACE(testing::Message() << "screen of " << height << " rows");
        auto run = [&](bool memory) {
            RunRecord record;
            HeadlessReset();
            WriteFile("high sco.txt", shippedTable);
            HeadlessSetScreenHeight(height);
            HeadlessSetClockSeed(kSeed);
            SetBoardPaintMemory(memory);
            HeadlessLogFrames();
            for (const TimedKey& k : keys)
                HeadlessKeys({k.key}, k.at);
            const uint64_t drawings = DrawingCount();
            record.status = ExitStatusOf([] { MainLoop(); });
            SetBoardPaintMemory(true);
            record.frames = HeadlessFrameLog();
            record.staleRows = HeadlessRowsShownStale();
            record.drawings = DrawingCount() - drawings;
            return record;
        };
        const RunRecord painted = run(true);
        const RunRecord whole = run(false);

        // Both runs went the whole way: game A's 45 is in the table, at line
        // 5 above the shipped 45, and the shipped 0 is pushed out to line 11.
        EXPECT_EQ(painted.status, 0);
        static_assert(9 * kMeals == 45);
        EXPECT_EQ(ReadFile("high sco.txt"),
                  "90\r\n72\r\n63\r\n54\r\n45\r\n45\r\n36\r\n27\r\n18\r\n9\r\n0\r\n");
        EXPECT_EQ(HeadlessPendingKeys(), 0);
        EXPECT_GT(painted.frames.size(), moves.size());

        ASSERT_EQ(painted.frames.size(), whole.frames.size());
        for (std::size_t i = 0; i < painted.frames.size(); ++i) {
            ASSERT_EQ(painted.frames[i], whole.frames[i])
                << "the screen differs at wait " << i << ", time " << whole.frames[i].at;
        }
        EXPECT_EQ(painted.staleRows, 0);
        EXPECT_EQ(whole.staleRows, 0);
        // And the painter did skip: most ticks paint two or three cells.
        EXPECT_LT(painted.drawings * 5, whole.drawings);
    }
}

// ---- Kills during a save ----

// One save replayed with a kill before each of its file steps in turn, until
// it runs to its end: the file must always be the old bytes or the new ones,
// whole; and the next run of the same save must work as usual.
struct KillCase {
    const char* name;
    const char* file;
    const char* scratch;
    std::string before;
    std::string after;           // after one save
    std::string afterTwoSaves;   // after the next run's save on top of it
    std::function<void()> save;  // runs the save from a fresh start
};

class KillTest : public HeadlessTest {};

TEST_F(KillTest, AKillAtAnyFileStepLeavesTheOldOrTheNewFileWhole) {
    const std::string table = "100\r\n90\r\n80\r\n70\r\n60\r\n50\r\n40\r\n30\r\n20\r\n10\r\n";
    const std::vector<KillCase> cases = {
        {"settings, speed 7 then Esc", kSettingsFile, kSettingsScratchFile, "\x01\x05", "\x01\x07",
         "\x01\x07",
         [] {
             StartGraphics();
             HeadlessKeys({kDown, kEnter, Char('7'), kEsc});
             RunSettings();
         }},
        {"score table, 55 after Game Over", "high sco.txt", "temp.txt", table,
         "100\r\n90\r\n80\r\n70\r\n60\r\n55\r\n50\r\n40\r\n30\r\n20\r\n10\r\n",
         "100\r\n90\r\n80\r\n70\r\n60\r\n55\r\n55\r\n50\r\n40\r\n30\r\n20\r\n",
         [] {
             StartGraphics();
             HeadlessKeys({kEnter});
             GameOver(55);
         }},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.name);
        int steps = 0;
        int killedOld = 0;
        int killedNew = 0;
        for (int n = 0;; ++n) {
            ASSERT_LT(n, 100) << "the save never ran to its end";
            SCOPED_TRACE("killed before file step " + std::to_string(n));
            HeadlessReset();
            std::remove(c.scratch);
            WriteFile(c.file, c.before);
            HeadlessKillAfterFileSteps(n);
            const RunResult run = RunProgram(c.save);
            const bool killed = run.end == RunEnd::Exited;
            if (killed) {
                ASSERT_EQ(run.status, kKillStatus) << run.Describe();
            } else {
                ASSERT_TRUE(EndedAs(run, RunEnd::Returned));
            }
            const std::string now = ReadFile(c.file);
            if (!killed) {
                EXPECT_EQ(now, c.after);
                EXPECT_FALSE(FileExists(c.scratch));
                steps = n;
                break;
            }
            ASSERT_TRUE(now == c.before || now == c.after)
                << "file of " << now.size() << " bytes after the kill";
            // Once the new file is in place, a later kill never brings the old one back.
            if (now == c.before) {
                EXPECT_EQ(killedNew, 0);
                ++killedOld;
            } else {
                ++killedNew;
            }

            // The next run: a leftover scratch file does no harm.
            HeadlessReset();
            c.save();
            EXPECT_EQ(ReadFile(c.file), now == c.before ? c.after : c.afterTwoSaves);
            EXPECT_FALSE(FileExists(c.scratch));
        }
        // Steps came before the new file took its place, and after it (the
        // rename is made durable); every one of them was tried.
        EXPECT_GT(killedOld, 0);
        EXPECT_GT(killedNew, 0);
        EXPECT_EQ(HeadlessFileSteps(), steps) << "the full save took as many steps";
    }
}

}  // namespace

// The game subsystem on the headless backend: board and snake, food, the
// step's three outcomes, the score table merge and its Game Over wait, level
// loading with its failures, and whole games played on the virtual clock.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/board.h"
#include "game/game_loop.h"
#include "game/level.h"
#include "game/rules.h"
#include "game/scores.h"
#include "game/step.h"
#include "game/view.h"
#include "platform/arena.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/timing.h"
#include "screen/game_screen.h"
#include "screen/startup.h"
#include "test_support.h"

namespace {

using Cells = std::set<std::pair<int, int>>;

constexpr int64_t kLevel0Tick = 190000;  // microseconds

const std::vector<std::string> kTable = {"100", "90", "80", "70", "60",
                                         "50",  "40", "30", "20", "10"};

Cells CellsOf(const Board& board, CellCode code) {
    Cells cells;
    for (int x = 1; x <= kBoardCols; ++x) {
        for (int y = 1; y <= kBoardRows; ++y) {
            if (board.at(x, y) == code) cells.insert({x, y});
        }
    }
    return cells;
}

Cells Row(int y, int x1, int x2) {
    Cells cells;
    for (int x = x1; x <= x2; ++x)
        cells.insert({x, y});
    return cells;
}

// What the arena counts for one snake node.
std::size_t NodeCost() {
    const std::size_t before = HeapInUse();
    SnakeNode* node = NewNode(1, 1);
    const std::size_t cost = HeapInUse() - before;
    FreeBlock(node);
    return cost;
}

// A value box's pixels after drawing `text` into it on a fresh game screen: a
// picture kValueBox pixels wide.
constexpr int kValueBox = 50;
Picture ValueBoxWith(StatusValue which, int y1, const std::string& text) {
    HeadlessReset();
    StartGraphics();
    DrawGameScreen();
    DrawStatusValue(which, text);
    return Snapshot(421 + kCorner, y1 + kCorner, 470 + kCorner, y1 + 10 + kCorner);
}

// Files and screen of a game about to start: an empty labyrinth unless given.
class GameTest : public HeadlessTest {
  protected:
    void WriteGameFiles(uint8_t speed = 0, const std::string& levels = std::string(400, '\0')) {
        WriteFile("settings.dat", std::string{char(1), char(speed)});
        WriteFile("labirint.dat", levels);
        WriteFile("high sco.txt", CrLfText(kTable));
    }
    void OpenGameScreen() {
        StartGraphics();
        DrawGameScreen();
        board = NewBlock<Board>();
    }
    // Sets up labyrinth 1 and moves the first food to (foodX, foodY).
    void StartLevel(uint8_t speed = 0, int foodX = 25, int foodY = 30) {
        WriteGameFiles(speed);
        OpenGameScreen();
        LoadLevel(*board, 1, head, tail);
        for (auto [x, y] : CellsOf(*board, CellCode::Food))
            board->at(x, y) = CellCode::Empty;
        board->at(foodX, foodY) = CellCode::Food;
    }
    Board* board = nullptr;
    SnakeNode* head = nullptr;
    SnakeNode* tail = nullptr;
};

// ---- Board and snake ----

TEST_F(GameTest, PlaceFoodDrawsTheColumnFirstAndOnlyEmptyCellsTakeFood) {
    for (uint32_t seed : {1u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        Board empty{};
        empty.cells.fill(CellCode::Empty);
        RandomSeed(seed);
        const int x = Random(50) + 1;
        const int y = Random(40) + 1;
        RandomSeed(seed);
        PlaceFood(empty);
        EXPECT_EQ(CellsOf(empty, CellCode::Food), (Cells{{x, y}}));

        // A crowded board: three quarters taken; one cell changes, an Empty one.
        Board crowded{};
        for (std::size_t i = 0; i < crowded.cells.size(); ++i) {
            crowded.cells[i] = static_cast<CellCode>(Random(4) == 0 ? 0 : 1 + Random(3));
        }
        const Board before = crowded;
        PlaceFood(crowded);
        int changed = 0;
        for (std::size_t i = 0; i < crowded.cells.size(); ++i) {
            if (crowded.cells[i] == before.cells[i]) continue;
            ++changed;
            EXPECT_EQ(before.cells[i], CellCode::Empty);
            EXPECT_EQ(crowded.cells[i], CellCode::Food);
        }
        EXPECT_EQ(changed, 1);
    }
}

TEST_F(GameTest, PlaceFoodFindsTheLastEmptyCellAndPlacesNothingOnAFullBoard) {
    Board board{};
    board.cells.fill(CellCode::Wall);
    board.at(37, 21) = CellCode::Empty;
    PlaceFood(board);
    EXPECT_EQ(board.at(37, 21), CellCode::Food);

    const Board full = board;
    PlaceFood(board);  // must return: no Empty cell is left
    EXPECT_EQ(board.cells, full.cells);
}

TEST_F(GameTest, DropTailOnTwoNodesLeavesTailAtTheHeadAndFreesTheNode) {
    SnakeNode* tail = NewNode(3, 3);
    SnakeNode* head = NewNode(4, 3);
    tail->Next = head;
    const std::size_t inUse = HeapInUse();
    DropTail(tail);
    EXPECT_EQ(tail, head);
    EXPECT_EQ(tail->X, 4);
    EXPECT_EQ(tail->Next, nullptr);
    EXPECT_LT(HeapInUse(), inUse);
    EXPECT_EQ(HeapInUse() + NodeCost(), inUse);
}

// ---- Step resolution ----

class StepTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        WriteGameFiles();
        OpenGameScreen();
        board->cells.fill(CellCode::Empty);
        // A snake (3,3) -> (4,3) -> (5,3), the head about to move.
        tail = NewNode(3, 3);
        tail->Next = NewNode(4, 3);
        head = tail->Next->Next = NewNode(5, 3);
        for (int x = 3; x <= 5; ++x)
            board->at(x, 3) = CellCode::Snake;
    }
    bool Move(int x, int y) {
        SnakeNode* node = NewNode(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
        head->Next = node;
        head = node;
        return StepSnake(head, tail, *board, score);
    }
    uint16_t score = 0;
};

TEST_F(StepTest, EmptyCellAdvancesTheSnake) {
    const std::size_t inUse = HeapInUse();
    EXPECT_FALSE(Move(6, 3));
    EXPECT_EQ(CellsOf(*board, CellCode::Snake), Row(3, 4, 6));
    EXPECT_EQ(tail->X, 4);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(HeapInUse(), inUse) << "the dropped tail node is freed";
}

TEST_F(StepTest, CrashLeavesBoardTailAndScoreAndRunsGameOver) {
    struct CrashCase {
        const char* name;
        int x, y;
        bool wall;
    };
    const CrashCase cases[] = {
        {"wall", 6, 3, true},
        {"own body", 4, 3, false},
        {"the cell the tail is leaving", 3, 3, false},
    };
    for (const CrashCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh snake and table for each case
        if (c.wall) board->at(c.x, c.y) = CellCode::Wall;
        score = 27;
        const Board before = *board;
        SnakeNode* oldTail = tail;
        HeadlessKeys({kEnter});
        EXPECT_TRUE(Move(c.x, c.y));
        EXPECT_EQ(board->cells, before.cells);
        EXPECT_EQ(tail, oldTail);
        EXPECT_EQ(score, 27);
        EXPECT_EQ(ReadFile("high sco.txt"),
                  CrLfText({"100", "90", "80", "70", "60", "50", "40", "30", "27", "20", "10"}));
        TearDown();
    }
}

TEST_F(StepTest, FoodGrowsByOneScoresNineAndShowsTheNewTotal) {
    board->at(6, 3) = CellCode::Food;
    score = 0;
    const std::size_t inUse = HeapInUse();
    EXPECT_FALSE(Move(6, 3));
    EXPECT_EQ(CellsOf(*board, CellCode::Snake), Row(3, 3, 6));
    EXPECT_EQ(tail->X, 3);
    EXPECT_EQ(score, 9);
    EXPECT_EQ(HeapInUse(), inUse + NodeCost()) << "no node dropped: the new head's stays";
    const Cells food = CellsOf(*board, CellCode::Food);
    ASSERT_EQ(food.size(), 1u);
    EXPECT_EQ(board->at(food.begin()->first, food.begin()->second), CellCode::Food);
    EXPECT_EQ(food.count({6, 3}), 0u);

    const Picture shown = Snapshot(431, 40, 480, 50);
    EXPECT_TRUE(SamePicture(shown, ValueBoxWith(StatusValue::Score, 30, "9"), kValueBox));
    EXPECT_FALSE(SamePicture(shown, ValueBoxWith(StatusValue::Score, 30, "0"), kValueBox));
}

TEST_F(StepTest, NewFoodNeverLandsUnderTheHeadThatAteIt) {
    // Only the eaten cell and one other are free: the food must go to the other.
    board->cells.fill(CellCode::Wall);
    for (int x = 3; x <= 5; ++x)
        board->at(x, 3) = CellCode::Snake;
    board->at(6, 3) = CellCode::Food;
    board->at(40, 40) = CellCode::Empty;
    EXPECT_FALSE(Move(6, 3));
    EXPECT_EQ(board->at(6, 3), CellCode::Snake);
    EXPECT_EQ(board->at(40, 40), CellCode::Food);
    EXPECT_EQ(score, 9);
}

// ---- Game over and the score table ----

TEST_F(GameTest, ScoreMergesAtItsRank) {
    struct MergeCase {
        const char* name;
        std::string table;
        uint16_t score;
        std::string expected;
    };
    const std::vector<std::string> ten = kTable;
    const MergeCase cases[] = {
        {"85 in the middle", CrLfText(ten), 85,
         CrLfText({"100", "90", "85", "80", "70", "60", "50", "40", "30", "20", "10"})},
        {"5 below all", CrLfText(ten), 5,
         CrLfText({"100", "90", "80", "70", "60", "50", "40", "30", "20", "10", "5"})},
        {"200 on top", CrLfText(ten), 200,
         CrLfText({"200", "100", "90", "80", "70", "60", "50", "40", "30", "20", "10"})},
        {"equal score goes above the equal one",
         CrLfText({"100", "90", "+80", "70", "60", "50", "40", "30", "20", "10"}), 80,
         CrLfText({"100", "90", "80", "+80", "70", "60", "50", "40", "30", "20", "10"})},
        {"261 ranks above 100 by its whole number", CrLfText({"261", "50"}), 100,
         CrLfText({"261", "100", "50", "", "", "", "", "", "", "", ""})},
        {"300 goes above 261", CrLfText({"261", "50"}), 300,
         CrLfText({"300", "261", "50", "", "", "", "", "", "", "", ""})},
        {"empty table and 0", "", 0, CrLfText({"0", "", "", "", "", "", "", "", "", "", ""})},
        {"lines not wholly numbers are 0 and copied back", CrLfText({"85 ", "abc", "70", "99x"}),
         60, CrLfText({"85 ", "abc", "70", "60", "99x", "", "", "", "", "", ""})},
        {"the old line 11 is dropped",
         CrLfText({"100", "90", "80", "70", "60", "50", "40", "30", "20", "10", "5"}), 7,
         CrLfText({"100", "90", "80", "70", "60", "50", "40", "30", "20", "10", "7"})},
        {"lines ended by LF alone are rewritten with CR LF", "100\n90\n", 95,
         CrLfText({"100", "95", "90", "", "", "", "", "", "", "", ""})},
        {"more than 32767 and negatives by value", CrLfText({"70000", "-5"}), 65535,
         CrLfText({"70000", "65535", "-5", "", "", "", "", "", "", "", ""})},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("high sco.txt", c.table);
        MergeScore(c.score);
        EXPECT_EQ(ReadFile("high sco.txt"), c.expected);
        EXPECT_FALSE(FileExists("temp.txt"));
    }
}

TEST_F(GameTest, MissingTableEndsTheProgramWithTwo) {
    WriteFile("temp.txt", "old scratch");
    EXPECT_EQ(ExitStatusOf([] { MergeScore(10); }), 2);
    EXPECT_EQ(HeadlessConsole(), "Runtime error 002 at GameOver.\n");
    EXPECT_FALSE(FileExists("high sco.txt"));
}

TEST_F(GameTest, AReadOnlyTableKeepsItsBytesAndModeAndEndsWithFive) {
    WriteFile("high sco.txt", CrLfText(kTable));
    ASSERT_EQ(chmod("high sco.txt", 0444), 0);
    EXPECT_EQ(ExitStatusOf([] { MergeScore(85); }), 5);
    EXPECT_EQ(HeadlessConsole(), "Runtime error 005 at GameOver.\n");
    EXPECT_EQ(ReadFile("high sco.txt"), CrLfText(kTable));
    struct stat info {};
    ASSERT_EQ(stat("high sco.txt", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0444u);
}

TEST_F(GameTest, APlantedScratchLinkIsNeverFollowed) {
    WriteFile("high sco.txt", CrLfText(kTable));
    WriteFile("victim", "a player's file");
    std::filesystem::create_symlink("victim", "temp.txt");
    MergeScore(85);
    EXPECT_EQ(ReadFile("victim"), "a player's file");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status("high sco.txt")));
    EXPECT_EQ(ReadFile("high sco.txt"),
              CrLfText({"100", "90", "85", "80", "70", "60", "50", "40", "30", "20", "10"}));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("temp.txt")));
}

// Two copies of the game in one folder, each finishing game after game at the
// same moments as the other: every merge lands whole, so the table ends as
// the ten best of all their scores.
TEST_F(GameTest, TwoCopiesMergingAtOnceBothKeepTheirScores) {
    constexpr int kCopies = 2;
    constexpr int kGames = 40;
    WriteFile("high sco.txt", CrLfText(kTable));
    const std::vector<int> statuses = RunCopiesAtOnce(kCopies, [&](int copy) {
        int status = 0;
        try {
            for (int game = 0; game < kGames; ++game)
                MergeScore(static_cast<uint16_t>(1000 + kCopies * game + copy));
        } catch (const ProcessExit& exit) {
            status = exit.status;
        }
        _exit(status);
    });
    ASSERT_EQ(statuses.size(), static_cast<std::size_t>(kCopies));
    for (const int status : statuses)
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    std::vector<std::string> best;
    for (int score = 1000 + kCopies * kGames - 1; best.size() < 10; --score)
        best.push_back(std::to_string(score));
    const std::string table = ReadFile("high sco.txt");
    ASSERT_GE(table.size(), CrLfText(best).size());
    EXPECT_EQ(table.substr(0, CrLfText(best).size()), CrLfText(best));
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 11);
}

TEST_F(GameTest, GameOverShowsItsCaptionAndWaitsForEnterOnly) {
    WriteGameFiles();
    StartGraphics();
    DrawGameScreen();
    // Esc, arrows and other keys do not end the wait; with no Enter it waits on.
    HeadlessKeys({kEsc, kLeft, kUp, Char('x'), Char(' ')});
    EXPECT_TRUE(WaitsForKey([] { GameOver(50); }));
    EXPECT_EQ(ReadFile("high sco.txt"), CrLfText(kTable)) << "merged before Enter";
    // The caption: double size, top-left corner at (260, 280) on the screen, white,
    // on a cleared screen.
    const int white = CountColour(0, 0, 639, 479, WHITE);
    EXPECT_GT(white, 0);
    EXPECT_EQ(CountColour(260, 280, 260 + 9 * 16 - 1, 295, WHITE), white);
    EXPECT_EQ(CountColour(0, 0, 639, 479, BLACK) + white, 640 * 480);
}

TEST_F(GameTest, GameOverTakesAnEnterTypedDuringTheGame) {
    WriteGameFiles();
    StartGraphics();
    DrawGameScreen();
    HeadlessKeys({Char('a'), kRight, kEnter, Char('b')});
    Delay(1);  // the keys are in the type-ahead queue before the wait starts
    ASSERT_EQ(HeadlessPendingKeys(), 0);
    GameOver(55);
    EXPECT_EQ(ReadFile("high sco.txt"),
              CrLfText({"100", "90", "80", "70", "60", "55", "50", "40", "30", "20", "10"}));
    EXPECT_EQ(QueuedKeystrokes(), 1) << "keys after Enter stay for later";
}

// ---- Level loading and set-up ----

LevelRecord Rects(std::initializer_list<std::array<uint8_t, 4>> rects) {
    LevelRecord record{};
    std::size_t i = 0;
    for (const auto& r : rects) {
        for (uint8_t b : r)
            record[i++] = b;
    }
    return record;
}

TEST_F(GameTest, LabyrinthTwoReadsBytes200To399) {
    std::string levels(600, '\0');
    const LevelRecord one = Rects({{10, 10, 10, 10}});
    const LevelRecord two = Rects({{20, 20, 22, 21}});
    const LevelRecord three = Rects({{30, 30, 30, 30}});
    std::copy(one.begin(), one.end(), levels.begin());
    std::copy(two.begin(), two.end(), levels.begin() + 200);
    std::copy(three.begin(), three.end(), levels.begin() + 400);
    WriteGameFiles(0, levels);
    OpenGameScreen();
    LoadLevel(*board, 2, head, tail);
    EXPECT_EQ(CellsOf(*board, CellCode::Wall),
              (Cells{{20, 20}, {21, 20}, {22, 20}, {20, 21}, {21, 21}, {22, 21}}));
}

TEST_F(GameTest, WallRectanglesFollowTheRecordRules) {
    WriteGameFiles();
    OpenGameScreen();
    board->cells.fill(CellCode::Food);  // the block is not cleared by its allocation
    const LevelRecord record = Rects({
        {0, 5, 5, 5},     // X1 0: unused
        {12, 9, 10, 8},   // corners in reverse order
        {1, 40, 50, 40},  // the bottom row, edge to edge
        {45, 1, 51, 1},   // reaches off the board: ignored
        {30, 0, 30, 2},   // row 0: ignored
        {2, 2, 7, 3},     // under the snake's start: the snake wins
    });
    SetupGame(*board, record, head, tail);
    Cells walls = Row(40, 1, 50);
    for (int x = 10; x <= 12; ++x)
        walls.insert({{x, 8}, {x, 9}});
    for (int x = 2; x <= 7; ++x)
        walls.insert({x, 2});
    walls.insert({{2, 3}, {7, 3}});
    EXPECT_EQ(CellsOf(*board, CellCode::Wall), walls);
    EXPECT_EQ(CellsOf(*board, CellCode::Snake), Row(3, 3, 6));
    EXPECT_EQ(CellsOf(*board, CellCode::Food).size(), 1u);
    EXPECT_EQ(CellsOf(*board, CellCode::Empty).size(), 2000u - walls.size() - 4 - 1);
}

TEST_F(GameTest, SetupLaysTheSnakeFoodBoardAndStatusValues) {
    WriteGameFiles(7);
    WriteFile("high sco.txt", CrLfText({"00123 x", "90"}));
    OpenGameScreen();
    const std::size_t before = HeapInUse();
    LoadLevel(*board, 1, head, tail);
    // Tail (3,3) -> (4,3) -> (5,3) -> head (6,3).
    std::vector<std::pair<int, int>> nodes;
    for (SnakeNode* n = tail; n != nullptr; n = n->Next)
        nodes.push_back({n->X, n->Y});
    EXPECT_EQ(nodes, (std::vector<std::pair<int, int>>{{3, 3}, {4, 3}, {5, 3}, {6, 3}}));
    EXPECT_EQ(head->X, 6);
    EXPECT_EQ(head->Next, nullptr);
    EXPECT_EQ(CellsOf(*board, CellCode::Snake), Row(3, 3, 6));
    const Cells food = CellsOf(*board, CellCode::Food);
    ASSERT_EQ(food.size(), 1u);
    EXPECT_EQ(HeapInUse() - before, 4 * NodeCost()) << "the level buffer is freed";
    // The board is painted: snake green, the food light magenta.
    EXPECT_EQ(ScreenPixel(2 * 8 + 1 + kCorner + 3, 2 * 8 + 1 + kCorner + 3), GREEN);
    const auto [fx, fy] = *food.begin();
    EXPECT_EQ(ScreenPixel((fx - 1) * 8 + 4 + kCorner, (fy - 1) * 8 + 4 + kCorner), LIGHTMAGENTA);

    const Picture score = Snapshot(431, 40, 480, 50);
    const Picture best = Snapshot(431, 78, 480, 88);
    const Picture speed = Snapshot(431, 122, 480, 132);
    EXPECT_TRUE(SamePicture(score, ValueBoxWith(StatusValue::Score, 30, "0"), kValueBox));
    EXPECT_TRUE(SamePicture(best, ValueBoxWith(StatusValue::HighScore, 68, "00123 x"), kValueBox));
    EXPECT_TRUE(SamePicture(speed, ValueBoxWith(StatusValue::SpeedLevel, 112, "7"), kValueBox));
    EXPECT_FALSE(SamePicture(best, ValueBoxWith(StatusValue::HighScore, 68, "123"), kValueBox));
}

TEST_F(GameTest, EmptyTableShowsAnEmptyHighScore) {
    WriteGameFiles();
    WriteFile("high sco.txt", "");
    OpenGameScreen();
    LoadLevel(*board, 1, head, tail);
    EXPECT_EQ(CountColour(431, 78, 468, 88, DARKGRAY), 38 * 11);
}

TEST_F(GameTest, LevelFailuresEndTheProgram) {
    struct FailCase {
        const char* name;
        uint16_t labyrinth;
        const char* removed;   // file deleted before the load
        const char* readOnly;  // file made read-only
        const char* shortSettings;
        int status;
        const char* report;
    };
    const FailCase cases[] = {
        {"labyrinth 0", 0, nullptr, nullptr, nullptr, 100, "Runtime error 100 at LoadLevel.\n"},
        {"a labyrinth past the last", kLabyrinths + 1, nullptr, nullptr, nullptr, 100,
         "Runtime error 100 at LoadLevel.\n"},
        {"no labirint.dat", 1, "labirint.dat", nullptr, nullptr, 2,
         "Runtime error 002 at LoadLevel.\n"},
        {"no high sco.txt", 1, "high sco.txt", nullptr, nullptr, 2,
         "Runtime error 002 at SetupGame.\n"},
        {"no settings.dat", 1, "settings.dat", nullptr, nullptr, 2,
         "Runtime error 002 at SetupGame.\n"},
        {"read-only labirint.dat", 1, nullptr, "labirint.dat", nullptr, 5,
         "Runtime error 005 at LoadLevel.\n"},
        {"read-only settings.dat", 1, nullptr, "settings.dat", nullptr, 5,
         "Runtime error 005 at SetupGame.\n"},
        {"one-byte settings.dat", 1, nullptr, nullptr, "\x01", 100,
         "Runtime error 100 at SetupGame.\n"},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessReset();
        WriteGameFiles();
        if (c.removed != nullptr) std::remove(c.removed);
        if (c.readOnly != nullptr) chmod(c.readOnly, 0444);
        if (c.shortSettings != nullptr) WriteFile("settings.dat", c.shortSettings);
        OpenGameScreen();
        EXPECT_EQ(ExitStatusOf([&] { LoadLevel(*board, c.labyrinth, head, tail); }), c.status);
        EXPECT_EQ(HeadlessConsole(), c.report);
        if (c.readOnly != nullptr) chmod(c.readOnly, 0644);
    }
}

// The shipped level file holds exactly the walls of the drawings kept with the
// labyrinth tool, and the start is free.
TEST_F(GameTest, ShippedLabyrinthsMatchTheirDrawings) {
    for (int n = 1; n <= kLabyrinths; ++n) {
        SCOPED_TRACE(n);
        std::ifstream drawing(std::string(SNAKE_SOURCE_DIR) + "/tools/labyrinths/" +
                              std::to_string(n) + ".txt");
        ASSERT_TRUE(drawing.good());
        Cells drawn;
        std::string line;
        for (int y = 1; y <= kBoardRows && std::getline(drawing, line); ++y) {
            ASSERT_EQ(line.size(), 50u);
            for (int x = 1; x <= kBoardCols; ++x) {
                if (line[x - 1] == '#') drawn.insert({x, y});
            }
        }
        HeadlessReset();
        WriteGameFiles();
        CopyDataFile("labirint.dat");
        ASSERT_EQ(ReadFile("labirint.dat").size(), std::size_t{kLabyrinths} * kLevelRecordSize);
        OpenGameScreen();
        LoadLevel(*board, static_cast<uint16_t>(n), head, tail);
        EXPECT_EQ(CellsOf(*board, CellCode::Wall), drawn);
        for (int x = 3; x <= 12; ++x)
            EXPECT_EQ(drawn.count({x, 3}), 0u) << "start row, column " << x;
        EXPECT_EQ(drawn.count({6, 2}) + drawn.count({6, 4}), 0u);
    }
}

// ---- Whole games ----

TEST_F(GameTest, TickDelayFollowsTheSpeedLevel) {
    const uint16_t expected[] = {19000, 17000, 15000, 13000, 11000, 9000, 7000, 5000, 3000, 1000};
    for (int level = 0; level <= 9; ++level)
        EXPECT_EQ(TickDelay(level), expected[level]);
    EXPECT_EQ(TickDelay(10), 1000);
    EXPECT_EQ(TickDelay(255), 1000);
}

struct KeyAt {
    Keystroke key;
    int64_t at;
};

struct PlayCase {
    const char* name;
    std::vector<KeyAt> keys;
    Cells snake;
    int64_t endsAt;
};

Cells Column(int x, std::initializer_list<int> rows) {
    Cells cells;
    for (int y : rows)
        cells.insert({x, y});
    return cells;
}

TEST_F(GameTest, SteeringWrapAndEndsOnTheVirtualClock) {
    const int64_t t = kLevel0Tick;
    const PlayCase cases[] = {
        {"reversal ignored", {{kRight, 0}, {kLeft, 100000}, {kEsc, 300000}}, Row(3, 5, 8), 2 * t},
        {"lower-case h k m ignored, one key per tick",
         {{kDown, 0},
          {Char('k'), 100000},
          {Char('h'), 100000},
          {Char('m'), 100000},
          {kEsc, 100000}},
         Column(6, {4, 5, 6, 7}),
         4 * t},
        {"capital M steers right",
         {{kDown, 0}, {Char('M'), 100000}, {kEsc, 300000}},
         {{5, 3}, {6, 3}, {6, 4}, {7, 4}},
         2 * t},
        {"several keys in one tick, in order",
         {{kRight, 0}, {kDown, 50000}, {kLeft, 50000}, {kEsc, 50000}},
         {{6, 3}, {7, 3}, {7, 4}, {6, 4}},
         3 * t},
        {"right edge to column 1",
         {{kRight, 0}, {kEsc, 45 * t - 1000}},
         {{48, 3}, {49, 3}, {50, 3}, {1, 3}},
         45 * t},
        {"top edge to row 40", {{kUp, 0}, {kEsc, 3 * t - 1000}}, Column(6, {3, 2, 1, 40}), 3 * t},
        {"bottom edge to row 1",
         {{kDown, 0}, {kEsc, 38 * t - 1000}},
         Column(6, {38, 39, 40, 1}),
         38 * t},
        {"left edge to column 50",
         {{kDown, 0}, {kLeft, 100000}, {kEsc, 7 * t - 1000}},
         {{3, 4}, {2, 4}, {1, 4}, {50, 4}},
         7 * t},
        {"Esc first idles until a direction",
         {{kEsc, 0}, {kRight, 1000000}, {kEsc, 1200000}},
         Row(3, 4, 7),
         7 * t},
        {"Esc first, then a key outside the game keys ends it",
         {{kEsc, 0}, {Char('x'), 500000}},
         Row(3, 3, 6),
         3 * t},
        {"another first key idles; outside keys keep it",
         {{Char('a'), 0}, {Char('x'), 500000}, {kRight, 1000000}, {kEsc, 1200000}},
         Row(3, 4, 7),
         7 * t},
    };
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessReset();
        StartLevel();
        for (const KeyAt& k : c.keys)
            HeadlessKeys({k.key}, k.at);
        const std::size_t inUse = HeapInUse();
        RunGame(head, tail, *board, 0, 0);
        EXPECT_EQ(CellsOf(*board, CellCode::Snake), c.snake);
        EXPECT_EQ(HeadlessNow(), c.endsAt);
        EXPECT_EQ(HeadlessPendingKeys(), 0);
        EXPECT_EQ(QueuedKeystrokes(), 0);
        EXPECT_EQ(HeapInUse(), inUse) << "nodes added and dropped in step";
        EXPECT_EQ(ReadFile("high sco.txt"), CrLfText(kTable)) << "Esc leaves the table alone";
    }
}

TEST_F(GameTest, TickPeriodIsTheLevelsDelay) {
    for (uint8_t level : {0, 3, 9, 12}) {
        SCOPED_TRACE(int{level});
        HeadlessReset();
        StartLevel(level);
        const int64_t period = int64_t{TickDelay(level)} * kDelayUnitMicros;
        // The first move comes at once: Esc just after the start ends after one tick.
        HeadlessKeys({kRight});
        HeadlessKeys({kEsc}, 5 * period - 1);
        RunGame(head, tail, *board, level, 0);
        EXPECT_EQ(HeadlessNow(), 5 * period);
        EXPECT_EQ(CellsOf(*board, CellCode::Snake), Row(3, 8, 11));
    }
}

TEST_F(GameTest, FirstKeyLeftCrashesAtOnceThroughGameOver) {
    StartLevel();
    HeadlessKeys({kLeft, kEnter});
    const std::size_t inUse = HeapInUse();
    RunGame(head, tail, *board, 0, 0);
    EXPECT_EQ(HeadlessNow(), kLevel0Tick) << "one full tick delay after the crash";
    EXPECT_EQ(CellsOf(*board, CellCode::Snake), Row(3, 3, 6));
    EXPECT_EQ(ReadFile("high sco.txt"),
              CrLfText({"100", "90", "80", "70", "60", "50", "40", "30", "20", "10", "0"}));
    EXPECT_EQ(HeapInUse(), inUse + NodeCost()) << "only the crash node stays";
    // No repaint after the crash: the Game Over screen stays up.
    EXPECT_GT(CountColour(260, 280, 403, 295, WHITE), 0);
    EXPECT_EQ(CountColour(0, 0, 639, 479, LIGHTGREEN), 0);
}

TEST_F(GameTest, EatingDuringPlayGrowsAndScores) {
    StartLevel(0, 8, 3);
    HeadlessKeys({kRight});
    HeadlessKeys({kEsc}, 3 * kLevel0Tick - 1000);
    const std::size_t inUse = HeapInUse();
    RunGame(head, tail, *board, 0, 0);
    EXPECT_EQ(CellsOf(*board, CellCode::Snake), Row(3, 5, 9));
    EXPECT_EQ(CellsOf(*board, CellCode::Food).size(), 1u);
    EXPECT_EQ(HeapInUse(), inUse + NodeCost());
    const Picture shown = Snapshot(431, 40, 480, 50);
    EXPECT_TRUE(SamePicture(shown, ValueBoxWith(StatusValue::Score, 30, "9"), kValueBox));
}

TEST_F(GameTest, PauseWaitsForAKeyThenTheDirectionIsTakenAsIs) {
    StartLevel();
    // Right, pause, then Left: after the pause no reversal applies, so the
    // snake turns into its own body.
    HeadlessKeys({kRight});
    HeadlessKeys({Char('p')}, 100000);
    HeadlessKeys({kLeft, kEnter}, 1000000);
    RunGame(head, tail, *board, 0, 0);
    EXPECT_EQ(CellsOf(*board, CellCode::Snake), Row(3, 4, 7)) << "no move while paused";
    EXPECT_GE(HeadlessNow(), 1000000 + 2 * kLevel0Tick);
    EXPECT_EQ(ReadFile("high sco.txt"),
              CrLfText({"100", "90", "80", "70", "60", "50", "40", "30", "20", "10", "0"}));
}

TEST_F(GameTest, PauseStaysForPAndOutsideKeysAndEscEndsIt) {
    StartLevel();
    HeadlessKeys({kRight});
    HeadlessKeys({Char('p')}, 100000);
    HeadlessKeys({Char('p')}, 1000000);
    HeadlessKeys({Char('x')}, 2000000);
    HeadlessKeys({kEsc}, 3000000);
    RunGame(head, tail, *board, 0, 0);
    EXPECT_EQ(CellsOf(*board, CellCode::Snake), Row(3, 4, 7));
    EXPECT_GE(HeadlessNow(), 3000000);
    EXPECT_LE(HeadlessNow(), 3000000 + kLevel0Tick + 2000);
    EXPECT_EQ(ReadFile("high sco.txt"), CrLfText(kTable));
}

// Looking away from the game pauses it as "p" does: the same keys after it
// give the same game, tick for tick.
TEST_F(GameTest, LookingAwayPausesTheGameAsPDoes) {
    struct Run {
        Cells snake;
        int64_t endsAt;
    };
    auto play = [&](bool lookAway, Keystroke after, Keystroke last) {
        HeadlessReset();
        StartLevel();
        HeadlessKeys({kRight});
        if (lookAway) {
            HeadlessLookAway(100000);
        } else {
            HeadlessKeys({Char('p')}, 100000);
        }
        HeadlessKeys({after}, 1000000);
        HeadlessKeys({last}, 1000000 + 2 * kLevel0Tick + kLevel0Tick / 2);
        RunGame(head, tail, *board, 0, 0);
        return Run{CellsOf(*board, CellCode::Snake), HeadlessNow()};
    };
    // A reversal after the pause is taken as is (the snake turns into itself
    // and Enter leaves "Game Over"); a direction goes on.
    const std::pair<Keystroke, Keystroke> cases[] = {{kLeft, kEnter}, {kDown, kEsc}};
    for (const auto& [after, last] : cases) {
        SCOPED_TRACE(int{after.scan});
        const Run typed = play(false, after, last);
        const Run away = play(true, after, last);
        EXPECT_EQ(away.snake, typed.snake);
        EXPECT_EQ(away.endsAt, typed.endsAt);
        EXPECT_GE(away.endsAt, 1000000) << "nothing moved before the key";
    }
    const Run typed = play(false, kRight, kEsc);
    const Run away = play(true, kRight, kEsc);
    EXPECT_EQ(away.snake, typed.snake);
    EXPECT_EQ(away.endsAt, typed.endsAt);
    EXPECT_EQ(away.snake, Row(3, 6, 9)) << "one move before the pause, two after it";
}

// A look-away stands among the keys at its moment, as a "p" typed then: a Down
// typed after it within the same tick waits for the pause and ends it, one
// typed before it is taken first and the pause follows.
TEST_F(GameTest, ALookAwayTakesItsPlaceAmongTheKeys) {
    struct Run {
        Cells snake;
        std::vector<FrameRecord> frames;
    };
    auto play = [&](bool awayFirst, bool lookAway) {
        HeadlessReset();
        StartLevel();
        HeadlessLogFrames();
        HeadlessKeys({kRight});
        const int64_t awayAt = awayFirst ? 100000 : 102000;
        if (lookAway) {
            HeadlessLookAway(awayAt);
        } else {
            HeadlessKeys({Char('p')}, awayAt);
        }
        HeadlessKeys({kDown}, 101000);
        HeadlessKeys({kEsc}, 1000000);
        RunGame(head, tail, *board, 0, 0);
        return Run{CellsOf(*board, CellCode::Snake), HeadlessFrameLog()};
    };
    for (const bool awayFirst : {true, false}) {
        SCOPED_TRACE(awayFirst ? "look-away, then Down" : "Down, then look-away");
        const Run typed = play(awayFirst, false);
        const Run away = play(awayFirst, true);
        EXPECT_EQ(away.snake, typed.snake);
        EXPECT_TRUE(away.frames == typed.frames) << "the same picture at every wait";
        int lowest = 0;
        for (const auto& cell : away.snake)
            lowest = std::max(lowest, cell.second);
        if (awayFirst) {
            EXPECT_GT(lowest, 4) << "the Down ended the pause and the snake went on down";
        } else {
            EXPECT_EQ(lowest, 4) << "one move down, then the pause until Esc";
        }
    }
}

// A look away already answered by a key does not pause the game later: one
// before the first key (on the menus too), and one during the pause.
TEST_F(GameTest, ALookAwayAnsweredByAKeyDoesNotPauseAgain) {
    StartLevel();
    HeadlessLookAway(0);
    HeadlessKeys({kRight}, 50000);
    HeadlessKeys({Char('p')}, 50000 + 2 * kLevel0Tick + kLevel0Tick / 2);
    HeadlessLookAway(1000000);
    HeadlessKeys({kRight}, 2000000);
    HeadlessKeys({kEsc}, 2000000 + 2 * kLevel0Tick + kLevel0Tick / 2);
    RunGame(head, tail, *board, 0, 0);
    EXPECT_EQ(CellsOf(*board, CellCode::Snake), Row(3, 8, 11))
        << "three moves before the pause, two after it";
    EXPECT_LE(HeadlessNow(), 2000000 + 4 * kLevel0Tick);
}

}  // namespace

// The labyrinth count of game/rules.h everywhere: the level file the build
// makes from tools/labyrinths/ is the shipped one and holds that many
// records, the settings screen offers exactly those labyrinths, and each one
// chosen there is the one a game is played in.
#include <cstddef>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "game/rules.h"
#include "platform/graphics.h"
#include "screen/startup.h"
#include "shell/main_loop.h"
#include "shell/settings.h"
#include "test_support.h"

namespace {

using Cells = std::set<std::pair<int, int>>;

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path << " is missing";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The '#' cells of drawing `n` in tools/labyrinths/.
Cells DrawnWalls(int n) {
    std::ifstream drawing(std::string(SNAKE_SOURCE_DIR) + "/tools/labyrinths/" + std::to_string(n) +
                          ".txt");
    EXPECT_TRUE(drawing.good()) << "no drawing " << n << ".txt";
    Cells walls;
    std::string line;
    for (int y = 1; y <= kBoardRows && std::getline(drawing, line); ++y) {
        for (int x = 1; x <= kBoardCols && x <= static_cast<int>(line.size()); ++x) {
            if (line[x - 1] == '#') walls.insert({x, y});
        }
    }
    return walls;
}

// The cells the screen shows black: the walls of the board on show.
Cells ShownWalls() {
    Cells walls;
    for (int x = 1; x <= kBoardCols; ++x) {
        for (int y = 1; y <= kBoardRows; ++y) {
            const int px = kCorner + (x - 1) * kCellSize + kCellSize / 2;
            const int py = kCorner + (y - 1) * kCellSize + kCellSize / 2;
            if (ScreenPixel(px, py) == BLACK) walls.insert({x, y});
        }
    }
    return walls;
}

class LabyrinthsTest : public HeadlessTest {};

TEST_F(LabyrinthsTest, TheShippedLevelFileIsTheOneBuiltFromTheDrawings) {
    const std::string shipped = Bytes(std::string(SNAKE_SOURCE_DIR) + "/data/labirint.dat");
    EXPECT_EQ(Bytes(SNAKE_BUILT_LEVEL_FILE), shipped)
        << "data/labirint.dat is not what tools/labyrinths/ makes: copy " << SNAKE_BUILT_LEVEL_FILE
        << " over it";
    EXPECT_EQ(shipped.size(), std::size_t{kLabyrinths} * kLevelRecordSize)
        << "tools/labyrinths/ draws " << shipped.size() / kLevelRecordSize
        << " labyrinths, but kLabyrinths in src/game/rules.h is " << kLabyrinths;
}

TEST_F(LabyrinthsTest, TheSettingsScreenOffersEachLabyrinthAndNoOther) {
    for (int n = 1; n <= kLabyrinths; ++n) {
        SCOPED_TRACE("labyrinth " + std::to_string(n));
        HeadlessReset();
        WriteFile("settings.dat", "\x01\x05");
        StartGraphics();
        // "0" and the digit after the last labyrinth are passed over.
        HeadlessKeys({kEnter, Char('0'), Char(static_cast<char>('0' + kLabyrinths + 1)),
                      Char(static_cast<char>('0' + n)), kEsc});
        EXPECT_FALSE(WaitsForKey([] { RunSettings(); })) << "the digit was not taken";
        EXPECT_EQ(ReadFile("settings.dat"), std::string({static_cast<char>(n), '\x05'}));
    }
}

TEST_F(LabyrinthsTest, EachLabyrinthChosenOnTheSettingsScreenIsTheOnePlayed) {
    for (const char* name : {"high sco.txt", "labirint.dat"})
        CopyDataFile(name);
    for (int n = 1; n <= kLabyrinths; ++n) {
        SCOPED_TRACE("labyrinth " + std::to_string(n));
        HeadlessReset();
        WriteFile("settings.dat", "\x01\x05");
        // Settings, Labirint, the digit, Esc to save; then Start Game.
        HeadlessKeys({kDown, kEnter, kEnter, Char(static_cast<char>('0' + n)), kEsc, kEnter});
        ASSERT_TRUE(WaitsForKey([] { MainLoop(); }));
        EXPECT_EQ(ShownWalls(), DrawnWalls(n));
        EXPECT_EQ(ScreenPixel(kCorner + 5 * kCellSize + 4, kCorner + 2 * kCellSize + 4), GREEN)
            << "no snake's head at (6, 3): no game on the screen";
    }
}

}  // namespace

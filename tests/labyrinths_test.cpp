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
    // Each failure is one line that says what the player meets and what to
    // change; the files' bytes are never printed.
    const std::string built = Bytes(SNAKE_BUILT_LEVEL_FILE);
    const std::string shipped = Bytes(std::string(SNAKE_SOURCE_DIR) + "/data/labirint.dat");
    const std::size_t drawn = built.size() / kLevelRecordSize;
    const std::size_t held = shipped.size() / kLevelRecordSize;
    if (drawn < std::size_t{kLabyrinths}) {
        ADD_FAILURE() << "the settings screen offers labyrinths 1 to " << kLabyrinths
                      << " (kLabyrinths in src/game/rules.h) but tools/labyrinths/ draws " << drawn
                      << ": draw tools/labyrinths/" << drawn + 1 << ".txt";
    } else if (drawn > std::size_t{kLabyrinths}) {
        ADD_FAILURE() << "tools/labyrinths/ draws " << drawn
                      << " labyrinths but the settings screen offers only 1 to " << kLabyrinths
                      << ": set kLabyrinths in src/game/rules.h to " << drawn;
    }
    if (shipped.size() != built.size()) {
        ADD_FAILURE() << "the page and the package play the " << held
                      << " labyrinths of data/labirint.dat, but tools/labyrinths/ draws " << drawn
                      << ": copy " << SNAKE_BUILT_LEVEL_FILE << " over data/labirint.dat";
    } else if (shipped != built) {
        std::size_t record = 0;
        while (shipped.compare(record * kLevelRecordSize, kLevelRecordSize, built,
                               record * kLevelRecordSize, kLevelRecordSize) == 0)
            ++record;
        ADD_FAILURE() << "the page and the package play another labyrinth " << record + 1
                      << " than tools/labyrinths/" << record + 1 << ".txt draws: copy "
                      << SNAKE_BUILT_LEVEL_FILE << " over data/labirint.dat";
    }
}

TEST_F(LabyrinthsTest, TheSettingsScreenOffersEachLabyrinthAndNoOther) {
    for (int n = 1; n <= kLabyrinths; ++n) {
        HeadlessReset();
        WriteFile("settings.dat", "\x01\x05");
        StartGraphics();
        // "0" and the digit after the last labyrinth are passed over.
        HeadlessKeys({kEnter, Char('0'), Char(static_cast<char>('0' + kLabyrinths + 1)),
                      Char(static_cast<char>('0' + n)), kEsc});
        const RunResult run = RunProgram([] { RunSettings(); });
        const std::string saved = ReadFile("settings.dat");
        if (run.end != RunEnd::Returned || saved != std::string({static_cast<char>(n), '\x05'})) {
            ADD_FAILURE() << "the settings screen does not save labyrinth " << n
                          << " when its digit is typed (it " << run.Describe()
                          << ", settings.dat holds " << saved.size() << " bytes, the first "
                          << (saved.empty() ? 0 : int{saved[0]})
                          << "): the digits it takes are in src/shell/settings.cpp, their count is "
                             "kLabyrinths in src/game/rules.h";
        }
    }
}

TEST_F(LabyrinthsTest, EachLabyrinthChosenOnTheSettingsScreenIsTheOnePlayed) {
    for (const char* name : {"high sco.txt", "labirint.dat"})
        CopyDataFile(name);
    for (int n = 1; n <= kLabyrinths; ++n) {
        HeadlessReset();
        WriteFile("settings.dat", "\x01\x05");
        // Settings, Labirint, the digit, Esc to save; then Start Game.
        HeadlessKeys({kDown, kEnter, kEnter, Char(static_cast<char>('0' + n)), kEsc, kEnter});
        const RunResult run = RunProgram([] { MainLoop(); });
        if (run.end != RunEnd::WaitsForKey) {
            ADD_FAILURE() << "a game in labyrinth " << n
                          << " chosen on the settings screen does not "
                          << "play: it " << run.Describe()
                          << " (does data/labirint.dat hold labyrinth " << n << "? copy "
                          << SNAKE_BUILT_LEVEL_FILE << " over it)";
            continue;
        }
        if (ReadFile("settings.dat")[0] != static_cast<char>(n)) {
            ADD_FAILURE()
                << "no game in labyrinth " << n
                << ": the settings screen did not take its digit (the digits it takes are in "
                   "src/shell/settings.cpp)";
            continue;
        }
        if (ShownWalls() != DrawnWalls(n)) {
            ADD_FAILURE() << "a game in labyrinth " << n
                          << " shows other walls than tools/labyrinths/" << n
                          << ".txt draws: build, and copy " << SNAKE_BUILT_LEVEL_FILE
                          << " over data/labirint.dat";
        }
        if (ScreenPixel(kCorner + 5 * kCellSize + 4, kCorner + 2 * kCellSize + 4) != GREEN) {
            ADD_FAILURE() << "a game in labyrinth " << n << " shows no snake's head at (6, 3): "
                          << "keep that cell free in tools/labyrinths/" << n << ".txt";
        }
    }
}

}  // namespace

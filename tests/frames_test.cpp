// Whole runs of the program replayed on the headless backend, the screen at
// every wait compared with the screens recorded in tests/data/frames.txt:
// meals, crashes into a wall and into the snake's own body, "Game Over" and
// the merged table shown, Esc, the pause, both labyrinths, several speeds and
// two screen heights. Any change to what a player sees at any wait fails here.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/main_loop.h"
#include "test_support.h"

namespace {

struct TimedKey {
    Keystroke key;
    int64_t at;  // virtual microseconds from the start of the run
};

// The microseconds of one tick at `speed`: 10 per Delay unit.
constexpr int64_t Tick(int speed) {
    return int64_t{190 - 20 * speed} * 1000;
}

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

// The keys of a run, in the order typed.
class Script {
  public:
    Script& At(int64_t at, std::initializer_list<Keystroke> keys) {
        for (const Keystroke& k : keys)
            keys_.push_back({k, at});
        return *this;
    }
    // Steers a game whose first key is read at `start`: one move a tick, 'U',
    // 'D', 'L' or 'R'; a turn is typed in the middle of the tick before it.
    // Returns the time of the last move.
    int64_t Moves(int64_t start, int speed, const std::string& moves) {
        for (std::size_t k = 0; k < moves.size(); ++k) {
            if (k == 0) {
                At(start, {KeyOf(moves[0])});
            } else if (moves[k] != moves[k - 1]) {
                At(start + static_cast<int64_t>(k - 1) * Tick(speed) + Tick(speed) / 2,
                   {KeyOf(moves[k])});
            }
        }
        return start + static_cast<int64_t>(moves.size() - 1) * Tick(speed);
    }
    const std::vector<TimedKey>& keys() const { return keys_; }

  private:
    std::vector<TimedKey> keys_;
};

struct FramesCase {
    std::string name;
    int height;
    uint32_t seed;
    std::string settings;  // "settings.dat" before the run
    std::string table;     // "high sco.txt" before the run
    Script script;
    std::string settingsAfter;
    std::string tableAfter;
};

const std::string kShippedTable =
    CrLfText({"450", "405", "360", "315", "270", "225", "180", "135", "90", "45"});

std::vector<FramesCase> Cases() {
    std::vector<FramesCase> cases;
    {
        // Two meals, then the head turned back into the body; the score 18
        // goes in third and the table viewer shows it.
        FramesCase c{"labyrinth 1, speed 5: two meals, into its own body, the table shown",
                     480,
                     2024,
                     "\x01\x05",
                     CrLfText({"30", "20", "10"}),
                     {},
                     "\x01\x05",
                     CrLfText({"30", "20", "18", "10", "", "", "", "", "", "", ""})};
        c.script.At(0, {kEnter});
        const int64_t crash = c.script.Moves(
            0, 5, "DDDDDDDDDDRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRUUUUUUUUUUUUUUUUURRRRRULD");
        c.script.At(crash + Tick(5) / 2, {kEnter});
        c.script.At(crash + 3 * Tick(5), {kDown, kDown, kEnter});
        c.script.At(crash + 4 * Tick(5), {kEsc});
        c.script.At(crash + 5 * Tick(5), {kEsc});
        cases.push_back(c);
    }
    {
        // Labyrinth 2 and speed 9 chosen on the settings screen, one meal,
        // then a wall; the program left through Exit.
        FramesCase c{"labyrinth 2, speed 9 set on the settings screen: a meal, into a wall",
                     480,
                     77,
                     "\x01\x05",
                     kShippedTable,
                     {},
                     "\x02\x09",
                     kShippedTable + "9\r\n"};
        c.script.At(0, {kDown, kEnter, kEnter, Char('2'), Char('x'), kDown, kEnter, Char('9'), kEsc,
                        kEnter});
        const int64_t crash = c.script.Moves(0, 9, "UUUUURRRRRRRRRRRRRRRRRDD");
        c.script.At(crash + Tick(9) / 2, {kEnter});
        c.script.At(crash + 3 * Tick(9), {kDown, kDown, kDown, kDown, kEnter});
        cases.push_back(c);
    }
    {
        // Esc as the first key idles, Down starts the snake, "p" pauses it
        // for a while, Right moves on, "h" is ignored, Esc ends the game.
        const int64_t t = Tick(0);
        FramesCase c{"labyrinth 1, speed 0: Esc first, the pause, Esc during play",
                     480,
                     9,
                     std::string("\x01\x00", 2),
                     kShippedTable,
                     {},
                     std::string("\x01\x00", 2),
                     kShippedTable};
        c.script.At(0, {kEnter, kEsc});
        c.script.At(2 * t + t / 2, {kDown});
        c.script.At(5 * t + t / 2, {Char('p')});
        c.script.At(9 * t + t / 3, {kRight});
        c.script.At(12 * t + t / 2, {Char('h')});
        c.script.At(14 * t + t / 2, {kEsc});
        c.script.At(17 * t, {kEsc});
        cases.push_back(c);
    }
    {
        // A 350-row screen: the frame shrinks, the board and the values stay;
        // the stored best line runs past its box; a wall ends the game at 0.
        FramesCase c{"labyrinth 2, speed 3, 350 rows: a long best line, into a wall",
                     350,
                     5,
                     "\x02\x03",
                     CrLfText({"12345", "100"}),
                     {},
                     "\x02\x03",
                     CrLfText({"12345", "100", "0", "", "", "", "", "", "", "", ""})};
        c.script.At(0, {kEnter});
        const int64_t crash = c.script.Moves(0, 3, "UULLLL");
        c.script.At(crash + Tick(3) / 2, {kEnter});
        c.script.At(crash + 3 * Tick(3), {kEsc});
        cases.push_back(c);
    }
    return cases;
}

// The screens of a run, each once: a wait that shows the same picture as the
// wait before adds nothing (how often a pause polls is not part of the
// picture).
std::vector<FrameRecord> Changes(const std::vector<FrameRecord>& frames) {
    std::vector<FrameRecord> changes;
    for (const FrameRecord& f : frames) {
        if (changes.empty() || changes.back().hash != f.hash) changes.push_back(f);
    }
    return changes;
}

// FRAMES_RECORD, made absolute before the tests change directory.
const std::string kRecordPath = [] {
    const char* out = std::getenv("FRAMES_RECORD");
    return out == nullptr ? std::string() : std::filesystem::absolute(out).string();
}();

std::string FixturePath() {
    return std::string(SNAKE_SOURCE_DIR) + "/tests/data/frames.txt";
}

// The recorded screens by run name: lines "run NAME" and then "TIME HASH",
// the time in decimal microseconds and the hash in hexadecimal.
std::vector<std::pair<std::string, std::vector<FrameRecord>>> ReadFixture() {
    std::vector<std::pair<std::string, std::vector<FrameRecord>>> runs;
    std::ifstream in(FixturePath());
    EXPECT_TRUE(in.good()) << FixturePath() << " is missing";
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("run ", 0) == 0) {
            runs.push_back({line.substr(4), {}});
            continue;
        }
        std::istringstream fields(line);
        FrameRecord f{};
        fields >> f.at >> std::hex >> f.hash;
        EXPECT_FALSE(fields.fail() || runs.empty()) << "a bad line in the fixture: " << line;
        if (!runs.empty()) runs.back().second.push_back(f);
    }
    return runs;
}

class FramesTest : public HeadlessTest {
  protected:
    // One whole run of the program from a fresh start; its screens.
    std::vector<FrameRecord> Play(const FramesCase& c) {
        HeadlessReset();
        for (const char* name : {"labirint.dat", "help.txt"})
            CopyDataFile(name);
        WriteFile("settings.dat", c.settings);
        WriteFile("high sco.txt", c.table);
        HeadlessSetScreenHeight(c.height);
        HeadlessSetClockSeed(c.seed);
        HeadlessLogFrames();
        for (const TimedKey& k : c.script.keys())
            HeadlessKeys({k.key}, k.at);
        EXPECT_EQ(ExitStatusOf([] { MainLoop(); }), 0) << c.name;
        EXPECT_EQ(HeadlessPendingKeys(), 0) << c.name << ": keys left unread";
        EXPECT_EQ(ReadFile("settings.dat"), c.settingsAfter) << c.name;
        EXPECT_EQ(ReadFile("high sco.txt"), c.tableAfter) << c.name;
        return Changes(HeadlessFrameLog());
    }
};

TEST_F(FramesTest, EveryScreenOfWholeRunsIsTheRecordedOne) {
    const std::vector<FramesCase> cases = Cases();

    // FRAMES_RECORD=path writes the screens of this build there instead; the
    // test then fails, so that a recording never passes for a comparison.
    if (!kRecordPath.empty()) {
        std::ofstream file(kRecordPath);
        file << "# The screens of whole runs of the program (tests/frames_test.cpp): for\n"
                "# each run, every picture shown at a wait, once per change, as the\n"
                "# virtual time in microseconds and the headless backend's FNV-1a hash\n"
                "# of the whole 640 x 480 buffer. Stroke fonts: hershey-fonts-data.\n";
        for (const FramesCase& c : cases) {
            file << "run " << c.name << "\n";
            for (const FrameRecord& f : Play(c))
                file << f.at << " " << std::hex << f.hash << std::dec << "\n";
        }
        FAIL() << "recorded the screens into " << kRecordPath << "; nothing compared";
    }

    const auto recorded = ReadFixture();
    ASSERT_EQ(recorded.size(), cases.size()) << "runs in " << FixturePath();
    for (std::size_t r = 0; r < cases.size(); ++r) {
        const FramesCase& c = cases[r];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(recorded[r].first, c.name) << "the fixture's runs are in another order";
        const std::vector<FrameRecord>& want = recorded[r].second;
        const std::vector<FrameRecord> got = Play(c);
        std::size_t i = 0;
        while (i < got.size() && i < want.size() && got[i] == want[i])
            ++i;
        if (i == got.size() && i == want.size()) continue;
        ADD_FAILURE() << "screen " << i << " of " << want.size() << " recorded (" << got.size()
                      << " shown) differs: "
                      << (i < want.size() ? "recorded at " + std::to_string(want[i].at) + " us"
                                          : std::string("none recorded"))
                      << ", "
                      << (i < got.size() ? "shown at " + std::to_string(got[i].at) + " us"
                                         : std::string("none shown"));
    }
}

}  // namespace

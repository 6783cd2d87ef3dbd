// The soak: ten shards of 1,000 whole games each on the headless backend, with
// random keys at random times, a random labyrinth (a shipped one or a record
// of random walls) and a random speed, on the virtual clock. No game may fail;
// after every game the game's memory is back at its mark, the area's
// high-water mark stays within what the biggest snake needs, and the table is
// 11 well-formed lines (or still the shipped ten) with the score of a crashed
// game in its place; the process's own heap does not grow from game to game.
#include <malloc.h>
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SNAKE_ASAN 1
#include <sanitizer/allocator_interface.h>
#endif
#endif
#include <sys/resource.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/level.h"
#include "game/rules.h"
#include "platform/arena.h"
#include "platform/graphics.h"
#include "platform/numtext.h"
#include "screen/startup.h"
#include "shell/start_game.h"
#include "test_support.h"

namespace {

constexpr int kShards = 10;
constexpr int kGamesPerShard = 1000;
// A tick at the slowest level, microseconds: the scale of the keys' gaps.
constexpr int64_t kSlowTick = 190000;

// What the biggest game takes from the area: the board, the level record and
// a node for every cell and the one appended before a step, each rounded up to
// the area's alignment.
constexpr std::size_t Rounded(std::size_t bytes) {
    return (bytes + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
           alignof(std::max_align_t);
}
constexpr std::size_t kMostAGameTakes = Rounded(sizeof(Board)) + Rounded(sizeof(LevelRecord)) +
                                        (kBoardCols * kBoardRows + 1) * Rounded(sizeof(SnakeNode));

// Ten or eleven lines of plain decimal scores, best first.
bool WellFormed(const std::vector<std::string>& lines) {
    if (lines.size() != 10 && lines.size() != 11) return false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (IntToText(TextToInt(lines[i])) != lines[i] || TextToInt(lines[i]) < 0) return false;
        if (i > 0 && TextToInt(lines[i - 1]) < TextToInt(lines[i])) return false;
    }
    return true;
}

// True when `now` is `before`'s first ten lines with one line put in.
bool OneScoreMerged(const std::vector<std::string>& before, const std::vector<std::string>& now) {
    if (now.size() != 11) return false;
    for (std::size_t skip = 0; skip < now.size(); ++skip) {
        std::vector<std::string> rest = now;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(skip));
        if (std::equal(rest.begin(), rest.end(), before.begin(), before.begin() + 10)) return true;
    }
    return false;
}

// Bytes the process has allocated and not freed: from AddressSanitizer's
// allocator when it runs (which the C library's counts do not see), else the
// C library's heap and mapped blocks.
std::size_t HeapBytes() {
#ifdef SNAKE_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

class SoakTest : public HeadlessTest, public ::testing::WithParamInterface<int> {
  protected:
    std::mt19937 random{static_cast<uint32_t>(GetParam()) * 7919U + 1U};

    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

    // A labyrinth file of a record for each labyrinth, a few random
    // rectangles each.
    std::string RandomLabyrinths() {
        std::string file(kLabyrinths * kLevelRecordSize, '\0');
        for (int r = 0; r < kLabyrinths * kLevelRecordSize / 4; ++r) {
            if (Uniform(0, 9) > 1) continue;
            for (int k = 0; k < 4; ++k)
                file[r * 4 + k] = static_cast<char>(Uniform(0, 60));
        }
        return file;
    }

    // A game key, mostly arrows, sometimes the pause, Enter, Esc, the letters
    // that steer through their scan codes, or any code at all.
    Keystroke RandomKey() {
        const int pick = Uniform(0, 99);
        if (pick < 70) return std::array{kUp, kDown, kLeft, kRight}[pick % 4];
        if (pick < 78) return Char("HKMP"[pick % 4]);
        if (pick < 81) return Char('p');
        if (pick < 86) return kEnter;
        if (pick < 87) return kEsc;
        return Keystroke{static_cast<uint8_t>(Uniform(0, 255)),
                         static_cast<uint8_t>(Uniform(0, 255))};
    }

    // One game from a cleared screen: random keys, then Esc and Enter, so
    // that every game ends, by a crash or by Esc.
    void ScriptKeys() {
        int64_t at = 0;
        for (int n = Uniform(0, 60); n > 0; --n) {
            at += Uniform(0, 3 * kSlowTick);
            HeadlessKeys({RandomKey()}, at);
        }
        HeadlessKeys({kEsc, kEnter}, at + kSlowTick);
    }
};

TEST_P(SoakTest, AThousandRandomGamesEndWellAndLeaveMemoryAndTableWhole) {
    for (const char* name : {"settings.dat", "high sco.txt", "labirint.dat"})
        CopyDataFile(name);
    const std::string shippedLevels = ReadFile("labirint.dat");
    std::vector<std::string> table = CrLfLines(ReadFile("high sco.txt"));
    ASSERT_TRUE(WellFormed(table));

    int crashes = 0;
    int64_t played = 0;  // virtual microseconds
    std::size_t highWater = 0;
    std::size_t heapAfterFirst = 0;
    for (int game = 0; game < kGamesPerShard; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        HeadlessReset();
        HeadlessSetClockSeed(static_cast<uint32_t>(random()));
        const uint8_t labyrinth = static_cast<uint8_t>(Uniform(1, kLabyrinths));
        const uint8_t speed = static_cast<uint8_t>(Uniform(0, 19) < 19 ? Uniform(0, 9) : 200);
        WriteFile("settings.dat",
                  std::string{static_cast<char>(labyrinth), static_cast<char>(speed)});
        WriteFile("labirint.dat", Uniform(0, 3) == 0 ? RandomLabyrinths() : shippedLevels);
        ScriptKeys();

        StartGraphics();
        const HeapMarkType mark = MarkHeap();
        const std::size_t inUse = HeapInUse();
        ASSERT_TRUE(EndedAs(RunProgram(StartGame), RunEnd::Returned))
            << "game " << game << " (labyrinth " << int{labyrinth} << ", speed " << int{speed}
            << ")";
        ASSERT_EQ(HeapInUse(), inUse) << "the game's memory is not back at its mark";
        ASSERT_EQ(MarkHeap(), mark) << "the area's top is not back at its mark";
        ASSERT_LE(HeapHighWater() - mark, kMostAGameTakes);
        highWater = std::max(highWater, HeapHighWater() - mark);
        played += HeadlessNow();

        // A crash shows "Game Over" and merges one score; Esc leaves the table.
        const bool crashed = CountColour(260, 280, 260 + 9 * 16 - 1, 295, WHITE) > 0 &&
                             CountColour(20, 20, 400, 320, LIGHTGREEN) == 0;
        const std::vector<std::string> now = CrLfLines(ReadFile("high sco.txt"));
        ASSERT_TRUE(WellFormed(now)) << "the table is not ten or eleven scores, best first";
        if (crashed) {
            ASSERT_TRUE(OneScoreMerged(table, now)) << "a crash did not merge its one score";
            ++crashes;
        } else {
            ASSERT_EQ(now, table) << "a game ended with Esc changed the table";
        }
        ASSERT_FALSE(FileExists("temp.txt"));
        table = now;

        // The process's heap after the first game is its level for good.
        const std::size_t heap = HeapBytes();
        if (game == 0) heapAfterFirst = heap;
        ASSERT_LE(heap, heapAfterFirst + 64 * 1024) << "the process's heap grows game by game";
    }
    EXPECT_GT(crashes, kGamesPerShard / 4) << "too few games ended in a crash to test the merge";
    EXPECT_EQ(table.size(), 11u);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "soak shard %d: %d games, %d crashes, %.1f h of play, area high-water %zu of %zu "
        "bytes, heap %zu bytes, peak RSS %ld KiB\n",
        GetParam(), kGamesPerShard, crashes, static_cast<double>(played) / 3.6e9, highWater,
        kMostAGameTakes, heapAfterFirst, usage.ru_maxrss);
}

INSTANTIATE_TEST_SUITE_P(Shards, SoakTest, ::testing::Range(0, kShards));

}  // namespace

// Saves where the folder's lock cannot be taken: this test program puts its
// own flock, fsync and rename in front of the C library's (the game itself
// has no such seam), so that the lock is refused, the save takes the lock
// file instead, and another copy's moves (one that ignores the lock) can be
// made at chosen moments of a save.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/scores.h"
#include "platform/files.h"
#include "shell/settings.h"
#include "shell/state.h"
#include "test_support.h"

namespace {

bool gRefuseLock = false;
// Run once, after the next fsync or before the next rename.
std::function<void()> gAfterSync;
std::function<void()> gBeforeRename;

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int RealRename(const char* from, const char* to) {
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

}  // namespace

extern "C" int flock(int fd, int operation) {
    static const auto real = Next<int (*)(int, int)>("flock");
    if (gRefuseLock) {
        errno = ENOLCK;
        return -1;
    }
    return real(fd, operation);
}

extern "C" int fsync(int fd) {
    static const auto real = Next<int (*)(int)>("fsync");
    const int result = real(fd);
    if (gAfterSync) std::exchange(gAfterSync, nullptr)();
    return result;
}

extern "C" int rename(const char* from, const char* to) {
    if (gBeforeRename) std::exchange(gBeforeRename, nullptr)();
    return RealRename(from, to);
}

namespace {

constexpr const char* kOldTable =
    "100\r\n90\r\n80\r\n70\r\n60\r\n50\r\n40\r\n30\r\n20\r\n10\r\n\r\n";
constexpr const char* kOthersTable =
    "500\r\n100\r\n90\r\n80\r\n70\r\n60\r\n50\r\n40\r\n30\r\n20\r\n10\r\n";

// The old table with 85 merged in.
constexpr const char* kMergedOld =
    "100\r\n90\r\n85\r\n80\r\n70\r\n60\r\n50\r\n40\r\n30\r\n20\r\n10\r\n";

class LocklessSaveTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        gRefuseLock = true;
    }
    void TearDown() override {
        gRefuseLock = false;
        gAfterSync = nullptr;
        gBeforeRename = nullptr;
        HeadlessTest::TearDown();
    }
    // Another copy's file written at `name` in one step, as its save does.
    static void Others(const std::string& name, const std::string& bytes) {
        WriteFile("others.tmp", bytes);
        ASSERT_EQ(RealRename("others.tmp", name.c_str()), 0);
    }
};

// What another copy does in the middle of a save, and what must be found after.
struct Interference {
    const char* name;
    std::function<void()>* when;
    std::function<void()> act;
    const char* tableAfter;
    const char* scratchAfter;  // nullptr: no scratch file is left
};

TEST_F(LocklessSaveTest, AScoreMergeThatAnotherCopyCrossesEndsWithFiveAndMovesNoFileOfIts) {
    const std::vector<Interference> cases = {
        {"another copy takes the scratch name once it is written", &gAfterSync,
         [] { Others("temp.txt", "another copy's scratch"); }, kOldTable, "another copy's scratch"},
        {"another copy's merge replaces the table that was read", &gAfterSync,
         [] { Others("high sco.txt", kOthersTable); }, kOthersTable, kMergedOld},
        {"another copy takes the scratch name just before the rename", &gBeforeRename,
         [] { Others("temp.txt", kOthersTable); }, kOthersTable, nullptr},
    };
    for (const Interference& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessReset();
        WriteFile("high sco.txt", kOldTable);
        std::remove("temp.txt");
        *c.when = c.act;
        EXPECT_EQ(ExitStatusOf([] { MergeScore(85); }), 5);
        EXPECT_EQ(HeadlessConsole(), "Runtime error 005 at GameOver.\n");
        EXPECT_EQ(ReadFile("high sco.txt"), c.tableAfter);
        if (c.scratchAfter == nullptr) {
            EXPECT_FALSE(FileExists("temp.txt"));
        } else {
            EXPECT_EQ(ReadFile("temp.txt"), c.scratchAfter);
        }
    }
}

TEST_F(LocklessSaveTest, ASettingsSaveWhoseScratchAnotherCopyTookEndsWithFive) {
    WriteFile("settings.dat", std::string{char(1), char(3)});
    Program.Labyrinth = 2;
    Program.SpeedLevel = 7;
    gAfterSync = [] { Others("settings.tmp", std::string{char(1), char(5)}); };
    EXPECT_EQ(ExitStatusOf([] { SaveSettings(); }), 5);
    EXPECT_EQ(ReadFile("settings.dat"), (std::string{char(1), char(3)}));
    EXPECT_EQ(ReadFile("settings.tmp"), (std::string{char(1), char(5)}))
        << "the other's file moved";
}

TEST_F(LocklessSaveTest, WithTheLockRefusedASaveAloneStillLands) {
    WriteFile("high sco.txt", kOldTable);
    MergeScore(85);
    EXPECT_EQ(ReadFile("high sco.txt"), kMergedOld);
    EXPECT_FALSE(FileExists("temp.txt"));
    EXPECT_FALSE(FileExists(kLockFile)) << "the lock file stays after the save";
}

// A lock file left by a copy that is gone (its process id names no process,
// or it holds no id) is taken over; one of a copy still saving is waited for.
TEST_F(LocklessSaveTest, TheLockFileOfACopyThatIsGoneIsTakenOverALiveOnesWaitedFor) {
    const pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    for (const std::string& stale : {std::to_string(gone) + "\n", std::string("not an id")}) {
        SCOPED_TRACE(stale);
        WriteFile("high sco.txt", kOldTable);
        WriteFile(kLockFile, stale);
        MergeScore(85);
        EXPECT_EQ(ReadFile("high sco.txt"), kMergedOld);
        EXPECT_FALSE(FileExists(kLockFile));
    }

    // A live copy (a child here) holds the lock file, and lets it go once it
    // has seen the save wait: the save lands after it, on its table.
    WriteFile("high sco.txt", kOldTable);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        WriteFile(kLockFile, std::to_string(getpid()) + "\n");
        (void)!write(ready[1], "x", 1);
        usleep(200'000);
        WriteFile("high sco.txt", kOthersTable);
        std::remove(kLockFile);
        _exit(0);
    }
    char go;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    MergeScore(85);
    ASSERT_EQ(waitpid(holder, nullptr, 0), holder);
    EXPECT_EQ(ReadFile("high sco.txt"),
              "500\r\n100\r\n90\r\n85\r\n80\r\n70\r\n60\r\n50\r\n40\r\n30\r\n20\r\n")
        << "the save did not wait for the copy that held the lock file";
    EXPECT_FALSE(FileExists(kLockFile));
    close(ready[0]);
    close(ready[1]);
}

// Eight copies merging at once with the folder's lock refused: they take
// turns through the lock file, and each copy whose merge ended without an
// error has its score in the table, or ten greater ones that pushed it out
// are there.
TEST_F(LocklessSaveTest, ManyCopiesAtOnceNeverLoseAScoreSilently) {
    constexpr int kCopies = 8;
    constexpr int kGames = 30;
    WriteFile("high sco.txt", kOldTable);
    int results[2];
    ASSERT_EQ(pipe(results), 0);
    const std::vector<int> statuses = RunCopiesAtOnce(kCopies, [&](int copy) {
        close(results[0]);
        for (int game = 0; game < kGames; ++game) {
            // Distinct scores in a scrambled order, so that late merges
            // do not always outrank early ones.
            const int score = 200 + (copy * kGames + game) * 7919 % 65000;
            int status = 0;
            try {
                MergeScore(static_cast<uint16_t>(score));
            } catch (const ProcessExit& exit) {
                status = exit.status;
            }
            const int record[2] = {score, status};
            (void)!write(results[1], record, sizeof record);
        }
    });
    ASSERT_EQ(statuses.size(), static_cast<std::size_t>(kCopies));
    close(results[1]);
    std::vector<int> landed;
    int failedMerges = 0;
    int record[2];
    while (read(results[0], record, sizeof record) == sizeof record) {
        EXPECT_TRUE(record[1] == 0 || record[1] == 5 || record[1] == 2) << "status " << record[1];
        if (record[1] == 0) {
            landed.push_back(record[0]);
        } else {
            ++failedMerges;
        }
    }
    close(results[0]);
    EXPECT_EQ(landed.size() + static_cast<std::size_t>(failedMerges),
              static_cast<std::size_t>(kCopies * kGames));

    std::istringstream table(ReadFile("high sco.txt"));
    std::multiset<int> shown;
    std::string line;
    for (int i = 0; i < 10 && std::getline(table, line); ++i)
        shown.insert(std::stoi(line));
    for (const int score : landed) {
        const auto greater = std::distance(shown.upper_bound(score), shown.end());
        EXPECT_TRUE(shown.count(score) == 1 || greater == 10)
            << "score " << score << " ended its merge without an error but is not in the table";
    }
    std::printf("%zu merges landed, %d ended with a runtime error\n", landed.size(), failedMerges);
}

}  // namespace

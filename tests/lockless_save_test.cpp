// Saves where the folder's lock cannot be taken: the test program's own
// flock, link, fsync, rename, unlink, clock and sleep (lockless_shim.h)
// refuse the lock, so that the save takes the lock file instead, make another
// copy's moves (one that ignores the lock) at chosen moments of a save, and
// run the lock file's wait on a clock the test holds.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/scores.h"
#include "lockless_shim.h"
#include "platform/files.h"
#include "shell/settings.h"
#include "shell/state.h"
#include "test_support.h"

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
        gLockFileRemoved = false;
        gConsoleAtLockRemoval.clear();
    }
    void TearDown() override {
        gRefuseLock = false;
        gAfterSync = nullptr;
        gBeforeRename = nullptr;
        gBeforeScratchUnlink = nullptr;
        gAfterScratchUnlink = nullptr;
        gHeldClock = false;
        gOnPause = nullptr;
        gNoLinks = false;
        HeadlessTest::TearDown();
    }
    // Another copy's file written at `name` in one step, as its save does.
    static void Others(const std::string& name, const std::string& bytes) {
        WriteFile("others.tmp", bytes);
        ASSERT_EQ(RealRename("others.tmp", name.c_str()), 0);
    }
    // Holds the clock from now on, at 0, with no pause taken yet.
    static void HoldClock() {
        gHeldNanos = 0;
        gPauses = 0;
        gHeldClock = true;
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
        {"another copy removes the scratch file just before the rename", &gBeforeRename,
         [] { RealUnlink("temp.txt"); }, kOldTable, nullptr},
        {"another copy makes its scratch file between the removal of an old one and the create",
         &gAfterScratchUnlink, [] { Others("temp.txt", "another copy's scratch"); }, kOldTable,
         "another copy's scratch"},
    };
    for (const Interference& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessReset();
        WriteFile("high sco.txt", kOldTable);
        std::remove("temp.txt");
        if (c.when == &gAfterScratchUnlink) WriteFile("temp.txt", "an old scratch file");
        *c.when = c.act;
        EXPECT_EQ(ExitStatusOf([] { MergeScore(85); }), 5);
        EXPECT_EQ(HeadlessConsole(), "Runtime error 005 at GameOver.\n");
        EXPECT_EQ(ReadFile("high sco.txt"), c.tableAfter);
        if (c.scratchAfter == nullptr) {
            EXPECT_FALSE(FileExists("temp.txt"));
        } else {
            EXPECT_EQ(ReadFile("temp.txt"), c.scratchAfter);
        }
        EXPECT_FALSE(FileExists(kLockFile));
    }
}

// An old scratch file that another copy removes first is gone all the same:
// nothing crossed the save.
TEST_F(LocklessSaveTest, AnOldScratchFileThatAnotherCopyRemovesFirstLetsTheSaveLand) {
    WriteFile("high sco.txt", kOldTable);
    WriteFile("temp.txt", "an old scratch file");
    gBeforeScratchUnlink = [] { RealUnlink("temp.txt"); };
    const RunResult run = RunProgram([] { MergeScore(85); });
    EXPECT_TRUE(EndedAs(run, RunEnd::Returned));
    EXPECT_EQ(ReadFile("high sco.txt"), kMergedOld);
    EXPECT_FALSE(FileExists("temp.txt"));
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

// The game's process ends at a failure without unwinding (only this test
// backend unwinds), so a failed save removes its lock file before it reports.
TEST_F(LocklessSaveTest, AFailedSaveRemovesItsLockFileBeforeItsReport) {
    struct FailedSave {
        const char* name;
        std::function<void()> prepare;
        int status;
    };
    const std::vector<FailedSave> cases = {
        {"a missing table", [] {}, 2},
        {"a read-only table", [] { chmod("high sco.txt", 0444); }, 5},
        {"a scratch name held by a folder",
         [] { std::filesystem::create_directories("temp.txt/in"); }, 5},
    };
    for (const FailedSave& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessReset();
        std::filesystem::remove_all("temp.txt");
        std::filesystem::remove("high sco.txt");
        if (std::strcmp(c.name, "a missing table") != 0) WriteFile("high sco.txt", kOldTable);
        c.prepare();
        gLockFileRemoved = false;
        gConsoleAtLockRemoval = "not removed";
        EXPECT_EQ(ExitStatusOf([] { MergeScore(85); }), c.status);
        EXPECT_TRUE(gLockFileRemoved) << "the lock file was never removed";
        EXPECT_EQ(gConsoleAtLockRemoval, "") << "the lock file went only after the report";
        EXPECT_FALSE(FileExists(kLockFile));
    }
}

// What can stand at the lock file's name when a save begins: only a live
// copy's lock is waited for; one left by a copy that is gone, or one that no
// copy wrote, is taken over at once (an empty one after one more look, as a
// copy on a file system without links may be about to write it); what is no
// lock file at all is left as it is, and the save goes on at once without.
// Never a hang, never the wait.
TEST_F(LocklessSaveTest, ALockFileThatNoLiveCopyHoldsNeverMakesASaveWait) {
    const pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    // A live process that is not a copy of the game, started after the time
    // its lock file names.
    int hold[2];
    ASSERT_EQ(pipe(hold), 0);
    const pid_t stranger = fork();
    ASSERT_GE(stranger, 0);
    if (stranger == 0) {
        close(hold[1]);
        char end;
        (void)!read(hold[0], &end, 1);
        _exit(0);
    }
    close(hold[0]);

    struct LockCase {
        const char* name;
        std::function<void()> make;
        bool leftAlone;  // else taken over: gone after the save
        int pauses = 0;  // the looks taken again
    };
    const std::vector<LockCase> cases = {
        {"a copy that is gone", [&] { WriteFile(kLockFile, std::to_string(gone) + " 4242\n"); },
         false},
        {"a live process whose start time differs",
         [&] { WriteFile(kLockFile, std::to_string(stranger) + " 1\n"); }, false},
        {"a live process's id alone", [] { WriteFile(kLockFile, "1\n"); }, false},
        {"an empty file", [] { WriteFile(kLockFile, ""); }, false, 1},
        {"not an id", [] { WriteFile(kLockFile, "not an id"); }, false},
        {"a pipe", [] { ASSERT_EQ(mkfifo(kLockFile, 0644), 0); }, true},
        {"a folder", [] { ASSERT_EQ(mkdir(kLockFile, 0755), 0); }, true},
        {"a symbolic link", [] { ASSERT_EQ(symlink("elsewhere", kLockFile), 0); }, true},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessReset();
        std::filesystem::remove_all(kLockFile);
        WriteFile("high sco.txt", kOldTable);
        c.make();
        struct stat before {};
        ASSERT_EQ(lstat(kLockFile, &before), 0);
        HoldClock();
        const RunResult run = RunProgram([] { MergeScore(85); });
        gHeldClock = false;
        EXPECT_TRUE(EndedAs(run, RunEnd::Returned));
        EXPECT_EQ(ReadFile("high sco.txt"), kMergedOld);
        EXPECT_EQ(gPauses, c.pauses) << "the save waited for a lock file that no live copy holds";
        struct stat after {};
        if (c.leftAlone) {
            ASSERT_EQ(lstat(kLockFile, &after), 0) << "removed";
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
        } else {
            EXPECT_NE(lstat(kLockFile, &after), 0) << "the save's own lock file stays";
        }
    }
    close(hold[1]);
    ASSERT_EQ(waitpid(stranger, nullptr, 0), stranger);
}

// A live copy (a child here, holding the folder's lock as a save does).
struct LockHolder {
    pid_t pid = -1;
    int release = -1;  // closed: the copy lets go and ends
    bool endedWell = false;
};

// Starts a copy that takes the folder's lock and holds it until `release` is
// closed or written to; then, before it lets go, it writes `tableThen` (when
// given) as the table. Returns once the copy holds the lock.
LockHolder HoldTheLock(const char* tableThen) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) {
        ADD_FAILURE() << "no pipes";
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        close(release[1]);
        {
            const DirectoryLock lock;
            (void)!write(ready[1], "x", 1);
            char go;
            (void)!read(release[0], &go, 1);
            if (tableThen != nullptr) {
                std::remove("others.tmp");
                std::FILE* file = std::fopen("others.tmp", "wb");
                std::fputs(tableThen, file);
                std::fclose(file);
                RealRename("others.tmp", "high sco.txt");
            }
        }
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char held;
    if (pid < 0 || read(ready[0], &held, 1) != 1) ADD_FAILURE() << "the holder did not start";
    close(ready[0]);
    return {pid, release[1]};
}

// Lets the copy go and waits until it has ended (once); true when it ended well.
bool LetGo(LockHolder& holder) {
    if (holder.release >= 0) close(holder.release);
    holder.release = -1;
    int status = -1;
    if (holder.pid > 0 && waitpid(holder.pid, &status, 0) == holder.pid) {
        holder.endedWell = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    holder.pid = -1;
    return holder.endedWell;
}

// A save that finds a live copy's lock file waits for it: when the copy lets
// go (only once the save has been seen waiting) the save lands after it, on
// the table it left.
TEST_F(LocklessSaveTest, ALiveCopysLockFileIsWaitedFor) {
    WriteFile("high sco.txt", kOldTable);
    LockHolder holder = HoldTheLock(kOthersTable);
    ASSERT_TRUE(FileExists(kLockFile));
    HoldClock();
    gOnPause = [&] { EXPECT_TRUE(LetGo(holder)); };
    MergeScore(85);
    gHeldClock = false;
    EXPECT_TRUE(LetGo(holder)) << "the holder did not end well";
    EXPECT_GE(gPauses, 1) << "the save never waited";
    EXPECT_EQ(ReadFile("high sco.txt"),
              "500\r\n100\r\n90\r\n85\r\n80\r\n70\r\n60\r\n50\r\n40\r\n30\r\n20\r\n")
        << "the save did not wait for the copy that held the lock file";
    EXPECT_FALSE(FileExists(kLockFile));
}

// A live copy that holds its lock file longer than the wait: the save waits
// kLockWaitMicros on the clock, then goes on without the lock, and leaves the
// copy's lock file where it is.
TEST_F(LocklessSaveTest, ALockFileHeldPastTheWaitIsLeftAndTheSaveGoesOn) {
    WriteFile("high sco.txt", kOldTable);
    LockHolder holder = HoldTheLock(nullptr);
    const std::string lockText = ReadFile(kLockFile);
    HoldClock();
    MergeScore(85);
    gHeldClock = false;
    EXPECT_GE(gHeldNanos / 1000, kLockWaitMicros) << "the save did not wait out its time";
    EXPECT_LE(gHeldNanos / 1000, kLockWaitMicros + 1000) << "the save waited on";
    EXPECT_EQ(ReadFile("high sco.txt"), kMergedOld);
    EXPECT_EQ(ReadFile(kLockFile), lockText) << "the live copy's lock file was touched";
    EXPECT_TRUE(LetGo(holder));
    EXPECT_FALSE(FileExists(kLockFile)) << "the copy's own lock file outlived it";
}

// Eight copies merging at once with the folder's lock refused: they take
// turns through the lock file (also where it has to be made at its name and
// written there, on a file system without links), or, when a live copy holds
// it past their wait, all go on without it at the same moment and cross.
// Each copy whose merge ended without an error has its score in the table, or
// ten greater ones that pushed it out are there; a crossed merge ends with 5.
TEST_F(LocklessSaveTest, ManyCopiesAtOnceNeverLoseAScoreSilently) {
    struct CopiesCase {
        const char* name;
        bool noLinks;
        bool heldThroughout;
        int games;
    };
    const std::vector<CopiesCase> cases = {
        {"taking turns through the lock file", false, false, 30},
        {"on a file system without links", true, false, 30},
        {"all past the wait of a lock file held throughout", false, true, 8},
    };
    constexpr int kCopies = 8;
    for (const CopiesCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("high sco.txt", kOldTable);
        LockHolder holder;
        if (c.heldThroughout) {
            holder = HoldTheLock(nullptr);
            HoldClock();  // each copy then waits on a clock of its own
        }
        gNoLinks = c.noLinks;
        int results[2];
        ASSERT_EQ(pipe(results), 0);
        const std::vector<int> statuses = RunCopiesAtOnce(kCopies, [&](int copy) {
            close(results[0]);
            for (int game = 0; game < c.games; ++game) {
                // Distinct scores in a scrambled order, so that late merges
                // do not always outrank early ones.
                const int score = 200 + (copy * c.games + game) * 7919 % 65000;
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
        gNoLinks = false;
        gHeldClock = false;
        if (c.heldThroughout) {
            EXPECT_TRUE(LetGo(holder));
        }
        ASSERT_EQ(statuses.size(), static_cast<std::size_t>(kCopies));
        close(results[1]);
        std::vector<int> landed;
        int failedMerges = 0;
        int record[2];
        while (read(results[0], record, sizeof record) == sizeof record) {
            // A crossed save ends with 5, whichever step the other copy crossed.
            EXPECT_TRUE(record[1] == 0 || record[1] == 5) << "status " << record[1];
            if (record[1] == 0) {
                landed.push_back(record[0]);
            } else {
                ++failedMerges;
            }
        }
        close(results[0]);
        EXPECT_EQ(landed.size() + static_cast<std::size_t>(failedMerges),
                  static_cast<std::size_t>(kCopies * c.games));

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
        EXPECT_FALSE(FileExists(kLockFile));
        std::printf("%s: %zu merges landed, %d ended with a runtime error\n", c.name, landed.size(),
                    failedMerges);
    }
}

}  // namespace

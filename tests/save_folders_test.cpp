// Saves in folders of unusual permissions: one the player may write and
// enter but not read, and one that takes no new file. Each case runs in a
// forked child as a player without privileges (the superuser's permission
// checks let everything through), and the test reads the folder after it.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/rules.h"
#include "game/scores.h"
#include "platform/files.h"
#include "screen/startup.h"
#include "shell/settings.h"
#include "test_support.h"

namespace {

// Who plays where the tests run as the superuser: nobody.
constexpr uid_t kPlayerId = 65534;
constexpr const char* kFolder = "player";

constexpr const char* kOldTable =
    "100\r\n90\r\n80\r\n70\r\n60\r\n50\r\n40\r\n30\r\n20\r\n10\r\n\r\n";
constexpr const char* kMergedTable =
    "100\r\n90\r\n85\r\n80\r\n70\r\n60\r\n50\r\n40\r\n30\r\n20\r\n10\r\n";

// How the player's run ended, and what the folder was like for the player.
struct PlayerRun {
    RunResult run;
    bool unreadable = false;  // "." could not be opened for reading (EACCES)
    bool closed = false;      // no new file could be made in it (EACCES)
};

// One file of the folder, as the test makes it: the player's, of `mode`.
struct FolderFile {
    const char* name;
    std::string bytes;
    mode_t mode = 0644;
};

// Reads `size` bytes from `fd`; false when the pipe ends first.
bool ReadAll(int fd, void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = read(fd, bytes, size);
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// Becomes the unprivileged player, when the tests run as the superuser.
bool BecomePlayer() {
    if (geteuid() != 0) return true;
    return setgroups(0, nullptr) == 0 && setresgid(kPlayerId, kPlayerId, kPlayerId) == 0 &&
           setresuid(kPlayerId, kPlayerId, kPlayerId) == 0;
}

class SaveFoldersTest : public HeadlessTest {
  protected:
    void TearDown() override {
        chmod(kFolder, 0755);
        HeadlessTest::TearDown();
    }

    // Makes the folder anew with `files` in it, then gives it `mode`; all of
    // it the player's.
    static void MakeFolder(mode_t mode, const std::vector<FolderFile>& files) {
        chmod(kFolder, 0755);
        std::error_code ignored;
        std::filesystem::remove_all(kFolder, ignored);
        ASSERT_EQ(mkdir(kFolder, 0755), 0);
        for (const FolderFile& file : files) {
            const std::string path = std::string(kFolder) + "/" + file.name;
            WriteFile(path, file.bytes);
            ASSERT_EQ(chmod(path.c_str(), file.mode), 0);
            if (geteuid() == 0) {
                ASSERT_EQ(lchown(path.c_str(), kPlayerId, kPlayerId), 0);
            }
        }
        if (geteuid() == 0) {
            ASSERT_EQ(lchown(kFolder, kPlayerId, kPlayerId), 0);
            // The player may pass through the test's own directory.
            ASSERT_EQ(chmod(".", 0711), 0);
        }
        ASSERT_EQ(chmod(kFolder, mode), 0);
    }

    // Runs `body` in the folder on a fresh headless backend with graphics
    // started and `keys` scripted, in a child process as the player.
    static PlayerRun RunAsPlayer(const std::vector<Keystroke>& keys,
                                 const std::function<void()>& body) {
        int report[2];
        EXPECT_EQ(pipe(report), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(report[0]);
            if (!BecomePlayer()) _exit(90);
            if (chdir(kFolder) != 0) _exit(91);
            PlayerRun seen;
            const int folder = open(".", O_RDONLY | O_DIRECTORY);
            seen.unreadable = folder < 0 && errno == EACCES;
            if (folder >= 0) close(folder);
            const int probe = open("probe", O_WRONLY | O_CREAT | O_EXCL, 0644);
            seen.closed = probe < 0 && errno == EACCES;
            if (probe >= 0) {
                close(probe);
                unlink("probe");
            }
            HeadlessReset();
            StartGraphics();
            for (const Keystroke& key : keys)
                HeadlessKeys({key});
            seen.run = RunProgram(body);
            const int fields[5] = {static_cast<int>(seen.run.end), seen.run.status,
                                   seen.unreadable ? 1 : 0, seen.closed ? 1 : 0,
                                   static_cast<int>(seen.run.console.size())};
            (void)!write(report[1], fields, sizeof fields);
            (void)!write(report[1], seen.run.console.data(), seen.run.console.size());
            _exit(0);
        }
        close(report[1]);
        PlayerRun seen;
        int fields[5] = {};
        if (child > 0 && ReadAll(report[0], fields, sizeof fields)) {
            seen.run.end = static_cast<RunEnd>(fields[0]);
            seen.run.status = fields[1];
            seen.unreadable = fields[2] != 0;
            seen.closed = fields[3] != 0;
            seen.run.console.resize(static_cast<std::size_t>(fields[4]));
            EXPECT_TRUE(ReadAll(report[0], seen.run.console.data(), seen.run.console.size()));
        } else {
            ADD_FAILURE() << "the player's run told nothing";
        }
        close(report[0]);
        int status = -1;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the player's run ended with " << status << " (90: no unprivileged player, "
            << "91: the folder could not be entered)";
        return seen;
    }

    static std::string InFolder(const char* name) { return std::string(kFolder) + "/" + name; }
    static bool InFolderExists(const char* name) {
        struct stat info {};
        return lstat(InFolder(name).c_str(), &info) == 0;
    }
};

// Settings, Labirint, 2, Esc: the settings save with labyrinth 2.
const std::vector<Keystroke> kSaveLabyrinthTwo = {kEnter, Char('2'), kEsc};

// One save in a folder, and what the folder holds after it.
struct FolderCase {
    const char* name;
    std::vector<FolderFile> files;
    std::vector<Keystroke> keys;
    std::function<void()> body;
    RunEnd end;
    const char* console;
    const char* file;  // the saved file, and what it holds after
    std::string after;
};

// A folder the player may write and enter but not read (mode 0333): the
// folder cannot be opened for its sync after the rename, yet the save
// stands, reported as the success it is, and the lock file goes.
TEST_F(SaveFoldersTest, AFolderThePlayerMayNotReadStillTakesEverySave) {
    const std::vector<FolderCase> cases = {
        {"the settings save",
         {{"settings.dat", std::string{1, 5}}},
         kSaveLabyrinthTwo,
         [] { RunSettings(); },
         RunEnd::Returned,
         "",
         kSettingsFile,
         std::string{2, 5}},
        {"the score merge",
         {{"high sco.txt", kOldTable}},
         {},
         [] { MergeScore(85); },
         RunEnd::Returned,
         "",
         kTableFile,
         kMergedTable},
        {"a merge that fails on a read-only table",
         {{"high sco.txt", kOldTable, 0444}},
         {},
         [] { MergeScore(85); },
         RunEnd::Exited,
         "Runtime error 005 at GameOver.\n",
         kTableFile,
         kOldTable},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFolder(0333, c.files);
        const PlayerRun seen = RunAsPlayer(c.keys, c.body);
        chmod(kFolder, 0755);
        ASSERT_TRUE(seen.unreadable) << "the player could read the folder: no such folder made";
        EXPECT_TRUE(EndedAs(seen.run, c.end));
        EXPECT_EQ(seen.run.console, c.console);
        EXPECT_EQ(ReadFile(InFolder(c.file)), c.after);
        EXPECT_FALSE(InFolderExists(kLockFile)) << "the lock file stays";
        if (c.end == RunEnd::Returned) {
            EXPECT_FALSE(InFolderExists(kSettingsScratchFile));
            EXPECT_FALSE(InFolderExists(kTableScratchFile));
        }
    }
}

// A folder that takes no new file (mode 0555) with a settings file the player
// may write: the settings are written in the file itself, as a save in place
// does, shortened to its two bytes; the score merge still needs its scratch
// file and fails with 5, leaving the table as it was.
TEST_F(SaveFoldersTest, AFolderThatTakesNoNewFileHasItsSettingsWrittenInPlace) {
    const std::vector<FolderCase> cases = {
        {"the settings save, of a longer file",
         {{"settings.dat", std::string{1, 5, 9}}},
         kSaveLabyrinthTwo,
         [] { RunSettings(); },
         RunEnd::Returned,
         "",
         kSettingsFile,
         std::string{2, 5}},
        {"the settings save past an old scratch file it cannot remove",
         {{"settings.dat", std::string{1, 5}}, {"settings.tmp", "old"}},
         kSaveLabyrinthTwo,
         [] { RunSettings(); },
         RunEnd::Returned,
         "",
         kSettingsFile,
         std::string{2, 5}},
        {"the score merge",
         {{"high sco.txt", kOldTable}},
         {},
         [] { MergeScore(85); },
         RunEnd::Exited,
         "Runtime error 005 at GameOver.\n",
         kTableFile,
         kOldTable},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFolder(0555, c.files);
        const PlayerRun seen = RunAsPlayer(c.keys, c.body);
        chmod(kFolder, 0755);
        ASSERT_TRUE(seen.closed) << "the player could make a file: no such folder made";
        EXPECT_TRUE(EndedAs(seen.run, c.end));
        EXPECT_EQ(seen.run.console, c.console);
        EXPECT_EQ(ReadFile(InFolder(c.file)), c.after);
        EXPECT_FALSE(InFolderExists(kTableScratchFile));
        EXPECT_FALSE(InFolderExists(kLockFile));
        // What the save cannot remove is left as it was.
        for (const FolderFile& file : c.files) {
            if (std::string(file.name) != c.file) {
                EXPECT_EQ(ReadFile(InFolder(file.name)), file.bytes);
            }
        }
    }
}

}  // namespace

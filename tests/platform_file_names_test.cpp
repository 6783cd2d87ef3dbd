// Tests of the file names service: a save's replace, scratch files made new,
// the folder lock, and the file steps a kill can come before.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "test_support.h"

using FileNameTest = HeadlessTest;

// A save's last step as the game's saves take it: `line` written to the
// scratch file `from`, which stays open while it is renamed over `to`.
void SaveOver(const char* from, const char* to, const char* line) {
    TextFile scratch;
    scratch.Create(from);
    scratch.WriteLine(line);
    scratch.Flush();
    ReplaceWrittenFile(from, scratch.Id(), to, nullptr);
    scratch.Close();
}

TEST_F(FileNameTest, ReplaceTakesTheTargetsPlace) {
    WriteFile("high sco.txt", "old");
    SaveOver("temp.txt", "high sco.txt", "new");
    EXPECT_FALSE(FileExists("temp.txt"));
    EXPECT_EQ(ReadFile("high sco.txt"), "new\r\n");

    SaveOver("temp.txt", "settings.dat", "first");
    EXPECT_EQ(ReadFile("settings.dat"), "first\r\n");

    std::filesystem::create_directory("sub");
    SaveOver("sub/temp.txt", "sub/high sco.txt", "deep");
    EXPECT_EQ(ReadFile("sub/high sco.txt"), "deep\r\n");
}

// What stands at a scratch name is never written through: a link to a
// player's file, a second name of it, or an old file of another mode.
TEST_F(FileNameTest, CreatedFilesAreNewRegularFilesOfOurOwn) {
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"nothing there", [] {}},
        {"a link to the victim", [] { std::filesystem::create_symlink("victim.txt", "temp.txt"); }},
        {"a dangling link", [] { std::filesystem::create_symlink("nowhere.txt", "temp.txt"); }},
        {"a second name of the victim",
         [] { std::filesystem::create_hard_link("victim.txt", "temp.txt"); }},
        {"an old read-only file",
         [] {
             WriteFile("temp.txt", "old");
             chmod("temp.txt", 0444);
         }},
    };
    for (const bool record : {false, true}) {
        for (const Case& c : cases) {
            HeadlessReset();
            std::filesystem::remove("temp.txt");
            std::filesystem::remove("nowhere.txt");
            WriteFile("victim.txt", "victim");
            c.plant();
            if (record) {
                RecordFile file;
                file.Create("temp.txt", 1);
                const uint8_t byte = 'n';
                file.Write(&byte);
                file.Close();
            } else {
                TextFile file;
                file.Create("temp.txt");
                file.WriteLine("new");
                file.Close();
            }
            const std::string label = std::string(c.what) + (record ? " (record)" : " (text)");
            EXPECT_EQ(ReadFile("victim.txt"), "victim") << label;
            EXPECT_FALSE(std::filesystem::exists("nowhere.txt")) << label;
            EXPECT_TRUE(
                std::filesystem::is_regular_file(std::filesystem::symlink_status("temp.txt")))
                << label;
            EXPECT_EQ(ReadFile("temp.txt"), record ? "n" : "new\r\n") << label;
        }
    }
}

TEST_F(FileNameTest, AReadOnlyTargetIsNotReplaced) {
    WriteFile("high sco.txt", "old");
    ASSERT_EQ(chmod("high sco.txt", 0444), 0);
    EXPECT_EQ(ExitStatusOf([] { SaveOver("temp.txt", "high sco.txt", "new"); }), 5);
    EXPECT_EQ(ReadFile("high sco.txt"), "old");
    struct stat info {};
    ASSERT_EQ(stat("high sco.txt", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0444u);
}

// Whether another process could take the folder's lock at once.
bool LockIsFree() {
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(".", O_RDONLY | O_DIRECTORY);
        _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(FileNameTest, TheFolderLockIsHeldForItsScope) {
    EXPECT_TRUE(LockIsFree());
    {
        const DirectoryLock lock;
        EXPECT_FALSE(LockIsFree());
    }
    EXPECT_TRUE(LockIsFree());
}

// The steps a kill can come before: each system call that changes the disk,
// and nothing that only reads.
TEST_F(FileNameTest, FileStepsAreTheCallsThatChangeTheDisk) {
    struct StepCase {
        const char* name;
        std::function<void()> run;
        int steps;
    };
    const std::vector<StepCase> cases = {
        {"text file read",
         [] {
             TextFile file;
             file.OpenRead("high sco.txt");
             file.ReadLine();
             file.Eof();
             file.Close();
         },
         0},
        {"text file created, written and closed: create, write, close",
         [] {
             TextFile file;
             file.Create("temp.txt");
             file.WriteLine("1");
             file.WriteLine("2");
             file.Close();
         },
         3},
        {"text file created over an old one: remove, create, write, close",
         [] {
             WriteFile("temp.txt", "old");
             TextFile file;
             file.Create("temp.txt");
             file.WriteLine("1");
             file.Close();
         },
         4},
        {"text file flushed first: create, write, fsync, close",
         [] {
             TextFile file;
             file.Create("temp.txt");
             file.WriteLine("1");
             file.Flush();
             file.Close();
         },
         4},
        {"record file read",
         [] {
             RecordFile file;
             file.OpenExisting("settings.dat", 1);
             uint8_t byte = 0;
             file.Seek(1);
             file.Read(&byte);
             file.Close();
         },
         0},
        {"record file written in place: write, close",
         [] {
             RecordFile file;
             file.OpenExisting("settings.dat", 1);
             const uint8_t byte = 3;
             file.Write(&byte);
             file.Close();
         },
         2},
        {"record file created: create, two writes, fsync, close",
         [] {
             RecordFile file;
             file.Create("settings.tmp", 1);
             const uint8_t byte = 3;
             file.Write(&byte);
             file.Write(&byte);
             file.Flush();
             file.Close();
         },
         5},
    };
    for (const StepCase& c : cases) {
        HeadlessReset();
        WriteFile("high sco.txt", "1\r\n");
        WriteFile("settings.dat", "\x01\x05");
        std::filesystem::remove("temp.txt");
        std::filesystem::remove("settings.tmp");
        c.run();
        EXPECT_EQ(HeadlessFileSteps(), c.steps) << c.name;
    }
}

// The program shell on the headless backend: the main loop's dispatch and
// ends, the settings screen and its file, the two viewers and one whole game
// started from the shell.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/level.h"
#include "game/rules.h"
#include "platform/arena.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/numtext.h"
#include "screen/startup.h"
#include "shell/main_loop.h"
#include "shell/settings.h"
#include "shell/start_game.h"
#include "shell/state.h"
#include "shell/viewers.h"
#include "test_support.h"

namespace {

// The rectangle [x1, x2] x [y1, y2] of `picture`, row by row.
Picture Region(const Picture& picture, int x1, int y1, int x2, int y2) {
    // The result is packed, with both ends of each range included, so its row width is x2 - x1 +
    // 1. Callers hand that width to SamePicture: columns 118 to 150 give 33.
    Picture out;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x)
            out.push_back(picture[y * kScreenWidth + x]);
    }
    return out;
}

// A fresh screen with `texts` drawn by outtextxy in the default font.
struct TextAt {
    int x, y;
    std::string text;
    // White is also the colour StartGraphics leaves selected, so plain texts need no colour of
    // their own.
    int color = WHITE;
};
// This draws on the one headless screen and clears it first, so a screen under test must be copied
// with Snapshot() before the call. Texts are drawn in list order, which matters where they
// overlap.
Picture TextPicture(const std::vector<TextAt>& texts) {
    StartGraphics();
    for (const TextAt& t : texts) {
        setcolor(t.color);
        outtextxy(t.x, t.y, t.text);
    }
    return Snapshot();
}

class ShellTest : public HeadlessTest {
  protected:
    // The font directory outlives a single test, so the override made by the magenta values test
    // is taken back here, before the base class cleans up.
    void TearDown() override {
        SetStrokeFontDirectory(nullptr);
        HeadlessTest::TearDown();
    }
    // The files a whole run of the program needs.
    static void ShipData() {
        // Tests that need a missing or altered file call this first and then remove or change the
        // one file they are about.
        for (const char* name : {"settings.dat", "high sco.txt", "help.txt", "labirint.dat"}) {
            CopyDataFile(name);
        }
    }
    // The main menu as the first pass of the program shows it.
    static Picture MainMenuPicture() {
        // With no key queued the loop stops at its first key wait, which is the main menu's, so
        // the snapshot shows the menu untouched.
        HeadlessReset();
        EXPECT_TRUE(WaitsForKey([] { MainLoop(); }));
        return Snapshot();
    }
};

// ---- Main loop ----

TEST_F(ShellTest, ExitClosesGraphicsAndEndsWithZero) {
    // The menu has five items and Exit is the last. Four Downs reach it from the first item, and a
    // single Up reaches it by wrapping round.
    for (auto keys : {std::vector<Keystroke>{kDown, kDown, kDown, kDown, kEnter},
                      std::vector<Keystroke>{kUp, kEnter}}) {
        HeadlessReset();
        for (const Keystroke& k : keys)
            HeadlessKeys({k});
        EXPECT_EQ(ExitStatusOf([] { MainLoop(); }), 0);
        // Exit shuts graphics down before ending; Esc, in the next test, ends with the same status
        // but leaves them on.
        EXPECT_FALSE(GraphicsActive());
        EXPECT_EQ(HeadlessConsole(), "");
    }
}

TEST_F(ShellTest, EscInTheMainMenuEndsWithZeroAndLeavesGraphicsOn) {
    // Down moves the highlight off the first item, so Esc is shown to end the program from another
    // item as well.
    HeadlessKeys({kDown, kEsc});
    EXPECT_EQ(ExitStatusOf([] { MainLoop(); }), 0);
    EXPECT_TRUE(GraphicsActive());
    // The highlight is still on the screen.
    EXPECT_GT(std::count(ScreenPixels(), ScreenPixels() + kScreenWidth * kScreenHeight, RED), 0);
}

// Each visit goes through one screen and back, and must leave nothing behind: the picture, the
// drawing colour and the heap are compared with a first pass. HeadlessReset leaves files alone, so
// labyrinth 2, saved by the first visit, is what the later game loads.
TEST_F(ShellTest, EveryScreenReturnsToAFreshMainMenu) {
    ShipData();
    const Picture fresh = MainMenuPicture();
    struct Visit {
        const char* name;
        std::vector<Keystroke> keys;
    };
    const std::vector<Visit> visits = {
        {"settings, saved", {kDown, kEnter, kEnter, Char('2'), kEsc}},
        {"settings, Esc in its menu, Esc to save", {kDown, kEnter, kEsc, kEsc}},
        {"high scores", {kDown, kDown, kEnter, kEsc}},
        {"help", {kDown, kDown, kDown, kEnter, kUp, kEsc}},
        // A game ended by Esc leaves the game viewport and its colours behind.
        {"a game", {kEnter, kRight, kEsc}},
    };
    for (const Visit& visit : visits) {
        HeadlessReset();
        for (const Keystroke& k : visit.keys)
            HeadlessKeys({k});
        // True means the loop is waiting for a key again; a visit that ended the program would
        // fail here before the pictures are compared.
        EXPECT_TRUE(WaitsForKey([] { MainLoop(); })) << visit.name;
        EXPECT_TRUE(SamePicture(Snapshot(), fresh)) << visit.name;
        EXPECT_EQ(getcolor(), RED) << visit.name;
        // The game allocates its board and snake, so ending it by Esc has to release them as a
        // normal end does.
        EXPECT_EQ(HeapInUse(), 0u) << visit.name;
    }
}

TEST_F(ShellTest, MainMenuDispatchesToEachScreen) {
    ShipData();
    struct Item {
        const char* name;
        // Presses of Down needed from the first item, which is highlighted whenever the menu
        // opens.
        int downs;
        std::function<void()> screen;
    };
    const std::vector<Item> items = {
        {"Start Game", 0, StartGame},
        {"Settings", 1, RunSettings},
        {"High score", 2, ShowHighScores},
        {"Help", 3, ShowHelp},
    };
    for (const Item& item : items) {
        // The screen reached from the menu, stopped at its first key wait...
        HeadlessReset();
        for (int i = 0; i < item.downs; ++i)
            HeadlessKeys({kDown});
        HeadlessKeys({kEnter});
        EXPECT_TRUE(WaitsForKey([] { MainLoop(); })) << item.name;
        const Picture reached = Snapshot();
        // ...is the screen itself, run on a fresh pass's cleared screen.
        HeadlessReset();
        // MainLoop starts graphics itself, but a screen run directly relies on its caller for
        // that.
        StartGraphics();
        EXPECT_TRUE(WaitsForKey(item.screen)) << item.name;
        EXPECT_TRUE(SamePicture(Snapshot(), reached)) << item.name;
    }
    // Settings saved on the way, then Exit.
    HeadlessReset();
    // Down and Enter open the settings, Enter and 2 change the labyrinth, and Esc saves. The fresh
    // menu starts at its first item again, so Up wraps to Exit.
    HeadlessKeys({kDown, kEnter, kEnter, Char('2'), kEsc, kUp, kEnter});
    EXPECT_EQ(ExitStatusOf([] { MainLoop(); }), 0);
    // The first byte is the labyrinth and the second the speed. Only the labyrinth was edited; 5
    // was in the file already.
    EXPECT_EQ(ReadFile("settings.dat"), "\x02\x05");
}

// ---- Settings ----

struct SettingsCase {
    const char* name;
    std::string before;
    std::vector<Keystroke> keys;
    // The whole file after the run, so a wrong length fails as well as a wrong value.
    std::string after;
    // Values drawn over a blanked bar ('\0' when the row was not edited).
    char labyrinthShown;
    // Zero means no check, while the character '0' is a real digit to look for, as in the case
    // that sets speed 0.
    char speedShown;
};

// Each case runs the screen to its normal end and checks the saved bytes, the scratch file and the
// digits left on the screen. After a digit, Esc saves and any other key only returns to the menu
// with the first row chosen. So 2, q, Down, Enter, 9 edits the speed, while in 2, Down, Enter, 1
// the Down is used up by the wait and 1 replaces the labyrinth.
TEST_F(ShellTest, SettingsKeySequencesSaveTheRightBytes) {
    // The second number of these keys equals a digit's character code: 49 is '1' and 53 is '5'.
    // The digit wait accepts them as those digits although the first number is 0.
    const Keystroke altN{0, 49};
    const Keystroke altSlash{0, 53};
    // Strings holding a zero byte must be built with an explicit length, since conversion from a
    // plain literal stops at the first zero and would lose the speed byte.
    const std::vector<SettingsCase> cases = {
        {"esc twice saves unchanged", std::string("\x01\x05", 2), {kEsc, kEsc}, "\x01\x05", 0, 0},
        {"labyrinth 2", std::string("\x01\x05", 2), {kEnter, Char('2'), kEsc}, "\x02\x05", '2', 0},
        {"past the last labyrinth, a and an arrow are ignored",
         std::string("\x01\x05", 2),
         {kEnter, Char('0' + kLabyrinths + 1), Char('a'), kLeft, kUp, Char('0'), Char('2'), kEsc},
         "\x02\x05",
         '2',
         0},
        {"alt+N sets labyrinth 1",
         std::string("\x02\x05", 2),
         {kEnter, altN, kEsc},
         "\x01\x05",
         '1',
         0},
        {"speed 7",
         std::string("\x01\x05", 2),
         {kDown, kEnter, Char('7'), kEsc},
         "\x01\x07",
         0,
         '7'},
        {"speed 0 after letters",
         std::string("\x02\x09", 2),
         {kDown, kEnter, Char('x'), Char('0'), kEsc},
         std::string("\x02\x00", 2),
         0,
         '0'},
        {"alt+/ counts as 5",
         std::string("\x01\x09", 2),
         {kUp, kEnter, altSlash, kEsc},
         "\x01\x05",
         0,
         '5'},
        {"a key goes back to the menu for the other value",
         std::string("\x01\x05", 2),
         {kEnter, Char('2'), Char('q'), kDown, kEnter, Char('9'), kEsc},
         "\x02\x09",
         0,  // the menu drawn again covers the first value
         '9'},
        {"an arrow in the wait goes back to the menu",
         std::string("\x01\x05", 2),
         {kEnter, Char('2'), kDown, kEnter, Char('1'), kEsc},
         "\x01\x05",
         '1',
         0},
        {"a longer file becomes two bytes", "\x02\x03\x04\x05\x06", {kEsc, kEsc}, "\x02\x03", 0, 0},
        {"stored values above the range are saved as read",
         "\x07\x0c",
         {kEsc, kEsc},
         "\x07\x0c",
         0,
         0},
    };
    for (const SettingsCase& c : cases) {
        HeadlessReset();
        WriteFile("settings.dat", c.before);
        StartGraphics();
        for (const Keystroke& k : c.keys)
            HeadlessKeys({k});
        RunSettings();
        // Keys may sit in either queue, so both are counted. Zero shows that the screen read the
        // whole sequence and did not return early.
        EXPECT_EQ(HeadlessPendingKeys() + QueuedKeystrokes(), 0) << c.name;
        EXPECT_EQ(ReadFile("settings.dat"), c.after) << c.name;
        EXPECT_FALSE(FileExists(kSettingsScratchFile)) << c.name;
        // Taken now because TextPicture below wipes the screen for the expected picture.
        const Picture screen = Snapshot();
        const struct {
            char digit;
            int y;
        } rows[] = {{c.labyrinthShown, 20}, {c.speedShown, 90}};
        for (const auto& row : rows) {
            if (row.digit == 0) continue;
            // The compared strip covers y 18 to 30 for the labyrinth and y 88 to 120 for the
            // speed, so pixels around the digit must match too, not just the digit itself.
            const int bottom = row.y == 20 ? 30 : 120;
            const Picture expected =
                TextPicture({{120, row.y, std::string(1, row.digit), MAGENTA}});
            EXPECT_TRUE(SamePicture(Region(screen, 118, row.y - 2, 150, bottom),
                                    Region(expected, 118, row.y - 2, 150, bottom), 150 - 118 + 1))
                << c.name << ": value at y " << row.y;
        }
    }
}

TEST_F(ShellTest, SettingsShowTheStoredValuesInMagenta) {
    // Without stroke fonts the menu stays clear of the values' places.
    SetStrokeFontDirectory("/nonexistent-font-dir");
    WriteFile("settings.dat", "\x02\x07");
    StartGraphics();
    EXPECT_TRUE(WaitsForKey([] { RunSettings(); }));
    const Picture screen = Snapshot();
    // The chosen row is red and the other green. The whole screen is compared, so anything else
    // drawn would fail.
    const Picture expected = TextPicture({{30, 20, "Labirint", RED},
                                          {30, 90, "Speed", GREEN},
                                          {120, 20, "2", MAGENTA},
                                          {120, 90, "7", MAGENTA}});
    EXPECT_TRUE(SamePicture(screen, expected));
}

TEST_F(ShellTest, TheChosenLabelTurnsRedWhileADigitIsAwaited) {
    for (int item : {0, 1}) {
        HeadlessReset();
        WriteFile("settings.dat", "\x01\x05");
        StartGraphics();
        if (item == 1) HeadlessKeys({kDown});
        // The letter is ignored by the digit wait, so the screen is still waiting with the label
        // red when the keys run out.
        HeadlessKeys({kEnter, Char('a')});
        EXPECT_TRUE(WaitsForKey([] { RunSettings(); }));
        const int y = item == 0 ? 20 : 90;
        const char* label = item == 0 ? "Labirint" : "Speed";
        const Picture expected = TextPicture({{30, y, label, RED}});
        // The strip is eight characters of 8 pixels, the length of "Labirint". For "Speed", which
        // fills only 40 of the 64 columns, the rest must be empty.
        EXPECT_TRUE(SamePicture(Region(Snapshot(), 30, y, 30 + 8 * 8 - 1, y + 7),
                                Region(expected, 30, y, 30 + 8 * 8 - 1, y + 7), 8 * 8))
            << label;
        // Nothing was saved while the digit is awaited.
        EXPECT_EQ(ReadFile("settings.dat"), "\x01\x05");
    }
}

TEST_F(ShellTest, SettingsLeftWithoutEscAreNotSaved) {
    // Item 2 is empty and cannot be chosen by Enter; a non-Esc key after a
    // change goes back to the menu, and the program then ends there.
    WriteFile("settings.dat", "\x01\x05");
    StartGraphics();
    // The 2 changes the value in memory only; x then returns to the menu, where the run stops
    // without reaching a save.
    HeadlessKeys({kEnter, Char('2'), Char('x')});
    EXPECT_TRUE(WaitsForKey([] { RunSettings(); }));
    EXPECT_EQ(ReadFile("settings.dat"), "\x01\x05");
}

struct FailureCase {
    const char* name;
    // Runs after settings.dat has been removed, so it creates the wanted state from nothing.
    std::function<void()> prepare;
    int status;
    // The exact console text. Its number is the exit status padded to three digits.
    const char* report;
};

// The codes follow Turbo Pascal's run-time errors: 2 for a file not found, 5 for access denied and
// 100 for a read past the end. An empty file and a one-byte file both give 100, since two bytes
// are needed.
TEST_F(ShellTest, SettingsFileFailuresEndTheProgram) {
    const std::vector<FailureCase> cases = {
        {"missing", [] {}, 2, "Runtime error 002 at RunSettings.\n"},
        {"empty", [] { WriteFile("settings.dat", ""); }, 100,
         "Runtime error 100 at RunSettings.\n"},
        {"one byte", [] { WriteFile("settings.dat", "\x01"); }, 100,
         "Runtime error 100 at RunSettings.\n"},
        {"a directory", [] { mkdir("settings.dat", 0755); }, 5,
         "Runtime error 005 at RunSettings.\n"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessReset();
        std::error_code ignored;
        // An earlier case may have left a file or a directory under this name; remove_all takes
        // either, and a missing one is no error.
        std::filesystem::remove_all("settings.dat", ignored);
        c.prepare();
        StartGraphics();
        // With a readable file these two keys would save and return normally, so a case that fails
        // to fail cannot hang in a key wait.
        HeadlessKeys({kEsc, kEsc});
        EXPECT_EQ(ExitStatusOf([] { RunSettings(); }), c.status) << c.name;
        EXPECT_EQ(HeadlessConsole(), c.report) << c.name;
    }
}

TEST_F(ShellTest, AReadOnlySettingsFileEndsTheProgramWithFive) {
    WriteFile("settings.dat", "\x01\x05");
    ASSERT_EQ(chmod("settings.dat", 0444), 0);
    // The super-user writes through permissions: make the file immutable.
    bool immutable = false;
    // For an ordinary user mode 0444 is enough and this branch is passed over. Root still gets
    // write access, so only the immutable flag can stop the write.
    if (access("settings.dat", W_OK) == 0) {
        const int fd = open("settings.dat", O_RDONLY);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            // Setting the flag needs both privilege and a file system that supports it. Where
            // either is lacking the test is skipped, after the descriptor has been closed.
            immutable = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0) close(fd);
        if (!immutable) GTEST_SKIP() << "cannot make a file read-only for this user";
    }
    StartGraphics();
    HeadlessKeys({kEsc, kEsc});
    // The status is kept and checked later, because the immutable flag has to come off first: not
    // even root can delete the file while it is set.
    const int status = ExitStatusOf([] { RunSettings(); });
    if (immutable) {
        const int fd = open("settings.dat", O_RDONLY);
        int flags = 0;
        // The flags are read again so that only the immutable bit changes and the file's other
        // attributes stay.
        ioctl(fd, FS_IOC_GETFLAGS, &flags);
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
        close(fd);
    }
    EXPECT_EQ(status, 5);
    EXPECT_EQ(HeadlessConsole(), "Runtime error 005 at RunSettings.\n");
}

TEST_F(ShellTest, SaveGoesThroughTheScratchFile) {
    // A stale scratch file from an earlier crash does not matter.
    WriteFile("settings.dat", "\x01\x05");
    WriteFile(kSettingsScratchFile, "stale scratch content");
    StartGraphics();
    HeadlessKeys({kEnter, Char('2'), kEsc});
    RunSettings();
    EXPECT_EQ(ReadFile("settings.dat"), "\x02\x05");
    EXPECT_FALSE(FileExists(kSettingsScratchFile));

    // A scratch file that cannot be written ends the program and leaves the
    // old settings whole.
    HeadlessReset();
    // A directory under the scratch name cannot be opened for writing by any user, root included,
    // so this failure needs no special permissions.
    ASSERT_EQ(mkdir(kSettingsScratchFile, 0755), 0);
    StartGraphics();
    HeadlessKeys({kDown, kEnter, Char('9'), kEsc});
    EXPECT_EQ(ExitStatusOf([] { RunSettings(); }), 5);
    EXPECT_EQ(HeadlessConsole(), "Runtime error 005 at RunSettings.\n");
    // The speed 9 chosen above must not show up: the failure comes before settings.dat is touched.
    EXPECT_EQ(ReadFile("settings.dat"), "\x02\x05");
}

// ---- Viewers ----

TEST_F(ShellTest, HighScoresListTenRanksBesideTheTableLines) {
    // Twelve lines, of which only the first ten may appear. The fourth is not a number and the
    // fifth is empty, so lines must be shown as they are, each beside its own rank.
    const std::vector<std::string> lines = {"450", "405", "360", "x y", "",         "225",
                                            "180", "135", "90",  "45",  "11 spare", "12"};
    WriteFile("high sco.txt", CrLfText(lines));
    EXPECT_TRUE(WaitsForKey([] { ShowHighScores(); }));
    const Picture screen = Snapshot();
    std::vector<TextAt> expected;
    for (int i = 1; i <= 10; ++i) {
        // Rank 1 stands at y 35 and rank 10 at y 170. The rank is at x 20 and the table's line at
        // x 50 of the same row.
        expected.push_back({20, 15 * i + 20, std::to_string(i)});
        expected.push_back({50, 15 * i + 20, lines[i - 1]});
    }
    EXPECT_TRUE(SamePicture(screen, TextPicture(expected)));
}

TEST_F(ShellTest, AShortTableLeavesTheLowerRanksEmpty) {
    // The last line has no line end and must still be listed.
    WriteFile("high sco.txt", "300\r\n200");
    EXPECT_TRUE(WaitsForKey([] { ShowHighScores(); }));
    const Picture screen = Snapshot();
    std::vector<TextAt> expected = {{50, 35, "300"}, {50, 50, "200"}};
    for (int i = 1; i <= 10; ++i)
        expected.push_back({20, 15 * i + 20, std::to_string(i)});
    EXPECT_TRUE(SamePicture(screen, TextPicture(expected)));
}

TEST_F(ShellTest, HelpLinesStandEightPixelsApartFromY28) {
    const std::string longLine(300, 'x');
    // CR LF, a lone CR and a lone LF each end one line. If CR LF counted twice, an empty row would
    // follow "first" and push the rest down by 8 pixels.
    WriteFile("help.txt", "first\r\n" + longLine + "\r\nafter long\rcr alone\nlf alone\r\n");
    EXPECT_TRUE(WaitsForKey([] { ShowHelp(); }));
    const Picture screen = Snapshot();
    // The rest of a line over 255 characters is skipped, not shown as a line.
    EXPECT_TRUE(SamePicture(screen, TextPicture({{20, 28, "first"},
                                                 {20, 36, std::string(255, 'x')},
                                                 {20, 44, "after long"},
                                                 {20, 52, "cr alone"},
                                                 {20, 60, "lf alone"}})));
}

TEST_F(ShellTest, CtrlZEndsTheHelpText) {
    // The character \x1a is Ctrl-Z, the DOS end-of-text mark. A hex escape swallows every hex
    // digit after it, so the text that follows must begin with a letter such as o, not one from a
    // to f.
    WriteFile("help.txt", "one\r\ntw\x1ao more\r\nthree\r\n");
    EXPECT_TRUE(WaitsForKey([] { ShowHelp(); }));
    EXPECT_TRUE(SamePicture(Snapshot(), TextPicture({{20, 28, "one"}, {20, 36, "tw"}})));
}

TEST_F(ShellTest, TheHelpLineCounterWrapsAfter255) {
    const auto label = [](int k) { return std::string("L").append(std::to_string(k)); };
    std::string text;
    for (int k = 1; k <= 300; ++k)
        text += label(k) + "\r\n";
    WriteFile("help.txt", text);
    EXPECT_TRUE(WaitsForKey([] { ShowHelp(); }));
    const Picture screen = Snapshot();
    std::vector<TextAt> expected;
    for (int k = 1; k <= 300; ++k)
        expected.push_back({20, 8 * (k % 256) + 20, label(k)});
    EXPECT_TRUE(SamePicture(screen, TextPicture(expected)));
    // Line 256 alone stands at y 20.
    EXPECT_TRUE(SamePicture(Region(screen, 20, 20, 60, 27),
                            Region(TextPicture({{20, 20, "L256"}}), 20, 20, 60, 27), 60 - 20 + 1));
}

TEST_F(ShellTest, AnEmptyHelpFileStillWaitsForEsc) {
    WriteFile("help.txt", "");
    EXPECT_TRUE(WaitsForKey([] { ShowHelp(); }));
    EXPECT_TRUE(SamePicture(Snapshot(), TextPicture({})));
    HeadlessReset();
    HeadlessKeys({kEsc});
    // The first run only shows that the viewer waits; this one shows that Esc is read and ends it.
    ShowHelp();
    EXPECT_EQ(HeadlessPendingKeys() + QueuedKeystrokes(), 0);
}

TEST_F(ShellTest, OnlyEscEndsAViewersWait) {
    WriteFile("help.txt", "help\r\n");
    WriteFile("high sco.txt", "1\r\n");
    // A key whose first number is 0 must not pass for Esc, even with 1, the PC scan code of the
    // Esc key, as its second.
    const std::vector<Keystroke> notEsc = {
        kUp, kDown, kLeft, kRight, kEnter, Char('q'), Char(' '), Keystroke{0, 1}, Keystroke{0, 59}};
    for (const auto& viewer :
         {std::function<void()>(ShowHelp), std::function<void()>(ShowHighScores)}) {
        HeadlessReset();
        for (const Keystroke& k : notEsc)
            HeadlessKeys({k});
        EXPECT_TRUE(WaitsForKey(viewer));
        HeadlessReset();
        for (const Keystroke& k : notEsc)
            HeadlessKeys({k});
        HeadlessKeys({kEsc, Char('z')});
        viewer();
        // The nine other keys and the Esc are used up, and z stays for whoever reads next. None
        // left would mean the viewer read past its Esc.
        EXPECT_EQ(QueuedKeystrokes() + HeadlessPendingKeys(), 1) << "returned at the Esc";
    }
}

TEST_F(ShellTest, ViewersLeaveNoFileOpen) {
    ShipData();
    // A baseline, as the test program has descriptors of its own open. A hundred rounds would turn
    // a single leak per call into a large difference.
    const int before = OpenDescriptors();
    for (int i = 0; i < 100; ++i) {
        HeadlessReset();
        HeadlessKeys({kEsc});
        ShowHighScores();
        HeadlessKeys({kEsc});
        ShowHelp();
        // Stopped in the middle of a wait, too.
        HeadlessReset();
        EXPECT_TRUE(WaitsForKey(ShowHelp));
        EXPECT_TRUE(WaitsForKey(ShowHighScores));
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(ShellTest, MissingViewerFilesEndTheProgramWithTwo) {
    // ShipData is not called here, so neither file exists.
    EXPECT_EQ(ExitStatusOf(ShowHighScores), 2);
    EXPECT_EQ(HeadlessConsole(), "Runtime error 002 at ShowHighScores.\n");
    // Clears the first report, since the console text is compared as a whole.
    HeadlessReset();
    EXPECT_EQ(ExitStatusOf(ShowHelp), 2);
    EXPECT_EQ(HeadlessConsole(), "Runtime error 002 at ShowHelp.\n");
}

// ---- Game start ----

TEST_F(ShellTest, AWholeGameMergesItsScoreAndReleasesItsMemory) {
    ShipData();
    const std::string table = ReadFile("high sco.txt");
    // A fixed seed makes the game run the same way every time.
    HeadlessSetClockSeed(12345);
    StartGraphics();
    // Measured before the game, so the check afterwards covers just what StartGame allocated.
    const std::size_t inUse = HeapInUse();
    // Left first runs the head into the snake's own body: Game Over, Enter.
    HeadlessKeys({kLeft, kEnter});
    StartGame();
    EXPECT_EQ(HeapInUse(), inUse);
    EXPECT_EQ(Program.GameBoard, nullptr);
    // Nothing was eaten, so the score is 0 and belongs below the shipped scores. The table grows
    // to eleven lines, since merging does not cut it to the ten that are shown.
    EXPECT_EQ(ReadFile("high sco.txt"), table + "0\r\n");
    EXPECT_FALSE(FileExists("temp.txt"));
    EXPECT_EQ(ReadFile("settings.dat"), "\x01\x05") << "a game only reads the settings";
}

TEST_F(ShellTest, AGamePlaysAtTheStoredSpeed) {
    ShipData();
    // Level 12 can only come from a hand-edited file; it plays as level 9.
    const struct {
        uint8_t level;
        // One tick lasts 190000 - 20000 * level microseconds: 190000 at level 0, 90000 at 5 and
        // 10000 at 9. Level 12 would come out negative, at -50000, which is why it has to be held
        // at 9.
        int64_t tickMicros;
    } cases[] = {{0, 190000}, {1, 170000}, {5, 90000}, {9, 10000}, {12, 10000}};
    for (const auto& c : cases) {
        HeadlessReset();
        // The braces build a string of exactly two characters, so level 0 is stored as a real byte
        // and not taken for the end of the text.
        WriteFile("settings.dat", std::string{'\x01', static_cast<char>(c.level)});
        StartGraphics();
        // Right starts the snake; Esc, read after the first tick, ends the game.
        HeadlessKeys({kRight, kEsc});
        const int64_t start = HeadlessNow();
        StartGame();
        // The headless clock moves only as the program waits, so the difference can be compared
        // exactly: one tick, and no further wait on the way in or out.
        EXPECT_EQ(HeadlessNow() - start, c.tickMicros) << int{c.level};
        EXPECT_EQ(HeapInUse(), 0u);
    }
}

// A block's share of the heap area: its size rounded up to the alignment.
std::size_t AreaShare(std::size_t size) {
    constexpr std::size_t align = alignof(std::max_align_t);
    // Adding align - 1 before the division rounds up. With an alignment of 16, size 20 gives 35 /
    // 16 * 16 = 32, and size 32 stays 32.
    return (size + align - 1) / align * align;
}

// Each of the program's procedures that uses files or memory, failing inside
// a whole run from the main menu, names itself in the report.
TEST_F(ShellTest, EveryFailureReportNamesTheProcedureThatFailed) {
    struct Case {
        const char* procedure;
        std::function<void()> prepare;
        // Pressed from the main menu, so they include the steps that lead to the failing screen.
        std::vector<Keystroke> keys;
        int status;
        const char* report;
    };
    const std::vector<Case> cases = {
        {"StartGame",
         [] { std::remove("settings.dat"); },
         {kEnter},
         2,
         "Runtime error 002 at StartGame.\n"},
        {"LoadLevel",
         [] { std::remove("labirint.dat"); },
         {kEnter},
         2,
         "Runtime error 002 at LoadLevel.\n"},
        {"LoadLevel, a labyrinth past the last",
         [] {
             // Asks for one record more than the labyrinth file holds, so the read meets the end
             // of the file and gives 100, not the 2 of a missing file.
             WriteFile("settings.dat", std::string{char(kLabyrinths + 1), 5});
         },
         {kEnter},
         100,
         "Runtime error 100 at LoadLevel.\n"},
        {"SetupGame",
         [] { std::remove("high sco.txt"); },
         {kEnter},
         2,
         "Runtime error 002 at SetupGame.\n"},
        {"RunGame: no room for the head's first move",
         [] {
             // Leaves room for exactly the board, the level record and the starting snake. The
             // first move needs a node for the new head while the tail's node is still held, so
             // that allocation fails with 203. An extra allocation during setup would move the
             // failure to another procedure.
             SetHeapLimit(AreaShare(sizeof(Board)) + AreaShare(sizeof(LevelRecord)) +
                          kStartLength * AreaShare(sizeof(SnakeNode)));
         },
         {kEnter, kRight},
         203,
         "Runtime error 203 at RunGame.\n"},
        {"GameOver: a read-only table",
         [] { chmod("high sco.txt", 0444); },
         {kEnter, kLeft, kEnter},
         5,
         "Runtime error 005 at GameOver.\n"},
        {"RunSettings",
         [] { std::remove("settings.dat"); },
         {kDown, kEnter},
         2,
         "Runtime error 002 at RunSettings.\n"},
        {"RunSettings: the save",
         [] { mkdir(kSettingsScratchFile, 0755); },
         {kDown, kEnter, kEsc, kEsc},
         5,
         "Runtime error 005 at RunSettings.\n"},
        {"ShowHighScores",
         [] { std::remove("high sco.txt"); },
         {kDown, kDown, kEnter},
         2,
         "Runtime error 002 at ShowHighScores.\n"},
        {"ShowHelp",
         [] { std::remove("help.txt"); },
         {kDown, kDown, kDown, kEnter},
         2,
         "Runtime error 002 at ShowHelp.\n"},
    };
    // The order matters: leftovers of the previous case go first, then the shipped files are
    // restored, and only then does prepare damage one of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        HeadlessReset();
        std::error_code ignored;
        // The case that blocks the save leaves a directory here, which would otherwise block a
        // later save too.
        std::filesystem::remove_all(kSettingsScratchFile, ignored);
        ShipData();
        // The GameOver case made this file read-only, and a later case must not inherit that.
        chmod("high sco.txt", 0644);
        c.prepare();
        for (const Keystroke& k : c.keys)
            HeadlessKeys({k});
        EXPECT_EQ(ExitStatusOf([] { MainLoop(); }), c.status) << c.procedure;
        EXPECT_EQ(HeadlessConsole(), c.report) << c.procedure;
    }
}

TEST_F(ShellTest, APlantedSettingsScratchLinkIsNeverFollowed) {
    WriteFile("settings.dat", "\x01\x05");
    WriteFile("victim", "a player's file");
    // Opening the scratch name for writing in the plain way would go through the link and
    // overwrite the file it points to.
    std::filesystem::create_symlink("victim", kSettingsScratchFile);
    StartGraphics();
    HeadlessKeys({kEnter, Char('2'), kEsc});
    RunSettings();
    EXPECT_EQ(ReadFile("victim"), "a player's file");
    EXPECT_EQ(ReadFile("settings.dat"), "\x02\x05");
    // symlink_status looks at the name itself without following it, so this would catch the link
    // having been moved into place as settings.dat.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status("settings.dat")));
}

TEST_F(ShellTest, AGameWithoutSettingsEndsTheProgram) {
    ShipData();
    std::remove("settings.dat");
    StartGraphics();
    EXPECT_EQ(ExitStatusOf(StartGame), 2);
    EXPECT_EQ(HeadlessConsole(), "Runtime error 002 at StartGame.\n");
    // StartGame must therefore read the settings before it allocates: an error at that point ends
    // the program with nothing to release.
    EXPECT_EQ(HeapInUse(), 0u) << "nothing was allocated before the settings were read";
}

}  // namespace

// ---- The shipped data files ----

TEST_F(ShellTest, TheShippedFilesFitTheirReaders) {
    CopyDataFile("settings.dat");
    CopyDataFile("high sco.txt");
    CopyDataFile("help.txt");

    const std::string settings = ReadFile("settings.dat");
    ASSERT_EQ(settings.size(), 2u);
    // The labyrinth byte counts from 1.
    EXPECT_TRUE(settings[0] == 1 || settings[0] == 2);
    EXPECT_LE(settings[1], 9);

    const std::vector<std::string> table = CrLfLines(ReadFile("high sco.txt"));
    ASSERT_EQ(table.size(), 10u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Turning the text into a number and back gives the same text only for a plain decimal, so
        // stray spaces and leading zeros fail.
        EXPECT_EQ(IntToText(TextToInt(table[i])), table[i]) << "line " << i + 1;
        if (i > 0) {
            // Scores run from high to low, and equal neighbours are allowed.
            EXPECT_GE(TextToInt(table[i - 1]), TextToInt(table[i]));
        }
    }

    // Every help line lies wholly on the 640 x 480 screen: 8 pixels a line
    // from y 28, 8 pixels a character from x 20.
    const std::string help = ReadFile("help.txt");
    // The viewer stops at Ctrl-Z, so one inside the text would hide everything after it.
    EXPECT_EQ(help.find('\x1a'), std::string::npos);
    const std::vector<std::string> lines = CrLfLines(help);
    // The last line starts at y 8 * n + 20 and is 8 pixels high. So 56 lines end at y 475 and fit,
    // while 57 would end at 483.
    EXPECT_LE(8 * static_cast<int>(lines.size()) + 20 + 7, 479);
    for (const std::string& line : lines) {
        // A line may hold 77 characters, ending at x 636; with 78 it would reach 644.
        EXPECT_LE(20 + 8 * static_cast<int>(line.size()), 640) << line;
        // The viewer treats a lone CR as a line end, so one left inside a line would add a row
        // that the count above misses.
        EXPECT_EQ(line.find('\r'), std::string::npos);
    }
    EXPECT_TRUE(WaitsForKey([] { ShowHelp(); }));
    EXPECT_GT(CountColour(0, 0, 639, 479, WHITE), 0);
}

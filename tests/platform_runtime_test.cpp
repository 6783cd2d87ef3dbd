// Tests of the keyboard, timing, number text, file, runtime and heap
// services, and of the headless backend they run on here.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/arena.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/numtext.h"
#include "platform/runtime.h"
#include "platform/timing.h"
#include "test_support.h"

namespace {

// The codes ReadKey gives until the script runs out.
std::vector<int> DrainCodes() {
    // The loop has no end of its own: ReadKey throws once nothing is queued or scripted, and the
    // codes gathered so far are returned. An extended key adds two entries, so the size counts
    // codes and not keystrokes.
    std::vector<int> codes;
    try {
        for (;;)
            codes.push_back(ReadKey());
    } catch (const KeysExhausted&) {
    }
    return codes;
}

int OpenDescriptors() {
    // The iterator's own descriptor on /proc/self/fd may be part of the count. It is the same for
    // every call, so callers compare two counts and do not rely on one number.
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

}  // namespace

// ---- Keyboard ----

using KeyboardTest = HeadlessTest;

TEST_F(KeyboardTest, KeystrokesBecomeTheCodeStream) {
    struct Case {
        const char* key;
        Keystroke stroke;
        std::vector<int> codes;
    };
    // A keystroke holds a character and a scan code. With a character other than 0, ReadKey gives
    // just that character, so Ctrl+A {1, 30} becomes 1. With character 0 it gives 0 and then the
    // scan code, so Alt+N {0, 49} becomes 0, 49.
    const std::vector<Case> cases = {
        {"Up", kUp, {0, 72}},        {"Left", kLeft, {0, 75}},      {"Right", kRight, {0, 77}},
        {"Down", kDown, {0, 80}},    {"Shift+H", {'H', 35}, {'H'}}, {"h", {'h', 35}, {'h'}},
        {"Alt+N", {0, 49}, {0, 49}}, {"Ctrl+A", {1, 30}, {1}},      {"Ctrl+Z", {26, 44}, {26}},
        {"F1", {0, 59}, {0, 59}},    {"F10", {0, 68}, {0, 68}},     {"Enter", kEnter, {13}},
        {"Esc", kEsc, {27}},
    };
    for (const Case& c : cases) {
        HeadlessReset();
        HeadlessKeys({c.stroke});
        EXPECT_EQ(DrainCodes(), c.codes) << c.key;
    }
}

TEST_F(KeyboardTest, MixedKeysKeepTheirOrder) {
    // Five keystrokes make seven codes, because Left and Alt+N take two each. The pairs must not
    // be split by their neighbours.
    HeadlessKeys({Char('p'), kLeft, kEnter, Keystroke{0, 49}, Char('2')});
    EXPECT_EQ(DrainCodes(), (std::vector<int>{'p', 0, 75, 13, 0, 49, '2'}));
}

TEST_F(KeyboardTest, TheSixteenthKeystrokeIntoAFullQueueIsDropped) {
    // The queue holds 15 keystrokes, so 'a' to 'o' stay and the sixteenth, 'p', is lost. The
    // newest key is dropped, not the oldest.
    for (int i = 0; i < 16; ++i)
        PushKeystroke(static_cast<uint8_t>('a' + i), 0);
    EXPECT_EQ(QueuedKeystrokes(), kTypeAheadSize);
    std::vector<int> codes;
    for (int i = 0; i < 15; ++i)
        codes.push_back(ReadKey());
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(codes[i], 'a' + i);
    EXPECT_THROW(ReadKey(), KeysExhausted);

    // The ring goes on working once there is room again.
    for (int i = 0; i < 20; ++i)
        PushKeystroke(static_cast<uint8_t>('A' + i), 0);
    // Of the twenty keys 'A' to 'T' the first fifteen, 'A' to 'O', were kept. Reading one frees a
    // single place, which '!' takes, and it must come out after 'O'.
    EXPECT_EQ(ReadKey(), 'A');
    PushKeystroke('!', 0);
    for (int i = 1; i < 15; ++i)
        EXPECT_EQ(ReadKey(), 'A' + i);
    EXPECT_EQ(ReadKey(), '!');
}

TEST_F(KeyboardTest, AnExtendedKeyCountsAsOneKeystrokeOfTheQueue) {
    for (int i = 0; i < 15; ++i)
        PushKeystroke(0, 72);
    // Fifteen Up keys fill the queue although they stand for thirty codes. The 'x' finds no room,
    // so the last code read is still the scan code 72.
    PushKeystroke('x', 0);
    const std::vector<int> codes = DrainCodes();
    ASSERT_EQ(codes.size(), 30u);
    EXPECT_EQ(codes.back(), 72);
}

TEST_F(KeyboardTest, ALongScriptWaitsForRoomInsteadOfLosingKeys) {
    // These 36 characters are more than twice what the queue holds. Scripted keys stay in the
    // script until a read makes room, unlike those given to PushKeystroke, which are dropped.
    const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";
    HeadlessType(text);
    std::string read;
    for (int code : DrainCodes())
        read.push_back(static_cast<char>(code));
    EXPECT_EQ(read, text);
}

TEST_F(KeyboardTest, ScriptedKeysWaitingForRoomDoNotStopTheClock) {
    for (int i = 0; i < kTypeAheadSize; ++i)
        PushKeystroke('a', 0);
    // Both keys are due at once but the queue is full. They must stay pending while the delay runs
    // its full 100 * 10 = 1000 microseconds; a wait for room here would never end, since nothing
    // reads during a delay.
    HeadlessType("yz");
    Delay(100);
    EXPECT_EQ(HeadlessNow(), 1000);
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(HeadlessPendingKeys(), 2);
    const std::vector<int> codes = DrainCodes();
    // The fifteen queued keys come first, then the two that waited, at indexes 15 and 16.
    ASSERT_EQ(codes.size(), 17u);
    EXPECT_EQ(codes[15], 'y');
    EXPECT_EQ(codes[16], 'z');
}

TEST_F(KeyboardTest, KeyPressedSeesThePendingScanCodeAndConsumesNothing) {
    EXPECT_FALSE(KeyPressed());
    HeadlessKeys({kUp, Char('q')});
    EXPECT_TRUE(KeyPressed());
    EXPECT_TRUE(KeyPressed());
    // Reading the 0 of Up leaves its scan code to be delivered. KeyPressed must count that
    // half-read key, or a caller that polls before the second ReadKey would take it for no key.
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_TRUE(KeyPressed());
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 72);
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 'q');
    EXPECT_FALSE(KeyPressed());
}

TEST_F(KeyboardTest, OnePollCostsNoTimeButRepeatedPollsYield) {
    // The first poll is free and each further poll in a row moves the clock by 1000 microseconds,
    // so three polls end at 2000. Without this a loop that only polls would stand still in virtual
    // time.
    EXPECT_FALSE(KeyPressed());
    EXPECT_EQ(HeadlessNow(), 0);
    EXPECT_FALSE(KeyPressed());
    EXPECT_FALSE(KeyPressed());
    EXPECT_EQ(HeadlessNow(), 2000);

    // A poll once per tick, after the tick's delay, costs nothing.
    Delay(1000);
    EXPECT_FALSE(KeyPressed());
    EXPECT_EQ(HeadlessNow(), 12000);
    Delay(1000);
    EXPECT_FALSE(KeyPressed());
    EXPECT_EQ(HeadlessNow(), 22000);

    // A polling loop finds a key that comes later, at its time.
    HeadlessKeys({Char('p')}, 5500);
    int polls = 0;
    while (!KeyPressed())
        ++polls;
    // The clock stops exactly at the key's time and not at the next whole step of 1000, so the
    // last poll moves it by less than a full step.
    EXPECT_EQ(HeadlessNow(), 22000 + 5500);
    EXPECT_GE(polls, 5);
    EXPECT_EQ(ReadKey(), 'p');
}

TEST_F(KeyboardTest, ReadKeyWaitsForTheNextKeyAndShowsAChangedScreenFirst) {
    StartScreen();
    putpixel(3, 4, RED);
    HeadlessKeys({Char('a')}, 70000);
    // This count is taken after the drawing, so the one extra show found below comes from ReadKey
    // itself.
    const int shows = HeadlessShows();
    EXPECT_EQ(ReadKey(), 'a');
    // The wait takes no real time: the clock jumps to the moment the next scripted key is due.
    EXPECT_EQ(HeadlessNow(), 70000);
    EXPECT_EQ(HeadlessShows(), shows + 1);
    EXPECT_FALSE(ScreenDirty());

    // An unchanged screen is not shown again.
    HeadlessKeys({Char('b')}, 10);
    EXPECT_EQ(ReadKey(), 'b');
    EXPECT_EQ(HeadlessShows(), shows + 1);
}

TEST_F(KeyboardTest, ConsoleLineTakesQueuedKeysUpToEnter) {
    StartScreen();
    // Alt+= gives 0 and scan code 13, which is no Enter.
    HeadlessKeys({Char('a'), kEsc, kUp, Keystroke{0, 13}, kEnter, Char('x')});
    // In graphics mode the line is read from the key queue. Esc, Up and Alt+= are swallowed,
    // character 13 ends the line, and the 'x' behind it is left for the next reader.
    ConsoleReadLine();
    EXPECT_EQ(ReadKey(), 'x');

    // With no Enter in the script, the wait for the end of the line uses up the keys and ends as
    // ReadKey does.
    HeadlessKeys({kEsc, Char('q')});
    EXPECT_THROW(ConsoleReadLine(), KeysExhausted);
}

TEST_F(KeyboardTest, ConsoleLineWithoutGraphicsReadsStandardInput) {
    // No screen is started here, so the lines come from standard input. The scripted Enter must
    // remain pending, and the clock must not move.
    HeadlessStdinLines(2);
    HeadlessKeys({kEnter});
    ConsoleReadLine();
    EXPECT_EQ(HeadlessStdinLinesLeft(), 1);
    EXPECT_EQ(HeadlessPendingKeys(), 1);
    ConsoleReadLine();
    ConsoleReadLine();  // end of input: returns at once
    EXPECT_EQ(HeadlessStdinLinesLeft(), 0);
    EXPECT_EQ(HeadlessNow(), 0);
}

TEST_F(KeyboardTest, ConsoleWriteAddsNoLineEnd) {
    ConsoleWrite("Graphics error: ");
    // The second text follows the first directly, so a caller that wants a line end has to write
    // it.
    ConsoleWrite("x");
    EXPECT_EQ(HeadlessConsole(), "Graphics error: x");
}

// ---- Timing ----

using TimingTest = HeadlessTest;

TEST_F(TimingTest, DelayWaitsTenMicrosecondsAUnit) {
    // The clock runs on from case to case, so each wait is measured as a difference. The largest
    // argument, 65535, gives 655350 microseconds, which shows that the product is not cut to 16
    // bits.
    for (uint16_t units : {0, 1, 1000, 19000, 65535}) {
        const int64_t start = HeadlessNow();
        Delay(units);
        EXPECT_EQ(HeadlessNow() - start, int64_t{units} * 10) << units;
    }
}

TEST_F(TimingTest, KeysDuringADelayAreQueuedAndDoNotEndIt) {
    // Both keys fall inside the 190000 microseconds of the delay. It must run to its end, and the
    // two keystrokes then give three codes because Up takes two.
    HeadlessKeys({Char('a')}, 50);
    HeadlessKeys({kUp}, 150000);
    Delay(19000);
    EXPECT_EQ(HeadlessNow(), 190000);
    EXPECT_EQ(QueuedKeystrokes(), 2);
    EXPECT_EQ(DrainCodes(), (std::vector<int>{'a', 0, 72}));
}

TEST_F(TimingTest, DelayShowsAChangedScreenOnce) {
    StartScreen();
    // This lets any change made by starting the screen be shown first, so the count below starts
    // from a clean screen.
    Delay(1);
    const int shows = HeadlessShows();
    bar(0, 0, 10, 10);
    Delay(19000);
    EXPECT_EQ(HeadlessShows(), shows + 1);
    Delay(19000);
    EXPECT_EQ(HeadlessShows(), shows + 1);
    // After the screen is closed a delay has nothing to show, so the count stays where it was.
    closegraph();
    Delay(10);
    EXPECT_EQ(HeadlessShows(), shows + 1);
}

TEST_F(TimingTest, AClockThatRunsPastTheLimitStopsTheTest) {
    // The limit itself may be reached: 10000 units end exactly at 100000 microseconds and pass.
    // One unit more goes past it and throws.
    HeadlessSetTimeLimit(100000);
    Delay(10000);
    EXPECT_THROW(Delay(1), VirtualTimeout);
}

TEST_F(TimingTest, RandomIsRepeatableForASeedAndStaysInRange) {
    // Each call seeds again before its 50 draws, so a result depends on the seed alone and not on
    // the draws made before it.
    auto draw = [](uint32_t seed) {
        RandomSeed(seed);
        std::vector<int> values;
        for (int i = 0; i < 50; ++i)
            values.push_back(Random(2000));
        return values;
    };
    const std::vector<int> first = draw(7);
    EXPECT_EQ(draw(7), first);
    EXPECT_NE(draw(8), first);
    for (int v : first)
        EXPECT_LT(v, 2000);

    // A range of 0 is accepted and gives 0, and a range of 1 has 0 as its only value.
    EXPECT_EQ(Random(0), 0);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(Random(1), 0);
    // Even a perfect source repeats itself here: 2000 draws from 65535 values collide about 30
    // times, leaving some 1970 different ones. The bound of 1900 leaves room for that but catches
    // a generator that reaches only a small part of the range.
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i)
        seen.insert(Random(65535));
    EXPECT_GT(seen.size(), 1900u);
    EXPECT_LT(*seen.rbegin(), 65535);
}

TEST_F(TimingTest, RandomIsUniform) {
    // The fixed seed makes the counts the same on every run, so this test cannot fail by chance
    // now and then.
    RandomSeed(12345);
    constexpr int kBuckets = 7;
    constexpr int kDraws = 70000;
    std::array<int, kBuckets> counts{};
    for (int i = 0; i < kDraws; ++i)
        ++counts[Random(kBuckets)];
    for (int count : counts) {
        // Each bucket expects 70000 / 7 = 10000 draws and may differ by 10000 / 20 = 500. That is
        // more than five standard deviations for a uniform source.
        EXPECT_NEAR(count, kDraws / kBuckets, kDraws / kBuckets / 20);
    }
}

TEST_F(TimingTest, RandomizeSeedsFromTheClock) {
    // The headless clock supplies 99 as the seed, so Randomize must start the same sequence as
    // RandomSeed(99).
    HeadlessSetClockSeed(99);
    Randomize();
    std::vector<int> seeded;
    for (int i = 0; i < 20; ++i)
        seeded.push_back(Random(50));
    RandomSeed(99);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Random(50), seeded[i]);
}

// ---- Number text ----

TEST(NumberText, IntToText) {
    EXPECT_EQ(IntToText(0), "0");
    EXPECT_EQ(IntToText(85), "85");
    EXPECT_EQ(IntToText(65535), "65535");
    EXPECT_EQ(IntToText(-12), "-12");
    // The magnitude of this value does not fit a signed 32-bit integer, so it is the case where
    // writing a minus sign and then the negated number would go wrong.
    EXPECT_EQ(IntToText(-2147483648L), "-2147483648");
}

TEST(NumberText, TextToIntFollowsTheRuntimeRule) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // One sign may follow the leading spaces, and a $ after it starts hexadecimal digits of either
    // case. Any character left over, or no digit at all, makes the result 0. Leading zeros do not
    // count towards the width: $00000000FF is 255, while $100000000 needs 33 bits and gives 0.
    // Decimal text is held to the signed range, so -2147483648 passes and 2147483648 does not.
    const Case cases[] = {
        {"85", 85},
        {"0", 0},
        {"007", 7},
        {"   261", 261},
        {"+15", 15},
        {"-15", -15},
        {"  -3", -3},
        {"$ff", 255},
        {"$FF", 255},
        {"$1a2B", 0x1A2B},
        {"-$10", -16},
        {"$7FFFFFFF", 2147483647},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"$00000000FF", 255},
        {"$100000000", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", 0},
        {"-2147483649", 0},
        {"99999999999999999999", 0},
        {"", 0},
        {"   ", 0},
        {"+", 0},
        {"-", 0},
        {"$", 0},
        {"-$", 0},
        {"85 ", 0},
        {"85x", 0},
        {"8 5", 0},
        {"word", 0},
        {"$fg", 0},
        {"+-5", 0},
        {"- 5", 0},
        {"\t5", 0},
        {"1e3", 0},
    };
    // The text is printed in quotes because several cases differ only in their spaces.
    for (const Case& c : cases)
        EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
}

// ---- Text files ----

using TextFileTest = HeadlessTest;

TEST_F(TextFileTest, LinesEndAtCrCrLfOrLfAndCtrlZEndsTheText) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // The longest line that ReadLine returns has 255 characters. The rest of a longer line is
    // skipped up to its end and does not come back as a line of its own.
    const std::string x300(300, 'x');
    const std::string x255(255, 'x');
    // CR LF is one line end, but LF CR is two, which gives the empty line between "a" and "b".
    // Ctrl+Z ends the text even inside the skipped part of a long line. With 4095 'y' the CR is
    // byte 4096 and its LF starts the next 4096-byte block; taken separately, the two would yield
    // an extra empty line before "z". Some literals are split after \x1A because a following
    // letter such as 'c' would be read as part of the hexadecimal escape.
    const std::vector<Case> cases = {
        {"CR LF", "100\r\n90\r\n", {"100", "90"}},
        {"CR alone", "a\rb", {"a", "b"}},
        {"LF alone", "a\nb\n", {"a", "b"}},
        {"LF then CR", "a\n\rb", {"a", "", "b"}},
        {"empty last line", "a\r\n\r\n", {"a", ""}},
        {"empty lines", "\r\n\r\n\r\n", {"", "", ""}},
        {"no line end", "last", {"last"}},
        {"Ctrl+Z mid-line",
         "ab\x1A"
         "cd\r\nef\r\n",
         {"ab"}},
        {"Ctrl+Z at a line start",
         "a\r\n\x1A"
         "b",
         {"a"}},
        {"Ctrl+Z alone", "\x1A", {}},
        {"empty file", "", {}},
        {"long line cut", x300 + "\r\nnext", {x255, "next"}},
        {"exactly 255", x255 + "\n", {x255}},
        {"Ctrl+Z in the skipped part",
         x300 + "\x1A"
                "tail\r\n",
         {x255}},
        {"CR LF across a buffer end",
         std::string(4095, 'y') + "\r\nz",
         {std::string(255, 'y'), "z"}},
        {"blank line kept", "85 \r\n", {"85 "}},
    };
    for (const Case& c : cases) {
        WriteFile("t.txt", c.bytes);
        TextFile file;
        file.OpenRead("t.txt");
        std::vector<std::string> lines;
        // Eof is asked before each read, so an empty file, or one that starts with Ctrl+Z, gives
        // no lines at all and not one empty line.
        while (!file.Eof())
            lines.push_back(file.ReadLine());
        EXPECT_EQ(lines, c.lines) << c.what;
        // Reading at the end gives empty lines and no failure.
        EXPECT_EQ(file.ReadLine(), "") << c.what;
        EXPECT_EQ(file.ReadLine(), "") << c.what;
        EXPECT_TRUE(file.Eof()) << c.what;
        file.Close();
    }
}

TEST_F(TextFileTest, TenReadsOfAShortTableGiveEmptyLines) {
    WriteFile("high sco.txt", "100\r\n90\r\n");
    TextFile file;
    file.OpenRead("high sco.txt");
    std::vector<std::string> lines;
    // The reader takes a fixed ten lines without asking Eof. The two lines present come first and
    // the other eight are empty, with no runtime error.
    for (int i = 0; i < 10; ++i)
        lines.push_back(file.ReadLine());
    file.Close();
    EXPECT_EQ(lines, (std::vector<std::string>{"100", "90", "", "", "", "", "", "", "", ""}));
}

TEST_F(TextFileTest, WritesEndEachLineWithCrLfAndOverwrite) {
    // The old file is far longer than the new text, so a Create that kept the old contents would
    // leave a tail of 'o' behind it.
    WriteFile("temp.txt", std::string(10000, 'o'));
    TextFile file;
    file.Create("temp.txt");
    file.WriteLine("85");
    file.WriteLine("");
    file.WriteLine("high score");
    file.Close();
    EXPECT_EQ(ReadFile("temp.txt"), "85\r\n\r\nhigh score\r\n");
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(TextFileTest, LongWritesAndFlushReachTheFile) {
    TextFile file;
    file.Create("big.txt");
    std::string expected;
    // The lines add up to 10890 bytes, 6890 digits and 4000 for the line ends. Text that leaves
    // the buffer in several portions must still arrive whole and in order.
    for (int i = 0; i < 2000; ++i) {
        file.WriteLine(IntToText(i));
        expected += IntToText(i) + "\r\n";
    }
    // Flush makes the buffered lines visible to a second reader while the file is still open, and
    // writing then continues behind them.
    file.Flush();
    EXPECT_EQ(ReadFile("big.txt"), expected);
    file.WriteLine("end");
    file.Close();
    EXPECT_EQ(ReadFile("big.txt"), expected + "end\r\n");
}

TEST_F(TextFileTest, OpenFailuresReportTheirCodes) {
    struct Case {
        const char* what;
        const char* name;
        bool create;
        int status;
    };
    WriteFile("plain", "x");
    std::filesystem::create_directory("folder");
    std::filesystem::create_symlink("/dev/zero", "zero.txt");
    ASSERT_EQ(mkfifo("pipe.txt", 0644), 0);
    // A missing folder gives 2 just like a missing file, because in both cases a name on the path
    // does not exist. Code 3 is for a path that goes through a plain file. Folders, devices and
    // pipes exist but are not usable as text files, which gives 5.
    const Case cases[] = {
        {"missing file", "high sco.txt", false, 2},
        {"a link to a device", "zero.txt", false, 5},
        {"a pipe (would block at open)", "pipe.txt", false, 5},
        {"missing folder", "nowhere/high sco.txt", false, 2},
        {"file used as a folder", "plain/help.txt", false, 3},
        {"create under a file", "plain/temp.txt", true, 3},
        {"folder read as text", "folder", false, 5},
        {"create over a folder", "folder", true, 5},
    };
    for (const Case& c : cases) {
        const int before = OpenDescriptors();
        // The body runs in this process and its failure comes back as a status, so the descriptor
        // count afterwards shows whether the failed open left anything behind.
        const int status = ExitStatusOf([&] {
            TextFile file;
            if (c.create) {
                file.Create(c.name);
            } else {
                file.OpenRead(c.name);
            }
        });
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(OpenDescriptors(), before) << c.what;
    }
}

TEST_F(TextFileTest, AFileLeftOpenIsClosedWithoutItsBufferedLines) {
    const int before = OpenDescriptors();
    {
        // The block ends without Close. The descriptor is given back, but the line still in the
        // buffer is dropped and the file stays empty, so a writer must call Close or Flush to keep
        // its lines.
        TextFile file;
        file.Create("temp.txt");
        file.WriteLine("lost");
        EXPECT_EQ(OpenDescriptors(), before + 1);
    }
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(ReadFile("temp.txt"), "");
}

// ---- Record files ----

using RecordFileTest = HeadlessTest;

TEST_F(RecordFileTest, OneByteRecordsReadAndWrite) {
    WriteFile("settings.dat", std::string("\x02\x07\x09", 3));
    RecordFile file;
    file.OpenExisting("settings.dat", 1);
    uint8_t labyrinth = 0;
    uint8_t speed = 0;
    file.Read(&labyrinth);
    file.Read(&speed);
    file.Close();
    EXPECT_EQ(labyrinth, 2);
    EXPECT_EQ(speed, 7);

    // The same object can be used again after Close. The file shrinks from three bytes to two, so
    // nothing of the earlier contents may remain.
    file.Create("settings.dat", 1);
    const uint8_t values[] = {1, 9};
    file.Write(&values[0]);
    file.Write(&values[1]);
    file.Close();
    EXPECT_EQ(ReadFile("settings.dat"), std::string("\x01\x09", 2));
}

TEST_F(RecordFileTest, TwoHundredByteRecordsSeekReadAndWrite) {
    std::string bytes(400, '\0');
    // Taking the remainder by 251 keeps every value within a byte and makes the records unequal:
    // byte 200 is 200, while byte 0 is 0. With a period that divides 200 both records would look
    // the same.
    for (int i = 0; i < 400; ++i)
        bytes[i] = static_cast<char>(i % 251);
    WriteFile("labirint.dat", bytes);
    RecordFile file;
    file.OpenExisting("labirint.dat", 200);
    std::array<char, 200> record{};
    file.Seek(1);
    file.Read(record.data());
    EXPECT_EQ(std::string(record.data(), 200), bytes.substr(200, 200));
    file.Seek(0);
    file.Read(record.data());
    EXPECT_EQ(std::string(record.data(), 200), bytes.substr(0, 200));

    // Writing past the end grows the file; the gap reads as zeros.
    record.fill('w');
    // Seek counts in records and not in bytes, so 3 means byte 600. It may go beyond the end: the
    // 400-byte file grows only when the record is written.
    file.Seek(3);
    file.Write(record.data());
    file.Flush();
    file.Close();
    const std::string after = ReadFile("labirint.dat");
    ASSERT_EQ(after.size(), 800u);
    EXPECT_EQ(after.substr(0, 400), bytes);
    EXPECT_EQ(after.substr(400, 200), std::string(200, '\0'));
    EXPECT_EQ(after.substr(600), std::string(200, 'w'));
}

TEST_F(RecordFileTest, ShortReadsFailWith100) {
    WriteFile("one.dat", "\x01");
    WriteFile("labirint.dat", std::string(300, 'l'));
    struct Case {
        const char* what;
        const char* name;
        std::size_t size;
        long record;
        int reads;
    };
    // Reaching the end exactly is a failure as well: in the last case record 1 of a one-byte file
    // starts where the file ends. In the third case 100 bytes are left, and half a record is not
    // accepted.
    const Case cases[] = {
        {"second byte of a one-byte file", "one.dat", 1, 0, 2},
        {"seek past the end", "labirint.dat", 200, 5, 1},
        {"a part of a record", "labirint.dat", 200, 1, 1},
        {"record just past the end", "one.dat", 1, 1, 1},
    };
    for (const Case& c : cases) {
        const int before = OpenDescriptors();
        const int status = ExitStatusOf([&] {
            RecordFile file;
            file.OpenExisting(c.name, c.size);
            file.Seek(c.record);
            std::array<char, 200> record{};
            for (int i = 0; i < c.reads; ++i)
                file.Read(record.data());
        });
        EXPECT_EQ(status, 100) << c.what;
        EXPECT_EQ(OpenDescriptors(), before) << c.what;
    }
}

TEST_F(RecordFileTest, OpenFailuresReportTheirCodes) {
    WriteFile("settings.dat", "\x01\x05");
    // OpenExisting is refused on a file without write permission even if the caller means only to
    // read, hence the code 5 below.
    ASSERT_EQ(chmod("settings.dat", 0444), 0);
    std::filesystem::create_directory("labirint.dat");
    std::filesystem::create_symlink("/dev/zero", "zero.dat");
    ASSERT_EQ(mkfifo("pipe.dat", 0644), 0);
    struct Case {
        const char* what;
        const char* name;
        int status;
    };
    const Case cases[] = {
        {"read-only file", "settings.dat", 5},
        {"a link to a device", "zero.dat", 5},
        {"a pipe", "pipe.dat", 5},
        {"missing file", "missing.dat", 2},
        {"folder", "labirint.dat", 5},
        {"file used as a folder", "settings.dat/x", 3},
    };
    for (const Case& c : cases) {
        const int before = OpenDescriptors();
        const int status = ExitStatusOf([&] {
            RecordFile file;
            file.OpenExisting(c.name, 1);
        });
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(OpenDescriptors(), before) << c.what;
    }
    // No write was made through the refused open, so both bytes are still there.
    EXPECT_EQ(ReadFile("settings.dat"), "\x01\x05");
}

TEST_F(RecordFileTest, CreateEmptiesAnExistingFile) {
    WriteFile("settings.dat", "\x01\x05\x07\x08");
    RecordFile file;
    file.Create("settings.dat", 1);
    // A single byte is written over four old ones. The file must end up one byte long.
    const uint8_t value = 2;
    file.Write(&value);
    file.Close();
    EXPECT_EQ(ReadFile("settings.dat"), "\x02");
}

// ---- Names ----

using FileNameTest = HeadlessTest;

TEST_F(FileNameTest, EraseDeletesAndAMissingFileFailsWith2) {
    WriteFile("high sco.txt", "1\r\n");
    EraseFile("high sco.txt");
    EXPECT_FALSE(FileExists("high sco.txt"));
    EXPECT_EQ(ExitStatusOf([] { EraseFile("high sco.txt"); }), 2);
}

TEST_F(FileNameTest, RenameMovesButNeverReplaces) {
    WriteFile("temp.txt", "new");
    RenameFile("temp.txt", "high sco.txt");
    EXPECT_FALSE(FileExists("temp.txt"));
    EXPECT_EQ(ReadFile("high sco.txt"), "new");

    // An existing target makes the rename fail with 5, and both files keep their contents. A
    // caller that wants to overwrite has to use ReplaceFile.
    WriteFile("temp.txt", "newer");
    EXPECT_EQ(ExitStatusOf([] { RenameFile("temp.txt", "high sco.txt"); }), 5);
    EXPECT_EQ(ReadFile("temp.txt"), "newer");
    EXPECT_EQ(ReadFile("high sco.txt"), "new");

    // A missing source gives 2 and must not create the target.
    EXPECT_EQ(ExitStatusOf([] { RenameFile("gone.txt", "other.txt"); }), 2);
    EXPECT_FALSE(FileExists("other.txt"));
}

TEST_F(FileNameTest, ReplaceTakesTheTargetsPlace) {
    WriteFile("high sco.txt", "old");
    WriteFile("temp.txt", "new");
    ReplaceFile("temp.txt", "high sco.txt");
    EXPECT_FALSE(FileExists("temp.txt"));
    EXPECT_EQ(ReadFile("high sco.txt"), "new");

    // The target does not exist this time: ReplaceFile then simply moves the file.
    WriteFile("temp.txt", "first");
    ReplaceFile("temp.txt", "settings.dat");
    EXPECT_EQ(ReadFile("settings.dat"), "first");

    // Both names lie in a subfolder, so the paths must be followed there and not taken from the
    // current folder.
    std::filesystem::create_directory("sub");
    WriteFile("sub/temp.txt", "deep");
    ReplaceFile("sub/temp.txt", "sub/high sco.txt");
    EXPECT_EQ(ReadFile("sub/high sco.txt"), "deep");

    // The source is missing because the second replace moved it to settings.dat. The failure must
    // leave the existing target untouched.
    EXPECT_EQ(ExitStatusOf([] { ReplaceFile("temp.txt", "high sco.txt"); }), 2);
    EXPECT_EQ(ReadFile("high sco.txt"), "new");
}

// What stands at a scratch name is never written through: a link to a
// player's file, a second name of it, or an old file of another mode.
TEST_F(FileNameTest, CreatedFilesAreNewRegularFilesOfOurOwn) {
    struct Case {
        const char* what;
        // Puts the case's obstacle at temp.txt before the file is created. It runs after
        // victim.txt is written, since the hard link needs its target to exist.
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
    // Text and record files must keep the same rule, so each obstacle is tried with both.
    for (const bool record : {false, true}) {
        for (const Case& c : cases) {
            HeadlessReset();
            // Removing a link deletes the link and not the file it names, so this clears whatever
            // the previous case left at the name.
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
            // Opening through the dangling link would create the file it points to, so nowhere.txt
            // must still be absent.
            EXPECT_FALSE(std::filesystem::exists("nowhere.txt")) << label;
            // symlink_status does not follow links. With a plain status call, a surviving link to
            // a regular file would pass.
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
    WriteFile("temp.txt", "new");
    // A plain rename needs only write permission on the folder and would replace a read-only file,
    // so ReplaceFile has to refuse such a target itself.
    EXPECT_EQ(ExitStatusOf([] { ReplaceFile("temp.txt", "high sco.txt"); }), 5);
    EXPECT_EQ(ReadFile("high sco.txt"), "old");
    struct stat info {};
    ASSERT_EQ(stat("high sco.txt", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0444u);
}

// Whether another process could take the folder's lock at once.
bool LockIsFree() {
    // The question needs a separate opening of the folder, because a flock lock belongs to the
    // open file description: a descriptor inherited by the child would share the parent's lock and
    // see no conflict. LOCK_NB makes a held lock fail at once. The child ends with _exit, so the
    // test program's exit handlers do not run in it, and its own lock goes away with it.
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(".", O_RDONLY | O_DIRECTORY);
        _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child that ended by a signal does not count as having taken the lock.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(FileNameTest, TheFolderLockIsHeldForItsScope) {
    EXPECT_TRUE(LockIsFree());
    {
        // The object needs a name: an unnamed temporary would be destroyed, and the lock released,
        // at the end of this line.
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
        // Expected number of disk-changing steps. The kill tests choose their moment by this
        // count, so a new system call in the file code shifts it and must be reflected here.
        int steps;
    };
    // Text lines are gathered in the buffer, so two short WriteLine calls cost one write, while
    // every record is a write of its own. Closing counts as a step after writing but not after
    // mere reading. Create over an old file costs one step more, because the old file is removed
    // first.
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
             // This helper of the tests is not counted, so the four steps are those of the
             // TextFile alone.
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
        {"erase", [] { EraseFile("high sco.txt"); }, 1},
        {"rename", [] { RenameFile("high sco.txt", "moved.txt"); }, 1},
        {"replace: rename, fsync of the folder",
         [] { ReplaceFile("high sco.txt", "settings.dat"); }, 2},
    };
    for (const StepCase& c : cases) {
        // The reset sets the step count back to 0. The scratch files are then removed so that a
        // Create in the case finds a free name and does not add a remove step.
        HeadlessReset();
        WriteFile("high sco.txt", "1\r\n");
        WriteFile("settings.dat", "\x01\x05");
        std::filesystem::remove("temp.txt");
        std::filesystem::remove("settings.tmp");
        c.run();
        EXPECT_EQ(HeadlessFileSteps(), c.steps) << c.name;
    }
}

// ---- Failure report ----

namespace {

void LoadLevel() {
    // The marker names this procedure for as long as it is in scope. It must be declared before
    // the open, which fails with 2 when labirint.dat is missing and is reported under this name.
    FailurePlace place{"LoadLevel"};
    RecordFile level;
    level.OpenExisting("labirint.dat", 200);
}

// A helper of a procedure has no place of its own: its failure names the
// procedure that called it.
void OpenTable() {
    TextFile table;
    table.OpenRead("high sco.txt");
}

void GameOver() {
    FailurePlace place{"GameOver"};
    // The failure arises one call deeper, but OpenTable sets no marker, so the one set here is
    // still the innermost.
    OpenTable();
}

}  // namespace

TEST_F(HeadlessTest, FailureReportNamesTheInnermostPlace) {
    struct Case {
        const char* name;
        std::function<void()> body;
        const char* report;
    };
    // The files these bodies open do not exist here, so each ends with code 2 and the cases differ
    // only in the place that is reported.
    const std::vector<Case> cases = {
        {"a procedure's own call", LoadLevel, "Runtime error 002 at LoadLevel.\n"},
        {"through a helper", GameOver, "Runtime error 002 at GameOver.\n"},
        {"nested procedures",
         [] {
             FailurePlace outer{"StartGame"};
             LoadLevel();
         },
         "Runtime error 002 at LoadLevel.\n"},
        {"after an inner procedure returned",
         [] {
             FailurePlace outer{"StartGame"};
             { FailurePlace inner{"SetupGame"}; }
             // The marker for SetupGame ended with its own block, so the place is StartGame again
             // when this call fails.
             OpenTable();
         },
         "Runtime error 002 at StartGame.\n"},
        {"outside every procedure", OpenTable, "Runtime error 002 at MainLoop.\n"},
    };
    for (const Case& c : cases) {
        // The reset empties the console text, so each report is compared on its own and not
        // appended to the one before.
        HeadlessReset();
        EXPECT_EQ(ExitStatusOf(c.body), 2) << c.name;
        EXPECT_EQ(HeadlessConsole(), c.report) << c.name;
        // The failure unwound every marker it passed.
        EXPECT_STREQ(CurrentFailurePlace(), kOutermostPlace) << c.name;
    }
}

TEST_F(HeadlessTest, FailureReportHasThreeDigitsAndTheStatus) {
    struct Case {
        int code;
        const char* text;
    };
    // The report pads the code with zeros to three digits, so 2 becomes 002, while the exit status
    // is the plain number.
    const Case cases[] = {{2, "Runtime error 002 at ShowHelp.\n"},
                          {101, "Runtime error 101 at ShowHelp.\n"},
                          {203, "Runtime error 203 at ShowHelp.\n"}};
    for (const Case& c : cases) {
        HeadlessReset();
        EXPECT_EQ(ExitStatusOf([&] {
                      FailurePlace place{"ShowHelp"};
                      RunError(c.code);
                  }),
                  c.code);
        EXPECT_EQ(HeadlessConsole(), c.text);
    }
}

TEST_F(HeadlessTest, EndProcessEndsWithTheStatusAndNoReport) {
    // A planned end passes its status on and writes nothing to the console, unlike RunError, even
    // when the status is not 0.
    EXPECT_EQ(ExitStatusOf([] { EndProcess(0); }), 0);
    EXPECT_EQ(ExitStatusOf([] { EndProcess(7); }), 7);
    EXPECT_EQ(HeadlessConsole(), "");
}

// ---- Heap ----

using HeapTest = HeadlessTest;

TEST_F(HeapTest, FreedBlocksAreReusedForTheSameSize) {
    void* a = GetMem(24);
    void* b = GetMem(24);
    EXPECT_NE(a, b);
    const std::size_t used = HeapInUse();
    // A freed block is kept for requests of its own size. The 200-byte request must not take it,
    // and the next 24-byte request must get exactly this block back.
    FreeMem(a, 24);
    EXPECT_LT(HeapInUse(), used);
    void* big = GetMem(200);
    EXPECT_NE(big, a);
    EXPECT_EQ(GetMem(24), a);
    // In use: the two 24-byte blocks and the 200-byte one, each rounded up.
    EXPECT_EQ(HeapInUse(), used + 208);
}

TEST_F(HeapTest, BlocksAreAlignedAndDoNotOverlap) {
    std::vector<std::pair<char*, std::size_t>> blocks;
    // A size of 0 must also give an aligned pointer. Each block is filled with the low byte of its
    // size, for example 0xD0 for 2000, so that an overlap would overwrite a neighbour's value.
    for (std::size_t size : {1, 3, 16, 17, 2000, 12, 0}) {
        char* p = static_cast<char*>(GetMem(size));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u) << size;
        std::memset(p, static_cast<int>(size & 0xFF), size);
        blocks.emplace_back(p, size);
    }
    // The check waits until all blocks are filled, because a later block could damage an earlier
    // one.
    for (const auto& [p, size] : blocks) {
        for (std::size_t i = 0; i < size; ++i)
            ASSERT_EQ(p[i], static_cast<char>(size & 0xFF));
    }
}

TEST_F(HeapTest, ReleaseFreesEverythingAfterTheMark) {
    void* before = GetMem(100);
    const std::size_t usedAtMark = HeapInUse();
    const HeapMarkType mark = MarkHeap();
    void* board = GetMem(2000);
    void* y1 = GetMem(32);
    void* y2 = GetMem(32);
    // Freeing this block before the release puts a free-list entry above the mark, which
    // ReleaseHeap has to drop along with the blocks there.
    FreeMem(y2, 32);
    EXPECT_GT(HeapInUse(), usedAtMark);
    ReleaseHeap(mark);
    EXPECT_EQ(HeapInUse(), usedAtMark);

    // The area starts again at the mark, and the freed block above the mark
    // is forgotten: a 32-byte block never lands inside the new 64-byte one.
    char* wide = static_cast<char*>(GetMem(64));
    // The first block after the release starts where the first block after the mark did.
    EXPECT_EQ(wide, board);
    char* small = static_cast<char*>(GetMem(32));
    EXPECT_TRUE(small >= wide + 64 || small + 32 <= wide);
    EXPECT_NE(static_cast<void*>(small), before);
    (void)y1;

    // Blocks below the mark survive, and their free-list entries too.
    FreeMem(before, 100);
    // Nothing lies above this mark, so the release frees nothing. The entry of the block just
    // freed below it must survive, and the next request for 100 bytes gets that block.
    ReleaseHeap(MarkHeap());
    EXPECT_EQ(GetMem(100), before);
}

TEST_F(HeapTest, NewBlockAndFreeBlockUseTheArea) {
    struct Node {
        uint8_t x, y;
        Node* next;
    };
    // The size comes from the type, so both calls use the same one and the freed node is the next
    // one handed out.
    Node* a = NewBlock<Node>();
    FreeBlock(a);
    EXPECT_EQ(NewBlock<Node>(), a);
}

namespace {

void PlaceFoodNodes() {
    // The loop below has no exit: it ends when GetMem cannot meet a request, and the failure
    // carries this name into the report.
    FailurePlace place{"RunGame"};
    for (;;)
        GetMem(64);
}

}  // namespace

TEST_F(HeapTest, AnUnmetRequestEndsWith203) {
    // The limit has room for 256 / 64 = 4 blocks, so the fifth request fails. It must not change
    // the count of bytes in use.
    SetHeapLimit(256);
    EXPECT_EQ(ExitStatusOf(PlaceFoodNodes), 203);
    EXPECT_EQ(HeadlessConsole(), "Runtime error 203 at RunGame.\n");
    EXPECT_EQ(HeapInUse(), 256u);

    // A freed block can still be had when the area is full; a bigger one cannot.
    HeadlessReset();
    SetHeapLimit(256);
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.push_back(GetMem(64));
    FreeMem(blocks[2], 64);
    // Taking the freed block again makes the area full once more, so after this even a single byte
    // is refused.
    EXPECT_EQ(GetMem(64), blocks[2]);
    EXPECT_EQ(ExitStatusOf([] { GetMem(1); }), 203);
    // A request far beyond the limit must give the same code and not upset the size calculation.
    EXPECT_EQ(ExitStatusOf([] { GetMem(std::size_t{1} << 40); }), 203);
}

// ---- The headless backend ----

using HeadlessBackendTest = HeadlessTest;

TEST_F(HeadlessBackendTest, ResetStartsEverythingAfresh) {
    // Everything up to the reset moves one piece of state away from its starting value, so that
    // each check after it can fail if that piece is left behind. State added to the headless
    // backend needs a line in both halves.
    StartScreen();
    putpixel(0, 0, WHITE);
    HeadlessKeys({kUp, Char('a')});
    EXPECT_EQ(ReadKey(), 0);  // leaves 72 pending and 'a' queued
    HeadlessKeys({Char('b')}, 5000);
    Delay(100);
    ConsoleWrite("text");
    SetHeapLimit(64);
    GetMem(64);
    HeadlessSetTimeLimit(1);
    HeadlessSetScreenHeight(350);
    HeadlessStdinLines(3);
    RandomSeed(77);
    // Kept for the end of the test, where the same seed must give the same number again.
    const uint16_t afterSeed77 = Random(60000);
    WriteFile("high sco.txt", "1\r\n");
    EraseFile("high sco.txt");
    // With a budget of 0 the very next file step would be killed. The EraseFile after the reset
    // proves that this was disarmed.
    HeadlessKillAfterFileSteps(0);

    HeadlessReset();
    EXPECT_FALSE(GraphicsActive());
    EXPECT_FALSE(KeyPressed());
    EXPECT_EQ(QueuedKeystrokes(), 0);
    EXPECT_EQ(HeadlessPendingKeys(), 0);
    EXPECT_EQ(HeadlessNow(), 0);
    EXPECT_EQ(HeadlessConsole(), "");
    EXPECT_EQ(HeadlessShows(), 0);
    EXPECT_EQ(HeadlessStdinLinesLeft(), 0);
    EXPECT_EQ(HeapInUse(), 0u);
    EXPECT_EQ(HeadlessFileSteps(), 0);
    WriteFile("high sco.txt", "1\r\n");
    EraseFile("high sco.txt");      // no kill is armed
    // Under the limit of 64 bytes set above, this request would end with 203.
    GetMem(kDefaultHeapLimit / 2);  // the limit is the default again
    Delay(1000);                    // and so is the time limit
    StartScreen();
    EXPECT_EQ(getmaxy(), 479);

    // The first number after a reset must equal the first after RandomSeed(1), so a test that sets
    // no seed still gets a fixed sequence.
    uint16_t first = Random(60000);
    RandomSeed(1);
    EXPECT_EQ(Random(60000), first);
    RandomSeed(77);
    EXPECT_EQ(Random(60000), afterSeed77);
}

TEST_F(HeadlessBackendTest, ScreenSizeAndFailureAreChosenByTheTest) {
    HeadlessSetScreenHeight(350);
    StartScreen();
    EXPECT_EQ(getmaxx(), 639);
    EXPECT_EQ(getmaxy(), 349);

    // The forced failure must reach the caller through graphresult after initgraph, as a real one
    // would.
    HeadlessFailGraphics(grNotDetected);
    int driver = DETECT;
    int mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grNotDetected);
    // The forced failure stays set until it is cleared, so it is taken back before the screen is
    // started again.
    HeadlessFailGraphics(grOk);
    StartScreen();
}

TEST_F(HeadlessBackendTest, ScreenPixelReadsTheBuffer) {
    StartScreen();
    putpixel(12, 34, LIGHTGREEN);
    EXPECT_EQ(ScreenPixel(12, 34), LIGHTGREEN);
    EXPECT_EQ(ScreenPixel(13, 34), BLACK);
    // Outside the screen the answer is -1, which is no colour. The points 640 and 480 lie just
    // past the last column, 639, and the last row, 479.
    EXPECT_EQ(ScreenPixel(-1, 0), -1);
    EXPECT_EQ(ScreenPixel(640, 0), -1);
    EXPECT_EQ(ScreenPixel(0, 480), -1);
}

TEST_F(HeadlessBackendTest, AKillComesOnceBeforeTheChosenFileStep) {
    // Create, write, close: the kill before each step leaves what a killed
    // process leaves; buffered lines never reach the file.
    const struct {
        // Number of file steps that may still run. With 0 the file is not even created. With 1 it
        // exists but is empty, as the lines were still in the buffer. With 2 the write is done and
        // only the close is cut off, so both lines are there.
        int budget;
        bool exists;
        const char* content;
    } cases[] = {{0, false, ""}, {1, true, ""}, {2, true, "a\r\nb\r\n"}};
    const int descriptors = OpenDescriptors();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budget);
        HeadlessReset();
        // A file left by the previous round would make Create remove it first, and that extra step
        // would shift the moment of the kill.
        std::remove("temp.txt");
        // The kill is armed after the reset, because a reset disarms it.
        HeadlessKillAfterFileSteps(c.budget);
        const int status = ExitStatusOf([] {
            TextFile file;
            file.Create("temp.txt");
            file.WriteLine("a");
            file.WriteLine("b");
            file.Close();
        });
        EXPECT_EQ(status, kKillStatus);
        // The step before which the kill comes is not counted, so the count equals the budget.
        EXPECT_EQ(HeadlessFileSteps(), c.budget);
        EXPECT_EQ(FileExists("temp.txt"), c.exists);
        if (c.exists) {
            EXPECT_EQ(ReadFile("temp.txt"), c.content);
        }
        EXPECT_EQ(OpenDescriptors(), descriptors) << "the killed file is closed";
        // The kill came once: the next steps run.
        TextFile again;
        // The budget is already used up, so a kill that stayed armed would stop this Create.
        again.Create("temp.txt");
        again.WriteLine("c");
        again.Close();
        EXPECT_EQ(ReadFile("temp.txt"), "c\r\n");
    }
}

TEST_F(HeadlessBackendTest, ScriptedKeysArriveAtTheirTimes) {
    // The script is given out of order. Keys are delivered by time, and 'b' and 'c', both due at
    // 3000, keep the order in which they were scripted.
    HeadlessKeys({Char('b')}, 3000);
    HeadlessKeys({Char('a')}, 1000);
    HeadlessKeys({Char('c')}, 3000);
    EXPECT_EQ(ReadKey(), 'a');
    EXPECT_EQ(HeadlessNow(), 1000);
    // Only the key that was due has left the script; the two due at 3000 are still pending.
    EXPECT_EQ(HeadlessPendingKeys(), 2);
    EXPECT_EQ(ReadKey(), 'b');
    EXPECT_EQ(HeadlessNow(), 3000);
    EXPECT_EQ(ReadKey(), 'c');
    EXPECT_THROW(ReadKey(), KeysExhausted);
    // Running out of keys does not move the clock, which stays at the time of the last key.
    EXPECT_EQ(HeadlessNow(), 3000);
}

// Tests of the headless backend that every other suite runs on: reset, the
// chosen screen size and failure, pixel reads, kills at file steps, key times.
#include <cstdint>

#include "platform/arena.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/timing.h"
#include "test_support.h"

using HeadlessBackendTest = HeadlessTest;

TEST_F(HeadlessBackendTest, ResetStartsEverythingAfresh) {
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
    const uint16_t afterSeed77 = Random(60000);
    {
        TextFile file;  // file steps, counted
        file.Create("high sco.txt");
        file.Close();
    }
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
    {
        TextFile file;  // no kill is armed
        file.Create("high sco.txt");
        file.Close();
    }
    GetMem(kDefaultHeapLimit / 2);  // the limit is the default again
    Delay(1000);                    // and so is the time limit
    StartScreen();
    EXPECT_EQ(getmaxy(), 479);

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

    HeadlessFailGraphics(grNotDetected);
    int driver = DETECT;
    int mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grNotDetected);
    HeadlessFailGraphics(grOk);
    StartScreen();
}

TEST_F(HeadlessBackendTest, ScreenPixelReadsTheBuffer) {
    StartScreen();
    putpixel(12, 34, LIGHTGREEN);
    EXPECT_EQ(ScreenPixel(12, 34), LIGHTGREEN);
    EXPECT_EQ(ScreenPixel(13, 34), BLACK);
    EXPECT_EQ(ScreenPixel(-1, 0), -1);
    EXPECT_EQ(ScreenPixel(640, 0), -1);
    EXPECT_EQ(ScreenPixel(0, 480), -1);
}

TEST_F(HeadlessBackendTest, AKillComesOnceBeforeTheChosenFileStep) {
    // Create, write, close: the kill before each step leaves what a killed
    // process leaves; buffered lines never reach the file.
    const struct {
        int budget;
        bool exists;
        const char* content;
    } cases[] = {{0, false, ""}, {1, true, ""}, {2, true, "a\r\nb\r\n"}};
    const int descriptors = OpenDescriptors();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budget);
        HeadlessReset();
        std::remove("temp.txt");
        HeadlessKillAfterFileSteps(c.budget);
        const int status = ExitStatusOf([] {
            TextFile file;
            file.Create("temp.txt");
            file.WriteLine("a");
            file.WriteLine("b");
            file.Close();
        });
        EXPECT_EQ(status, kKillStatus);
        EXPECT_EQ(HeadlessFileSteps(), c.budget);
        EXPECT_EQ(FileExists("temp.txt"), c.exists);
        if (c.exists) {
            EXPECT_EQ(ReadFile("temp.txt"), c.content);
        }
        EXPECT_EQ(OpenDescriptors(), descriptors) << "the killed file is closed";
        // The kill came once: the next steps run.
        TextFile again;
        again.Create("temp.txt");
        again.WriteLine("c");
        again.Close();
        EXPECT_EQ(ReadFile("temp.txt"), "c\r\n");
    }
}

TEST_F(HeadlessBackendTest, ScriptedKeysArriveAtTheirTimes) {
    HeadlessKeys({Char('b')}, 3000);
    HeadlessKeys({Char('a')}, 1000);
    HeadlessKeys({Char('c')}, 3000);
    EXPECT_EQ(ReadKey(), 'a');
    EXPECT_EQ(HeadlessNow(), 1000);
    EXPECT_EQ(HeadlessPendingKeys(), 2);
    EXPECT_EQ(ReadKey(), 'b');
    EXPECT_EQ(HeadlessNow(), 3000);
    EXPECT_EQ(ReadKey(), 'c');
    EXPECT_THROW(ReadKey(), KeysExhausted);
    EXPECT_EQ(HeadlessNow(), 3000);
}

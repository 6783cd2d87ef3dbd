// Tests of the keyboard service: the code stream of keystrokes, the type-ahead
// queue, the key waits and the console line.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/timing.h"
#include "test_support.h"

using KeyboardTest = HeadlessTest;

TEST_F(KeyboardTest, KeystrokesBecomeTheCodeStream) {
    struct Case {
        const char* key;
        Keystroke stroke;
        std::vector<int> codes;
    };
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
    HeadlessKeys({Char('p'), kLeft, kEnter, Keystroke{0, 49}, Char('2')});
    EXPECT_EQ(DrainCodes(), (std::vector<int>{'p', 0, 75, 13, 0, 49, '2'}));
}

TEST_F(KeyboardTest, TheSixteenthKeystrokeIntoAFullQueueIsDropped) {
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
    EXPECT_EQ(ReadKey(), 'A');
    PushKeystroke('!', 0);
    for (int i = 1; i < 15; ++i)
        EXPECT_EQ(ReadKey(), 'A' + i);
    EXPECT_EQ(ReadKey(), '!');
}

// A look-away keeps its place among the keystrokes for the game, which takes
// it with TakeLookAway; the key reads (menus, the line read) pass over it.
// It takes no room of the queue, so a full queue keeps it after its keys.
TEST_F(KeyboardTest, ALookAwayKeepsItsPlaceAmongTheKeystrokes) {
    PushKeystroke('a', 0);
    MarkLookAway();
    MarkLookAway();
    PushKeystroke(0, 80);
    EXPECT_FALSE(TakeLookAway()) << "the 'a' came first";
    EXPECT_EQ(ReadKey(), 'a');
    EXPECT_TRUE(TakeLookAway());
    EXPECT_FALSE(TakeLookAway()) << "two look-aways with no key between are one";
    EXPECT_EQ(DrainCodes(), (std::vector<int>{0, 80}));

    // Read past by a key read, or after the last key.
    MarkLookAway();
    PushKeystroke('b', 0);
    EXPECT_EQ(ReadKey(), 'b');
    EXPECT_FALSE(TakeLookAway());
    MarkLookAway();
    EXPECT_TRUE(TakeLookAway());

    // In a full queue, behind the fifteen keystrokes typed before it.
    for (int i = 0; i < kTypeAheadSize; ++i)
        PushKeystroke(static_cast<uint8_t>('a' + i), 0);
    MarkLookAway();
    PushKeystroke('!', 0);
    for (int i = 0; i < kTypeAheadSize; ++i) {
        EXPECT_FALSE(TakeLookAway()) << i;
        EXPECT_EQ(ReadKey(), 'a' + i);
    }
    EXPECT_TRUE(TakeLookAway());
    EXPECT_EQ(QueuedKeystrokes(), 0) << "the '!' typed into the full queue is dropped";

    // Forgotten before the next keystroke only.
    MarkLookAway();
    PushKeystroke('c', 0);
    MarkLookAway();
    PushKeystroke('d', 0);
    ForgetLookAway();
    EXPECT_FALSE(TakeLookAway());
    EXPECT_EQ(ReadKey(), 'c');
    EXPECT_TRUE(TakeLookAway());
}

// Scripted look-aways between the keys change no code the key reads give.
TEST_F(KeyboardTest, KeyReadsPassOverLookAways) {
    HeadlessKeys({Char('1'), kEnter});
    HeadlessLookAway(10);
    HeadlessKeys({kDown}, 20);
    HeadlessLookAway(30);
    EXPECT_EQ(DrainCodes(), (std::vector<int>{'1', 13, 0, 80}));
    EXPECT_TRUE(TakeLookAway()) << "the last one stands after the last key";
}

TEST_F(KeyboardTest, AnExtendedKeyCountsAsOneKeystrokeOfTheQueue) {
    for (int i = 0; i < 15; ++i)
        PushKeystroke(0, 72);
    PushKeystroke('x', 0);
    const std::vector<int> codes = DrainCodes();
    ASSERT_EQ(codes.size(), 30u);
    EXPECT_EQ(codes.back(), 72);
}

TEST_F(KeyboardTest, ALongScriptWaitsForRoomInsteadOfLosingKeys) {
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
    HeadlessType("yz");
    Delay(100);
    EXPECT_EQ(HeadlessNow(), 1000);
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(HeadlessPendingKeys(), 2);
    const std::vector<int> codes = DrainCodes();
    ASSERT_EQ(codes.size(), 17u);
    EXPECT_EQ(codes[15], 'y');
    EXPECT_EQ(codes[16], 'z');
}

TEST_F(KeyboardTest, KeyPressedSeesThePendingScanCodeAndConsumesNothing) {
    EXPECT_FALSE(KeyPressed());
    HeadlessKeys({kUp, Char('q')});
    EXPECT_TRUE(KeyPressed());
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_TRUE(KeyPressed());
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 72);
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 'q');
    EXPECT_FALSE(KeyPressed());
}

TEST_F(KeyboardTest, OnePollCostsNoTimeButRepeatedPollsYield) {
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
    EXPECT_EQ(HeadlessNow(), 22000 + 5500);
    EXPECT_GE(polls, 5);
    EXPECT_EQ(ReadKey(), 'p');
}

TEST_F(KeyboardTest, ReadKeyWaitsForTheNextKeyAndShowsAChangedScreenFirst) {
    StartScreen();
    putpixel(3, 4, RED);
    HeadlessKeys({Char('a')}, 70000);
    const int shows = HeadlessShows();
    EXPECT_EQ(ReadKey(), 'a');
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
    ConsoleReadLine();
    EXPECT_EQ(ReadKey(), 'x');

    HeadlessKeys({kEsc, Char('q')});
    EXPECT_THROW(ConsoleReadLine(), KeysExhausted);
}

TEST_F(KeyboardTest, ConsoleLineWithoutGraphicsReadsStandardInput) {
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
    ConsoleWrite("x");
    EXPECT_EQ(HeadlessConsole(), "Graphics error: x");
}

// The menu widget on the headless backend: results of key sequences, what
// stays on the screen after Enter and Esc, the item geometry and the look
// without stroke fonts.
#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "menu/menu.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "test_support.h"

namespace {

const MenuItems kMain = {MakeMenuItem("Start Game"), MakeMenuItem("Settings"),
                         MakeMenuItem("High score"), MakeMenuItem("Help"),
                         MakeMenuItem("Exit"),       MakeMenuItem("")};

// Runs the menu over a fresh screen with `keys` typed; the result, or -1 when
// the keys ran out while the menu still waited.
int RunWith(std::initializer_list<Keystroke> keys, uint8_t last = 4,
            const MenuItems& items = kMain) {
    StartScreen();
    HeadlessKeys(keys);
    int chosen = -1;
    const RunResult run = RunProgram([&] { chosen = RunMenu(items, 20, 20, 7, last); });
    if (run.end == RunEnd::WaitsForKey) return -1;
    EXPECT_TRUE(EndedAs(run, RunEnd::Returned));
    return chosen;
}

// `items` with entry `index` emptied.
MenuItems Without(MenuItems items, int index) {
    items[index] = MakeMenuItem("");
    return items;
}

// The picture of DrawMenuItems alone on a fresh screen, then `extra` drawn.
template <class Extra>
Picture MenuPicture(const MenuItems& items, Extra extra) {
    StartScreen();
    DrawMenuItems(items, 20, 20, 7);
    extra();
    return Snapshot();
}

// Colour counts inside the band of rows [top, top + height).
int CountInRows(int color, int top, int height) {
    return CountColour(0, top, kScreenWidth - 1, top + height - 1, color);
}

struct Box {
    int left = kScreenWidth, top = kScreenHeight, right = -1, bottom = -1;
};

Box LitBox() {
    Box box;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (ScreenPixel(x, y) == BLACK) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

class MenuTest : public HeadlessTest {
  protected:
    void TearDown() override {
        SetStrokeFontDirectory(nullptr);
        HeadlessTest::TearDown();
    }
};

struct KeyCase {
    const char* name;
    std::vector<Keystroke> keys;
    uint8_t last;
    int result;
    int unread = 0;
};

TEST_F(MenuTest, KeySequencesChooseTheRightItem) {
    const std::vector<KeyCase> cases = {
        {"enter at once", {kEnter}, 4, 0},
        {"down once", {kDown, kEnter}, 4, 1},
        {"up from the first wraps to last", {kUp, kEnter}, 4, 4},
        {"down from last wraps to the first", {kDown, kDown, kDown, kDown, kDown, kEnter}, 4, 0},
        {"up twice", {kUp, kUp, kEnter}, 4, 3},
        {"shift+P moves down", {Char('P'), Char('P'), kEnter}, 4, 2},
        {"shift+H moves up", {Char('H'), kEnter}, 4, 4},
        {"lower-case h and p do nothing", {Char('h'), Char('p'), kEnter}, 4, 0},
        {"left, right and letters do nothing", {kLeft, kRight, Char('x'), kEnter}, 4, 0},
        {"last 1: down toggles", {kDown, kEnter}, 1, 1},
        {"last 1: down twice is back", {kDown, kDown, kEnter}, 1, 0},
        {"last 1: up wraps to 1", {kUp, kEnter}, 1, 1},
        {"esc returns the open value", {kDown, kEsc}, 4, kMenuEscaped},
        {"esc before anything else", {kEsc, kEnter}, 4, kMenuEscaped, 1},
        {"an extended key with an Esc scan code", {Keystroke{0, 27}}, 4, kMenuEscaped},
    };
    for (const KeyCase& c : cases) {
        HeadlessReset();
        StartScreen();
        for (const Keystroke& k : c.keys)
            HeadlessKeys({k});
        EXPECT_EQ(RunMenu(kMain, 20, 20, 7, c.last), c.result) << c.name;
        // A key left unread means the menu returned too early.
        EXPECT_EQ(HeadlessPendingKeys() + QueuedKeystrokes(), c.unread) << c.name;
    }
}

TEST_F(MenuTest, EnterErasesOnlyTheChosenItem) {
    for (int chosen : {0, 1, 4}) {
        HeadlessReset();
        StartScreen();
        for (int i = 0; i < chosen; ++i)
            HeadlessKeys({kDown});
        HeadlessKeys({kEnter});
        ASSERT_EQ(RunMenu(kMain, 20, 20, 7, 4), chosen);
        const Picture after = Snapshot();
        EXPECT_EQ(getcolor(), BLACK);
        const int width = textwidth("Start Game");
        settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 7);
        EXPECT_EQ(width, textwidth("Start Game")) << "sans-serif at size 7 stays current";

        const Picture expected = MenuPicture(Without(kMain, chosen), [] {});
        EXPECT_TRUE(SamePicture(after, expected)) << "item " << chosen;
    }
}

TEST_F(MenuTest, EscLeavesTheHighlightRedAndTheOthersGreen) {
    ASSERT_EQ(RunWith({kDown, kDown, kEsc}), kMenuEscaped);
    const Picture after = Snapshot();
    const Picture expected = MenuPicture(Without(kMain, 2), [] {
        moveto(30, 160);
        setcolor(RED);
        settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 7);
        outtext("High score");
    });
    EXPECT_TRUE(SamePicture(after, expected));
    // The picture itself: red only on the highlighted row, green elsewhere.
    RunWith({kDown, kDown, kEsc});
    // (A sans-serif descender reaches a few rows below the item's band.)
    EXPECT_GT(CountInRows(RED, 150, 90), 500);
    EXPECT_EQ(CountInRows(RED, 0, 150) + CountInRows(RED, 240, 240), 0);
    EXPECT_GT(CountInRows(GREEN, 20, 140), 500);
    EXPECT_GT(CountInRows(GREEN, 230, 140), 500);
}

TEST_F(MenuTest, MovingAndWrappingLeaveOneRedItem) {
    // Up from item 0 wraps to "Exit"; the others are green again.
    ASSERT_EQ(RunWith({kUp}), -1);
    const Picture afterUp = Snapshot();
    const Picture expected = MenuPicture(Without(kMain, 4), [] {
        moveto(30, 300);
        setcolor(RED);
        settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 7);
        outtext("Exit");
    });
    EXPECT_TRUE(SamePicture(afterUp, expected));
    // Round trip: down to "Exit" and back to item 0 looks like the start.
    ASSERT_EQ(RunWith({}), -1);
    const Picture start = Snapshot();
    ASSERT_EQ(RunWith({kDown, kDown, kDown, kDown, kDown}), -1);
    EXPECT_TRUE(SamePicture(Snapshot(), start));
}

TEST_F(MenuTest, OtherCodesChangeNothingOnTheScreen) {
    ASSERT_EQ(RunWith({}), -1);
    const Picture idle = Snapshot();
    ASSERT_EQ(RunWith({Char('a'), Char('1'), Char(' '), kLeft, kRight, Keystroke{0, 59},
                       Keystroke{0, 71}, Char('h'), Keystroke{8, 14}}),
              -1);
    EXPECT_TRUE(SamePicture(Snapshot(), idle));
}

TEST_F(MenuTest, ItemsStandSeventyPixelsApartAtXPlusTen) {
    const MenuItems one = {MakeMenuItem("Ab")};
    StartScreen();
    DrawMenuItems(one, 20, 20, 7);
    const Box first = LitBox();
    ASSERT_GE(first.right, 0);
    for (int index = 1; index < 6; ++index) {
        MenuItems items{};
        items[index] = MakeMenuItem("Ab");
        StartScreen();
        DrawMenuItems(items, 20, 20, 7);
        const Box box = LitBox();
        EXPECT_EQ(box.left, first.left) << index;
        EXPECT_EQ(box.top, first.top + 70 * index) << index;
    }
    // The same text drawn by hand at (30, 90) in gothic.
    MenuItems second{};
    second[1] = MakeMenuItem("Ab");
    StartScreen();
    DrawMenuItems(second, 20, 20, 7);
    const Picture drawn = Snapshot();
    StartScreen();
    setcolor(GREEN);
    settextstyle(GOTHIC_FONT, HORIZ_DIR, 7);
    outtextxy(30, 90, "Ab");
    EXPECT_TRUE(SamePicture(Snapshot(), drawn));
}

TEST_F(MenuTest, DrawMenuItemsAddsTenToXInEightBits) {
    MenuItems items{};
    items[0] = MakeMenuItem("Ab");
    items[1] = MakeMenuItem("Cd");
    StartScreen();
    // 250 + 10 is 4 in 8 bits; 200 + 70 stays 270 in 16 bits.
    DrawMenuItems(items, 250, 200, 7);
    const Picture drawn = Snapshot();
    StartScreen();
    setcolor(GREEN);
    settextstyle(GOTHIC_FONT, HORIZ_DIR, 7);
    outtextxy(4, 200, "Ab");
    outtextxy(4, 270, "Cd");
    EXPECT_TRUE(SamePicture(Snapshot(), drawn));
}

TEST_F(MenuTest, RunMenuHandsLowBytesToTheDrawingButPlacesTheHighlightInSixteenBits) {
    MenuItems items{};
    items[0] = MakeMenuItem("Ab");
    items[1] = MakeMenuItem("Cd");
    StartScreen();
    HeadlessKeys({});
    ASSERT_TRUE(WaitsForKey([&] { RunMenu(items, 256 + 20, 20, 7, 1); }))
        << "the menu returned without a key";
    const Picture drawn = Snapshot();
    // The green items at x 30 from the low byte, the red one at x 286.
    StartScreen();
    DrawMenuItems(items, 20, 20, 7);
    setcolor(RED);
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 7);
    outtextxy(286, 20, "Ab");
    EXPECT_TRUE(SamePicture(Snapshot(), drawn));
}

TEST_F(MenuTest, WithoutStrokeFontsItemsComeOutInTheDefaultFont) {
    SetStrokeFontDirectory("/nonexistent-font-dir");
    ASSERT_EQ(RunWith({kDown, kEsc}), kMenuEscaped);
    const Picture drawn = Snapshot();
    StartScreen();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    const char* texts[] = {"Start Game", "Settings", "High score", "Help", "Exit"};
    for (int i = 0; i < 5; ++i) {
        setcolor(i == 1 ? RED : GREEN);
        outtextxy(30, 20 + 70 * i, texts[i]);
    }
    EXPECT_TRUE(SamePicture(Snapshot(), drawn));
}

TEST_F(MenuTest, LongTextsAreCutToTenCharacters) {
    const MenuItem item = MakeMenuItem("Labyrinths and more");
    EXPECT_EQ(item.Text(), "Labyrinths");
    EXPECT_EQ(MakeMenuItem("").Text(), "");
}

}  // namespace

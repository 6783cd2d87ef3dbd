// The text layer on the headless backend: what each text output records
// (words, place, colour, font, size), what bars, clears and erasing text take
// off it, and the words each of the game's screens leaves on it.
#include <string>
#include <vector>

#include "game/view.h"
#include "platform/graphics.h"
#include "platform/text_layer.h"
#include "screen/game_screen.h"
#include "screen/startup.h"
#include "shell/main_loop.h"
#include "shell/settings.h"
#include "test_support.h"

namespace {

// The layer's words in writing order, "words@x,y" each.
std::vector<std::string> Words() {
    std::vector<std::string> words;
    for (const ShownText& t : TextLayer())
        words.push_back(t.text + "@" + std::to_string(t.x1) + "," + std::to_string(t.y1));
    return words;
}

const ShownText* Find(const std::string& text) {
    for (const ShownText& t : TextLayer()) {
        if (t.text == text) return &t;
    }
    return nullptr;
}

class TextLayerTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        StartScreen();
    }
    void TearDown() override {
        SetStrokeFontDirectory(nullptr);
        HeadlessTest::TearDown();
    }
    static void ShipData() {
        for (const char* name : {"settings.dat", "high sco.txt", "help.txt", "labirint.dat"})
            CopyDataFile(name);
    }
};

TEST_F(TextLayerTest, EachTextIsRecordedWithItsScreenPlaceColourAndStyle) {
    setviewport(10, 20, 300, 200, true);
    setcolor(MAGENTA);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
    outtextxy(5, 6, "abc");
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 4);
    setcolor(RED);
    moveto(40, 50);
    outtext("Go");
    ASSERT_EQ(TextLayer().size(), 2u);
    const ShownText& small = TextLayer()[0];
    EXPECT_EQ(small.text, "abc");
    EXPECT_EQ(small.x1, 15);
    EXPECT_EQ(small.y1, 26);
    EXPECT_EQ(small.x2, 15 + 3 * 16 - 1);
    EXPECT_EQ(small.y2, 26 + 16 - 1);
    EXPECT_EQ(small.color, MAGENTA);
    EXPECT_EQ(small.font, DEFAULT_FONT);
    EXPECT_EQ(small.size, 2);
    const ShownText& big = TextLayer()[1];
    EXPECT_EQ(big.text, "Go");
    EXPECT_EQ(big.x1, 50);
    EXPECT_EQ(big.y1, 70);
    EXPECT_EQ(big.x2 - big.x1 + 1, textwidth("Go"));
    EXPECT_EQ(big.y2 - big.y1 + 1, textheight("Go"));
    EXPECT_EQ(big.color, RED);
    EXPECT_EQ(big.font, SANS_SERIF_FONT);
    EXPECT_EQ(big.size, 4);
    EXPECT_LT(small.serial, big.serial);
}

TEST_F(TextLayerTest, ClippingCutsTheRectangleOrDropsAHiddenText) {
    setviewport(100, 100, 139, 199, true);
    outtextxy(-8, 0, "abcdefgh");  // 64 pixels wide from x 92: cut to 100..139
    outtextxy(0, 150, "below");    // wholly under the viewport
    outtextxy(60, 10, "right");    // wholly right of it
    ASSERT_EQ(Words(), (std::vector<std::string>{"abcdefgh@100,100"}));
    EXPECT_EQ(TextLayer()[0].x2, 139);
    // Without clipping only the screen cuts.
    setviewport(100, 100, 139, 199, false);
    outtextxy(60, 10, "right");
    EXPECT_EQ(Words(), (std::vector<std::string>{"abcdefgh@100,100", "right@160,110"}));
}

TEST_F(TextLayerTest, WhatTakesATextOffTheLayer) {
    struct Case {
        const char* name;
        void (*draw)();
        std::vector<std::string> left;
    };
    // "one" stands at 20..43 x 20..27, "two" at 100..123 x 20..27, in white.
    const std::vector<Case> cases = {
        {"a bar over a corner of one", [] { bar(40, 26, 60, 40); }, {"two@100,20"}},
        {"a bar beside both", [] { bar(44, 0, 99, 100); }, {"one@20,20", "two@100,20"}},
        {"an empty-fill bar too",
         [] {
             setfillstyle(EMPTY_FILL, WHITE);
             bar(100, 20, 100, 20);
         },
         {"one@20,20"}},
        {"black text of the same words",
         [] {
             setcolor(BLACK);
             outtextxy(22, 22, "one");
         },
         {"two@100,20"}},
        {"black text of other words",
         [] {
             setcolor(BLACK);
             outtextxy(20, 20, "won");
         },
         {"one@20,20", "two@100,20"}},
        {"the same words at the same corner",
         [] {
             setcolor(RED);
             outtextxy(20, 20, "one");
         },
         {"two@100,20", "one@20,20"}},
        {"a clear of a viewport over one",
         [] {
             setviewport(0, 0, 50, 50, true);
             clearviewport();
         },
         {"two@100,20"}},
        {"a clear of the whole screen's viewport", [] { clearviewport(); }, {}},
        {"cleardevice", [] { cleardevice(); }, {}},
        {"initgraph", [] { StartScreen(); }, {}},
        {"lines and pixels over both",
         [] {
             line(0, 24, 200, 24);
             putpixel(21, 21, RED);
         },
         {"one@20,20", "two@100,20"}},
    };
    for (const Case& c : cases) {
        StartScreen();
        outtextxy(20, 20, "one");
        outtextxy(100, 20, "two");
        const uint32_t screen = TextLayerScreen();
        const uint64_t changes = TextLayerChanges();
        c.draw();
        EXPECT_EQ(Words(), c.left) << c.name;
        // The count moves exactly when the layer changed; a clear begins a screen.
        const bool cleared = c.left.empty();
        EXPECT_EQ(TextLayerScreen() != screen, cleared) << c.name;
        const bool same = c.left == std::vector<std::string>{"one@20,20", "two@100,20"};
        EXPECT_EQ(TextLayerChanges() != changes, !same) << c.name;
    }
}

TEST_F(TextLayerTest, TheMenuLeavesItsItemsAndTheHighlightedOne) {
    ShipData();
    HeadlessKeys({kDown, kDown, kUp});
    EXPECT_TRUE(WaitsForKey([] { MainLoop(); }));
    std::vector<std::string> gothic;
    std::vector<std::string> sans;
    for (const ShownText& t : TextLayer())
        (t.font == SANS_SERIF_FONT ? sans : gothic).push_back(t.text);
    EXPECT_EQ(sans, std::vector<std::string>{"Settings"});
    // Each item moved off stands again where it was, written later.
    EXPECT_EQ(gothic, (std::vector<std::string>{"Help", "Exit", "Start Game", "High score"}));
    EXPECT_EQ(Find("Settings")->color, RED);
    EXPECT_EQ(Find("Help")->color, GREEN);
}

TEST_F(TextLayerTest, SettingsKeepOneValueForEachRowAsItChanges) {
    ShipData();
    WriteFile("settings.dat", "\x02\x07");
    HeadlessKeys({kDown, kEnter, Char('3')});
    EXPECT_TRUE(WaitsForKey([] {
        StartGraphics();
        RunSettings();
    }));
    std::vector<std::string> values;
    for (const ShownText& t : TextLayer()) {
        if (t.x1 == 120) values.push_back(t.text + "@" + std::to_string(t.y1));
    }
    EXPECT_EQ(values, (std::vector<std::string>{"2@20", "3@90"}));
    EXPECT_EQ(Find("3")->color, MAGENTA);
}

TEST_F(TextLayerTest, TheGameScreenKeepsItsLabelsAndTheLatestValues) {
    StartGraphics();
    DrawGameScreen();
    DrawStatusValue(StatusValue::Score, "0");
    DrawStatusValue(StatusValue::HighScore, "90");
    DrawStatusValue(StatusValue::Score, "10");
    for (const char* text : {"score", "hight score", "speed level", "\"Esc\" - quit", "90", "10"})
        EXPECT_NE(Find(text), nullptr) << text;
    EXPECT_EQ(Find("0"), nullptr);
    const uint32_t screen = TextLayerScreen();
    DrawGameOver();
    // The caption is written in the game's viewport, 10 pixels in.
    EXPECT_EQ(Words(), std::vector<std::string>{"Game Over@260,280"});
    EXPECT_NE(TextLayerScreen(), screen);
}

TEST_F(TextLayerTest, TheHighScoresShowEachRankBesideItsLine) {
    ShipData();
    HeadlessKeys({kDown, kDown, kEnter});
    EXPECT_TRUE(WaitsForKey([] { MainLoop(); }));
    ASSERT_EQ(TextLayer().size(), 20u);
    for (int rank = 1; rank <= 10; ++rank) {
        const ShownText& number = TextLayer()[2 * (rank - 1)];
        const ShownText& line = TextLayer()[2 * (rank - 1) + 1];
        EXPECT_EQ(number.text, std::to_string(rank));
        EXPECT_EQ(number.y1, 15 * rank + 20);
        EXPECT_EQ(line.y1, number.y1);
        EXPECT_EQ(line.x1, 50);
    }
}

}  // namespace

// The drawing services on the headless backend: start-up and errors, exact
// pixels of the primitives with viewports and clipping, text in the three
// fonts, the stroke font reader and lookup, and what the waits learn of the
// drawing: the dirty flag, the rows written and the drawing count.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/font_default.h"
#include "platform/font_stroke.h"
#include "platform/graphics.h"
#include "test_support.h"

namespace {

using Pixel = std::pair<int, int>;  // screen x, y
using PixelSet = std::set<Pixel>;

// Screen pixels that are not colour 0.
PixelSet Lit() {
    PixelSet lit;
    const uint8_t* p = ScreenPixels();
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (p[y * kScreenWidth + x] != 0) lit.insert({x, y});
        }
    }
    return lit;
}

int CountColor(int color) {
    const uint8_t* p = ScreenPixels();
    return static_cast<int>(std::count(p, p + kScreenWidth * kScreenHeight, color));
}

// Every pixel of the screen rectangle, corners inclusive.
PixelSet RectPixels(int x1, int y1, int x2, int y2) {
    PixelSet set;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x)
            set.insert({x, y});
    }
    return set;
}

class GraphicsTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        StartScreen();
    }
    void TearDown() override {
        SetStrokeFontDirectory(nullptr);
        HeadlessTest::TearDown();
    }
};

// ---- start-up, defaults and errors ----

TEST_F(GraphicsTest, RepeatedInitgraphClearsAndRestoresEveryDefault) {
    for (int pass = 0; pass < 3; ++pass) {
        // Change every piece of state, then start again.
        setviewport(100, 100, 200, 200, false);
        setcolor(RED);
        setfillstyle(EMPTY_FILL, GREEN);
        settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 7);
        moveto(33, 44);
        bar(-50, -50, 50, 50);
        putpixel(300, 300, MAGENTA);

        int driver = DETECT;
        int mode = -1;
        initgraph(&driver, &mode, "");
        EXPECT_EQ(graphresult(), grOk);
        EXPECT_TRUE(GraphicsActive());
        EXPECT_EQ(mode, 2);
        EXPECT_TRUE(Lit().empty());
        EXPECT_EQ(getx(), 0);
        EXPECT_EQ(gety(), 0);
        EXPECT_EQ(getcolor(), WHITE);
        EXPECT_EQ(getmaxx(), 639);
        EXPECT_EQ(getmaxy(), 479);
        EXPECT_EQ(textwidth("abc"), 24);
        EXPECT_EQ(textheight("abc"), 8);
        // Whole-screen viewport with clipping; SOLID_FILL in colour 15.
        bar(-10, -10, 0, 0);
        bar(639, 479, 700, 700);
        EXPECT_EQ(Lit(), (PixelSet{{0, 0}, {639, 479}}));
        EXPECT_EQ(ScreenPixel(0, 0), WHITE);
    }
}

TEST_F(GraphicsTest, SmallerModesReportTheirSizeAndClipToIt) {
    const struct { int height, mode; } cases[] = {{480, 2}, {350, 1}, {200, 0}};
    for (const auto& c : cases) {
        HeadlessSetScreenHeight(c.height);
        int driver = DETECT;
        int mode = -1;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), grOk);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(getmaxy(), c.height - 1);
        bar(0, 0, 1000, 1000);
        EXPECT_EQ(CountColor(WHITE), 640 * c.height) << c.height;
        EXPECT_EQ(ScreenPixel(0, c.height - 1), WHITE);
        if (c.height < 480) {
            EXPECT_EQ(ScreenPixel(0, c.height), 0);
        }
    }
}

TEST_F(GraphicsTest, FailedStartReportsItsCodeOnceAndLeavesGraphicsOff) {
    for (int code : {grNotDetected, grFileNotFound, grInvalidDriver, grNoLoadMem}) {
        HeadlessFailGraphics(code);
        int driver = DETECT;
        int mode = 0;
        initgraph(&driver, &mode, "");
        EXPECT_FALSE(GraphicsActive());
        EXPECT_EQ(graphresult(), code);
        EXPECT_EQ(graphresult(), grOk) << "reading the result resets it";
    }
    HeadlessFailGraphics(grOk);
    StartScreen();
    EXPECT_TRUE(GraphicsActive());
}

TEST_F(GraphicsTest, ErrorTexts) {
    const struct {
        int code;
        std::string text;
    } cases[] = {
        {grOk, "No error"},
        {grNoInitGraph, "Graphics not initialized"},
        {grNotDetected, "Graphics hardware not detected"},
        {grFileNotFound, "Device driver file not found (display)"},
        {grInvalidDriver, "Invalid device driver file (display)"},
        {grNoLoadMem, "Not enough memory to load driver"},
        {grError, "Graphics error"},
        {-7, "Graphics error"},
        {42, "Graphics error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(grapherrormsg(c.code), c.text) << c.code;
}

// ---- primitives: exact pixels ----

TEST_F(GraphicsTest, LinesCoverBothEndsOnePixelPerStepAndMatchTheirReverse) {
    const struct {
        int x1, y1, x2, y2;
    } cases[] = {
        {2, 3, 9, 3},   {9, 3, 2, 3},  {5, 1, 5, 8},  {5, 8, 5, 1},     {0, 0, 7, 7},
        {7, 0, 0, 7},   {0, 0, 4, 2},  {0, 0, 1, 9},  {3, 9, 1, 0},     {10, 10, 10, 10},
        {20, 5, 0, 12}, {0, 0, 17, 5}, {4, 30, 9, 2}, {639, 0, 0, 479},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        cleardevice();
        line(c.x1, c.y1, c.x2, c.y2);
        const PixelSet forward = Lit();
        cleardevice();
        line(c.x2, c.y2, c.x1, c.y1);
        EXPECT_EQ(Lit(), forward);

        const int dx = std::abs(c.x2 - c.x1);
        const int dy = std::abs(c.y2 - c.y1);
        EXPECT_EQ(static_cast<int>(forward.size()), std::max(dx, dy) + 1);
        EXPECT_TRUE(forward.count({c.x1, c.y1}));
        EXPECT_TRUE(forward.count({c.x2, c.y2}));
        // One pixel on each step of the longer axis, neighbours touching.
        std::set<int> major;
        for (const Pixel& p : forward)
            major.insert(dx >= dy ? p.first : p.second);
        EXPECT_EQ(major.size(), forward.size());
        for (const Pixel& p : forward) {
            bool touches = forward.size() == 1;
            for (const Pixel& q : forward) {
                if (q != p && std::abs(q.first - p.first) <= 1 &&
                    std::abs(q.second - p.second) <= 1)
                    touches = true;
            }
            EXPECT_TRUE(touches) << p.first << "," << p.second;
        }
        EXPECT_EQ(CountColor(WHITE), static_cast<int>(forward.size()));
    }
}

TEST_F(GraphicsTest, ShallowLineSteps) {
    setcolor(RED);
    line(0, 0, 4, 2);
    EXPECT_EQ(Lit(), (PixelSet{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));
    EXPECT_EQ(ScreenPixel(2, 1), RED);
}

TEST_F(GraphicsTest, RectangleAndBarCoverTheirCornersInAnyOrder) {
    const struct {
        int x1, y1, x2, y2;
    } corners[] = {{2, 3, 6, 7}, {6, 7, 2, 3}, {6, 3, 2, 7}, {2, 7, 6, 3}, {4, 4, 4, 4}};
    for (const auto& c : corners) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        const int l = std::min(c.x1, c.x2), r = std::max(c.x1, c.x2);
        const int t = std::min(c.y1, c.y2), b = std::max(c.y1, c.y2);
        PixelSet outline = RectPixels(l, t, r, b);
        if (r - l >= 2 && b - t >= 2) {
            for (const Pixel& p : RectPixels(l + 1, t + 1, r - 1, b - 1))
                outline.erase(p);
        }
        cleardevice();
        setcolor(RED);
        rectangle(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Lit(), outline);
        EXPECT_EQ(CountColor(RED), static_cast<int>(outline.size()));

        cleardevice();
        setfillstyle(SOLID_FILL, LIGHTGREEN);
        bar(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Lit(), RectPixels(l, t, r, b));
        EXPECT_EQ(CountColor(LIGHTGREEN), (r - l + 1) * (b - t + 1));
    }
}

TEST_F(GraphicsTest, EmptyFillPaintsBackgroundWhateverItsColour) {
    setfillstyle(SOLID_FILL, LIGHTGREEN);
    bar(0, 0, 20, 20);
    setfillstyle(EMPTY_FILL, RED);
    bar(5, 5, 9, 9);
    PixelSet expected = RectPixels(0, 0, 20, 20);
    for (const Pixel& p : RectPixels(5, 5, 9, 9))
        expected.erase(p);
    EXPECT_EQ(Lit(), expected);
    EXPECT_EQ(CountColor(RED), 0);
}

TEST_F(GraphicsTest, CoordinatesAreRelativeToTheViewport) {
    setviewport(10, 20, 300, 200, true);
    putpixel(0, 0, MAGENTA);
    EXPECT_EQ(ScreenPixel(10, 20), MAGENTA);
    EXPECT_EQ(getpixel(0, 0), MAGENTA);
    line(5, 1, 7, 1);
    EXPECT_EQ(Lit(), (PixelSet{{10, 20}, {15, 21}, {16, 21}, {17, 21}}));
    cleardevice();
    rectangle(1, 1, 3, 3);
    bar(100, 100, 101, 101);
    PixelSet expected = RectPixels(11, 21, 13, 23);
    expected.erase({12, 22});
    for (const Pixel& p : RectPixels(110, 120, 111, 121))
        expected.insert(p);
    EXPECT_EQ(Lit(), expected);
}

TEST_F(GraphicsTest, DrawingIsClippedAtEachViewportEdge) {
    // Viewport (100, 100) to (199, 149); cases in viewport coordinates, the
    // expected pixels in screen coordinates.
    const struct {
        const char* what;
        int x1, y1, x2, y2;
        PixelSet barPixels;
    } cases[] = {
        {"left", -5, 10, 3, 12, RectPixels(100, 110, 103, 112)},
        {"top", 10, -5, 12, 3, RectPixels(110, 100, 112, 103)},
        {"right", 95, 10, 120, 12, RectPixels(195, 110, 199, 112)},
        {"bottom", 10, 45, 12, 70, RectPixels(110, 145, 112, 149)},
        {"all round", -50, -50, 500, 500, RectPixels(100, 100, 199, 149)},
        {"outside", 100, 0, 110, 10, {}},
        {"last pixel", 99, 49, 99, 49, {{199, 149}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cleardevice();
        setviewport(100, 100, 199, 149, true);
        bar(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Lit(), c.barPixels);
    }

    setviewport(100, 100, 199, 149, true);
    const struct {
        const char* what;
        int x1, y1, x2, y2;
        PixelSet linePixels;
    } lines[] = {
        {"across", -10, 20, 300, 20, RectPixels(100, 120, 199, 120)},
        {"down", 30, -10, 30, 300, RectPixels(130, 100, 130, 149)},
        {"reversed across", 300, 0, -300, 0, RectPixels(100, 100, 199, 100)},
        {"diagonal out of the corner",
         95,
         45,
         105,
         55,
         {{195, 145}, {196, 146}, {197, 147}, {198, 148}, {199, 149}}},
        {"diagonal into the corner", -3, -3, 2, 2, {{100, 100}, {101, 101}, {102, 102}}},
    };
    for (const auto& c : lines) {
        SCOPED_TRACE(c.what);
        cleardevice();
        line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Lit(), c.linePixels);
    }

    // Putpixel on either side of each edge.
    cleardevice();
    for (const Pixel& p : std::vector<Pixel>{{-1, 0}, {0, -1}, {100, 0}, {0, 50}}) {
        putpixel(p.first, p.second, WHITE);
    }
    EXPECT_TRUE(Lit().empty());
}

TEST_F(GraphicsTest, ClipOffStillStopsAtTheScreen) {
    setviewport(100, 100, 199, 149, false);
    bar(-500, -500, 1000, 1000);
    EXPECT_EQ(CountColor(WHITE), 640 * 480);
    cleardevice();
    line(-200, 10, 1000, 10);
    EXPECT_EQ(Lit(), RectPixels(0, 110, 639, 110));
}

TEST_F(GraphicsTest, CleardeviceKeepsTheViewport) {
    setviewport(50, 60, 70, 80, true);
    moveto(5, 5);
    bar(-100, -100, 100, 100);
    cleardevice();
    EXPECT_TRUE(Lit().empty());
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 0);
    bar(0, 0, 100, 100);
    EXPECT_EQ(Lit(), RectPixels(50, 60, 70, 80));
}

TEST_F(GraphicsTest, ClearviewportClearsOnlyItAndKeepsTheFillStyle) {
    setfillstyle(SOLID_FILL, DARKGRAY);
    bar(0, 0, 639, 479);
    setfillstyle(SOLID_FILL, LIGHTGREEN);
    setviewport(10, 10, 19, 19, true);
    moveto(3, 3);
    clearviewport();
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 0);
    EXPECT_EQ(CountColor(0), 100);
    EXPECT_EQ(ScreenPixel(10, 10), 0);
    EXPECT_EQ(ScreenPixel(19, 19), 0);
    EXPECT_EQ(ScreenPixel(9, 10), DARKGRAY);
    EXPECT_EQ(ScreenPixel(20, 19), DARKGRAY);
    bar(0, 0, 0, 0);
    EXPECT_EQ(ScreenPixel(10, 10), LIGHTGREEN);
}

TEST_F(GraphicsTest, SetviewportMovesThePositionHomeAndRejectsBadRectangles) {
    moveto(40, 50);
    setviewport(10, 10, 639, 479, true);
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 0);
    EXPECT_EQ(graphresult(), grOk);
    const struct {
        int x1, y1, x2, y2;
    } bad[] = {{-1, 0, 10, 10}, {0, -1, 10, 10}, {0, 0, 640, 10}, {0, 0, 10, 480}, {20, 0, 10, 10}};
    for (const auto& b : bad) {
        moveto(7, 7);
        setviewport(b.x1, b.y1, b.x2, b.y2, true);
        EXPECT_EQ(graphresult(), grError);
        EXPECT_EQ(getx(), 7);
    }
    putpixel(0, 0, WHITE);
    EXPECT_EQ(ScreenPixel(10, 10), WHITE) << "the earlier viewport stays";
}

// ---- text ----

struct Style {
    int font, size;
};
const Style kStyles[] = {{DEFAULT_FONT, 1},    {DEFAULT_FONT, 2},    {DEFAULT_FONT, 3},
                         {SANS_SERIF_FONT, 1}, {SANS_SERIF_FONT, 4}, {SANS_SERIF_FONT, 7},
                         {GOTHIC_FONT, 1},     {GOTHIC_FONT, 4},     {GOTHIC_FONT, 7}};

TEST_F(GraphicsTest, TextSizes) {
    const struct {
        int font, size;
        const char* text;
        int width, height;
    } cases[] = {
        {DEFAULT_FONT, 1, "score", 40, 8}, {DEFAULT_FONT, 2, "\"Esc\" - quit", 192, 16},
        {DEFAULT_FONT, 1, "", 0, 8},       {SANS_SERIF_FONT, 1, "", 0, 7},
        {SANS_SERIF_FONT, 7, "A", 32, 49},  // 18 units at 1.75 px, rounded
    };
    for (const auto& c : cases) {
        settextstyle(c.font, HORIZ_DIR, c.size);
        EXPECT_EQ(textwidth(c.text), c.width) << c.text;
        EXPECT_EQ(textheight(c.text), c.height) << c.text;
    }
    for (int font : {SANS_SERIF_FONT, GOTHIC_FONT}) {
        settextstyle(font, HORIZ_DIR, 7);
        EXPECT_GE(textwidth("Start Game"), 280) << font;
        EXPECT_LE(textwidth("Start Game"), 330) << font;
        EXPECT_EQ(textheight("Start Game"), 49) << font;
        EXPECT_LT(textwidth("Exit"), textwidth("Start Game"));
    }
}

TEST_F(GraphicsTest, OuttextMovesRightByItsWidthAndOuttextxyDoesNot) {
    for (const Style& s : kStyles) {
        SCOPED_TRACE(testing::Message() << "font " << s.font << " size " << s.size);
        settextstyle(s.font, HORIZ_DIR, s.size);
        moveto(30, 70);
        outtext("High score");
        EXPECT_EQ(getx(), 30 + textwidth("High score"));
        EXPECT_EQ(gety(), 70);
        outtext("Help");
        EXPECT_EQ(getx(), 30 + textwidth("High score") + textwidth("Help"));
        moveto(5, 6);
        outtextxy(100, 200, "Exit");
        EXPECT_EQ(getx(), 5);
        EXPECT_EQ(gety(), 6);
    }
}

TEST_F(GraphicsTest, RedrawingTextInColourZeroErasesItExactly) {
    for (const Style& s : kStyles) {
        SCOPED_TRACE(testing::Message() << "font " << s.font << " size " << s.size);
        cleardevice();
        setviewport(20, 20, 639, 479, true);
        settextstyle(s.font, HORIZ_DIR, s.size);
        setcolor(GREEN);
        moveto(30, 70);
        outtext("Settings");
        EXPECT_GT(CountColor(GREEN), 20);
        moveto(30, 70);
        setcolor(BLACK);
        outtext("Settings");
        EXPECT_TRUE(Lit().empty());
        setviewport(0, 0, 639, 479, true);
    }
}

TEST_F(GraphicsTest, TextIsTransparent) {
    for (const Style& s : kStyles) {
        SCOPED_TRACE(testing::Message() << "font " << s.font << " size " << s.size);
        settextstyle(s.font, HORIZ_DIR, s.size);
        cleardevice();
        setcolor(RED);
        outtextxy(10, 10, "Labirint");
        const int glyphPixels = CountColor(RED);
        setfillstyle(SOLID_FILL, LIGHTGREEN);
        bar(0, 0, 639, 479);
        outtextxy(10, 10, "Labirint");
        EXPECT_EQ(CountColor(RED), glyphPixels);
        EXPECT_EQ(CountColor(LIGHTGREEN), 640 * 480 - glyphPixels);
    }
}

TEST_F(GraphicsTest, BitmapTextHasTheGlyphsScaledByWholePixels) {
    for (int size : {1, 2, 3}) {
        cleardevice();
        settextstyle(DEFAULT_FONT, HORIZ_DIR, size);
        outtextxy(4, 6, "AB");
        for (int i = 0; i < 2; ++i) {
            const uint8_t* rows = DefaultFontGlyph(static_cast<uint8_t>("AB"[i]));
            for (int y = 0; y < 8 * size; ++y) {
                for (int x = 0; x < 8 * size; ++x) {
                    const bool on = rows[y / size] & (0x80 >> (x / size));
                    ASSERT_EQ(ScreenPixel(4 + i * 8 * size + x, 6 + y), on ? WHITE : 0)
                        << "size " << size << " glyph " << i << " at " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(ScreenPixel(4 + 16 * size, 6), 0);
    }
}

TEST_F(GraphicsTest, StrokeTextStaysNearItsBox) {
    for (int font : {SANS_SERIF_FONT, GOTHIC_FONT}) {
        settextstyle(font, HORIZ_DIR, 7);
        cleardevice();
        outtextxy(50, 100, "Start Game");
        const PixelSet lit = Lit();
        ASSERT_FALSE(lit.empty());
        int minX = 640, maxX = 0, minY = 480, maxY = 0;
        for (const Pixel& p : lit) {
            minX = std::min(minX, p.first);
            maxX = std::max(maxX, p.first);
            minY = std::min(minY, p.second);
            maxY = std::max(maxY, p.second);
        }
        // Capitals start at the top line; no descender in this text.
        EXPECT_EQ(minY, 100) << font;
        EXPECT_GE(maxY, 100 + 30) << font;
        EXPECT_LT(maxY, 100 + textheight("Start Game")) << font;
        EXPECT_GE(minX, 50) << font;
        EXPECT_LT(minX, 60) << font;
        EXPECT_LE(maxX, 50 + textwidth("Start Game")) << font;
        EXPECT_GT(maxX, 50 + textwidth("Start Game") - 20) << font;
    }
}

TEST_F(GraphicsTest, StrokeTextIgnoresCharactersOutsidePrintableAscii) {
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 4);
    EXPECT_EQ(textwidth("A\x01\x7f\xdb"), textwidth("A"));
    outtextxy(10, 10, "\x01\x1f\x7f\x80\xff");
    EXPECT_TRUE(Lit().empty());
    outtextxy(10, 10, "x\x01y");
    const PixelSet withControl = Lit();
    cleardevice();
    outtextxy(10, 10, "xy");
    EXPECT_EQ(Lit(), withControl);
}

TEST_F(GraphicsTest, TextIsClippedToTheViewport) {
    setviewport(100, 100, 150, 120, true);
    for (const Style& s : kStyles) {
        settextstyle(s.font, HORIZ_DIR, s.size);
        outtextxy(-20, -10, "Game Over");
    }
    ASSERT_FALSE(Lit().empty());
    for (const Pixel& p : Lit()) {
        EXPECT_TRUE(p.first >= 100 && p.first <= 150 && p.second >= 100 && p.second <= 120)
            << p.first << "," << p.second;
    }
}

TEST(DefaultFont, HasAll256CodePageGlyphs) {
    auto glyph = [](int code) {
        const uint8_t* g = DefaultFontGlyph(static_cast<uint8_t>(code));
        return std::vector<uint8_t>(g, g + kDefaultGlyphSize);
    };
    EXPECT_NE(glyph('A'), glyph('B'));
    EXPECT_NE(glyph('0'), glyph('O'));
    EXPECT_EQ(glyph(219), std::vector<uint8_t>(8, 0xFF)) << "full block";
    EXPECT_EQ(glyph(223), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}))
        << "upper half";
    // Only NUL, space and the no-break space at 255 are blank.
    std::vector<int> blank;
    for (int code = 0; code < 256; ++code) {
        if (glyph(code) == std::vector<uint8_t>(8, 0)) blank.push_back(code);
    }
    EXPECT_EQ(blank, (std::vector<int>{0, 32, 255}));
}

// ---- the stroke font reader and its lookup ----

// A .jhf text of `records` one-line glyphs, each "JZ" wide with one stroke.
std::string PlainFont(int records, const std::string& lineEnd = "\n") {
    std::string text;
    for (int i = 0; i < records; ++i)
        text += "12345  3JZRFR[" + lineEnd;
    return text;
}

TEST(StrokeFontReader, ReadsRecordsSplitOverLinesAndPenUps) {
    // The record of '!' (the second) goes on over two lines and lifts the pen.
    std::string text = "12345  1JZ\r\n12345  5MWRF\r\nR[ RSS\r\n" + PlainFont(93, "\r\n");
    StrokeFont font;
    ASSERT_TRUE(ParseStrokeFont(text, &font));
    EXPECT_EQ(font.glyphs[0].left, -8);
    EXPECT_EQ(font.glyphs[0].right, 8);
    EXPECT_TRUE(font.glyphs[0].points.empty());
    const StrokeGlyph& bang = font.glyphs['!' - kFirstStrokeChar];
    EXPECT_EQ(bang.left, -5);
    EXPECT_EQ(bang.right, 5);
    ASSERT_EQ(bang.points.size(), 4u);
    EXPECT_EQ(bang.points[0].x, 0);
    EXPECT_EQ(bang.points[0].y, -12);
    EXPECT_EQ(bang.points[1].y, 9);
    EXPECT_TRUE(bang.points[2].penUp);
    EXPECT_EQ(bang.points[3].x, 1);
    EXPECT_EQ(bang.points[3].y, 1);
    EXPECT_EQ(font.glyphs[94].points.size(), 2u);
}

TEST(StrokeFontReader, RejectsBrokenFiles) {
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"94 glyphs", PlainFont(94)},
        {"last record cut short", PlainFont(94) + "12345  3JZRF\n"},
        {"bad count", "12345  xJZ\n" + PlainFont(94)},
        {"zero count", "12345  0\n" + PlainFont(94)},
        {"control character", "12345  2JZ\x01R\n" + PlainFont(94)},
        {"line shorter than a header", "1234\n" + PlainFont(94)},
    };
    for (const auto& c : cases) {
        StrokeFont font;
        EXPECT_FALSE(ParseStrokeFont(c.text, &font)) << c.what;
    }
    StrokeFont font;
    EXPECT_TRUE(ParseStrokeFont(PlainFont(96), &font)) << "glyphs past 126 are not used";
}

TEST(StrokeFontReader, ReadsTheSystemFonts) {
    for (const char* name : {"futural.jhf", "gothiceng.jhf"}) {
        std::ifstream in(std::string("/usr/share/hershey-fonts/") + name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        StrokeFont font;
        ASSERT_TRUE(ParseStrokeFont(text, &font)) << name;
        const StrokeGlyph& a = font.glyphs['A' - kFirstStrokeChar];
        EXPECT_GT(a.right - a.left, 10) << name;
        EXPECT_GT(a.points.size(), 3u) << name;
        EXPECT_TRUE(font.glyphs[0].points.empty()) << name << ": space";
    }
}

class StrokeFontLookupTest : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        emptyDir_ = std::filesystem::current_path() / "no-fonts";
        std::filesystem::create_directory(emptyDir_);
        SetStrokeFontDirectory(emptyDir_.c_str());
    }
    static bool IsDefaultSizeOne() { return textwidth("Exit") == 32 && textheight("Exit") == 8; }
    std::filesystem::path emptyDir_;
};

TEST_F(StrokeFontLookupTest, MissingFontsFallBackToTheBitmapFontAtSizeOne) {
    for (int font : {SANS_SERIF_FONT, GOTHIC_FONT}) {
        settextstyle(font, HORIZ_DIR, 7);
        EXPECT_TRUE(IsDefaultSizeOne()) << font;
        setcolor(RED);
        outtextxy(20, 90, "Help");
        EXPECT_EQ(ScreenPixel(20 + 32, 90), 0);
        EXPECT_GT(CountColor(RED), 0);
        cleardevice();
    }
}

TEST_F(StrokeFontLookupTest, InvalidFileFallsBackAndAFontAddedLaterIsFound) {
    WriteFile("futural.jhf", "not a font\n");
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 7);
    EXPECT_TRUE(IsDefaultSizeOne());

    // The failure was not kept: a valid file in the current directory loads.
    std::filesystem::copy_file("/usr/share/hershey-fonts/futural.jhf", "futural.jhf",
                               std::filesystem::copy_options::overwrite_existing);
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 7);
    EXPECT_EQ(textheight("Exit"), 49);

    // Once loaded, the font stays even when its file goes away.
    std::filesystem::remove("futural.jhf");
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 4);
    EXPECT_EQ(textheight("Exit"), 28);
}

TEST_F(StrokeFontLookupTest, TheSystemDirectoryIsSearchedAfterAnInvalidLocalFile) {
    WriteFile("gothiceng.jhf", PlainFont(10));
    SetStrokeFontDirectory("/usr/share/hershey-fonts");
    settextstyle(GOTHIC_FONT, HORIZ_DIR, 7);
    EXPECT_EQ(textheight("Exit"), 49);
}

TEST_F(StrokeFontLookupTest, TheCurrentDirectoryComesFirst) {
    // A local font whose every glyph is 16 units wide.
    WriteFile("futural.jhf", PlainFont(95));
    SetStrokeFontDirectory("/usr/share/hershey-fonts");
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 4);
    EXPECT_EQ(textwidth("Exit"), 64);
}

// ---- what the waits learn: the dirty flag, the rows written, the count ----

// The bands are top to bottom, apart, on the screen, at most kMaxRowBands.
void ExpectOrderedBands(const RowBand* bands, int count) {
    ASSERT_GE(count, 0);
    ASSERT_LE(count, kMaxRowBands);
    for (int i = 0; i < count; ++i) {
        EXPECT_GE(bands[i].top, i == 0 ? 0 : bands[i - 1].bottom + 1) << "band " << i;
        EXPECT_LT(bands[i].top, bands[i].bottom) << "band " << i;
        EXPECT_LE(bands[i].bottom, kScreenHeight) << "band " << i;
    }
}

// Rows that differ between two screens but lie in none of the bands.
std::vector<int> RowsLeftOut(const Picture& before, const Picture& after, const RowBand* bands,
                             int count) {
    std::vector<int> left;
    for (int y = 0; y < kScreenHeight; ++y) {
        const auto row = static_cast<std::ptrdiff_t>(y) * kScreenWidth;
        if (std::equal(before.begin() + row, before.begin() + row + kScreenWidth,
                       after.begin() + row))
            continue;
        bool in = false;
        for (int i = 0; i < count; ++i)
            in = in || (bands[i].top <= y && y < bands[i].bottom);
        if (!in) left.push_back(y);
    }
    return left;
}

TEST_F(GraphicsTest, DrawingMarksTheScreenDirtyItsRowsChangedAndMovesTheCount) {
    const struct {
        const char* what;
        void (*op)();
        bool dirties;
        bool counts;  // moves DrawingCount
    } cases[] = {
        {"initgraph", [] { StartScreen(); }, true, true},
        {"cleardevice", [] { cleardevice(); }, true, true},
        {"clearviewport",
         [] {
             setviewport(100, 200, 300, 260, false);
             clearviewport();
         },
         true, true},
        {"putpixel", [] { putpixel(1, 1, RED); }, true, true},
        {"line", [] { line(1, 1, 9, 400); }, true, true},
        {"steep line in a viewport",
         [] {
             setviewport(30, 40, 200, 470, true);
             line(100, 0, 90, 500);
         },
         true, true},
        {"horizontal line", [] { line(1, 1, 9, 1); }, true, true},
        {"rectangle", [] { rectangle(1, 1, 9, 4); }, true, true},
        {"bar", [] { bar(1, 1, 9, 4); }, true, true},
        {"tall bar cut by the viewport",
         [] {
             setviewport(0, 130, 639, 300, true);
             bar(5, -50, 600, 400);
         },
         true, true},
        {"outtext", [] { outtext("Help"); }, true, true},
        {"stroke outtextxy",
         [] {
             settextstyle(GOTHIC_FONT, HORIZ_DIR, 2);
             outtextxy(5, 5, "Help");
         },
         true, true},
        {"setviewport, even to the same rectangle",
         [] { setviewport(0, 0, kScreenWidth - 1, kScreenHeight - 1, true); }, false, true},
        {"styles and position",
         [] {
             setcolor(RED);
             setfillstyle(SOLID_FILL, GREEN);
             setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
             settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 7);
             moveto(3, 3);
             (void)getpixel(3, 3);
         },
         false, false},
        {"a rejected viewport", [] { setviewport(10, 10, 5, 5, true); }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartScreen();
        // A background every operation changes, in the default styles.
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                putpixel(x, y, 1 + (x + y) % 3);
        ScreenShown();
        ASSERT_FALSE(ScreenDirty());
        std::array<RowBand, kMaxRowBands> bands{};
        ASSERT_EQ(ScreenChangedRows(bands.data()), 0);
        const Picture before = Snapshot();
        const uint64_t count = DrawingCount();
        c.op();
        EXPECT_EQ(ScreenDirty(), c.dirties);
        EXPECT_EQ(DrawingCount() != count, c.counts);
        const int n = ScreenChangedRows(bands.data());
        ExpectOrderedBands(bands.data(), n);
        EXPECT_EQ(n > 0, c.dirties);
        EXPECT_EQ(RowsLeftOut(before, Snapshot(), bands.data(), n), std::vector<int>{});
    }
}

TEST_F(GraphicsTest, DrawingClippedAwayChangesNothingAndCountsNothing) {
    ScreenShown();
    setviewport(10, 10, 20, 20, true);
    const uint64_t count = DrawingCount();
    bar(50, 50, 60, 60);
    line(-30, -5, -1, -9);
    putpixel(-1, 0, RED);
    EXPECT_FALSE(ScreenDirty());
    EXPECT_EQ(DrawingCount(), count);
    std::array<RowBand, kMaxRowBands> bands{};
    EXPECT_EQ(ScreenChangedRows(bands.data()), 0);
}

TEST_F(GraphicsTest, ChangedRowsStayCloseToTheRowsWrittenAndFitTheBands) {
    struct RowsCase {
        const char* what;
        std::vector<int> rows;  // a pixel is put in each
        int bands;              // how many bands come out
        int mostRows;           // all bands together hold at most this many rows
    };
    std::vector<int> many;
    for (int y = 5; y < kScreenHeight; y += 24)
        many.push_back(y);
    const RowsCase cases[] = {
        {"one row", {100}, 1, 8},
        {"a head and a tail far apart", {14, 326}, 2, 16},
        {"neighbouring rows", {100, 101, 102}, 1, 16},
        {"the last row", {479}, 1, 8},
        {"more runs than bands", many, kMaxRowBands, kScreenHeight},
    };
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.what);
        StartScreen();
        ScreenShown();
        const Picture before = Snapshot();
        for (int y : c.rows)
            putpixel(7, y, WHITE);
        std::array<RowBand, kMaxRowBands> bands{};
        const int n = ScreenChangedRows(bands.data());
        ExpectOrderedBands(bands.data(), n);
        EXPECT_EQ(n, c.bands);
        int rows = 0;
        for (int i = 0; i < n; ++i)
            rows += bands[i].bottom - bands[i].top;
        EXPECT_LE(rows, c.mostRows);
        EXPECT_EQ(RowsLeftOut(before, Snapshot(), bands.data(), n), std::vector<int>{});
    }
    // Once shown, nothing is left to show.
    ScreenShown();
    std::array<RowBand, kMaxRowBands> bands{};
    EXPECT_EQ(ScreenChangedRows(bands.data()), 0);
}

TEST_F(GraphicsTest, TheTestDisplayCountsChangedRowsLeftOutOfTheBands) {
    // The check that the replays rely on must see a band that misses a row.
    const RowBand all{0, kScreenHeight};
    BackendShow(ScreenPixels(), kScreenHeight, &all, 1);
    putpixel(3, 40, WHITE);
    putpixel(3, 300, WHITE);
    const RowBand first{32, 48};
    BackendShow(ScreenPixels(), kScreenHeight, &first, 1);
    EXPECT_EQ(HeadlessRowsShownStale(), 1);
    // A short frame: the rows below it show black, which they already are.
    BackendShow(ScreenPixels(), 200, &first, 1);
    EXPECT_EQ(HeadlessRowsShownStale(), 1);
    const RowBand second{296, 304};
    BackendShow(ScreenPixels(), kScreenHeight, &second, 1);
    EXPECT_EQ(HeadlessRowsShownStale(), 1);
}

}  // namespace

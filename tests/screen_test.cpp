// The screen subsystem on the headless backend: start-up and field sizing,
// the game screen's frame, grid, panel and hint, the status values and the
// board's picture.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/view.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "screen/board_view.h"
#include "screen/game_screen.h"
#include "screen/startup.h"
#include "test_support.h"

namespace {

// Pixel in game viewport coordinates.
int ViewPixel(int x, int y) {
    return ScreenPixel(x + kCorner, y + kCorner);
}

struct Box {
    int x1, y1, x2, y2;
};
// The smallest screen rectangle holding every pixel of `colour` in the area.
Box Extent(int x1, int y1, int x2, int y2, int colour) {
    Box box{x2 + 1, y2 + 1, x1 - 1, y1 - 1};
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            if (ScreenPixel(x, y) != colour) continue;
            box.x1 = std::min(box.x1, x);
            box.y1 = std::min(box.y1, y);
            box.x2 = std::max(box.x2, x);
            box.y2 = std::max(box.y2, y);
        }
    }
    return box;
}

class ScreenTest : public HeadlessTest {};

struct SizingCase {
    int height;
    int cols, rows, width, fieldHeight;
};

TEST_F(ScreenTest, FieldShrinksInStepsOfFiveUntilItFits) {
    const SizingCase cases[] = {
        {480, 50, 40, 400, 320},
        {350, 45, 35, 360, 280},
        {200, 25, 15, 200, 120},
    };
    for (const SizingCase& c : cases) {
        SCOPED_TRACE(c.height);
        HeadlessReset();
        HeadlessSetScreenHeight(c.height);
        Field = FieldGeometry{7, 7, 1, 1, 1, 1, 1, 1};  // nothing of an earlier call counts
        StartGraphics();
        EXPECT_EQ(Field.GraphDriver, DETECT);
        EXPECT_EQ(Field.MaxX, 639);
        EXPECT_EQ(Field.MaxY, c.height - 1);
        EXPECT_EQ(Field.Cols, c.cols);
        EXPECT_EQ(Field.Rows, c.rows);
        EXPECT_EQ(Field.FieldWidth, c.width);
        EXPECT_EQ(Field.FieldHeight, c.fieldHeight);
    }
}

TEST_F(ScreenTest, StartUpErrorShowsTheTextWaitsForALineAndEndsWithZero) {
    HeadlessFailGraphics(grNotDetected);
    HeadlessStdinLines(2);
    EXPECT_EQ(ExitStatusOf([] { StartGraphics(); }), 0);
    EXPECT_EQ(HeadlessConsole(), "Graphics hardware not detected");
    EXPECT_EQ(HeadlessStdinLinesLeft(), 1);
}

TEST_F(ScreenTest, StartingAgainClearsTheScreenAndTheDrawingState) {
    StartGraphics();
    DrawGameScreen();
    ASSERT_EQ(ScreenPixel(9, 9), RED);
    StartGraphics();
    EXPECT_EQ(CountColour(0, 0, 639, 479, BLACK), 640 * 480);
    EXPECT_EQ(getcolor(), WHITE);
    EXPECT_EQ(textheight("score"), 8);
    bar(0, 0, 0, 0);  // the default fill is SOLID_FILL in colour 15, at the screen's corner
    EXPECT_EQ(ScreenPixel(0, 0), WHITE);
}

class GameScreenTest : public HeadlessTest {
  protected:
    void Draw(int height = 480) {
        HeadlessSetScreenHeight(height);
        StartGraphics();
        outtextxy(100, 100, "menu");  // whatever the menu left is cleared
        DrawGameScreen();
    }
};

TEST_F(GameScreenTest, FieldIsLightGreenInARedOutline) {
    Draw();
    EXPECT_EQ(ScreenPixel(100, 100), LIGHTGREEN) << "the menu's text is gone";
    for (int i = 9; i <= 411; i += 6) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ScreenPixel(i, 9), RED);
        EXPECT_EQ(ScreenPixel(i, 331), RED);
    }
    for (int i = 9; i <= 331; i += 6) {
        EXPECT_EQ(ScreenPixel(9, i), RED);
        EXPECT_EQ(ScreenPixel(411, i), RED);
    }
    EXPECT_EQ(ScreenPixel(8, 100), BLACK);
    EXPECT_EQ(ScreenPixel(412, 100), BLACK);
    // Border rows and columns of the field have no line of their own.
    EXPECT_EQ(ViewPixel(4, 0), LIGHTGREEN);
    EXPECT_EQ(ViewPixel(4, 320), LIGHTGREEN);
    EXPECT_EQ(ViewPixel(0, 4), LIGHTGREEN);
    EXPECT_EQ(ViewPixel(400, 4), LIGHTGREEN);
    EXPECT_EQ(ViewPixel(4, 4), LIGHTGREEN);
}

TEST_F(GameScreenTest, GridHas49VerticalAnd39HorizontalLines) {
    Draw();
    std::vector<int> across, down;
    for (int x = 0; x <= 400; ++x) {
        if (ViewPixel(x, 4) == RED) across.push_back(x);
    }
    for (int y = 0; y <= 320; ++y) {
        if (ViewPixel(4, y) == RED) down.push_back(y);
    }
    ASSERT_EQ(across.size(), 49u);
    ASSERT_EQ(down.size(), 39u);
    for (int i = 0; i < 49; ++i)
        EXPECT_EQ(across[i], (i + 1) * 8);
    for (int i = 0; i < 39; ++i)
        EXPECT_EQ(down[i], (i + 1) * 8);
    // Each line runs across the whole field, ends included.
    EXPECT_EQ(ViewPixel(8, 0), RED);
    EXPECT_EQ(ViewPixel(8, 320), RED);
    EXPECT_EQ(ViewPixel(0, 312), RED);
    EXPECT_EQ(ViewPixel(400, 312), RED);
}

struct PanelCase {
    int height;
    int w;
};

TEST_F(GameScreenTest, StatusBoxesFollowTheFieldWidth) {
    // Outer rectangle, inner rectangle and bar of each box, in viewport
    // coordinates for th 8 and tw 40, shifted by W.
    const PanelCase cases[] = {{480, 400}, {350, 360}};
    const int tops[] = {27, 65, 109};
    const int bottoms[] = {42, 80, 124};
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.height);
        HeadlessReset();
        Draw(c.height);
        for (int b = 0; b < 3; ++b) {
            SCOPED_TRACE(b);
            const int t = tops[b], btm = bottoms[b], w = c.w;
            EXPECT_EQ(ViewPixel(w + 18, t), WHITE);
            EXPECT_EQ(ViewPixel(w + 61, btm), WHITE);
            EXPECT_EQ(ViewPixel(w + 19, t + 1), WHITE);
            EXPECT_EQ(ViewPixel(w + 60, btm - 1), WHITE);
            EXPECT_EQ(ViewPixel(w + 17, t + 5), BLACK);
            EXPECT_EQ(ViewPixel(w + 62, t + 5), BLACK);
            EXPECT_EQ(ViewPixel(w + 39, t - 1), BLACK);
            // The bar fills the inside whole.
            EXPECT_EQ(CountColour(w + 20 + kCorner, t + 2 + kCorner, w + 59 + kCorner,
                                  btm - 2 + kCorner, DARKGRAY),
                      40 * (btm - t - 3));
        }
        // Labels in red at (W+20, 10), (W+20, 53) and (W+20, 98).
        const Box score =
            Extent(c.w + 20 + kCorner, 10 + kCorner, c.w + 120 + kCorner, 18 + kCorner, RED);
        EXPECT_GE(score.x1, c.w + 20 + kCorner);
        EXPECT_LE(score.x2, c.w + 59 + kCorner);
        EXPECT_GT(
            CountColour(c.w + 20 + kCorner, 53 + kCorner, c.w + 107 + kCorner, 60 + kCorner, RED),
            0);
        EXPECT_GT(
            CountColour(c.w + 20 + kCorner, 98 + kCorner, c.w + 107 + kCorner, 105 + kCorner, RED),
            0);
        // "hight score" is 11 characters: its red reaches past the box's width.
        const Box high = Extent(c.w + kCorner, 53 + kCorner, 639, 60 + kCorner, RED);
        EXPECT_GT(high.x2, c.w + 61 + kCorner);
        EXPECT_LE(high.x2, c.w + 107 + kCorner);
    }
}

TEST_F(GameScreenTest, HintStandsAtTwentyAndMaxYMinusSeventyInDoubleSize) {
    const int heights[] = {480, 350};
    for (int height : heights) {
        SCOPED_TRACE(height);
        HeadlessReset();
        Draw(height);
        const int top = height - 1 - 70;
        // Nothing else on the screen is white below the panel and left of x 300.
        const Box hint = Extent(0, 140, 300, height - 1, WHITE);
        EXPECT_GE(hint.x1, 20);
        EXPECT_GE(hint.y1, top);
        EXPECT_LE(hint.x2, 20 + 12 * 16 - 1);
        EXPECT_LE(hint.y2, top + 15);
        // Double size: the glyphs reach well past one 8-pixel row.
        EXPECT_GE(hint.y2 - hint.y1, 9);
        EXPECT_GE(hint.x2 - hint.x1, 150);
    }
}

TEST_F(GameScreenTest, LeavesTheGameViewportDarkGreyFillWhiteAndDoubleText) {
    Draw();
    EXPECT_EQ(getcolor(), WHITE);
    EXPECT_EQ(textheight("score"), 16);
    EXPECT_EQ(textwidth("score"), 80);
    bar(500, 300, 501, 301);
    EXPECT_EQ(ScreenPixel(510, 310), DARKGRAY);
    EXPECT_EQ(ScreenPixel(509, 309), BLACK);
    putpixel(-1, -1, GREEN);  // clipped at the viewport's corner
    EXPECT_EQ(ScreenPixel(9, 9), RED);
    putpixel(0, 0, GREEN);
    EXPECT_EQ(ScreenPixel(10, 10), GREEN);
}

// Status value text pixels, compared with the same text drawn by hand.
TEST_F(GameScreenTest, StatusValuesGoToFixedPlacesAndAreNotCut) {
    struct ValueCase {
        StatusValue which;
        Box bar;
        int textX, textY;
    };
    const ValueCase cases[] = {
        {StatusValue::Score, {421, 30, 458, 40}, 433, 31},
        {StatusValue::HighScore, {421, 68, 458, 78}, 433, 68},
        {StatusValue::SpeedLevel, {421, 112, 458, 122}, 433, 112},
    };
    for (const ValueCase& c : cases) {
        for (int height : {480, 350}) {
            SCOPED_TRACE(height);
            HeadlessReset();
            Draw(height);
            settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
            setfillstyle(SOLID_FILL, GREEN);  // the value selects its own fill
            DrawStatusValue(c.which, "12345");
            const Box area{c.bar.x1 + kCorner, c.bar.y1 + kCorner, 520 + kCorner,
                           c.bar.y2 + kCorner};
            const Picture got = Snapshot(area.x1, area.y1, area.x2, area.y2);
            EXPECT_EQ(ViewPixel(c.bar.x1, c.bar.y1), DARKGRAY);
            EXPECT_EQ(ViewPixel(c.bar.x2, c.bar.y2), DARKGRAY);
            // Five characters from x 433 run to 472, past the bar and the box.
            const Box text = Extent(area.x1, area.y1, area.x2, area.y2, WHITE);
            EXPECT_GT(text.x2, 461 + kCorner);
            EXPECT_GE(text.x1, c.textX + kCorner);

            HeadlessReset();
            Draw(height);
            settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
            setfillstyle(SOLID_FILL, DARKGRAY);
            bar(c.bar.x1, c.bar.y1, c.bar.x2, c.bar.y2);
            outtextxy(c.textX, c.textY, "12345");
            EXPECT_TRUE(SamePicture(got, Snapshot(area.x1, area.y1, area.x2, area.y2),
                                    area.x2 - area.x1 + 1));
        }
    }
}

class BoardViewTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        board.cells.fill(CellCode::Empty);
    }
    void TearDown() override {
        SetBoardPaintMemory(true);
        HeadlessTest::TearDown();
    }
    Board board{};
};

// A board with every code: a wall along row 20, a snake in row 3, food.
Board MixedBoard() {
    Board board{};
    board.cells.fill(CellCode::Empty);
    for (int x = 10; x <= 40; ++x)
        board.at(x, 20) = CellCode::Wall;
    for (int x = 3; x <= 6; ++x)
        board.at(x, 3) = CellCode::Snake;
    board.at(25, 30) = CellCode::Food;
    board.at(50, 40) = CellCode::Food;
    return board;
}

TEST_F(BoardViewTest, AnUnchangedBoardPaintsNothingAndAChangedCellOnlyItself) {
    StartGraphics();
    DrawGameScreen();
    board = MixedBoard();
    DrawBoard(board);
    ScreenShown();
    const uint64_t count = DrawingCount();
    DrawBoard(board);
    EXPECT_FALSE(ScreenDirty());
    EXPECT_EQ(DrawingCount(), count);

    // One step: a head cell appears in row 3, the tail's cell goes.
    const Picture before = Snapshot();
    board.at(7, 3) = CellCode::Snake;
    board.at(3, 3) = CellCode::Empty;
    DrawBoard(board);
    const Picture after = Snapshot();
    int changed = 0;
    for (size_t i = 0; i < after.size(); ++i)
        changed += after[i] != before[i] ? 1 : 0;
    EXPECT_EQ(changed, 2 * 49);
    EXPECT_EQ(CountColour(59, 27, 65, 33, GREEN), 49) << "cell (7, 3)";
    EXPECT_EQ(CountColour(27, 27, 33, 33, LIGHTGREEN), 49) << "cell (3, 3)";
    // Only the rows of row 3's cells, screen rows 27 to 33, are to be shown.
    std::array<RowBand, kMaxRowBands> bands{};
    ASSERT_EQ(ScreenChangedRows(bands.data()), 1);
    EXPECT_LE(bands[0].top, 27);
    EXPECT_GE(bands[0].bottom, 34);
    EXPECT_LE(bands[0].bottom - bands[0].top, 16);

    // The fill style is the last cell's colour, though that cell was skipped.
    bar(500, 300, 500, 300);
    EXPECT_EQ(ViewPixel(500, 300), LIGHTMAGENTA);
}

// What may come between two paints of the board. Each is played twice, with
// the painter's memory and with whole repaints, and the screens must match.
struct BetweenPaintsCase {
    const char* what;
    int screenHeight;
    bool touchesBoard;  // changes pixels of the board's cells by itself
    void (*between)(Board& board);
};

const BetweenPaintsCase kBetweenPaints[] = {
    {"nothing", 480, false, [](Board&) {}},
    {"a bar over a cell", 480, true,
     [](Board&) {
         setfillstyle(SOLID_FILL, RED);
         bar(74, 74, 76, 76);
     }},
    {"a pixel", 480, true, [](Board&) { putpixel(3, 3, WHITE); }},
    {"a line across the board", 480, true,
     [](Board&) {
         setcolor(WHITE);
         line(0, 100, 399, 130);
     }},
    {"text over the board", 480, true,
     [](Board&) {
         setcolor(WHITE);
         settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
         outtextxy(250, 270, "Game Over");
     }},
    {"cleardevice", 480, true, [](Board&) { cleardevice(); }},
    {"clearviewport", 480, true, [](Board&) { clearviewport(); }},
    {"a status value", 480, false, [](Board&) { DrawStatusValue(StatusValue::Score, "9"); }},
    {"the board painted in another viewport", 480, true,
     [](Board& board) {
         setviewport(60, 50, 639, 479, true);
         DrawBoard(board);
         setviewport(10, 10, 639, 479, true);
     }},
    {"graphics started again and the game screen drawn", 480, true,
     [](Board&) {
         StartGraphics();
         DrawGameScreen();
     }},
    {"the game screen drawn again", 480, true,
     [](Board&) {
         setviewport(0, 0, 639, 479, true);
         DrawGameScreen();
     }},
    {"another game's board", 480, false,
     [](Board& board) {
         board.cells.fill(CellCode::Empty);
         for (int y = 1; y <= kBoardRows; ++y)
             board.at(30, y) = CellCode::Wall;
     }},
    {"a short screen, a bar over the cut cells", 200, true,
     [](Board&) {
         setfillstyle(SOLID_FILL, WHITE);
         bar(0, 150, 399, 250);
     }},
};

TEST_F(BoardViewTest, WhateverDrawsBetweenPaintsTheBoardShowsAsAfterAWholeRepaint) {
    for (const BetweenPaintsCase& c : kBetweenPaints) {
        SCOPED_TRACE(c.what);
        auto play = [&c](bool memory, Picture* betweenBefore, Picture* betweenAfter) {
            HeadlessReset();
            SetBoardPaintMemory(memory);
            HeadlessSetScreenHeight(c.screenHeight);
            StartGraphics();
            DrawGameScreen();
            Board board = MixedBoard();
            DrawBoard(board);
            board.at(7, 3) = CellCode::Snake;
            board.at(3, 3) = CellCode::Empty;
            DrawBoard(board);
            if (betweenBefore != nullptr) *betweenBefore = Snapshot();
            c.between(board);
            if (betweenAfter != nullptr) *betweenAfter = Snapshot();
            // The next tick: a step, a meal, a cell below the short screen's edge.
            board.at(8, 3) = CellCode::Snake;
            board.at(4, 3) = CellCode::Empty;
            board.at(25, 30) = CellCode::Snake;
            board.at(12, 24) = CellCode::Food;
            DrawBoard(board);
            return Snapshot();
        };
        Picture before, after;
        const Picture withMemory = play(true, &before, &after);
        const Picture whole = play(false, nullptr, nullptr);
        const auto differ = std::mismatch(withMemory.begin(), withMemory.end(), whole.begin());
        if (differ.first != withMemory.end()) {
            const auto at = differ.first - withMemory.begin();
            ADD_FAILURE() << "pixel " << at % kScreenWidth << "," << at / kScreenWidth << " is "
                          << int(*differ.first) << ", a whole repaint gives "
                          << int(*differ.second);
        }
        if (c.touchesBoard) {
            // The case is worth its place: it changes what the board showed.
            bool touched = false;
            for (int y = 1 + kCorner; y < 320 + kCorner && !touched; ++y)
                for (int x = 1 + kCorner; x < 400 + kCorner && !touched; ++x)
                    touched = before[y * kScreenWidth + x] != after[y * kScreenWidth + x];
            EXPECT_TRUE(touched) << "the case leaves the board's pixels alone";
        }
    }
}

TEST_F(BoardViewTest, CornerCellsCoverTheirSevenBySevenSquares) {
    StartGraphics();
    DrawGameScreen();
    board.at(1, 1) = CellCode::Wall;
    board.at(50, 40) = CellCode::Food;
    DrawBoard(board);
    EXPECT_EQ(CountColour(11, 11, 17, 17, BLACK), 49);
    EXPECT_EQ(CountColour(403, 323, 409, 329, LIGHTMAGENTA), 49);
    // The lines between cells and the field's edge stay.
    EXPECT_EQ(ViewPixel(0, 0), LIGHTGREEN);
    EXPECT_EQ(ViewPixel(8, 4), RED);
    EXPECT_EQ(ViewPixel(4, 8), RED);
    EXPECT_EQ(ViewPixel(392, 316), RED);
    EXPECT_EQ(ViewPixel(400, 316), LIGHTGREEN);
    EXPECT_EQ(ViewPixel(396, 320), LIGHTGREEN);
    // Fill style left at the last cell's colour.
    bar(500, 300, 500, 300);
    EXPECT_EQ(ViewPixel(500, 300), LIGHTMAGENTA);
}

TEST_F(BoardViewTest, EachCodeHasItsColourAndCellsAreColumnMajor) {
    StartGraphics();
    DrawGameScreen();
    struct CellCase {
        int x, y;
        CellCode code;
        int colour;
    };
    const CellCase cases[] = {
        {2, 1, CellCode::Snake, GREEN},        {1, 2, CellCode::Food, LIGHTMAGENTA},
        {17, 23, CellCode::Wall, BLACK},       {23, 17, CellCode::Snake, GREEN},
        {30, 30, CellCode::Empty, LIGHTGREEN}, {50, 1, CellCode::Wall, BLACK},
    };
    for (const CellCase& c : cases)
        board.at(c.x, c.y) = c.code;
    // Byte (X-1)*40 + (Y-1): cell (2, 1) is byte 40.
    EXPECT_EQ(board.cells[40], CellCode::Snake);
    EXPECT_EQ(board.cells[1], CellCode::Food);
    DrawBoard(board);
    for (const CellCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const int left = (c.x - 1) * 8 + 1 + kCorner;
        const int top = (c.y - 1) * 8 + 1 + kCorner;
        EXPECT_EQ(CountColour(left, top, left + 6, top + 6, c.colour), 49);
    }
    // All other cells Empty: light green squares everywhere else.
    EXPECT_EQ(CountColour(11, 11, 409, 329, BLACK), 2 * 49);
}

TEST_F(BoardViewTest, BoardKeepsItsPlaceOnASmallerScreen) {
    HeadlessSetScreenHeight(350);
    StartGraphics();
    DrawGameScreen();
    board.at(50, 40) = CellCode::Snake;
    DrawBoard(board);
    EXPECT_EQ(CountColour(403, 323, 409, 329, GREEN), 49);
    // The frame has shrunk to 360 x 280; the outer cells lie beyond it.
    EXPECT_EQ(ScreenPixel(371, 90), RED);
    EXPECT_EQ(ScreenPixel(371, 91), LIGHTGREEN);
    EXPECT_EQ(ViewPixel(380, 100), LIGHTGREEN);
}

}  // namespace

// What the game shows, as the screen draws it (game/view.h): each call draws
// the same picture whatever drawing state it finds, and leaves the drawing
// state its contract names for whatever draws next.
#include <cstddef>

#include "game/board.h"
#include "game/view.h"
#include "platform/graphics.h"
#include "screen/game_screen.h"
#include "screen/startup.h"
#include "test_support.h"

namespace {

// A board of every code in turn, cell by cell; the last cell holds Food.
Board EveryCode() {
    Board board{};
    for (std::size_t i = 0; i < board.cells.size(); ++i)
        board.cells[i] = static_cast<CellCode>(i % 4);
    return board;
}

struct ViewCase {
    const char* name;
    void (*show)();
    // The state the call leaves, selected by hand.
    void (*leaves)();
};

void StatusValueStyle() {
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setcolor(WHITE);
    setfillstyle(SOLID_FILL, DARKGRAY);
}

const ViewCase kViewCases[] = {
    {"the board repainted", [] { DrawBoard(EveryCode()); },
     [] { setfillstyle(SOLID_FILL, LIGHTMAGENTA); }},
    {"the score", [] { DrawStatusValue(StatusValue::Score, "1234"); }, StatusValueStyle},
    {"the best line", [] { DrawStatusValue(StatusValue::HighScore, "00123 x"); }, StatusValueStyle},
    {"the speed level", [] { DrawStatusValue(StatusValue::SpeedLevel, "7"); }, StatusValueStyle},
    {"Game Over", [] { DrawGameOver(); },
     [] {
         settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
         setcolor(WHITE);
     }},
};

// Draws with whatever state is current, as the next screen would: a bar, a
// line and a text in the field.
void DrawNext() {
    bar(30, 200, 90, 230);
    line(100, 200, 160, 240);
    outtextxy(30, 250, "next 42");
}

// The game screen drawn, then every setting another screen may leave behind,
// a stroke font included.
void GameScreenInAnotherState() {
    HeadlessReset();
    StartGraphics();
    DrawGameScreen();
    setcolor(RED);
    setfillstyle(SOLID_FILL, MAGENTA);
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 4);
}

class ViewTest : public HeadlessTest {};

TEST_F(ViewTest, EachCallDrawsTheSameWhateverStateItFindsAndLeavesTheStateItNames) {
    for (const ViewCase& c : kViewCases) {
        SCOPED_TRACE(c.name);
        // As a game has it: the game screen drawn, its state in force.
        HeadlessReset();
        StartGraphics();
        DrawGameScreen();
        c.show();
        const Picture asInAGame = Snapshot();

        GameScreenInAnotherState();
        c.show();
        EXPECT_TRUE(SamePicture(Snapshot(), asInAGame)) << "the call took a setting it found";

        DrawNext();
        const Picture next = Snapshot();
        GameScreenInAnotherState();
        c.show();
        c.leaves();
        DrawNext();
        EXPECT_TRUE(SamePicture(next, Snapshot())) << "the call left another state";
    }
}

}  // namespace

// The game screen's still parts: the light green field in its red outline,
// the red grid, the three labelled boxes of the status panel and the hint
// line; the status values, written at fixed places inside the boxes; and the
// game-over caption.
#include "screen/game_screen.h"

#include "game/view.h"
#include "platform/graphics.h"
#include "screen/startup.h"

namespace {

constexpr int kFieldCorner = 10;

// One status box: a white double outline around a dark grey bar. `top` and
// `bottom` are the outer rectangle's rows; the inner ones sit one pixel in.
void DrawBox(int w, int tw, int top, int bottom) {
    setcolor(WHITE);
    rectangle(w + 19, top + 1, w + tw + 20, bottom - 1);
    rectangle(w + 18, top, w + tw + 21, bottom);
    bar(w + 20, top + 2, w + tw + 19, bottom - 2);
}

void DrawLabel(int x, int y, std::string_view text) {
    setcolor(RED);
    outtextxy(x, y, text);
}

}  // namespace

void DrawGameScreen() {
    const int w = Field.FieldWidth;
    const int h = Field.FieldHeight;

    // The whole screen black, the field light green in a red outline.
    setfillstyle(SOLID_FILL, LIGHTGREEN);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    setcolor(RED);
    clearviewport();
    rectangle(kFieldCorner - 1, kFieldCorner - 1, w + kFieldCorner + 1, h + kFieldCorner + 1);
    bar(kFieldCorner, kFieldCorner, w + kFieldCorner, h + kFieldCorner);
    setviewport(kFieldCorner, kFieldCorner, Field.MaxX, Field.MaxY, true);

    // Grid lines between the cells, across the whole field.
    for (int i = 1; i <= Field.Cols - 1; ++i)
        line(i * kCellSize, 0, i * kCellSize, h);
    for (int i = 1; i <= Field.Rows - 1; ++i)
        line(0, i * kCellSize, w, i * kCellSize);

    // The status panel: labels in red, boxes in white around dark grey bars.
    setfillstyle(SOLID_FILL, DARKGRAY);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    outtextxy(w + 20, 10, "score");
    const int th = textheight("score");
    const int tw = textwidth("score");
    DrawBox(w, tw, th + 19, 2 * th + 26);
    DrawLabel(w + 20, 2 * th + 37, "hight score");
    DrawBox(w, tw, 2 * th + 49, 3 * th + 56);
    DrawLabel(w + 20, 3 * th + 74, "speed level");
    DrawBox(w, tw, 5 * th + 69, 6 * th + 76);

    // The hint line near the bottom of the screen.
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
    setcolor(WHITE);
    outtextxy(10, Field.MaxY - 80, "\"Esc\" - quit");
}

void DrawStatusValue(StatusValue which, std::string_view text) {
    struct Place {
        int x1, y1, x2, y2, textX, textY;
    };
    constexpr Place kScore{421, 30, 458, 40, 433, 31};
    constexpr Place kHighScore{421, 68, 458, 78, 433, 68};
    constexpr Place kSpeedLevel{421, 112, 458, 122, 433, 112};
    const Place& place = which == StatusValue::Score       ? kScore
                         : which == StatusValue::HighScore ? kHighScore
                                                           : kSpeedLevel;
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setcolor(WHITE);
    setfillstyle(SOLID_FILL, DARKGRAY);
    bar(place.x1, place.y1, place.x2, place.y2);
    outtextxy(place.textX, place.textY, text);
}

void DrawGameOver() {
    cleardevice();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
    setcolor(WHITE);
    outtextxy(250, 270, "Game Over");
}

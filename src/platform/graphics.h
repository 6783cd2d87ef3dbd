// The drawing services: one screen of palette indices (0 to 15) that every
// screen of the game draws into, with a viewport, a current position, colours,
// fill and text styles. Backends only show the buffer (backend.h).
#pragma once

#include <cstdint>
#include <string_view>

// Driver request and results of initgraph / graphresult.
constexpr int DETECT = 0;
constexpr int grOk = 0;
constexpr int grNoInitGraph = -1;
constexpr int grNotDetected = -2;
constexpr int grFileNotFound = -3;
constexpr int grInvalidDriver = -4;
constexpr int grNoLoadMem = -5;
constexpr int grError = -11;

// Fill patterns, line styles and widths, text fonts and directions.
constexpr int EMPTY_FILL = 0;
constexpr int SOLID_FILL = 1;
constexpr int SOLID_LINE = 0;
constexpr int NORM_WIDTH = 1;
constexpr int DEFAULT_FONT = 0;
constexpr int SANS_SERIF_FONT = 3;
constexpr int GOTHIC_FONT = 4;
constexpr int HORIZ_DIR = 0;

// The standard 16-colour palette indices.
constexpr int BLACK = 0;
constexpr int GREEN = 2;
constexpr int RED = 4;
constexpr int MAGENTA = 5;
constexpr int DARKGRAY = 8;
constexpr int LIGHTGREEN = 10;
constexpr int LIGHTMAGENTA = 13;
constexpr int WHITE = 15;

// Largest screen the services know; a mode may use fewer rows.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// Starts graphics (again, if already active) on a cleared screen with the
// defaults: whole-screen viewport with clipping, position (0, 0), colour 15,
// SOLID_FILL in 15, solid 1-pixel lines, DEFAULT_FONT size 1. `driver` is
// DETECT on entry; `mode` receives the chosen mode; `path` names the driver
// directory ("" for the current one). Called at the top of every menu pass.
void initgraph(int* driver, int* mode, const char* path);
// Result of the last initgraph (or of a later setviewport given a rectangle
// that does not fit the screen: grError): grOk or a negative error code;
// reading it resets it to grOk.
int graphresult();
// Text for an error code of graphresult, e.g. "Graphics hardware not detected".
const char* grapherrormsg(int code);
// Leaves graphics; the buffer is no longer shown.
void closegraph();
// Largest x and y of the current mode, in screen pixels (639 and 479 on VGA).
int getmaxx();
int getmaxy();

// Whole screen to colour 0; position (0, 0). The viewport stays.
void cleardevice();
// Later coordinates are relative to (x1, y1); drawing is clipped to the
// rectangle (corners inclusive) when `clip` is true, and always to the screen.
// Position moves to (0, 0). A rectangle outside the screen or with swapped
// corners is ignored and graphresult gives grError.
void setviewport(int x1, int y1, int x2, int y2, bool clip);
// The viewport to colour 0; fill style unchanged; position (0, 0).
void clearviewport();

// Colour (0 to 15) of lines, rectangles and text.
void setcolor(int color);
int getcolor();
// Pattern (EMPTY_FILL or SOLID_FILL) and colour for bar; EMPTY_FILL paints 0.
void setfillstyle(int pattern, int color);
// Style, pattern and thickness of lines; only solid 1-pixel lines are drawn.
void setlinestyle(int style, unsigned pattern, int thickness);

// One pixel in viewport coordinates, clipped; the colour at a pixel.
void putpixel(int x, int y, int color);
int getpixel(int x, int y);
// A 1-pixel line in the current colour, both end points included.
void line(int x1, int y1, int x2, int y2);
// The outline of a rectangle in the current colour, corners included.
void rectangle(int x1, int y1, int x2, int y2);
// A filled rectangle in the fill style, no outline, both corners included.
void bar(int x1, int y1, int x2, int y2);

// Font (DEFAULT_FONT, SANS_SERIF_FONT, GOTHIC_FONT), direction (HORIZ_DIR) and
// size (1 to 10; a size outside is taken as the nearest). A stroke font that
// cannot be loaded falls back to DEFAULT_FONT size 1, silently; the stroke
// fonts are read from the current directory, else from the system's Hershey
// font directory, once, when settextstyle first needs them.
void settextstyle(int font, int direction, int size);
// Pixel height and width of `text` in the current text style.
int textheight(std::string_view text);
int textwidth(std::string_view text);
// The current position, in viewport coordinates.
void moveto(int x, int y);
int getx();
int gety();
// Text with its top-left corner at the current position, which then moves
// right by textwidth(text). Only glyph pixels change.
void outtext(std::string_view text);
// Text with its top-left corner at (x, y); the position does not move.
void outtextxy(int x, int y, std::string_view text);

// The screen buffer, kScreenWidth x kScreenHeight palette indices, row by row;
// for backends (to show it) and tests (to read pixels).
const uint8_t* ScreenPixels();
// A rectangle of screen pixels, corners inclusive.
struct ScreenArea {
    int x1, y1, x2, y2;
};
// The viewport and the area drawing may change (the viewport within the
// screen when clipping is on, else the screen), in screen pixels; for the
// text output, which records each text in the text layer (text_layer.h).
ScreenArea ViewportArea();
ScreenArea ClipArea();
// True while graphics are active (between initgraph and closegraph).
bool GraphicsActive();
// True when the buffer changed since the last ScreenShown().
bool ScreenDirty();
// Called by the waits once a backend has shown the buffer; forgets the rows
// written.
void ScreenShown();

// Screen rows [top, bottom), 0-based.
struct RowBand {
    int top;
    int bottom;
};
// Most bands ScreenChangedRows gives.
constexpr int kMaxRowBands = 8;
// Fills `bands` with up to kMaxRowBands bands, top to bottom and apart, that
// hold every screen row a drawing call wrote since the last ScreenShown() (all
// 480 rows after initgraph and cleardevice); returns how many (0 when none).
// The rows are kept in blocks of 8, so a band may hold a few rows more at its
// ends; runs of written blocks are joined into one band only when there are
// more than kMaxRowBands, across the narrowest gaps. Called by the waits before
// they show the buffer, so that a backend looks at those rows only.
int ScreenChangedRows(RowBand* bands);
// Counts the calls that wrote pixels, cleared the screen or set the viewport
// since the program started. A caller that remembers what it drew knows the
// screen still holds it while the count has not moved since its own drawing.
uint64_t DrawingCount();

#ifdef SNAKE_TEST_HOOKS
// Test hook (test builds only): the system directory searched for the stroke
// font files after the current one (nullptr: the default
// /usr/share/hershey-fonts). Also forgets the fonts loaded so far, so the next
// settextstyle looks them up again.
void SetStrokeFontDirectory(const char* dir);
#endif

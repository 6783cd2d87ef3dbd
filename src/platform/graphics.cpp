// The screen buffer and the drawing state behind graphics.h: start-up and
// error texts, viewport and clipping, current position, colours, pixels,
// lines, rectangles and bars, and the record of the rows written since the
// buffer was last shown. Text lives in text.cpp.
#include "platform/graphics.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <utility>

#include "platform/backend.h"
#include "platform/text_layer.h"

namespace {

// A rectangle of screen pixels, corners inclusive.
struct Rect {
    int x1, y1, x2, y2;
};

struct GraphState {
    bool active = false;
    int result = grOk;
    int maxX = kScreenWidth - 1;
    int maxY = kScreenHeight - 1;
    Rect view{0, 0, kScreenWidth - 1, kScreenHeight - 1};
    bool clipOn = true;
    // Where drawing may change pixels: the viewport within the screen when
    // clipping is on, else the screen.
    Rect clip{0, 0, kScreenWidth - 1, kScreenHeight - 1};
    int cpX = 0;
    int cpY = 0;
    uint8_t color = WHITE;
    uint8_t barColor = WHITE;  // what bar paints: 0 for EMPTY_FILL, else the fill colour
    bool dirty = false;
    uint64_t drawings = 0;  // DrawingCount
};

GraphState gGraph;
std::array<uint8_t, kScreenWidth * kScreenHeight> gScreen{};
// The screen rows written since the buffer was last shown, in blocks of 8:
// bit b stands for rows 8b to 8b + 7 (60 blocks of the 480 rows).
constexpr int kRowsPerBlock = 8;
static_assert(kScreenHeight % kRowsPerBlock == 0 && kScreenHeight / kRowsPerBlock <= 64);
uint64_t gBlocksWritten = 0;

inline uint64_t BlockBit(int y) {
    return uint64_t{1} << (static_cast<unsigned>(y) / kRowsPerBlock);
}

// Records a write to screen rows y1 to y2 (inclusive, on the screen). Hot:
// one word operation, whatever the height.
inline void RowsWritten(int y1, int y2) {
    const unsigned first = static_cast<unsigned>(y1) / kRowsPerBlock;
    const unsigned last = static_cast<unsigned>(y2) / kRowsPerBlock;
    gBlocksWritten |= (~uint64_t{0} >> (63 - last)) & (~uint64_t{0} << first);
    gGraph.dirty = true;
    ++gGraph.drawings;
}

void WholeScreenWritten() {
    RowsWritten(0, kScreenHeight - 1);
}

uint8_t PaletteIndex(int color) {
    return static_cast<uint8_t>(color & 15);
}

void UpdateClip() {
    const Rect screen{0, 0, gGraph.maxX, gGraph.maxY};
    if (!gGraph.clipOn) {
        gGraph.clip = screen;
        return;
    }
    gGraph.clip = Rect{std::max(gGraph.view.x1, screen.x1), std::max(gGraph.view.y1, screen.y1),
                       std::min(gGraph.view.x2, screen.x2), std::min(gGraph.view.y2, screen.y2)};
}

bool InClip(int sx, int sy) {
    return sx >= gGraph.clip.x1 && sx <= gGraph.clip.x2 && sy >= gGraph.clip.y1 &&
           sy <= gGraph.clip.y2;
}

// Fills the screen rectangle (x1, y1)-(x2, y2), already normalised, after
// clipping it once. Hot: the board repaints 2000 cells through it each tick.
inline void FillScreenRect(int x1, int y1, int x2, int y2, uint8_t color) {
    x1 = std::max(x1, gGraph.clip.x1);
    y1 = std::max(y1, gGraph.clip.y1);
    x2 = std::min(x2, gGraph.clip.x2);
    y2 = std::min(y2, gGraph.clip.y2);
    if (x1 > x2 || y1 > y2) return;
    RowsWritten(y1, y2);
    const int width = x2 - x1 + 1;
    uint8_t* row = gScreen.data() + y1 * kScreenWidth + x1;
    uint8_t* const end = gScreen.data() + y2 * kScreenWidth + x1;
    if (width >= 4 && width <= 16) {
        // Narrow rows (the board's 7-pixel cells) as two overlapping word
        // stores each, which is several times faster than a memset call.
        const uint64_t pattern = 0x0101010101010101ull * color;
        for (; row <= end; row += kScreenWidth) {
            if (width >= 8) {
                std::memcpy(row, &pattern, 8);
                std::memcpy(row + width - 8, &pattern, 8);
            } else {
                std::memcpy(row, &pattern, 4);
                std::memcpy(row + width - 4, &pattern, 4);
            }
        }
    } else {
        for (; row <= end; row += kScreenWidth)
            std::memset(row, color, width);
    }
}

// A vertical run at screen column `sx` from `sy1` to `sy2` (sy1 <= sy2).
void VerticalLine(int sx, int sy1, int sy2, uint8_t color) {
    if (sx < gGraph.clip.x1 || sx > gGraph.clip.x2) return;
    sy1 = std::max(sy1, gGraph.clip.y1);
    sy2 = std::min(sy2, gGraph.clip.y2);
    if (sy1 > sy2) return;
    uint8_t* p = gScreen.data() + sy1 * kScreenWidth + sx;
    for (int y = sy1; y <= sy2; ++y, p += kScreenWidth)
        *p = color;
    RowsWritten(sy1, sy2);
}

// Bresenham from (x1, y1) to (x2, y2) in screen coordinates, both ends drawn,
// each pixel clipped. The ends are put in a fixed order first, so a line and
// its reverse cover the same pixels.
void ScreenLine(int x1, int y1, int x2, int y2, uint8_t color) {
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    uint64_t blocks = 0;  // the blocks of the rows drawn in
    if (dx >= dy) {
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int yStep = y2 >= y1 ? 1 : -1;
        int err = dx / 2;
        for (int x = x1, y = y1; x <= x2; ++x) {
            if (InClip(x, y)) {
                gScreen[y * kScreenWidth + x] = color;
                blocks |= BlockBit(y);
            }
            err -= dy;
            if (err < 0) {
                y += yStep;
                err += dx;
            }
        }
    } else {
        if (y1 > y2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int xStep = x2 >= x1 ? 1 : -1;
        int err = dy / 2;
        for (int y = y1, x = x1; y <= y2; ++y) {
            if (InClip(x, y)) {
                gScreen[y * kScreenWidth + x] = color;
                blocks |= BlockBit(y);
            }
            err -= dx;
            if (err < 0) {
                x += xStep;
                err += dy;
            }
        }
    }
    if (blocks != 0) {
        gBlocksWritten |= blocks;
        gGraph.dirty = true;
        ++gGraph.drawings;
    }
}

// The screen comes from the backend, not from a driver file; "display" is
// the name a missing or invalid driver is reported under.
constexpr const char* kDriverName = "display";

}  // namespace

void initgraph(int* driver, int* mode, const char* path) {
    (void)driver;
    (void)path;  // nothing is loaded from the driver directory
    int maxX = kScreenWidth - 1;
    int maxY = kScreenHeight - 1;
    const int rc = BackendOpenScreen(&maxX, &maxY);
    if (rc != grOk) {
        gGraph.active = false;
        gGraph.result = rc;
        return;
    }
    gGraph.active = true;
    gGraph.result = grOk;
    gGraph.maxX = std::clamp(maxX, 0, kScreenWidth - 1);
    gGraph.maxY = std::clamp(maxY, 0, kScreenHeight - 1);
    gGraph.view = Rect{0, 0, gGraph.maxX, gGraph.maxY};
    gGraph.clipOn = true;
    UpdateClip();
    gGraph.cpX = 0;
    gGraph.cpY = 0;
    gGraph.color = WHITE;
    setfillstyle(SOLID_FILL, WHITE);
    gScreen.fill(0);
    WholeScreenWritten();
    TextLayerNewScreen();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    // Mode numbers by the number of rows: 200, 350 and 480.
    if (mode != nullptr) *mode = gGraph.maxY >= 479 ? 2 : (gGraph.maxY >= 349 ? 1 : 0);
}

int graphresult() {
    return std::exchange(gGraph.result, grOk);
}

const char* grapherrormsg(int code) {
    static const std::string kNotFound =
        std::string("Device driver file not found (") + kDriverName + ")";
    static const std::string kInvalid =
        std::string("Invalid device driver file (") + kDriverName + ")";
    switch (code) {
        case grOk:
            return "No error";
        case grNoInitGraph:
            return "Graphics not initialized";
        case grNotDetected:
            return "Graphics hardware not detected";
        case grFileNotFound:
            return kNotFound.c_str();
        case grInvalidDriver:
            return kInvalid.c_str();
        case grNoLoadMem:
            return "Not enough memory to load driver";
        default:
            return "Graphics error";
    }
}

void closegraph() {
    if (gGraph.active) BackendCloseScreen();
    gGraph.active = false;
}

int getmaxx() {
    return gGraph.maxX;
}
int getmaxy() {
    return gGraph.maxY;
}

void cleardevice() {
    gScreen.fill(0);
    WholeScreenWritten();
    TextLayerNewScreen();
    gGraph.cpX = 0;
    gGraph.cpY = 0;
}

void setviewport(int x1, int y1, int x2, int y2, bool clip) {
    if (x1 < 0 || y1 < 0 || x2 > gGraph.maxX || y2 > gGraph.maxY || x1 > x2 || y1 > y2) {
        gGraph.result = grError;
        return;
    }
    gGraph.view = Rect{x1, y1, x2, y2};
    gGraph.clipOn = clip;
    UpdateClip();
    gGraph.cpX = 0;
    gGraph.cpY = 0;
    // What was drawn in viewport coordinates now lies elsewhere.
    ++gGraph.drawings;
}

void clearviewport() {
    // The viewport itself is cleared, whether or not clipping is on.
    const Rect saved = gGraph.clip;
    gGraph.clip = Rect{0, 0, gGraph.maxX, gGraph.maxY};
    FillScreenRect(gGraph.view.x1, gGraph.view.y1, gGraph.view.x2, gGraph.view.y2, 0);
    gGraph.clip = saved;
    const Rect& v = gGraph.view;
    TextLayerErase(v.x1, v.y1, v.x2, v.y2);
    if (v.x1 == 0 && v.y1 == 0 && v.x2 == gGraph.maxX && v.y2 == gGraph.maxY) TextLayerNewScreen();
    gGraph.cpX = 0;
    gGraph.cpY = 0;
}

void setcolor(int color) {
    gGraph.color = PaletteIndex(color);
}
int getcolor() {
    return gGraph.color;
}

void setfillstyle(int pattern, int color) {
    // Any pattern other than EMPTY_FILL is painted solid.
    gGraph.barColor = pattern == EMPTY_FILL ? 0 : PaletteIndex(color);
}

void setlinestyle(int style, unsigned pattern, int thickness) {
    // Lines are always solid and one pixel wide.
    (void)style;
    (void)pattern;
    (void)thickness;
}

void putpixel(int x, int y, int color) {
    const int sx = gGraph.view.x1 + x;
    const int sy = gGraph.view.y1 + y;
    if (!InClip(sx, sy)) return;
    gScreen[sy * kScreenWidth + sx] = PaletteIndex(color);
    RowsWritten(sy, sy);
}

int getpixel(int x, int y) {
    const int sx = gGraph.view.x1 + x;
    const int sy = gGraph.view.y1 + y;
    if (sx < 0 || sy < 0 || sx > gGraph.maxX || sy > gGraph.maxY) return 0;
    return gScreen[sy * kScreenWidth + sx];
}

void line(int x1, int y1, int x2, int y2) {
    const int ox = gGraph.view.x1;
    const int oy = gGraph.view.y1;
    if (y1 == y2) {
        FillScreenRect(ox + std::min(x1, x2), oy + y1, ox + std::max(x1, x2), oy + y1,
                       gGraph.color);
        return;
    }
    if (x1 == x2) {
        VerticalLine(ox + x1, oy + std::min(y1, y2), oy + std::max(y1, y2), gGraph.color);
        return;
    }
    ScreenLine(ox + x1, oy + y1, ox + x2, oy + y2, gGraph.color);
}

void rectangle(int x1, int y1, int x2, int y2) {
    line(x1, y1, x2, y1);
    line(x2, y1, x2, y2);
    line(x2, y2, x1, y2);
    line(x1, y2, x1, y1);
}

void bar(int x1, int y1, int x2, int y2) {
    const int ox = gGraph.view.x1;
    const int oy = gGraph.view.y1;
    const Rect r{ox + std::min(x1, x2), oy + std::min(y1, y2), ox + std::max(x1, x2),
                 oy + std::max(y1, y2)};
    // The texts the bar paints over leave the text layer.
    const Rect& c = gGraph.clip;
    TextLayerErase(std::max(r.x1, c.x1), std::max(r.y1, c.y1), std::min(r.x2, c.x2),
                   std::min(r.y2, c.y2));
    FillScreenRect(r.x1, r.y1, r.x2, r.y2, gGraph.barColor);
}

ScreenArea ViewportArea() {
    return {gGraph.view.x1, gGraph.view.y1, gGraph.view.x2, gGraph.view.y2};
}
ScreenArea ClipArea() {
    return {gGraph.clip.x1, gGraph.clip.y1, gGraph.clip.x2, gGraph.clip.y2};
}

void moveto(int x, int y) {
    gGraph.cpX = x;
    gGraph.cpY = y;
}
int getx() {
    return gGraph.cpX;
}
int gety() {
    return gGraph.cpY;
}

const uint8_t* ScreenPixels() {
    return gScreen.data();
}
bool GraphicsActive() {
    return gGraph.active;
}
bool ScreenDirty() {
    return gGraph.dirty;
}
void ScreenShown() {
    gGraph.dirty = false;
    gBlocksWritten = 0;
}

int ScreenChangedRows(RowBand* bands) {
    // The runs of written blocks, top to bottom, in block numbers.
    constexpr int kMostRuns = kScreenHeight / kRowsPerBlock / 2;
    std::array<RowBand, kMostRuns> runs{};
    int count = 0;
    for (int b = 0; b < kScreenHeight / kRowsPerBlock; ++b) {
        if (((gBlocksWritten >> b) & 1) == 0) continue;
        if (count > 0 && runs[count - 1].bottom == b) {
            runs[count - 1].bottom = b + 1;
        } else {
            runs[count++] = RowBand{b, b + 1};
        }
    }
    // The widest gaps between runs separate the bands; runs across the others
    // join, when there are more runs than bands.
    std::array<int, kMostRuns> gapsWidestFirst{};  // gap i lies below run i
    const int gaps = std::max(count - 1, 0);
    std::iota(gapsWidestFirst.begin(), gapsWidestFirst.begin() + gaps, 0);
    auto width = [&runs](int gap) { return runs[gap + 1].top - runs[gap].bottom; };
    std::stable_sort(gapsWidestFirst.begin(), gapsWidestFirst.begin() + gaps,
                     [&width](int a, int b) { return width(a) > width(b); });
    std::array<bool, kMostRuns> separates{};
    for (int i = 0; i < std::min(gaps, kMaxRowBands - 1); ++i)
        separates[gapsWidestFirst[i]] = true;
    int bandCount = 0;
    for (int i = 0; i < count; ++i) {
        if (i == 0 || separates[i - 1]) bands[bandCount++].top = runs[i].top * kRowsPerBlock;
        bands[bandCount - 1].bottom = runs[i].bottom * kRowsPerBlock;
    }
    return bandCount;
}

uint64_t DrawingCount() {
    return gGraph.drawings;
}

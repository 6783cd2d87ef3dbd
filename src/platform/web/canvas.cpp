// The screen on the page's canvas: a copy of the frame last put there, the
// changed rows found against it within the rows written since, turned into
// RGBA and handed to the canvas run by run. The canvas keeps 640 x 480 pixels; the page scales it.
#include "platform/web/canvas.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/graphics.h"
#include "platform/palette.h"

// The page's side: the hooks it passed to the module (game.js, screen.js).
EM_JS(int, WebOpenCanvas, (), { return Module['page'].openCanvas() ? 1 : 0; });
EM_JS(void, WebHideCanvas, (), { Module['page'].hideCanvas(); });
EM_JS(void, WebPutRows, (const uint32_t* rgba, int top, int count),
      { Module['page'].putRows(rgba, top, count); });

namespace {

// Changed runs this close together go to the canvas as one.
constexpr int kJoinGap = 8;

constexpr std::array<uint32_t, 16> RgbaPalette() {
    // ImageData holds bytes R, G, B, A: as a little-endian word, 0xAABBGGRR.
    std::array<uint32_t, 16> rgba{};
    for (int i = 0; i < 16; ++i) {
        const uint32_t argb = kPaletteArgb[i];
        rgba[i] = 0xFF000000u | (argb & 0xFFu) << 16 | (argb & 0xFF00u) | (argb >> 16 & 0xFFu);
    }
    return rgba;
}
constexpr std::array<uint32_t, 16> kRgba = RgbaPalette();

struct Canvas {
    // The frame on the canvas, rows below its height held as black (index 0).
    std::array<uint8_t, kScreenWidth * kScreenHeight> shown{};
    // The canvas's pixels; the page reads the rows it is told to put.
    std::array<uint32_t, kScreenWidth * kScreenHeight> rgba{};
    // False until the first frame: the canvas starts blank, not black.
    bool filled = false;
};
Canvas gCanvas;

// Copies row `y` of the frame into the kept copy and its RGBA pixels.
void TakeRow(const uint8_t* pixels, int height, int y) {
    uint8_t* kept = gCanvas.shown.data() + y * kScreenWidth;
    if (y < height) {
        std::memcpy(kept, pixels + y * kScreenWidth, kScreenWidth);
    } else {
        std::memset(kept, 0, kScreenWidth);
    }
    uint32_t* out = gCanvas.rgba.data() + y * kScreenWidth;
    for (int x = 0; x < kScreenWidth; ++x)
        out[x] = kRgba[kept[x] & 15];
}

// Eight pixels at a time (the C library's memcmp goes byte by byte here).
uint64_t Word(const uint8_t* at) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

bool RowChanged(const uint8_t* pixels, int height, int y) {
    if (!gCanvas.filled) return true;
    const uint8_t* kept = gCanvas.shown.data() + y * kScreenWidth;
    const uint8_t* row = pixels + y * kScreenWidth;
    for (int x = 0; x < kScreenWidth; x += 8) {
        if (Word(kept + x) != (y < height ? Word(row + x) : 0)) return true;
    }
    return false;
}

}  // namespace

bool OpenCanvas() {
    return WebOpenCanvas() != 0;
}

void HideCanvas() {
    WebHideCanvas();
}

void PutFrame(const uint8_t* pixels, int height, const RowBand* bands, int count) {
    std::array<bool, kScreenHeight> changed{};
    // The first frame goes on the blank canvas whole.
    const RowBand all{0, kScreenHeight};
    if (!gCanvas.filled) {
        bands = &all;
        count = 1;
    }
    for (int b = 0; b < count; ++b) {
        for (int y = std::max(bands[b].top, 0); y < std::min(bands[b].bottom, kScreenHeight); ++y)
            changed[y] = RowChanged(pixels, height, y);
    }
    gCanvas.filled = true;
    int y = 0;
    while (y < kScreenHeight) {
        if (!changed[y]) {
            ++y;
            continue;
        }
        // One run: changed rows with gaps of fewer than kJoinGap rows between them.
        const int top = y;
        int bottom = y + 1;
        for (int next = bottom; next < kScreenHeight && next - bottom < kJoinGap; ++next) {
            if (changed[next]) bottom = next + 1;
        }
        for (int row = top; row < bottom; ++row)
            TakeRow(pixels, height, row);
        WebPutRows(gCanvas.rgba.data(), top, bottom - top);
        y = bottom;
    }
}

// Where the 640 x 480 picture lies in a window surface of any size, and the
// writing of its pixels there: a whole-number scale by repeating pixels, the
// largest 4:3 area that fits, filled as by a nearest-neighbour scale to the
// next whole multiple followed by one bilinear downscale, or, in a surface
// smaller than the picture, the whole picture averaged down over each surface
// pixel's share of it. Pure computation on 32-bit pixel rows; only the SDL
// backend's window and its tests use this header.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/sdl/changed_areas.h"

// One surface column's (or row's) source: picture columns (rows) `a`, `b`
// and `c`, `b` weighing `wb` / 256 and `c` `wc` / 256, `a` the rest. Where a
// tap is not needed it repeats `a` with weight 0.
struct ScaleTap {
    uint16_t a;
    uint16_t b;
    uint16_t c;
    uint16_t wb;
    uint16_t wc;
};

// The picture's place in a surface and, for each surface column and row of
// it, the picture pixels it shows.
struct PictureLayout {
    int width = 0;  // the surface's size in pixels
    int height = 0;
    // The surface rectangle of the picture, inside the surface.
    SDL_Rect picture{};
    // The whole-number scale, or 0 when the area is filled smoothly.
    int scale = 1;
    // Per picture column (row): the first and one past the last surface
    // column (row), relative to `picture`, whose pixels it goes into (for a
    // column no tap takes, those of its neighbours, so that the spans of an
    // area's first and last columns cover every surface column it reaches).
    std::array<int, 640> firstColumn{}, endColumn{};
    std::array<int, 480> firstRow{}, endRow{};
    // Smooth areas only: the taps of each surface column and row of `picture`.
    std::vector<ScaleTap> columnTaps, rowTaps;
};

// Works out the picture's place in a `width` x `height` surface: the largest
// 4:3 area that fits, centred, at a whole-number scale when that area is an
// exact multiple; with `wholeOnly` the largest whole-number scale that fits.
// A surface smaller than the picture shows all of it in the largest 4:3 area
// (at least 1 x 1), wholeOnly or not, never a part. Called by the window for
// every new surface size.
PictureLayout LayOutPicture(int width, int height, bool wholeOnly);

// Writes picture pixels of `frame` (640 x 480 palette indices) into a 32-bit
// surface (`pixels`, `pitch` bytes a row, 8 bits a colour channel) laid out
// as `layout`: every surface pixel that shows any pixel of `area`. `palette`
// holds the 16 colours in the surface's format. Called by the window after
// each upload and for a new surface.
void DrawPictureArea(const PictureLayout& layout, const uint8_t* frame,
                     const std::array<uint32_t, 16>& palette, void* pixels, int pitch,
                     const PictureArea& area);

// The surface rectangle that shows `area` of the picture, cut to the surface
// (w or h 0 when nothing of it shows). Called by the window's present.
SDL_Rect ShownRect(const PictureLayout& layout, const PictureArea& area);

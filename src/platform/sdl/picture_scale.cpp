// The picture's layout in a window surface and the writing of its pixels:
// whole-number scales repeat each pixel; larger sizes take, per surface column
// and row, the two picture pixels that a nearest-neighbour scale to the next
// whole multiple and a bilinear downscale from it would blend, and how much;
// smaller ones the up to three picture pixels each surface pixel covers.
#include "platform/sdl/picture_scale.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics.h"

namespace {

// The widest smooth area, in surface pixels (wider surfaces get bars).
constexpr int kMaxAreaWidth = 8192;

// The taps of the `out` surface pixels an axis of `in` picture pixels fills,
// at least as many: the picture scaled by nearest neighbour to `k` x `in` (k
// the smallest whole number with k x in >= out), then sampled bilinearly at
// each surface pixel's centre. Only where the two big pixels sampled come
// from different picture pixels is there anything to blend.
std::vector<ScaleTap> EnlargingTaps(int in, int out) {
    const int k = (out + in - 1) / in;
    const int64_t big = static_cast<int64_t>(k) * in;
    std::vector<ScaleTap> taps(out);
    for (int i = 0; i < out; ++i) {
        // The centre of surface pixel i in big pixels, less half a big pixel:
        // ((2i + 1) big / out - 1) / 2, kept as a fraction over 2 out.
        const int64_t num = std::max<int64_t>((2 * i + 1) * big - out, 0);
        const int64_t j = num / (2 * out);
        const int64_t frac = num % (2 * out);
        const auto a = static_cast<uint16_t>(j / k);
        const auto b = static_cast<uint16_t>(std::min(j + 1, big - 1) / k);
        const auto weight = static_cast<uint16_t>((frac * 256 + out) / (2 * out));
        taps[i] = a == b || weight == 0 ? ScaleTap{a, a, a, 0, 0} : ScaleTap{a, b, b, weight, 0};
    }
    return taps;
}

// The taps of the `out` surface pixels an axis of `in` picture pixels fills,
// fewer: each surface pixel the average of the picture pixels its share of
// the axis covers, by how much of each it covers. Down to half size a share
// covers at most three; below that the three at its middle stand for it.
std::vector<ScaleTap> ShrinkingTaps(int in, int out) {
    std::vector<ScaleTap> taps(out);
    // In units of 1 / out picture pixel: pixel p covers [p out, (p + 1) out),
    // surface pixel i the share [i in, (i + 1) in).
    for (int i = 0; i < out; ++i) {
        const int64_t lo = int64_t{i} * in;
        const int64_t hi = lo + in;
        int64_t first = lo / out;
        if ((hi - 1) / out - first > 2) first = (lo + hi) / 2 / out - 1;
        std::array<int64_t, 3> cover{};
        int64_t total = 0;
        for (int t = 0; t < 3; ++t) {
            const int64_t p = std::min<int64_t>(first + t, in - 1);
            cover[t] = std::max<int64_t>(0, std::min(hi, (p + 1) * out) - std::max(lo, p * out));
            if (first + t > in - 1) cover[t] = 0;
            total += cover[t];
        }
        const auto pixel = [&](int t) {
            return static_cast<uint16_t>(std::min<int64_t>(first + t, in - 1));
        };
        const auto wb = static_cast<uint16_t>((cover[1] * 256 + total / 2) / total);
        const auto wc = static_cast<uint16_t>((cover[2] * 256 + total / 2) / total);
        taps[i] =
            ScaleTap{pixel(0), wb > 0 ? pixel(1) : pixel(0), wc > 0 ? pixel(2) : pixel(0), wb, wc};
    }
    return taps;
}

std::vector<ScaleTap> AxisTaps(int in, int out) {
    return out >= in ? EnlargingTaps(in, out) : ShrinkingTaps(in, out);
}

// For each picture pixel of an axis, the first and one past the last surface
// pixel whose taps use it; a pixel no tap uses takes the first of the next
// used pixel and the end of the last one before it.
template <size_t N>
void SpansOfTaps(const std::vector<ScaleTap>& taps, std::array<int, N>& first,
                 std::array<int, N>& end) {
    const int none = static_cast<int>(taps.size());
    first.fill(none);
    end.fill(0);
    for (int i = 0; i < none; ++i) {
        for (const uint16_t p : {taps[i].a, taps[i].b, taps[i].c}) {
            first[p] = std::min(first[p], i);
            end[p] = std::max(end[p], i + 1);
        }
    }
    for (size_t p = N - 1; p-- > 0;)
        if (first[p] == none) first[p] = first[p + 1];
    for (size_t p = 1; p < N; ++p)
        if (end[p] == 0) end[p] = end[p - 1];
}

// `b` blended over `a` by weight / 256, each 8-bit channel on its own,
// rounded to the nearest.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
    if (weight == 0) return a;
    const uint32_t keep = 256 - weight;
    const uint32_t rb = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight + 0x800080u) >> 8;
    const uint32_t ga = ((a >> 8) & 0xFF00FFu) * keep + ((b >> 8) & 0xFF00FFu) * weight + 0x800080u;
    return (rb & 0xFF00FFu) | (ga & 0xFF00FF00u);
}

// The colour of a tap: `a`, `b` and `c` by their weights.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t c, const ScaleTap& t) {
    if (t.wc == 0) return Blend(a, b, t.wb);
    const uint32_t wa = 256 - t.wb - t.wc;
    const uint32_t rb =
        ((a & 0xFF00FFu) * wa + (b & 0xFF00FFu) * t.wb + (c & 0xFF00FFu) * t.wc + 0x800080u) >> 8;
    const uint32_t ga = ((a >> 8) & 0xFF00FFu) * wa + ((b >> 8) & 0xFF00FFu) * t.wb +
                        ((c >> 8) & 0xFF00FFu) * t.wc + 0x800080u;
    return (rb & 0xFF00FFu) | (ga & 0xFF00FF00u);
}

// The whole-number path: each picture pixel of the area as a scale x scale
// block, cut to the surface.
void DrawWhole(const PictureLayout& lay, const uint8_t* frame,
               const std::array<uint32_t, 16>& palette, uint8_t* pixels, int pitch,
               const PictureArea& area) {
    const int scale = lay.scale;
    const int x0 = std::max({area.left, 0, (-lay.picture.x + scale - 1) / scale});
    const int x1 = std::min(area.right, (lay.width - lay.picture.x) / scale);
    const int y0 = std::max({area.top, 0, (-lay.picture.y + scale - 1) / scale});
    const int y1 = std::min(area.bottom, (lay.height - lay.picture.y) / scale);
    if (x0 >= x1) return;
    const size_t rowBytes = static_cast<size_t>(x1 - x0) * scale * sizeof(uint32_t);
    const ptrdiff_t from = (static_cast<ptrdiff_t>(lay.picture.x) + x0 * scale) * 4;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* src = frame + y * kScreenWidth;
        uint8_t* first = pixels + static_cast<ptrdiff_t>(lay.picture.y + y * scale) * pitch;
        auto* dst = reinterpret_cast<uint32_t*>(first + from);
        // One scaled row: each source pixel `scale` times.
        if (scale == 1) {
            for (int x = x0; x < x1; ++x)
                *dst++ = palette[src[x] & 15];
        } else if (scale == 2) {
            for (int x = x0; x < x1; ++x, dst += 2) {
                const uint32_t v = palette[src[x] & 15];
                dst[0] = v;
                dst[1] = v;
            }
        } else {
            for (int x = x0; x < x1; ++x, dst += scale)
                std::fill_n(dst, scale, palette[src[x] & 15]);
        }
        // The same row again for the rest of the block.
        for (int r = 1; r < scale; ++r)
            std::memcpy(first + static_cast<ptrdiff_t>(r) * pitch + from, first + from, rowBytes);
    }
}

// The smooth path: the surface columns and rows that show the area, each
// pixel from its taps.
void DrawSmooth(const PictureLayout& lay, const uint8_t* frame,
                const std::array<uint32_t, 16>& palette, uint8_t* pixels, int pitch,
                const PictureArea& area) {
    const int c0 = lay.firstColumn[area.left];
    const int c1 = lay.endColumn[area.right - 1];
    const int r0 = lay.firstRow[area.top];
    const int r1 = lay.endRow[area.bottom - 1];
    if (c0 >= c1 || r0 >= r1) return;
    const size_t rowBytes = static_cast<size_t>(c1 - c0) * sizeof(uint32_t);
    // One picture row's colours along the surface columns c0 to c1.
    const ScaleTap* taps = lay.columnTaps.data();
    auto line = [&](int row, uint32_t* out) {
        const uint8_t* src = frame + row * kScreenWidth;
        for (int c = c0; c < c1; ++c) {
            const ScaleTap& t = taps[c];
            const uint32_t a = palette[src[t.a] & 15];
            *out++ = t.wb == 0 && t.wc == 0
                         ? a
                         : Mix(a, palette[src[t.b] & 15], palette[src[t.c] & 15], t);
        }
    };
    // The colours of the last three picture rows made along the columns, each
    // made once for all the surface rows that show it (the window lives on
    // one thread; kept out of the stack, which is probed page by page).
    static std::array<uint32_t, 3 * kMaxAreaWidth> lines;
    std::array<int, 3> held{-1, -1, -1};
    // The line of `row`, made in a slot that holds none of the rows in `keep`.
    auto lineOf = [&](int row, const ScaleTap& keep) -> const uint32_t* {
        for (int i = 0; i < 3; ++i)
            if (held[i] == row) return lines.data() + i * kMaxAreaWidth;
        int slot = 0;
        while (held[slot] == keep.a || held[slot] == keep.b || held[slot] == keep.c)
            ++slot;
        held[slot] = row;
        line(row, lines.data() + slot * kMaxAreaWidth);
        return lines.data() + slot * kMaxAreaWidth;
    };
    const ptrdiff_t from = (static_cast<ptrdiff_t>(lay.picture.x) + c0) * 4;
    for (int r = r0; r < r1; ++r) {
        const ScaleTap& t = lay.rowTaps[r];
        uint8_t* row = pixels + static_cast<ptrdiff_t>(lay.picture.y + r) * pitch + from;
        auto* dst = reinterpret_cast<uint32_t*>(row);
        // A surface row of one picture row is that row's colours; one of two
        // or three mixes them.
        const uint32_t* upper = lineOf(t.a, t);
        if (t.wb == 0 && t.wc == 0) {
            std::memcpy(dst, upper, rowBytes);
            continue;
        }
        const uint32_t* middle = lineOf(t.b, t);
        const uint32_t* lower = lineOf(t.c, t);
        for (int c = 0; c < c1 - c0; ++c)
            dst[c] = Mix(upper[c], middle[c], lower[c], t);
    }
}

}  // namespace

PictureLayout LayOutPicture(int width, int height, bool wholeOnly) {
    PictureLayout lay;
    lay.width = width;
    lay.height = height;
    const bool small = width < kScreenWidth || height < kScreenHeight;
    // The largest 4:3 area; kept within the taps' line buffers.
    int w = std::min({width, height * kScreenWidth / kScreenHeight, kMaxAreaWidth});
    int h = std::max(1, w * kScreenHeight / kScreenWidth);
    w = std::max(1, w);
    const int whole = std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
    if (!small && (wholeOnly || (w == whole * kScreenWidth && h == whole * kScreenHeight))) {
        lay.scale = whole;
        w = kScreenWidth * whole;
        h = kScreenHeight * whole;
        for (int x = 0; x < kScreenWidth; ++x) {
            lay.firstColumn[x] = x * whole;
            lay.endColumn[x] = (x + 1) * whole;
        }
        for (int y = 0; y < kScreenHeight; ++y) {
            lay.firstRow[y] = y * whole;
            lay.endRow[y] = (y + 1) * whole;
        }
    } else {
        lay.scale = 0;
        lay.columnTaps = AxisTaps(kScreenWidth, w);
        lay.rowTaps = AxisTaps(kScreenHeight, h);
        SpansOfTaps(lay.columnTaps, lay.firstColumn, lay.endColumn);
        SpansOfTaps(lay.rowTaps, lay.firstRow, lay.endRow);
    }
    lay.picture = {(width - w) / 2, (height - h) / 2, w, h};
    return lay;
}

void DrawPictureArea(const PictureLayout& layout, const uint8_t* frame,
                     const std::array<uint32_t, 16>& palette, void* pixels, int pitch,
                     const PictureArea& area) {
    const PictureArea cut{std::max(area.top, 0), std::min(area.bottom, kScreenHeight),
                          std::max(area.left, 0), std::min(area.right, kScreenWidth)};
    if (cut.top >= cut.bottom || cut.left >= cut.right) return;
    auto* bytes = static_cast<uint8_t*>(pixels);
    if (layout.scale > 0) {
        DrawWhole(layout, frame, palette, bytes, pitch, cut);
    } else {
        DrawSmooth(layout, frame, palette, bytes, pitch, cut);
    }
}

SDL_Rect ShownRect(const PictureLayout& layout, const PictureArea& area) {
    const PictureArea cut{std::max(area.top, 0), std::min(area.bottom, kScreenHeight),
                          std::max(area.left, 0), std::min(area.right, kScreenWidth)};
    SDL_Rect shown{0, 0, 0, 0};
    if (cut.top >= cut.bottom || cut.left >= cut.right) return shown;
    const SDL_Rect rect{layout.picture.x + layout.firstColumn[cut.left],
                        layout.picture.y + layout.firstRow[cut.top],
                        layout.endColumn[cut.right - 1] - layout.firstColumn[cut.left],
                        layout.endRow[cut.bottom - 1] - layout.firstRow[cut.top]};
    const SDL_Rect surface{0, 0, layout.width, layout.height};
    if (!SDL_IntersectRect(&rect, &surface, &shown)) shown = SDL_Rect{0, 0, 0, 0};
    return shown;
}

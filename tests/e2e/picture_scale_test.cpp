// The picture's layout and pixels in surfaces of any size, without a window:
// the place of the largest 4:3 area, the smooth fill checked against a
// nearest-neighbour enlargement really built and then sampled bilinearly (or,
// smaller than the picture, an average over each pixel's share), a changed
// area rewriting exactly the pixels that show it, and every grid line of a
// board still visible at the sizes of common screens and small windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics.h"
#include "platform/palette.h"
#include "platform/sdl/picture_scale.h"

namespace {

std::array<uint32_t, 16> Palette() {
    std::array<uint32_t, 16> palette{};
    std::copy(std::begin(kPaletteArgb), std::end(kPaletteArgb), palette.begin());
    return palette;
}

using Frame = std::vector<uint8_t>;

// A frame whose neighbouring pixels mostly differ: any shift or wrong weight
// shows in the comparison.
Frame RampFrame() {
    Frame frame(kScreenWidth * kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            frame[y * kScreenWidth + x] = static_cast<uint8_t>(1 + (x / 3 + 2 * y + x) % 15);
    return frame;
}

// A board: light green 7 x 7 cells between black lines one pixel wide, the
// lines at every multiple of 8, from 0 to 640 (480) and cut at the edge.
Frame GridFrame() {
    Frame frame(kScreenWidth * kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            frame[y * kScreenWidth + x] = x % 8 == 0 || y % 8 == 0 ? 0 : 10;
    return frame;
}

// A 32-bit surface of the given size, every pixel `fill`.
struct Surface {
    int w, h;
    std::vector<uint32_t> pixels;
    Surface(int width, int height, uint32_t fill)
        : w(width), h(height), pixels(static_cast<size_t>(width) * height, fill) {}
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
    void Draw(const PictureLayout& lay, const Frame& frame, const PictureArea& area) {
        DrawPictureArea(lay, frame.data(), Palette(), pixels.data(), w * 4, area);
    }
};

constexpr PictureArea kAll{0, kScreenHeight, 0, kScreenWidth};
constexpr uint32_t kMark = 0x00010203;

// The picture pixels of one axis that surface pixel `at` of `out` shows, with
// their weights (summing to 1): enlarged, a bilinear sample at the pixel's
// centre of the picture repeated to k x `in` pixels (k the smallest whole
// number with k x in >= out); shrunk, the picture pixels under the surface
// pixel's share of the axis, by how much of each it covers.
std::vector<std::pair<int, double>> AxisWeights(int at, int out, int in) {
    if (out < in) {
        const double lo = static_cast<double>(at) * in / out;
        const double hi = static_cast<double>(at + 1) * in / out;
        std::vector<std::pair<int, double>> weights;
        for (int p = static_cast<int>(std::floor(lo)); p < hi && p < in; ++p) {
            const double cover = std::min<double>(hi, p + 1) - std::max<double>(lo, p);
            if (cover > 0) weights.push_back({p, cover * out / in});
        }
        return weights;
    }
    const int k = (out + in - 1) / in;
    const int big = k * in;
    const double u = std::clamp((at + 0.5) * big / out - 0.5, 0.0, big - 1.0);
    const int b0 = static_cast<int>(std::floor(u));
    const double f = u - b0;
    return {{b0 / k, 1 - f}, {std::min(b0 + 1, big - 1) / k, f}};
}

// The colour channel `shift` of surface pixel (i, j) of the picture lying at
// `pic`, as AxisWeights along both axes give it.
double Reference(const Frame& frame, const SDL_Rect& pic, int i, int j, int shift) {
    double sum = 0;
    for (const auto& [x, wx] : AxisWeights(i, pic.w, kScreenWidth))
        for (const auto& [y, wy] : AxisWeights(j, pic.h, kScreenHeight))
            sum += wx * wy * ((kPaletteArgb[frame[y * kScreenWidth + x]] >> shift) & 0xFF);
    return sum;
}

// Compares the surface with the reference: the picture's pixels within 2 of
// it in each channel, and the bars (black, 0xFF000000) and `outside` kept.
std::string CompareWithReference(const Surface& s, const PictureLayout& lay, const Frame& frame,
                                 uint32_t outside) {
    const SDL_Rect& p = lay.picture;
    long wrong = 0;
    std::string first;
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            const bool inside = x >= p.x && y >= p.y && x < p.x + p.w && y < p.y + p.h;
            const uint32_t got = s.at(x, y);
            bool ok = got == outside;
            if (inside) {
                ok = true;
                for (const int shift : {0, 8, 16})
                    ok = ok && std::abs(((got >> shift) & 0xFF) -
                                        Reference(frame, p, x - p.x, y - p.y, shift)) <= 2.0;
            }
            if (ok) continue;
            if (++wrong == 1)
                first = " first at " + std::to_string(x) + "," + std::to_string(y) +
                        (inside ? " (picture)" : " (bar)");
        }
    }
    return wrong == 0 ? "" : std::to_string(wrong) + " wrong pixels" + first;
}

struct PlaceCase {
    const char* name;
    int w, h;
    bool wholeOnly;
    int scale;  // 0: smooth
    SDL_Rect picture;
};

class PlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceTest, LargestAreaCentred) {
    const PlaceCase& c = GetParam();
    const PictureLayout lay = LayOutPicture(c.w, c.h, c.wholeOnly);
    EXPECT_EQ(lay.scale, c.scale);
    EXPECT_EQ(lay.picture.x, c.picture.x);
    EXPECT_EQ(lay.picture.y, c.picture.y);
    EXPECT_EQ(lay.picture.w, c.picture.w);
    EXPECT_EQ(lay.picture.h, c.picture.h);
}

// Full screens of common laptops and desktops, a window of a whole multiple
// (the picture as before, pixel for pixel), the switch to whole numbers, and
// surfaces smaller than the picture, which show all of it, smaller, whole
// numbers or not.
const PlaceCase kPlaceCases[] = {
    {"laptop_1366x768", 1366, 768, false, 0, {171, 0, 1024, 768}},
    {"handheld_1280x800", 1280, 800, false, 0, {107, 0, 1066, 799}},
    {"laptop_1600x900", 1600, 900, false, 0, {200, 0, 1200, 900}},
    {"desktop_1920x1080", 1920, 1080, false, 0, {240, 0, 1440, 1080}},
    {"uhd_3840x2160", 3840, 2160, false, 0, {480, 0, 2880, 2160}},
    {"tall_1000x1400", 1000, 1400, false, 0, {0, 325, 1000, 750}},
    {"double_1280x960", 1280, 960, false, 2, {0, 0, 1280, 960}},
    {"double_with_bars", 1300, 1000, false, 0, {0, 12, 1300, 975}},
    {"whole_1366x768", 1366, 768, true, 1, {363, 144, 640, 480}},
    {"whole_1920x1080", 1920, 1080, true, 2, {320, 60, 1280, 960}},
    {"smaller_500x300", 500, 300, false, 0, {50, 0, 400, 300}},
    {"narrower_600x1000", 600, 1000, false, 0, {0, 275, 600, 450}},
    {"taller_500x700", 500, 700, false, 0, {0, 162, 500, 375}},
    {"smaller_whole_only", 400, 300, true, 0, {0, 0, 400, 300}},
    {"small_333x250", 333, 250, false, 0, {0, 0, 333, 249}},
    {"lower_only_640x479", 640, 479, true, 0, {1, 0, 638, 478}},
    {"tiny_1x1", 1, 1, false, 0, {0, 0, 1, 1}},
};
INSTANTIATE_TEST_SUITE_P(Sizes, PlaceTest, ::testing::ValuesIn(kPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

class SmoothTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(SmoothTest, MatchesEnlargementThenBilinearDownscale) {
    const PlaceCase& c = GetParam();
    const PictureLayout lay = LayOutPicture(c.w, c.h, false);
    ASSERT_EQ(lay.scale, 0);
    const Frame frame = RampFrame();
    Surface s(c.w, c.h, 0xFF000000);
    s.Draw(lay, frame, kAll);
    EXPECT_EQ(CompareWithReference(s, lay, frame, 0xFF000000), "");
}

TEST_P(SmoothTest, ChangedAreaRewritesExactlyThePixelsThatShowIt) {
    const PlaceCase& c = GetParam();
    const PictureLayout lay = LayOutPicture(c.w, c.h, false);
    Frame frame = RampFrame();
    // Two cells far apart, as a step's head and tail, and a one-pixel change
    // at the picture's corner.
    const PictureArea areas[] = {{50, 57, 100, 107}, {400, 407, 500, 507}, {479, 480, 639, 640}};
    for (const PictureArea& a : areas)
        for (int y = a.top; y < a.bottom; ++y)
            for (int x = a.left; x < a.right; ++x)
                frame[y * kScreenWidth + x] = 15;
    for (const PictureArea& a : areas) {
        // On a marked surface only the shown rectangle is written, all of it.
        Surface s(c.w, c.h, kMark);
        s.Draw(lay, frame, a);
        const SDL_Rect r = ShownRect(lay, a);
        ASSERT_GT(r.w, 0);
        ASSERT_GT(r.h, 0);
        long inside = 0;
        long outside = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                const bool in = x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
                (in ? inside : outside) += in == (s.at(x, y) == kMark);
            }
        EXPECT_EQ(inside, 0) << "pixels of the shown rectangle left unwritten, area at " << a.left
                             << "," << a.top;
        EXPECT_EQ(outside, 0) << "pixels outside the shown rectangle written";
    }
    // The old picture with the areas drawn over it is the new picture.
    Surface s(c.w, c.h, 0xFF000000);
    s.Draw(lay, RampFrame(), kAll);
    for (const PictureArea& a : areas)
        s.Draw(lay, frame, a);
    EXPECT_EQ(CompareWithReference(s, lay, frame, 0xFF000000), "");
}

TEST_P(SmoothTest, EveryGridLineStaysVisible) {
    const PlaceCase& c = GetParam();
    const PictureLayout lay = LayOutPicture(c.w, c.h, false);
    const Frame frame = GridFrame();
    Surface s(c.w, c.h, 0xFF000000);
    s.Draw(lay, frame, kAll);
    const SDL_Rect& p = lay.picture;
    // Through the middle of the first row of cells, each vertical line has a
    // pixel at most half as green as a cell; and the same down each column. A
    // picture shown smaller spreads a line over at most two pixels: the darker
    // holds at least half of its share.
    const double shown = std::min(1.0, p.w / static_cast<double>(kScreenWidth));
    const uint32_t most = shown >= 1 ? 0x80 : static_cast<uint32_t>(0xFF * (1 - shown / 2)) + 2;
    auto dark = [&](int x, int y) { return ((s.at(p.x + x, p.y + y) >> 8) & 0xFF) <= most; };
    const int midRow = (lay.firstRow[4] + lay.endRow[4]) / 2;
    const int midColumn = (lay.firstColumn[4] + lay.endColumn[4]) / 2;
    for (int line = 0; line < kScreenWidth; line += 8) {
        bool seen = false;
        for (int x = lay.firstColumn[line]; x < lay.endColumn[line]; ++x)
            seen = seen || dark(x, midRow);
        EXPECT_TRUE(seen) << "vertical line " << line;
    }
    for (int line = 0; line < kScreenHeight; line += 8) {
        bool seen = false;
        for (int y = lay.firstRow[line]; y < lay.endRow[line]; ++y)
            seen = seen || dark(midColumn, y);
        EXPECT_TRUE(seen) << "horizontal line " << line;
    }
    // Between the lines the cells stay light green in the middle.
    EXPECT_EQ(s.at(p.x + midColumn, p.y + midRow), kPaletteArgb[10]);
}

const PlaceCase kSmoothCases[] = {
    kPlaceCases[0],
    kPlaceCases[1],
    kPlaceCases[2],
    kPlaceCases[3],
    kPlaceCases[5],
    kPlaceCases[7],
    {"just_over_641x481", 641, 481, false, 0, {0, 0, 641, 480}},
    kPlaceCases[10],
    kPlaceCases[11],
    kPlaceCases[12],
    kPlaceCases[14],
    kPlaceCases[15],
};
INSTANTIATE_TEST_SUITE_P(Sizes, SmoothTest, ::testing::ValuesIn(kSmoothCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WholeScaleTest, ExactMultipleRepeatsEachPixel) {
    // A whole multiple, smooth or not, is the nearest-neighbour picture.
    for (const bool wholeOnly : {false, true}) {
        const PictureLayout lay = LayOutPicture(1920, 1440, wholeOnly);
        ASSERT_EQ(lay.scale, 3);
        const Frame frame = RampFrame();
        Surface s(1920, 1440, kMark);
        s.Draw(lay, frame, kAll);
        long wrong = 0;
        for (int y = 0; y < 1440; ++y)
            for (int x = 0; x < 1920; ++x)
                wrong += s.at(x, y) != kPaletteArgb[frame[(y / 3) * kScreenWidth + x / 3]];
        EXPECT_EQ(wrong, 0) << "whole only: " << wholeOnly;
    }
}

}  // namespace

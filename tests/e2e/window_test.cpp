// The desktop window's picture, read back from its window surface on SDL's
// offscreen driver (no display needed): the whole-number scale, the centring
// and black bars for each window size, resizes, and frames that change rows;
// and the joining of the changed areas that a present shows.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/sdl/changed_areas.h"
#include "platform/sdl/window.h"

namespace {

// The 32-bit pixel (x, y) of the window's surface, to mark it or read it.
uint32_t& SurfacePixel(SDL_Surface* surface, int x, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                       y * surface->pitch)[x];
}

// Set before the first test opens the window, so SDL starts on the offscreen
// driver and the backend accepts it.
class OffscreenEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SNAKE_ALLOW_OFFSCREEN", "1", 1);
        // The driver's own framebuffer, as an X window has the server's:
        // otherwise SDL shows the window through a texture of software GL,
        // whose threads' storage the leak checker cannot always walk.
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    }
};
const ::testing::Environment* const kOffscreen =
    ::testing::AddGlobalTestEnvironment(new OffscreenEnvironment);

// Colours of the test picture's corner blocks.
constexpr int kTopLeft = 12;
constexpr int kTopRight = 10;
constexpr int kBottomLeft = 9;
constexpr int kBottomRight = 14;
constexpr int kCheckerRow = 240;

// A picture with no black pixel, in which every pixel differs from its four
// neighbours, so any shift, stretch or bleed into the bars shows: a diagonal
// ramp of colours 1 to 15, 3x3 corner blocks, and a 1-pixel checker row of 15
// and 4.
void DrawTestPicture() {
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            putpixel(x, y, 1 + (x + 2 * y) % 15);
    const int corners[4][3] = {{0, 0, kTopLeft},
                               {kScreenWidth - 3, 0, kTopRight},
                               {0, kScreenHeight - 3, kBottomLeft},
                               {kScreenWidth - 3, kScreenHeight - 3, kBottomRight}};
    for (const auto& c : corners) {
        setfillstyle(SOLID_FILL, c[2]);
        bar(c[0], c[1], c[0] + 2, c[1] + 2);
    }
    for (int x = 0; x < kScreenWidth; ++x)
        putpixel(x, kCheckerRow, x % 2 == 0 ? WHITE : RED);
}

// Where the picture should lie in a window surface of the given size.
struct Placement {
    int scale;
    int x;  // surface column of picture column 0 (negative: cut off)
    int y;  // surface row of picture row 0
};

// A copy of the window surface's pixels in its own 32-bit format.
struct Grab {
    int w = 0;
    int h = 0;
    std::vector<uint32_t> pixels;
    std::array<uint32_t, 16> palette{};
    uint32_t black = 0;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
};

SDL_Window* TheWindow() {
    return SDL_GetWindowFromID(WindowId());
}

Grab GrabSurface() {
    Grab grab;
    SDL_Surface* surface = SDL_GetWindowSurface(TheWindow());
    if (surface == nullptr) {
        ADD_FAILURE() << "no window surface: " << SDL_GetError();
        return grab;
    }
    if (surface->format->BytesPerPixel != 4) {
        ADD_FAILURE() << "surface has " << int{surface->format->BytesPerPixel}
                      << " bytes a pixel; these checks read 4";
        return grab;
    }
    grab.w = surface->w;
    grab.h = surface->h;
    for (int i = 0; i < 16; ++i) {
        const uint32_t argb = kPaletteArgb[i];
        grab.palette[i] =
            SDL_MapRGB(surface->format, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    }
    grab.black = SDL_MapRGB(surface->format, 0, 0, 0);
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    grab.pixels.resize(static_cast<size_t>(grab.w) * grab.h);
    for (int y = 0; y < grab.h; ++y)
        std::memcpy(&grab.pixels[static_cast<size_t>(y) * grab.w],
                    static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch,
                    static_cast<size_t>(grab.w) * 4);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return grab;
}

// Compares every surface pixel with what the picture `frame` (640x480 palette
// indices) at `place` should put there: a scale x scale block of its palette
// colour for each source pixel, black everywhere else. Returns "" when all
// match, else the number of wrong pixels and the first few.
std::string CompareWithPicture(const Grab& grab, const uint8_t* frame, Placement place) {
    std::ostringstream out;
    long wrong = 0;
    for (int wy = 0; wy < grab.h; ++wy) {
        for (int wx = 0; wx < grab.w; ++wx) {
            const int dx = wx - place.x;
            const int dy = wy - place.y;
            const bool inside = dx >= 0 && dy >= 0 && dx < kScreenWidth * place.scale &&
                                dy < kScreenHeight * place.scale;
            int index = -1;
            uint32_t want = grab.black;
            if (inside) {
                index = frame[(dy / place.scale) * kScreenWidth + dx / place.scale];
                want = grab.palette[index];
            }
            const uint32_t got = grab.at(wx, wy);
            if (got == want) continue;
            if (++wrong <= 5) {
                out << " (" << wx << "," << wy << ") got 0x" << std::hex << got << " want 0x"
                    << want << std::dec;
                if (inside)
                    out << " [picture " << dx / place.scale << "," << dy / place.scale << " colour "
                        << index << "]";
                else
                    out << " [bar]";
            }
        }
    }
    if (wrong == 0) return "";
    return std::to_string(wrong) + " wrong pixels:" + out.str();
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        int driver = DETECT;
        int mode = 0;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), grOk) << SDL_GetError();
        ASSERT_NE(TheWindow(), nullptr);
        ASSERT_EQ(getmaxy() + 1, kScreenHeight);
        // These cases check the whole-number scales; the smooth fill of other
        // sizes has tests of its own.
        SetWholeScaleOnly(true);
    }

    // Resizes the window and lets the backend's wait take the window events,
    // as the game's waits would; no new frame is shown.
    static void Resize(int w, int h) {
        SDL_SetWindowSize(TheWindow(), w, h);
        BackendWait(BackendNowMicros() + 5000);
    }

    // Shows the rows drawn since the last show, as the game's waits do.
    static void Show() { ShowChangedScreen(); }

    static std::vector<uint8_t> Frame() {
        return {ScreenPixels(), ScreenPixels() + kScreenWidth * kScreenHeight};
    }
};

TEST_F(WindowTest, TestPictureHoldsItsCornersAndCheckerRow) {
    // The comparisons below take the buffer as truth: it must hold the picture.
    DrawTestPicture();
    EXPECT_EQ(getpixel(0, 0), kTopLeft);
    EXPECT_EQ(getpixel(kScreenWidth - 1, 0), kTopRight);
    EXPECT_EQ(getpixel(0, kScreenHeight - 1), kBottomLeft);
    EXPECT_EQ(getpixel(kScreenWidth - 1, kScreenHeight - 1), kBottomRight);
    EXPECT_EQ(getpixel(10, kCheckerRow), WHITE);
    EXPECT_EQ(getpixel(11, kCheckerRow), RED);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            ASSERT_NE(getpixel(x, y), BLACK) << x << "," << y;
}

struct SizeCase {
    const char* name;
    int before_w, before_h;  // size shown first, whose picture must not linger
    int w, h;
    Placement place;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.w << "x" << c.h;
}

class WindowSizeTest : public WindowTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(WindowSizeTest, ScalesCentresAndBlackensBars) {
    const SizeCase& c = GetParam();
    DrawTestPicture();
    const std::vector<uint8_t> frame = Frame();
    Resize(c.before_w, c.before_h);
    Show();
    {
        const Grab before = GrabSurface();
        ASSERT_EQ(before.w, c.before_w);
        ASSERT_EQ(before.h, c.before_h);
    }
    Resize(c.w, c.h);
    const Grab grab = GrabSurface();
    ASSERT_EQ(grab.w, std::max(c.w, kScreenWidth)) << "the window is 640 x 480 at least";
    ASSERT_EQ(grab.h, std::max(c.h, kScreenHeight));
    EXPECT_EQ(CompareWithPicture(grab, frame.data(), c.place), "");
}

// The window shows the picture at the largest whole scale that fits, centred;
// a window asked to be smaller than the picture keeps the picture's size.
const SizeCase kSizeCases[] = {
    {"exact", 1920, 1440, 640, 480, {1, 0, 0}},
    {"double", 1000, 700, 1280, 960, {2, 0, 0}},
    {"triple", 640, 480, 1920, 1440, {3, 0, 0}},
    {"one_with_bars", 1920, 1440, 1000, 700, {1, 180, 110}},
    {"two_with_bars", 1920, 1440, 1300, 1000, {2, 10, 20}},
    {"two_wide_bars", 640, 480, 1920, 1000, {2, 320, 20}},
    {"one_odd_bars", 1280, 960, 641, 481, {1, 0, 0}},
    {"smaller_keeps_the_minimum", 1920, 1440, 500, 300, {1, 0, 0}},
    {"narrow_tall", 1300, 1000, 600, 1000, {1, 0, 260}},
};
INSTANTIATE_TEST_SUITE_P(Sizes, WindowSizeTest, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, ResizesInTurnLeaveNoStalePicture) {
    // Growing, shrinking (to the picture's size, the window's minimum) and
    // growing again, without a new frame in between: each size shows only
    // the kept picture and black.
    DrawTestPicture();
    Show();
    const std::vector<uint8_t> frame = Frame();
    const struct {
        int w, h;
        Placement place;
    } steps[] = {
        {1920, 1440, {3, 0, 0}},    {500, 300, {1, 0, 0}},  {1300, 1000, {2, 10, 20}},
        {1000, 700, {1, 180, 110}}, {1280, 960, {2, 0, 0}}, {640, 480, {1, 0, 0}},
    };
    for (const auto& s : steps) {
        Resize(s.w, s.h);
        const Grab grab = GrabSurface();
        ASSERT_EQ(grab.w, std::max(s.w, kScreenWidth));
        ASSERT_EQ(grab.h, std::max(s.h, kScreenHeight));
        EXPECT_EQ(CompareWithPicture(grab, frame.data(), s.place), "") << s.w << "x" << s.h;
    }
}

TEST_F(WindowTest, FrameChangingOneRowUpdatesOnlyThatRow) {
    Resize(1300, 1000);
    DrawTestPicture();
    Show();
    const Placement place{2, 10, 20};
    ASSERT_EQ(CompareWithPicture(GrabSurface(), Frame().data(), place), "");

    // Marks on the surface in an unchanged row and in a bar: a frame that
    // rewrites only its changed rows leaves them.
    SDL_Surface* surface = SDL_GetWindowSurface(TheWindow());
    ASSERT_NE(surface, nullptr);
    const uint32_t mark = SDL_MapRGB(surface->format, 1, 2, 3);
    auto pixel = [surface](int x, int y) -> uint32_t& { return SurfacePixel(surface, x, y); };
    const int markedRow = 20 + 300 * 2;
    pixel(10 + 5, markedRow) = mark;
    pixel(3, 500) = mark;

    setcolor(WHITE);
    line(0, 100, kScreenWidth - 1, 100);
    Show();
    const Grab grab = GrabSurface();
    EXPECT_EQ(grab.at(10 + 5, markedRow), mark) << "an unchanged row was rewritten";
    EXPECT_EQ(grab.at(3, 500), mark) << "a bar was rewritten";
    for (int r = 0; r < 2; ++r)
        for (int x = 0; x < kScreenWidth * 2; ++x)
            ASSERT_EQ(grab.at(10 + x, 20 + 100 * 2 + r), grab.palette[WHITE]) << x << "," << r;

    // Without the marks, the surface is exactly the new frame.
    pixel(10 + 5, markedRow) = grab.palette[ScreenPixels()[300 * kScreenWidth + 2]];
    pixel(3, 500) = grab.black;
    EXPECT_EQ(CompareWithPicture(GrabSurface(), Frame().data(), place), "");
}

TEST_F(WindowTest, ChangedCellsRewriteOnlyTheirOwnColumnsAndRows) {
    Resize(1300, 1000);
    DrawTestPicture();
    Show();
    const Placement place{2, 10, 20};
    SDL_Surface* surface = SDL_GetWindowSurface(TheWindow());
    ASSERT_NE(surface, nullptr);
    const uint32_t mark = SDL_MapRGB(surface->format, 1, 2, 3);
    auto pixel = [surface](int x, int y) -> uint32_t& { return SurfacePixel(surface, x, y); };
    // Marks beside the cells in their own rows, and in a row between them.
    const struct {
        int x, y;  // picture pixel
    } marks[] = {{20, 52}, {600, 52}, {300, 402}, {300, 200}};
    for (const auto& m : marks)
        pixel(place.x + m.x * 2, place.y + m.y * 2) = mark;

    // Two 7 x 7 cells far apart, as a step's head and tail.
    setfillstyle(SOLID_FILL, WHITE);
    bar(100, 50, 106, 56);
    bar(500, 400, 506, 406);
    Show();
    const Grab grab = GrabSurface();
    for (const auto& m : marks)
        EXPECT_EQ(grab.at(place.x + m.x * 2, place.y + m.y * 2), mark) << m.x << "," << m.y;
    for (const int x : {100, 106, 500, 506})
        EXPECT_EQ(grab.at(place.x + x * 2 + 1, place.y + (x < 300 ? 56 : 406) * 2 + 1),
                  grab.palette[WHITE])
            << x;

    // Without the marks, the surface is exactly the new frame.
    for (const auto& m : marks)
        pixel(place.x + m.x * 2, place.y + m.y * 2) =
            grab.palette[ScreenPixels()[m.y * kScreenWidth + m.x]];
    EXPECT_EQ(CompareWithPicture(GrabSurface(), Frame().data(), place), "");
}

// Changed pixels at the ends of a row and on either side of the 8-column
// words and 32-column blocks the changed columns are looked for in: each row's rewrite takes in
// the changed columns and stops at them, its neighbours' marks stay.
TEST_F(WindowTest, ChangedColumnsAreFoundExactlyAtEveryWordEdge) {
    const struct {
        const char* what;
        std::vector<int> columns;
    } cases[] = {
        {"first column", {0}},
        {"last of the first word", {7}},
        {"first of the second word", {8}},
        {"last column", {639}},
        {"first of the last word", {632}},
        {"last of the next-to-last word", {631}},
        {"two far apart", {7, 632}},
        {"two in one word", {9, 14}},
        {"last of the first block", {31}},
        {"first of the second block", {32}},
        {"last of the next-to-last block", {607}},
        {"first of the last block", {608}},
        {"two in one block", {33, 62}},
    };
    Resize(1300, 1000);
    const Placement place{2, 10, 20};
    constexpr int kRow = 100;
    for (const auto& c : cases) {
        DrawTestPicture();
        Show();
        SDL_Surface* surface = SDL_GetWindowSurface(TheWindow());
        ASSERT_NE(surface, nullptr);
        const uint32_t mark = SDL_MapRGB(surface->format, 1, 2, 3);
        const int y = place.y + kRow * 2;
        // A mark on the surface on each side of the changed span, on the
        // near half of the pixel beside it.
        const auto [first, last] = std::minmax_element(c.columns.begin(), c.columns.end());
        std::vector<int> marked;
        if (*first > 0) marked.push_back(place.x + (*first - 1) * 2 + 1);
        if (*last < kScreenWidth - 1) marked.push_back(place.x + (*last + 1) * 2);
        for (const int wx : marked)
            SurfacePixel(surface, wx, y) = mark;

        for (const int x : c.columns)
            putpixel(x, kRow, ScreenPixels()[kRow * kScreenWidth + x] == WHITE ? RED : WHITE);
        Show();
        const Grab grab = GrabSurface();
        for (const int wx : marked)
            EXPECT_EQ(grab.at(wx, y), mark) << c.what << ": rewritten beside, at " << wx;
        for (const int x : c.columns)
            EXPECT_EQ(grab.at(place.x + x * 2, y),
                      grab.palette[ScreenPixels()[kRow * kScreenWidth + x]])
                << c.what << ": column " << x << " not rewritten";

        // Without the marks, the surface is exactly the new frame.
        for (const int wx : marked)
            SurfacePixel(surface, wx, y) =
                grab.palette[ScreenPixels()[kRow * kScreenWidth + (wx - place.x) / 2]];
        EXPECT_EQ(CompareWithPicture(GrabSurface(), Frame().data(), place), "") << c.what;
    }
}

TEST_F(WindowTest, RowsBelowTheShownHeightAreBlack) {
    Resize(1280, 960);
    DrawTestPicture();
    Show();
    const RowBand all{0, kScreenHeight};
    BackendShow(ScreenPixels(), 200, &all, 1);
    std::vector<uint8_t> expected = Frame();
    std::fill(expected.begin() + 200 * kScreenWidth, expected.end(), BLACK);
    EXPECT_EQ(CompareWithPicture(GrabSurface(), expected.data(), {2, 0, 0}), "");
}

// Rows past the height are opaque black, as every palette colour is opaque:
// SDL blends a surface with an alpha channel when blitting it, so a clear
// (zero-alpha) row would leave the old picture showing through.
TEST(ConvertFrameTest, PaletteRowsThenOpaqueBlackAtThePitch) {
    std::vector<uint8_t> frame(kScreenWidth * kScreenHeight);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(i * 7 % 16);
    // A pitch wider than a row: the padding must stay untouched.
    constexpr int kPitchWords = kScreenWidth + 3;
    constexpr uint32_t kPad = 0x12345678;
    std::vector<uint32_t> out(static_cast<size_t>(kPitchWords) * kScreenHeight, kPad);
    ConvertFrame(frame.data(), 300, out.data(), kPitchWords * 4);
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const uint32_t want = kPaletteArgb[y < 300 ? frame[y * kScreenWidth + x] : BLACK];
            ASSERT_EQ(out[y * kPitchWords + x], want) << x << "," << y;
        }
        for (int x = kScreenWidth; x < kPitchWords; ++x)
            ASSERT_EQ(out[y * kPitchWords + x], kPad) << x << "," << y;
    }
}

struct AreasCase {
    const char* what;
    std::vector<PictureArea> added;
    std::vector<PictureArea> shown;
};

TEST(ChangedAreasTest, AreasCloseInRowsJoinAndTooManyLoseTheirClosestGap) {
    std::vector<PictureArea> spread;  // nine cells 32 rows apart; two of them 10
    for (int i = 0; i < 9; ++i) {
        const int top = i * 40 + (i == 5 ? -22 : 0);
        spread.push_back({top, top + 8, 16 * i, 16 * i + 7});
    }
    std::vector<PictureArea> spreadShown;
    for (int i = 0; i < 9; ++i) {
        if (i == 5) continue;
        spreadShown.push_back(spread[i]);
    }
    spreadShown[4] = {spread[4].top, spread[5].bottom, spread[4].left, spread[5].right};
    const AreasCase cases[] = {
        {"one cell", {{27, 34, 57, 64}}, {{27, 34, 57, 64}}},
        {"head and tail far apart",
         {{11, 18, 9, 16}, {323, 330, 401, 408}},
         {{11, 18, 9, 16}, {323, 330, 401, 408}}},
        {"the lower one first",
         {{323, 330, 401, 408}, {11, 18, 9, 16}},
         {{11, 18, 9, 16}, {323, 330, 401, 408}}},
        {"cells one grid line apart", {{27, 34, 57, 64}, {35, 42, 57, 64}}, {{27, 42, 57, 64}}},
        {"seven rows between", {{27, 34, 57, 64}, {41, 48, 9, 16}}, {{27, 48, 9, 64}}},
        {"eight rows between",
         {{27, 34, 57, 64}, {42, 49, 9, 16}},
         {{27, 34, 57, 64}, {42, 49, 9, 16}}},
        {"same rows, far columns", {{27, 34, 9, 16}, {27, 34, 401, 408}}, {{27, 34, 9, 408}}},
        {"a third joining two", {{10, 20, 0, 5}, {40, 50, 0, 5}, {22, 36, 3, 9}}, {{10, 50, 0, 9}}},
        {"more than eight", spread, spreadShown},
    };
    for (const AreasCase& c : cases) {
        SCOPED_TRACE(c.what);
        ChangedAreas changed;
        for (const PictureArea& area : c.added)
            AddChangedArea(changed, area);
        const std::vector<PictureArea> shown(changed.areas.begin(),
                                             changed.areas.begin() + changed.count);
        EXPECT_TRUE(shown == c.shown);
        EXPECT_LE(changed.count, kMaxShownAreas);
    }
}

TEST(ConvertFrameTest, ShortFrameBlitsBlackOverAnOldPicture) {
    // The path of a window surface that is not 32 bits a pixel: the ARGB copy
    // scaled onto a 16-bit surface still holding an old white picture.
    SDL_Surface* staging = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32,
                                                          SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth * 2, kScreenHeight * 2, 16,
                                                         SDL_PIXELFORMAT_RGB565);
    ASSERT_NE(staging, nullptr);
    ASSERT_NE(target, nullptr);
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 255, 255, 255));
    std::vector<uint8_t> frame(kScreenWidth * kScreenHeight, RED);
    ConvertFrame(frame.data(), 100, static_cast<uint32_t*>(staging->pixels), staging->pitch);
    ASSERT_EQ(SDL_BlitScaled(staging, nullptr, target, nullptr), 0) << SDL_GetError();
    const auto at = [target](int x, int y) {
        return reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(target->pixels) +
                                                 y * target->pitch)[x];
    };
    const uint32_t red = SDL_MapRGB(target->format, 0xAA, 0, 0);
    const uint32_t black = SDL_MapRGB(target->format, 0, 0, 0);
    EXPECT_EQ(at(0, 0), red);
    EXPECT_EQ(at(kScreenWidth * 2 - 1, 199), red);
    EXPECT_EQ(at(0, 200), black);
    EXPECT_EQ(at(kScreenWidth * 2 - 1, kScreenHeight * 2 - 1), black);
    SDL_FreeSurface(staging);
    SDL_FreeSurface(target);
}

}  // namespace

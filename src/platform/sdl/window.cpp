// The desktop window: SDL video start-up on the first initgraph, one window for
// the whole run, and the picture written straight into its window surface (on
// Wayland a surface of our own in shared-memory buffers: wayland_present):
// palette lookup and scale in one pass (picture_scale), letterboxed in black,
// only changed areas rewritten and shown.
#include "platform/sdl/window.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics.h"
#include "platform/icon_picture.h"
#include "platform/sdl/changed_areas.h"
#include "platform/sdl/compose_cache.h"
#include "platform/sdl/picture_scale.h"
#include "platform/sdl/test_hooks.h"
#include "platform/sdl/wayland_present.h"
#include "platform/sdl/x11_desktop.h"

namespace {

constexpr PictureArea kWholePicture{0, kScreenHeight, 0, kScreenWidth};

// The desktop entry's name (its file name without ".desktop"): the window's
// Wayland app id and X class, by which docks and task bars match the window
// to the entry's name and icon.
constexpr const char* kDesktopEntryName = "wriggle";

// The icon's size in pixels as the window hands it to the window manager.
constexpr int kIconSize = 64;

struct Window {
    SDL_Window* window = nullptr;
    // The window surface the layout was worked out for.
    SDL_Surface* surface = nullptr;
    PictureLayout layout;
    // Whole-number scales only (the player's switch), instead of the
    // smoothly filled largest area.
    bool wholeOnly = false;
    // Full screen made by covering the display with the window itself (no
    // window manager runs), and the window's place before it.
    bool ownFullScreen = false;
    SDL_Rect windowedPlace{};
    // The palette in the surface's own 32-bit pixel format.
    std::array<uint32_t, 16> palette{};
    // The picture is drawn in a surface of our own and shown in buffers of
    // our own (wayland_present), not in SDL's window surface.
    bool ownPresent = false;
    // For surfaces of another depth: the ARGB picture, blitted scaled.
    SDL_Surface* staging = nullptr;
    // The frame in the surface, rows below its height held as black (index 0).
    std::array<uint8_t, kScreenWidth * kScreenHeight> lastFrame{};
    // Picture areas written into the surface but not yet shown.
    ChangedAreas pending;
    // The whole window is to be shown at the next present (new surface, bars).
    bool wholePending = false;
    // A frame of the program's has been uploaded: before it the surface holds
    // only black, which is never shown, so the first picture on the screen is
    // the program's first frame.
    bool framed = false;
};
Window gWin;

// SDL's drivers that show nothing; a run on them has no display.
bool InvisibleDriver(std::string_view name) {
    return name == "offscreen" || name == "dummy";
}

// True when the runtime directory holds the session bus's socket, where the
// D-Bus library looks when no address is given.
bool SessionBusInRuntimeDir() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr) return false;
    struct stat info;
    return stat((std::string(runtime) + "/bus").c_str(), &info) == 0;
}

// The largest whole-number scale at which the picture fits the desktop's
// work area, with `ratio` pixels to a point (the window's size is asked in
// points, the picture counts pixels).
int DesktopScale(double ratio) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return std::max(1, std::min(static_cast<int>(usable.w * ratio) / kScreenWidth,
                                static_cast<int>(usable.h * ratio) / kScreenHeight));
}

// Keeps the window from being made smaller than the picture's 640 x 480
// pixels (`ratio` pixels to a point) where the desktop's work area holds that
// much; on a smaller one the window may take any size, and the picture is
// shown smaller, whole.
void SetMinimumSize(SDL_Window* window, double ratio) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
    const int w = static_cast<int>(std::ceil(kScreenWidth / ratio));
    const int h = static_cast<int>(std::ceil(kScreenHeight / ratio));
    if (usable.w >= w && usable.h >= h) SDL_SetWindowMinimumSize(window, w, h);
}

// Opens the window at the largest whole-number scale that fits, in the
// display's own pixels: on a scaled desktop a point holds more than one.
SDL_Window* OpenSizedWindow() {
    const int scale = DesktopScale(1.0);
    SDL_Window* window = SDL_CreateWindow("Wriggle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          kScreenWidth * scale, kScreenHeight * scale,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) return nullptr;
    int points = 0;
    int pixels = 0;
    int h = 0;
    SDL_GetWindowSize(window, &points, &h);
    SDL_GetWindowSizeInPixels(window, &pixels, &h);
    const double ratio = points > 0 ? static_cast<double>(pixels) / points : 1.0;
    if (points > 0 && pixels != points) {
        // Sized anew in points that make a whole multiple of pixels.
        const int fine = DesktopScale(ratio);
        const int w = static_cast<int>(kScreenWidth * fine / ratio);
        if (w * ratio == kScreenWidth * fine)
            SDL_SetWindowSize(window, w, static_cast<int>(kScreenHeight * fine / ratio));
    }
    SetMinimumSize(window, ratio);
    return window;
}

// Hands the window manager the program's icon.
void SetIcon(SDL_Window* window) {
    std::vector<uint32_t> pixels = DrawIcon(kIconSize);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kIconSize, kIconSize, 32,
                                                           kIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

bool FourBytes(const SDL_Surface* surface) {
    return surface->format->BytesPerPixel == 4;
}

// The first and one past the last column where two rows differ; {0, 0} when
// they do not.
struct Columns {
    int left, right;
};
// The bits where eight columns of two rows differ, as one word.
uint64_t WordDiff(const uint8_t* a, const uint8_t* b, int at) {
    uint64_t wa;
    uint64_t wb;
    std::memcpy(&wa, a + at, sizeof wa);
    std::memcpy(&wb, b + at, sizeof wb);
    return wa ^ wb;
}
constexpr int kWordColumns = sizeof(uint64_t);
constexpr int kBlockColumns = 4 * kWordColumns;
// True when 32 columns from `at` are the same in both rows.
bool SameBlock(const uint8_t* a, const uint8_t* b, int at) {
    return (WordDiff(a, b, at) | WordDiff(a, b, at + 8) | WordDiff(a, b, at + 16) |
            WordDiff(a, b, at + 24)) == 0;
}
// The columns of a word's difference bits before its first and after its
// last differing column.
int ColumnsBeforeFirst(uint64_t diff) {
    if constexpr (std::endian::native == std::endian::little) return std::countr_zero(diff) / 8;
    return std::countl_zero(diff) / 8;
}
int ColumnsAfterLast(uint64_t diff) {
    if constexpr (std::endian::native == std::endian::little) return std::countl_zero(diff) / 8;
    return std::countr_zero(diff) / 8;
}
Columns DifferingColumns(const uint8_t* a, const uint8_t* b) {
    static_assert(kScreenWidth % kBlockColumns == 0);
    if (std::memcmp(a, b, kScreenWidth) == 0) return {0, 0};
    // From each end 32 columns at a time to the first block that differs,
    // then a word at a time to the word that differs, whose difference bits
    // tell the column: the rows differ, so both stop.
    int left = 0;
    while (SameBlock(a, b, left))
        left += kBlockColumns;
    while (WordDiff(a, b, left) == 0)
        left += kWordColumns;
    left += ColumnsBeforeFirst(WordDiff(a, b, left));
    int right = kScreenWidth;
    while (SameBlock(a, b, right - kBlockColumns))
        right -= kBlockColumns;
    while (WordDiff(a, b, right - kWordColumns) == 0)
        right -= kWordColumns;
    right -= ColumnsAfterLast(WordDiff(a, b, right - kWordColumns));
    return {left, right};
}

// Writes an area of the kept frame into the surface.
void DrawArea(const PictureArea& area) {
    SDL_Surface* surface = gWin.surface;
    if (!FourBytes(surface)) {
        // Another depth: convert to ARGB and let SDL scale, clip and convert.
        ConvertFrame(gWin.lastFrame.data(), kScreenHeight,
                     static_cast<uint32_t*>(gWin.staging->pixels), gWin.staging->pitch);
        SDL_Rect target = gWin.layout.picture;
        SDL_BlitScaled(gWin.staging, nullptr, surface, &target);
        return;
    }
    DrawPictureArea(gWin.layout, gWin.lastFrame.data(), gWin.palette, surface->pixels,
                    surface->pitch, area);
}

// Fetches the window surface (SDL replaces it after a resize); on a new one
// works out the picture's place, blackens the bars and redraws the picture.
// With `relayout` the place is worked out again for the same surface (the
// scaling switch). False when the window has no surface.
bool FetchSurface(bool relayout = false) {
    SDL_Surface* surface = gWin.ownPresent ? WaylandSurface() : SDL_GetWindowSurface(gWin.window);
    PictureLayout& lay = gWin.layout;
    if (surface == nullptr) {
        // The next surface, whatever its address, gets the whole picture.
        gWin.surface = nullptr;
        return false;
    }
    if (!relayout && surface == gWin.surface && surface->w == lay.width && surface->h == lay.height)
        return true;
    gWin.surface = surface;
    lay = LayOutPicture(surface->w, surface->h, gWin.wholeOnly);
    for (int i = 0; i < 16; ++i) {
        const uint32_t argb = kPaletteArgb[i];
        gWin.palette[i] =
            SDL_MapRGB(surface->format, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (FourBytes(surface) || gWin.staging != nullptr) DrawArea(kWholePicture);
    gWin.wholePending = true;
    return true;
}

// Hands the surface's `count` rectangles to the display, the whole surface
// when `count` is 0.
void ShowSurface(const SDL_Rect* rects, int count) {
    if (gWin.ownPresent) {
        WaylandPresent(rects, count);
    } else if (count == 0) {
        SDL_UpdateWindowSurface(gWin.window);
    } else {
        SDL_UpdateWindowSurfaceRects(gWin.window, rects, count);
    }
}

bool CreateWindow() {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // On X the window surface is a shared-memory image: it starts in a fraction
    // of the time of an OpenGL context and without its 100 MB, and a frame this
    // small shows as fast. Other drivers keep SDL's choice, which may draw the
    // surface through the GPU. SDL_FRAMEBUFFER_ACCELERATION still overrides it.
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11")
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    gWin.window = OpenSizedWindow();
    if (gWin.window == nullptr) return false;
    SetIcon(gWin.window);
    // SDL's Wayland driver has no window framebuffer: its window surface
    // would be drawn whole through OpenGL every frame, which costs a fifth of
    // a core and more under a software renderer. Our own buffers take only
    // the changed rectangles, as the X path's shared-memory image does.
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "wayland")
        gWin.ownPresent = OpenWaylandPresent(gWin.window);
    gWin.surface = nullptr;
    if (!FetchSurface()) return false;
    if (!FourBytes(gWin.surface)) {
        gWin.staging = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
        if (gWin.staging == nullptr) return false;
        gWin.surface = nullptr;
        FetchSurface();
    }
    SDL_StartTextInput();
    return true;
}

}  // namespace

void ConvertFrame(const uint8_t* pixels, int height, uint32_t* out, int pitch) {
    const int rows = std::clamp(height, 0, kScreenHeight);
    auto* row = reinterpret_cast<uint8_t*>(out);
    for (int y = 0; y < kScreenHeight; ++y, row += pitch) {
        auto* dst = reinterpret_cast<uint32_t*>(row);
        if (y >= rows) {
            // Opaque black: SDL blends this copy when it blits it.
            std::fill_n(dst, kScreenWidth, kPaletteArgb[0]);
            continue;
        }
        const uint8_t* src = pixels + y * kScreenWidth;
        for (int x = 0; x < kScreenWidth; ++x)
            dst[x] = kPaletteArgb[src[x] & 15];
    }
}

bool OpenWindow() {
    if (gWin.window != nullptr) {
        SDL_ShowWindow(gWin.window);
        return true;
    }
    // SDL must not turn Ctrl+C or a kill into a quiet window close.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // In a Wayland session the window is a native Wayland one (sharp at any
    // desktop scale), X through XWayland the fallback. Without a runtime
    // directory no Wayland compositor can be reached, and the Wayland library
    // would say so on the console, after the game's own text.
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
        const bool runtime = std::getenv("XDG_RUNTIME_DIR") != nullptr;
        const bool wayland = runtime && std::getenv("WAYLAND_DISPLAY") != nullptr;
        if (wayland) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland,x11,kmsdrm,offscreen,dummy");
        } else if (!runtime) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm,offscreen,dummy");
        }
    }
    // SDL asks the session bus about the screen saver and input methods. With
    // no bus address and no bus in the runtime directory there is none, and
    // the D-Bus library would try to launch one for the X display: a fork and
    // a search of the PATH on every start, for nothing.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr && !SessionBusInRuntimeDir())
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    // The window's class names the desktop entry (unless the player set one).
    setenv("SDL_VIDEO_X11_WMCLASS", kDesktopEntryName, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kDesktopEntryName, 0);
    // Parsing the Compose file for the input method is a third of SDL's start.
    UseComposeCache();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || (InvisibleDriver(driver) && !OffscreenAllowed()) || !CreateWindow()) {
        if (gWin.staging != nullptr) SDL_FreeSurface(gWin.staging);
        CloseWaylandPresent();
        gWin.ownPresent = false;
        if (gWin.window != nullptr) SDL_DestroyWindow(gWin.window);
        gWin.staging = nullptr;
        gWin.window = nullptr;
        gWin.surface = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

bool WindowExists() {
    return gWin.window != nullptr;
}

void HideWindow() {
    if (gWin.window != nullptr) SDL_HideWindow(gWin.window);
}

void UploadFrame(const uint8_t* pixels, int height, const RowBand* bands, int count) {
    if (gWin.window == nullptr) return;
    const int rows = std::clamp(height, 0, kScreenHeight);
    const bool drawable = FetchSurface();
    const bool direct = drawable && FourBytes(gWin.surface);
    static constexpr std::array<uint8_t, kScreenWidth> kBlackRow{};
    for (int b = 0; b < count; ++b) {
        const int top = std::max(bands[b].top, 0);
        const int bottom = std::min(bands[b].bottom, kScreenHeight);
        // Keep the band's changed rows, in runs with the columns that changed,
        // and write each run into the surface.
        PictureArea run{-1, -1, kScreenWidth, 0};
        for (int y = top; y <= bottom; ++y) {
            Columns changed{0, 0};
            if (y < bottom) {
                const uint8_t* src = y < rows ? pixels + y * kScreenWidth : kBlackRow.data();
                uint8_t* kept = gWin.lastFrame.data() + y * kScreenWidth;
                changed = DifferingColumns(kept, src);
                if (changed.left < changed.right)
                    std::memcpy(kept + changed.left, src + changed.left,
                                static_cast<size_t>(changed.right - changed.left));
            }
            if (changed.left < changed.right) {
                run = run.top < 0 ? PictureArea{y, y + 1, changed.left, changed.right}
                                  : PictureArea{run.top, y + 1, std::min(run.left, changed.left),
                                                std::max(run.right, changed.right)};
            } else if (run.top >= 0) {
                if (direct) DrawArea(run);
                AddChangedArea(gWin.pending, run);
                run = PictureArea{-1, -1, kScreenWidth, 0};
            }
        }
    }
    if (drawable && !direct && gWin.pending.count > 0) DrawArea(kWholePicture);
    gWin.framed = true;
}

void PresentFrame(bool whole) {
    if (gWin.window == nullptr || !gWin.framed || !FetchSurface()) return;
    if (whole || gWin.wholePending) {
        ShowSurface(nullptr, 0);
    } else if (gWin.pending.count > 0) {
        // Only the areas that changed, one rectangle each.
        std::array<SDL_Rect, kMaxShownAreas> shown;
        int count = 0;
        for (int i = 0; i < gWin.pending.count; ++i) {
            shown[count] = ShownRect(gWin.layout, gWin.pending.areas[i]);
            if (shown[count].w > 0 && shown[count].h > 0) ++count;
        }
        if (count > 0) ShowSurface(shown.data(), count);
    }
    gWin.wholePending = false;
    gWin.pending.count = 0;
}

void HandleWindowEvent(const SDL_Event& event) {
    if (gWin.window == nullptr) return;
    if (event.type != SDL_WINDOWEVENT || event.window.windowID != WindowId()) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            PresentFrame(true);
            break;
        default:
            break;
    }
}

void ToggleFullScreen() {
    if (gWin.window == nullptr) return;
    if (gWin.ownFullScreen) {
        // Back to the place the window had before.
        gWin.ownFullScreen = false;
        const SDL_Rect& place = gWin.windowedPlace;
        SDL_SetWindowSize(gWin.window, place.w, place.h);
        SDL_SetWindowPosition(gWin.window, place.x, place.y);
    } else if ((SDL_GetWindowFlags(gWin.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
               SDL_WINDOW_FULLSCREEN_DESKTOP) {
        SDL_SetWindowFullscreen(gWin.window, 0);
    } else if (X11WithoutWindowManager(gWin.window)) {
        // Nobody carries out a full-screen request: the window itself covers
        // its display.
        SDL_Rect bounds;
        const int display = SDL_GetWindowDisplayIndex(gWin.window);
        if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;
        SDL_Rect& place = gWin.windowedPlace;
        SDL_GetWindowPosition(gWin.window, &place.x, &place.y);
        SDL_GetWindowSize(gWin.window, &place.w, &place.h);
        gWin.ownFullScreen = true;
        SDL_SetWindowPosition(gWin.window, bounds.x, bounds.y);
        SDL_SetWindowSize(gWin.window, bounds.w, bounds.h);
        SDL_RaiseWindow(gWin.window);
    } else {
        SDL_SetWindowFullscreen(gWin.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    PresentFrame(true);
}

uint32_t WindowId() {
    return gWin.window != nullptr ? SDL_GetWindowID(gWin.window) : 0;
}

void ToggleWholeScale() {
    SetWholeScaleOnly(!gWin.wholeOnly);
}

void SetWholeScaleOnly(bool only) {
    if (only == gWin.wholeOnly) return;
    gWin.wholeOnly = only;
    if (gWin.window != nullptr && FetchSurface(true)) PresentFrame(true);
}

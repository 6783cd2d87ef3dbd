// The desktop window: SDL video start-up on the first initgraph, one window,
// renderer and streaming texture for the whole run, the palette conversion and
// the letterboxed, nearest-neighbour present at a whole-number scale.
#include "platform/sdl/window.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/graphics.h"

const uint32_t kPaletteArgb[16] = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

namespace {

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // The last frame uploaded, for rebuilding a texture the renderer lost.
    std::array<uint8_t, kScreenWidth * kScreenHeight> lastFrame{};
    int lastHeight = 0;
};
Window gWin;

// SDL's drivers that show nothing; a run on them has no display.
bool InvisibleDriver(std::string_view name) {
    return name == "offscreen" || name == "dummy";
}

bool OffscreenAllowed() {
    const char* allow = std::getenv("SNAKE_ALLOW_OFFSCREEN");
    return allow != nullptr && std::string_view(allow) == "1";
}

// The largest whole-number scale at which the picture fits the desktop.
int DesktopScale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return std::max(1, std::min(usable.w / kScreenWidth, usable.h / kScreenHeight));
}

// A streaming texture in the window's own pixel layout when that is 0x00RRGGBB
// (saves a conversion per present), else ARGB; both take the palette's values.
SDL_Texture* CreateTexture() {
    const uint32_t windowFormat = SDL_GetWindowPixelFormat(gWin.window);
    const uint32_t format =
        windowFormat == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    return SDL_CreateTexture(gWin.renderer, format, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                             kScreenHeight);
}

bool CreateWindow() {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // SDL's own renderer drawing into a shared-memory X image: it starts in a
    // fraction of the time of an OpenGL context and without its 100 MB, and a
    // frame this small presents as fast. SDL_RENDER_DRIVER still overrides it.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    const int scale = DesktopScale();
    gWin.window =
        SDL_CreateWindow("Snake", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
    if (gWin.window == nullptr) return false;
    gWin.renderer = SDL_CreateRenderer(gWin.window, -1, 0);
    if (gWin.renderer == nullptr) return false;
    SDL_RenderSetLogicalSize(gWin.renderer, kScreenWidth, kScreenHeight);
    SDL_RenderSetIntegerScale(gWin.renderer, SDL_TRUE);
    gWin.texture = CreateTexture();
    if (gWin.texture == nullptr) return false;
    SDL_StartTextInput();
    UploadFrame(gWin.lastFrame.data(), 0);
    PresentFrame();
    return true;
}

}  // namespace

void ConvertFrame(const uint8_t* pixels, int height, uint32_t* out, int pitch) {
    const int rows = std::clamp(height, 0, kScreenHeight);
    auto* row = reinterpret_cast<uint8_t*>(out);
    for (int y = 0; y < kScreenHeight; ++y, row += pitch) {
        auto* dst = reinterpret_cast<uint32_t*>(row);
        if (y >= rows) {
            std::memset(dst, 0, kScreenWidth * sizeof(uint32_t));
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
    // Without a runtime directory no Wayland compositor can be reached, and the
    // Wayland library would say so on the console, after the game's own text.
    if (std::getenv("SDL_VIDEODRIVER") == nullptr && std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm,offscreen,dummy");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || (InvisibleDriver(driver) && !OffscreenAllowed()) || !CreateWindow()) {
        if (gWin.texture != nullptr) SDL_DestroyTexture(gWin.texture);
        if (gWin.renderer != nullptr) SDL_DestroyRenderer(gWin.renderer);
        if (gWin.window != nullptr) SDL_DestroyWindow(gWin.window);
        gWin.texture = nullptr;
        gWin.renderer = nullptr;
        gWin.window = nullptr;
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

void UploadFrame(const uint8_t* pixels, int height) {
    if (gWin.texture == nullptr) return;
    const int rows = std::clamp(height, 0, kScreenHeight);
    if (pixels != gWin.lastFrame.data()) {
        std::memcpy(gWin.lastFrame.data(), pixels, static_cast<size_t>(rows) * kScreenWidth);
        gWin.lastHeight = rows;
    }
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(gWin.texture, nullptr, &locked, &pitch) != 0) return;
    ConvertFrame(gWin.lastFrame.data(), gWin.lastHeight, static_cast<uint32_t*>(locked), pitch);
    SDL_UnlockTexture(gWin.texture);
}

void PresentFrame() {
    if (gWin.renderer == nullptr) return;
    SDL_SetRenderDrawColor(gWin.renderer, 0, 0, 0, 255);
    SDL_RenderClear(gWin.renderer);
    SDL_RenderCopy(gWin.renderer, gWin.texture, nullptr, nullptr);
    SDL_RenderPresent(gWin.renderer);
}

void HandleWindowEvent(const SDL_Event& event) {
    if (gWin.renderer == nullptr) return;
    if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
        if (event.type == SDL_RENDER_DEVICE_RESET) {
            SDL_DestroyTexture(gWin.texture);
            gWin.texture = CreateTexture();
        }
        UploadFrame(gWin.lastFrame.data(), gWin.lastHeight);
        PresentFrame();
        return;
    }
    if (event.type != SDL_WINDOWEVENT || event.window.windowID != WindowId()) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            PresentFrame();
            break;
        default:
            break;
    }
}

void ToggleFullScreen() {
    if (gWin.window == nullptr) return;
    const bool full = (SDL_GetWindowFlags(gWin.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                      SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(gWin.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    PresentFrame();
}

uint32_t WindowId() {
    return gWin.window != nullptr ? SDL_GetWindowID(gWin.window) : 0;
}

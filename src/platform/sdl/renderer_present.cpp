// The renderer's present: changed rectangles copied into a streaming texture
// and drawn, then one SDL_RenderPresent. A software renderer is told by its
// OpenGL renderer string; there only the rectangles are drawn, as drawing the
// whole window each frame would cost more than a core at a game's pace.
#include "platform/sdl/renderer_present.h"

#include <cstdint>
#include <cstring>

namespace {

struct RendererState {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Surface* surface = nullptr;
    // The renderer's image holds the last frame when the next one is drawn.
    bool keepsDrawing = false;
};
RendererState gState;

// True when the renderer's current OpenGL context is drawn by Mesa's
// software rasterizers.
bool SoftwareOpenGl() {
    constexpr unsigned kGlRenderer = 0x1F01;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return false;
    const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
    return name != nullptr &&
           (std::strstr(name, "llvmpipe") != nullptr || std::strstr(name, "softpipe") != nullptr);
}

void FreeImages() {
    if (gState.texture != nullptr) SDL_DestroyTexture(gState.texture);
    if (gState.surface != nullptr) SDL_FreeSurface(gState.surface);
    gState.texture = nullptr;
    gState.surface = nullptr;
}

}  // namespace

bool OpenRendererPresent(SDL_Window* window) {
    gState.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (gState.renderer == nullptr) return false;
    SDL_RendererInfo info;
    const bool openGl = SDL_GetRendererInfo(gState.renderer, &info) == 0 &&
                        std::strncmp(info.name, "opengl", 6) == 0;
    gState.keepsDrawing = openGl && SoftwareOpenGl();
    return true;
}

void CloseRendererPresent() {
    FreeImages();
    if (gState.renderer != nullptr) SDL_DestroyRenderer(gState.renderer);
    gState.renderer = nullptr;
}

SDL_Surface* RendererSurface() {
    if (gState.renderer == nullptr) return nullptr;
    int w = 0;
    int h = 0;
    if (SDL_GetRendererOutputSize(gState.renderer, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
    if (gState.surface != nullptr && gState.surface->w == w && gState.surface->h == h)
        return gState.surface;
    FreeImages();
    gState.surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    gState.texture = SDL_CreateTexture(gState.renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, w, h);
    if (gState.surface == nullptr || gState.texture == nullptr) FreeImages();
    return gState.surface;
}

void RendererPresent(const SDL_Rect* rects, int count) {
    if (gState.texture == nullptr) return;
    const SDL_Surface* surface = gState.surface;
    if (count == 0) {
        SDL_UpdateTexture(gState.texture, nullptr, surface->pixels, surface->pitch);
        SDL_RenderCopy(gState.renderer, gState.texture, nullptr, nullptr);
    } else {
        for (int i = 0; i < count; ++i) {
            const SDL_Rect& rect = rects[i];
            const auto* first =
                static_cast<const uint8_t*>(surface->pixels) + rect.y * surface->pitch + rect.x * 4;
            SDL_UpdateTexture(gState.texture, &rect, first, surface->pitch);
            if (gState.keepsDrawing) SDL_RenderCopy(gState.renderer, gState.texture, &rect, &rect);
        }
        if (!gState.keepsDrawing) SDL_RenderCopy(gState.renderer, gState.texture, nullptr, nullptr);
    }
    SDL_RenderPresent(gState.renderer);
}

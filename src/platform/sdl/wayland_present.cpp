// Our Wayland present: the picture kept in an SDL surface, and up to three
// shared-memory buffers the compositor reads. A frame goes into a buffer the
// compositor has released: its changed rectangles plus those the buffer
// missed while it was held, so that a frame costs what changed in it.
#include "platform/sdl/wayland_present.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/sdl/window_system.h"

namespace {

constexpr int kMaxBuffers = 3;
// Rectangles a held buffer remembers before it is rewritten whole.
constexpr int kMaxMissed = 16;

struct Buffer {
    wl_buffer* buffer = nullptr;
    void* pixels = nullptr;
    size_t bytes = 0;
    // Attached and not yet released by the compositor.
    bool busy = false;
    // What changed in the picture since this buffer was last written.
    std::array<SDL_Rect, kMaxMissed> missed{};
    int missedCount = 0;
    bool missedAll = true;
};

struct PresentState {
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;
    // Our queue: the registry, the shared-memory service and the buffers'
    // release events, dispatched only here, apart from SDL's own.
    wl_event_queue* queue = nullptr;
    wl_display* displayWrapper = nullptr;
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    SDL_Window* window = nullptr;
    // The picture's size without a window (the tests' surfaces).
    int width = 0;
    int height = 0;
    SDL_Surface* picture = nullptr;
    std::array<Buffer, kMaxBuffers> buffers{};
    // The last present found every buffer held and showed nothing: the
    // whole picture goes into the next buffer released.
    bool dropped = false;
};
PresentState gState;

void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, wl_shm_interface.name) == 0 && gState.shm == nullptr)
        gState.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

void OnRelease(void* data, wl_buffer*) {
    static_cast<Buffer*>(data)->busy = false;
}
constexpr wl_buffer_listener kBufferListener{OnRelease};

void FreeBuffer(Buffer& buffer) {
    if (buffer.buffer != nullptr) wl_buffer_destroy(buffer.buffer);
    if (buffer.pixels != nullptr) munmap(buffer.pixels, buffer.bytes);
    buffer = Buffer{};
}

void FreeImages() {
    for (Buffer& buffer : gState.buffers)
        FreeBuffer(buffer);
    if (gState.picture != nullptr) SDL_FreeSurface(gState.picture);
    gState.picture = nullptr;
}

// Makes a buffer the size of the picture in a new memory file; false when the
// system refuses one.
bool MakeBuffer(Buffer& buffer) {
    const SDL_Surface* picture = gState.picture;
    const size_t bytes = static_cast<size_t>(picture->pitch) * picture->h;
    const int fd = memfd_create("wriggle-frame", MFD_CLOEXEC);
    if (fd < 0) return false;
    void* pixels = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(bytes)) == 0)
        pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(gState.shm, fd, static_cast<int32_t>(bytes));
    buffer.buffer = wl_shm_pool_create_buffer(pool, 0, picture->w, picture->h, picture->pitch,
                                              WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    buffer.pixels = pixels;
    buffer.bytes = bytes;
    buffer.missedAll = true;
    wl_buffer_add_listener(buffer.buffer, &kBufferListener, &buffer);
    return true;
}

// A buffer the compositor does not hold, made when there is none yet; null
// when all are held.
Buffer* FreeBufferToDraw() {
    // The waits read the socket (display_wait), and SDL's pumps do: the
    // releases that came are queued for us already.
    wl_display_dispatch_queue_pending(gState.display, gState.queue);
    for (int round = 0; round < 2; ++round) {
        for (Buffer& buffer : gState.buffers) {
            if (buffer.buffer != nullptr && !buffer.busy) return &buffer;
        }
        for (Buffer& buffer : gState.buffers) {
            if (buffer.buffer == nullptr) return MakeBuffer(buffer) ? &buffer : nullptr;
        }
        // Every buffer held: one round trip lets the compositor answer.
        if (round == 0 && wl_display_roundtrip_queue(gState.display, gState.queue) < 0)
            return nullptr;
    }
    return nullptr;
}

void CopyRect(const Buffer& buffer, const SDL_Rect& rect) {
    const SDL_Surface* picture = gState.picture;
    const int pitch = picture->pitch;
    const size_t offset = static_cast<size_t>(rect.y) * pitch + static_cast<size_t>(rect.x) * 4;
    const auto* from = static_cast<const uint8_t*>(picture->pixels) + offset;
    auto* to = static_cast<uint8_t*>(buffer.pixels) + offset;
    for (int y = 0; y < rect.h; ++y, from += pitch, to += pitch)
        std::memcpy(to, from, static_cast<size_t>(rect.w) * 4);
}

// Notes in each buffer but `shown` the rectangles it now lacks.
void NoteMissed(const Buffer* shown, const SDL_Rect* rects, int count) {
    for (Buffer& buffer : gState.buffers) {
        if (&buffer == shown || buffer.buffer == nullptr || buffer.missedAll) continue;
        if (count == 0 || buffer.missedCount + count > kMaxMissed) {
            buffer.missedAll = true;
            continue;
        }
        std::copy_n(rects, count, buffer.missed.begin() + buffer.missedCount);
        buffer.missedCount += count;
    }
}

void Damage(const SDL_Rect& rect) {
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(gState.surface)) >=
        WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
        wl_surface_damage_buffer(gState.surface, rect.x, rect.y, rect.w, rect.h);
    } else {
        wl_surface_damage(gState.surface, 0, 0, INT32_MAX, INT32_MAX);
    }
}

}  // namespace

bool OpenWaylandPresent(SDL_Window* window) {
    const SDL_SysWMinfo info = WindowSystemOf(window);
    if (info.subsystem != SDL_SYSWM_WAYLAND) return false;
    if (!OpenWaylandPresentOn(info.info.wl.display, info.info.wl.surface, 0, 0)) return false;
    gState.window = window;
    return true;
}

bool OpenWaylandPresentOn(wl_display* display, wl_surface* surface, int width, int height) {
    gState.display = display;
    gState.surface = surface;
    gState.width = width;
    gState.height = height;
    gState.queue = wl_display_create_queue(gState.display);
    gState.displayWrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(gState.display));
    if (gState.queue == nullptr || gState.displayWrapper == nullptr) {
        CloseWaylandPresent();
        return false;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(gState.displayWrapper), gState.queue);
    gState.registry = wl_display_get_registry(gState.displayWrapper);
    wl_registry_add_listener(gState.registry, &kRegistryListener, nullptr);
    if (wl_display_roundtrip_queue(gState.display, gState.queue) < 0 || gState.shm == nullptr) {
        CloseWaylandPresent();
        return false;
    }
    return true;
}

void CloseWaylandPresent() {
    FreeImages();
    if (gState.shm != nullptr) wl_shm_destroy(gState.shm);
    if (gState.registry != nullptr) wl_registry_destroy(gState.registry);
    if (gState.displayWrapper != nullptr) wl_proxy_wrapper_destroy(gState.displayWrapper);
    if (gState.queue != nullptr) wl_event_queue_destroy(gState.queue);
    gState = PresentState{};
}

SDL_Surface* WaylandSurface() {
    if (gState.shm == nullptr) return nullptr;
    int w = gState.width;
    int h = gState.height;
    if (gState.window != nullptr) SDL_GetWindowSizeInPixels(gState.window, &w, &h);
    if (w <= 0 || h <= 0) return nullptr;
    if (gState.picture != nullptr && gState.picture->w == w && gState.picture->h == h)
        return gState.picture;
    FreeImages();
    gState.picture = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    return gState.picture;
}

void WaylandPresent(const SDL_Rect* rects, int count) {
    if (gState.picture == nullptr) return;
    const SDL_Rect whole{0, 0, gState.picture->w, gState.picture->h};
    if (gState.dropped) count = 0;
    Buffer* buffer = FreeBufferToDraw();
    NoteMissed(buffer, rects, count);
    gState.dropped = buffer == nullptr;
    if (buffer == nullptr) return;
    // What the buffer missed, then this frame's rectangles.
    if (buffer->missedAll || count == 0) {
        CopyRect(*buffer, whole);
    } else {
        for (int i = 0; i < buffer->missedCount; ++i)
            CopyRect(*buffer, buffer->missed[i]);
        for (int i = 0; i < count; ++i)
            CopyRect(*buffer, rects[i]);
    }
    buffer->missedAll = false;
    buffer->missedCount = 0;
    wl_surface_attach(gState.surface, buffer->buffer, 0, 0);
    if (count == 0) {
        Damage(whole);
    } else {
        for (int i = 0; i < count; ++i)
            Damage(rects[i]);
    }
    wl_surface_commit(gState.surface);
    buffer->busy = true;
    wl_display_flush(gState.display);
}

void WaylandTakeReleases() {
    if (gState.display == nullptr) return;
    wl_display_dispatch_queue_pending(gState.display, gState.queue);
    if (!gState.dropped) return;
    for (const Buffer& buffer : gState.buffers) {
        if (buffer.buffer != nullptr && !buffer.busy) {
            WaylandPresent(nullptr, 0);
            return;
        }
    }
}

// The floor for the game's Wayland present: a bare shared-memory client that
// maps a 640 x 480 toplevel (app id "wriggle-bare") and rewrites one 8 x 8
// area 100 times a second, as a level-9 game's step does, into two buffers,
// damaging only that area, sleeping on the display's socket between ticks.
// Run by bench/wayland_cpu.sh beside the game until killed.
#include <poll.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "xdg-shell-client-protocol.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kArea = 8;
constexpr int64_t kTickNanos = 10000000;

struct Bare {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* shell = nullptr;
    bool configured = false;
    bool busy[2] = {false, false};
};
Bare gBare;

void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        gBare.compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    if (std::strcmp(interface, wl_shm_interface.name) == 0)
        gBare.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        gBare.shell =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry{OnGlobal, OnGlobalRemove};

void OnPing(void*, xdg_wm_base* shell, uint32_t serial) {
    xdg_wm_base_pong(shell, serial);
}
const xdg_wm_base_listener kShell{OnPing};

void OnConfigure(void*, xdg_surface* surface, uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    gBare.configured = true;
}
const xdg_surface_listener kSurface{OnConfigure};

void OnToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void OnClose(void*, xdg_toplevel*) {}
// Bound at version 1: the later events never come.
xdg_toplevel_listener ToplevelListener() {
    xdg_toplevel_listener listener{};
    listener.configure = OnToplevelConfigure;
    listener.close = OnClose;
    return listener;
}
const xdg_toplevel_listener kToplevel = ToplevelListener();

void OnRelease(void* data, wl_buffer*) {
    *static_cast<bool*>(data) = false;
}
const wl_buffer_listener kBuffer{OnRelease};

int64_t Now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return 1;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, nullptr);
    wl_display_roundtrip(display);
    if (gBare.compositor == nullptr || gBare.shm == nullptr || gBare.shell == nullptr) return 1;
    xdg_wm_base_add_listener(gBare.shell, &kShell, nullptr);
    wl_surface* surface = wl_compositor_create_surface(gBare.compositor);
    xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(gBare.shell, surface);
    xdg_surface_add_listener(shellSurface, &kSurface, nullptr);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_add_listener(toplevel, &kToplevel, nullptr);
    xdg_toplevel_set_app_id(toplevel, "wriggle-bare");
    xdg_toplevel_set_title(toplevel, "Bare");
    wl_surface_commit(surface);
    while (!gBare.configured)
        if (wl_display_dispatch(display) < 0) return 1;

    // Two black buffers in one memory file.
    const int pitch = kWidth * 4;
    const size_t bytes = size_t{pitch} * kHeight;
    const int fd = memfd_create("bare-frame", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(2 * bytes)) != 0) return 1;
    auto* pixels =
        static_cast<uint8_t*>(mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    if (pixels == MAP_FAILED) return 1;
    wl_shm_pool* pool = wl_shm_create_pool(gBare.shm, fd, static_cast<int32_t>(2 * bytes));
    wl_buffer* buffers[2];
    for (int i = 0; i < 2; ++i) {
        buffers[i] = wl_shm_pool_create_buffer(pool, static_cast<int32_t>(i * bytes), kWidth,
                                               kHeight, pitch, WL_SHM_FORMAT_XRGB8888);
        wl_buffer_add_listener(buffers[i], &kBuffer, &gBare.busy[i]);
    }
    wl_surface_attach(surface, buffers[0], 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, kWidth, kHeight);
    wl_surface_commit(surface);
    gBare.busy[0] = true;
    wl_display_flush(display);

    // Tick: one 8 x 8 area moves along a row, written into a free buffer
    // with the area it missed; sleep on the socket until the next tick.
    int64_t next = Now() + kTickNanos;
    int step = 0;
    int last = 0;
    pollfd socket{wl_display_get_fd(display), POLLIN, 0};
    for (;;) {
        while (wl_display_prepare_read(display) != 0)
            wl_display_dispatch_pending(display);
        wl_display_flush(display);
        const int64_t wait = next - Now();
        timespec timeout{0, wait > 0 ? static_cast<long>(wait) : 0};
        if (ppoll(&socket, 1, &timeout, nullptr) > 0) {
            wl_display_read_events(display);
            wl_display_dispatch_pending(display);
            continue;
        }
        wl_display_cancel_read(display);
        if (Now() < next) continue;
        next += kTickNanos;
        const int b = gBare.busy[0] ? 1 : 0;
        if (gBare.busy[b]) continue;
        const int x = (step++ % (kWidth / kArea)) * kArea;
        uint8_t* base = pixels + b * bytes;
        for (const int at : {last, x}) {
            const uint32_t colour = at == x ? 0x00FFFFFFu : 0;
            for (int y = 0; y < kArea; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(base + (40 + y) * pitch) + at;
                for (int i = 0; i < kArea; ++i)
                    row[i] = colour;
            }
            wl_surface_damage_buffer(surface, at, 40, kArea, kArea);
        }
        last = x;
        wl_surface_attach(surface, buffers[b], 0, 0);
        wl_surface_commit(surface);
        gBare.busy[b] = true;
    }
}

// The Wayland present against a compositor of the test's own (libwayland-
// server on a thread of its own, in this process): the frames it commits,
// what their buffers hold, and the last frame reaching the screen when the
// compositor holds every buffer for a while. Needs no display.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-server.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/wayland_present.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// One commit as the compositor saw it: the buffer attached and its first
// pixel.
struct Commit {
    wl_resource* buffer;
    uint32_t pixel;
};

// The compositor: wl_compositor and wl_shm, surfaces that record each commit,
// and buffers held until the test lets one go.
struct Compositor {
    wl_display* display = nullptr;
    std::thread thread;
    int wake = -1;  // an eventfd: a release asked for, or the end
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Commit> commits;
    std::vector<wl_resource*> releases;  // buffers to release, asked by the test
    bool stop = false;
    wl_resource* pending = nullptr;  // the buffer attached since the last commit
};
Compositor* gCompositor = nullptr;

void SurfaceAttach(wl_client*, wl_resource*, wl_resource* buffer, int32_t, int32_t) {
    gCompositor->pending = buffer;
}
void SurfaceCommit(wl_client*, wl_resource*) {
    Compositor& c = *gCompositor;
    uint32_t pixel = 0;
    if (wl_shm_buffer* shm = c.pending != nullptr ? wl_shm_buffer_get(c.pending) : nullptr) {
        wl_shm_buffer_begin_access(shm);
        std::memcpy(&pixel, wl_shm_buffer_get_data(shm), sizeof pixel);
        wl_shm_buffer_end_access(shm);
    }
    std::lock_guard lock(c.mutex);
    c.commits.push_back({c.pending, pixel});
    c.pending = nullptr;
    c.changed.notify_all();
}
void SurfaceDestroy(wl_client*, wl_resource* resource) {
    wl_resource_destroy(resource);
}
void SurfaceRect(wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {}
void SurfaceFrame(wl_client* client, wl_resource* resource, uint32_t id) {
    // Never done: the test's frames come without refreshes.
    wl_resource_create(client, &wl_callback_interface, 1, id);
    (void)resource;
}
void SurfaceRegion(wl_client*, wl_resource*, wl_resource*) {}
void SurfaceInt(wl_client*, wl_resource*, int32_t) {}
const struct wl_surface_interface kSurface = {
    SurfaceDestroy, SurfaceAttach, SurfaceRect, SurfaceFrame, SurfaceRegion, SurfaceRegion,
    SurfaceCommit,  SurfaceInt,    SurfaceInt,  SurfaceRect,  nullptr,
};

void CreateSurface(wl_client* client, wl_resource* resource, uint32_t id) {
    wl_resource* surface =
        wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(surface, &kSurface, nullptr, nullptr);
}
void CreateRegion(wl_client*, wl_resource*, uint32_t) {}
const struct wl_compositor_interface kCompositor = {CreateSurface, CreateRegion};

void BindCompositor(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &wl_compositor_interface, version, id);
    wl_resource_set_implementation(resource, &kCompositor, nullptr, nullptr);
}

// On the compositor's thread: sends the releases the test asked for.
int OnWake(int fd, uint32_t, void*) {
    uint64_t count;
    if (read(fd, &count, sizeof count) < 0) return 0;
    Compositor& c = *gCompositor;
    std::lock_guard lock(c.mutex);
    for (wl_resource* buffer : c.releases)
        wl_buffer_send_release(buffer);
    c.releases.clear();
    wl_display_flush_clients(c.display);
    c.changed.notify_all();
    if (c.stop) wl_display_terminate(c.display);
    return 0;
}

class WaylandPresentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        runtime = std::filesystem::temp_directory_path() /
                  ("wriggle-wayland-" + std::to_string(getpid()));
        std::filesystem::create_directories(runtime);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        gCompositor = &compositor;
        compositor.display = wl_display_create();
        ASSERT_NE(compositor.display, nullptr);
        const char* socket = wl_display_add_socket_auto(compositor.display);
        ASSERT_NE(socket, nullptr);
        wl_display_init_shm(compositor.display);
        wl_global_create(compositor.display, &wl_compositor_interface, 4, nullptr, BindCompositor);
        compositor.wake = eventfd(0, EFD_CLOEXEC);
        wl_event_loop_add_fd(wl_display_get_event_loop(compositor.display), compositor.wake,
                             WL_EVENT_READABLE, OnWake, nullptr);
        compositor.thread = std::thread([this] { wl_display_run(compositor.display); });

        client = wl_display_connect(socket);
        ASSERT_NE(client, nullptr);
        wl_registry* registry = wl_display_get_registry(client);
        static const wl_registry_listener listener = {
            [](void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t) {
                if (std::strcmp(interface, wl_compositor_interface.name) == 0)
                    *static_cast<wl_compositor**>(data) = static_cast<wl_compositor*>(
                        wl_registry_bind(r, name, &wl_compositor_interface, 4));
            },
            [](void*, wl_registry*, uint32_t) {}};
        wl_registry_add_listener(registry, &listener, &clientCompositor);
        wl_display_roundtrip(client);
        wl_registry_destroy(registry);
        ASSERT_NE(clientCompositor, nullptr);
        surface = wl_compositor_create_surface(clientCompositor);
        ASSERT_TRUE(OpenWaylandPresentOn(client, surface, kWidth, kHeight));
        picture = WaylandSurface();
        ASSERT_NE(picture, nullptr);
    }

    void TearDown() override {
        CloseWaylandPresent();
        if (surface != nullptr) wl_surface_destroy(surface);
        if (clientCompositor != nullptr) wl_compositor_destroy(clientCompositor);
        if (client != nullptr) wl_display_disconnect(client);
        {
            std::lock_guard lock(compositor.mutex);
            compositor.stop = true;
        }
        const uint64_t one = 1;
        if (write(compositor.wake, &one, sizeof one) < 0) ADD_FAILURE() << "no wake";
        if (compositor.thread.joinable()) compositor.thread.join();
        wl_display_destroy(compositor.display);
        close(compositor.wake);
        gCompositor = nullptr;
        std::filesystem::remove_all(runtime);
    }

    // Fills the picture with one colour and presents it whole.
    void PresentColour(uint32_t colour) {
        SDL_FillRect(picture, nullptr, colour);
        WaylandPresent(nullptr, 0);
    }

    // Waits until the compositor has seen `count` commits (a limit that only
    // a hang reaches) and returns them.
    std::vector<Commit> CommitsWhenThereAre(size_t count) {
        std::unique_lock lock(compositor.mutex);
        compositor.changed.wait_for(lock, std::chrono::seconds(30),
                                    [&] { return compositor.commits.size() >= count; });
        return compositor.commits;
    }

    // The compositor lets the buffer of commit `index` go; returns once the
    // client has read the release from its socket, as the waits read it.
    void Release(size_t index) {
        {
            std::lock_guard lock(compositor.mutex);
            compositor.releases.push_back(compositor.commits.at(index).buffer);
        }
        const uint64_t one = 1;
        ASSERT_EQ(write(compositor.wake, &one, sizeof one), static_cast<ssize_t>(sizeof one));
        {
            std::unique_lock lock(compositor.mutex);
            compositor.changed.wait_for(lock, std::chrono::seconds(30),
                                        [&] { return compositor.releases.empty(); });
        }
        // The release went out before the answer to this round trip.
        wl_display_roundtrip(client);
    }

    Compositor compositor;
    std::filesystem::path runtime;
    wl_display* client = nullptr;
    wl_compositor* clientCompositor = nullptr;
    wl_surface* surface = nullptr;
    SDL_Surface* picture = nullptr;
};

// Three frames fill the three buffers; a fourth finds them all held and
// waits: once the compositor lets one go, the waits' look at the releases
// commits it, the last picture, whole.
TEST_F(WaylandPresentTest, TheLastFrameReachesTheScreenWhenEveryBufferWasHeld) {
    PresentColour(0xFF000011);
    PresentColour(0xFF000022);
    PresentColour(0xFF000033);
    std::vector<Commit> commits = CommitsWhenThereAre(3);
    ASSERT_EQ(commits.size(), 3u);
    EXPECT_NE(commits[0].buffer, commits[1].buffer);
    EXPECT_NE(commits[1].buffer, commits[2].buffer);
    EXPECT_EQ(commits[2].pixel, 0xFF000033u);

    PresentColour(0xFF000044);
    WaylandTakeReleases();
    wl_display_roundtrip(client);
    EXPECT_EQ(CommitsWhenThereAre(3).size(), 3u) << "every buffer held: nothing to commit into";

    Release(0);
    WaylandTakeReleases();
    commits = CommitsWhenThereAre(4);
    ASSERT_EQ(commits.size(), 4u) << "the frame that found every buffer held never came";
    EXPECT_EQ(commits[3].buffer, commits[0].buffer);
    EXPECT_EQ(commits[3].pixel, 0xFF000044u) << "the last picture";

    // Nothing more is waiting: a later release commits nothing.
    Release(1);
    WaylandTakeReleases();
    wl_display_roundtrip(client);
    EXPECT_EQ(CommitsWhenThereAre(4).size(), 4u);
}

// A frame after released buffers goes into one of them at once.
TEST_F(WaylandPresentTest, AReleasedBufferTakesTheNextFrame) {
    PresentColour(0xFF000011);
    ASSERT_EQ(CommitsWhenThereAre(1).size(), 1u);
    Release(0);
    PresentColour(0xFF000022);
    const std::vector<Commit> commits = CommitsWhenThereAre(2);
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_EQ(commits[1].buffer, commits[0].buffer) << "the released buffer is used again";
    EXPECT_EQ(commits[1].pixel, 0xFF000022u);
}

}  // namespace

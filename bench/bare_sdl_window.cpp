// The floor that SDL itself sets on the game's start time: a program that
// starts SDL's video, opens a shown 640 x 480 window, fills its surface and
// shows it once, then prints "first-frame MICROS" (CLOCK_REALTIME) to stderr as
// the game's SNAKE_TRACE_FIRST_FRAME does, and stays until killed. It takes
// the window surface the way the game does on X (shared-memory image, no
// OpenGL). Run by start_time.sh.
#include <SDL.h>

#include "first_frame.h"

int main() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          640, 480, SDL_WINDOW_SHOWN);
    if (window == nullptr) return 1;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return 1;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255));
    SDL_UpdateWindowSurface(window);
    ReportFirstFrameAndWait();
    return 0;
}

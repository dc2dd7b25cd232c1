// The least an SDL2 program does to put a frame on the screen: a 1280x720
// window like the game's, a renderer chosen the way the game chooses it, one
// cleared frame presented. The floor the game's cold start is measured against.
//
//   bare_sdl [SECONDS]   keeps the window open that long after the frame (default: not at all),
//                        so that a reader of /proc finds it running, as a game's window would be
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "plain/Renderer.h"

namespace {

double MillisecondsSince(Uint64 from) {
    return static_cast<double>(SDL_GetPerformanceCounter() - from) * 1000.0 /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Keeps the window up, answering the window system, until `seconds` have passed.
void Hold(double seconds) {
    const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(seconds * 1000.0);
    SDL_Event event;
    for (Uint64 now = SDL_GetTicks64(); now < until; now = SDL_GetTicks64())
        SDL_WaitEventTimeout(&event, static_cast<int>(until - now));
}

}  // namespace

int main(int argc, char** argv) {
    const double hold = argc > 1 ? std::atof(argv[1]) : 0.0;
    const Uint64 launched = SDL_GetPerformanceCounter();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bare_sdl: no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare_sdl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? CreateRendererLikeTheGame(window) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "bare_sdl: no window or renderer: %s\n", SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    SDL_SetRenderDrawColor(renderer, 26, 26, 31, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    std::printf("first frame presented after %.1f ms\n", MillisecondsSince(launched));
    std::fflush(stdout);
    if (hold > 0) Hold(hold);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// The yardstick for a frame of the game: a plain SDL2 program that draws one full-screen
// textured quad per frame with SDL_RenderCopy and presents, in a 1280x720 window opened like the
// game's, its renderer chosen the way the game chooses it (SDL_RENDER_DRIVER=software for the
// software one), vsync off unless SDL_RENDER_VSYNC says otherwise. The picture is 1920x1080,
// filtered bilinearly like the game's.
//
//   one_quad [FRAMES [PACE_MS]]  prints: frame_ms MEDIAN MIN MAX FRAMES RENDERER CPU_MS_PER_FRAME
// (wall clock per frame; then CPU time per frame of the whole process, every thread, the
// rasteriser's too, which a busy machine disturbs less). FRAMES 0 draws until the window is
// closed (or SIGTERM), taking the pointer's events as they come, for a script that times it
// from outside. PACE_MS paces the loop as the game paces its own: no frame sooner than PACE_MS
// after the last one began, asleep in between.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "plain/ProcessCpu.h"
#include "plain/Renderer.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kPictureWidth = 1920, kPictureHeight = 1080;
constexpr int kWarmUpFrames = 30;

double Milliseconds(Uint64 from, Uint64 to) {
    return static_cast<double>(to - from) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
}

// A smooth picture with some detail, so sampling it costs what a photo's does.
std::vector<Uint8> Picture() {
    std::vector<Uint8> rgba(static_cast<size_t>(kPictureWidth) * kPictureHeight * 4);
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            Uint8* p = &rgba[(static_cast<size_t>(y) * kPictureWidth + x) * 4];
            p[0] = static_cast<Uint8>(x * 255 / kPictureWidth);
            p[1] = static_cast<Uint8>(y * 255 / kPictureHeight);
            p[2] = static_cast<Uint8>((x ^ y) & 0xff);
            p[3] = 255;
        }
    }
    return rgba;
}

// False once the window is asked to close.
bool DrainEvents() {
    SDL_Event event;
    bool open = true;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT) open = false;
    return open;
}

// Paced like the game's loop: the next frame no sooner than `ms` after this one began,
// the wait spent asleep in SDL's event queue (a close request stays queued for the next frame).
void WaitOut(Uint64 frameStart, double ms) {
    for (;;) {
        const double left = ms - Milliseconds(frameStart, SDL_GetPerformanceCounter());
        if (left <= 0) return;
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(left + 0.999)) && event.type == SDL_QUIT) {
            SDL_PushEvent(&event);
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int asked = argc > 1 ? std::max(0, std::atoi(argv[1])) : 600;
    const bool untilClosed = asked == 0;
    const int frames = untilClosed ? 1 << 30 : asked;
    const double paceMs = argc > 2 ? std::max(0.0, std::atof(argv[2])) : 0.0;
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");  // the environment's SDL_RENDER_VSYNC still wins
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "one_quad: no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("one_quad", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? CreateRendererLikeTheGame(window) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                                        kPictureWidth, kPictureHeight)
                                    : nullptr;
    if (!texture) {
        std::fprintf(stderr, "one_quad: no window, renderer or texture: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    const std::vector<Uint8> picture = Picture();
    SDL_UpdateTexture(texture, nullptr, picture.data(), kPictureWidth * 4);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);

    std::vector<double> times;
    times.reserve(untilClosed ? 1 << 16 : static_cast<size_t>(frames));
    double cpu = 0;
    for (int i = 0; i < kWarmUpFrames + frames; ++i) {
        if (!DrainEvents()) break;
        const double cpuStart = ProcessCpuMilliseconds();
        const Uint64 start = SDL_GetPerformanceCounter();
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        if (i >= kWarmUpFrames) {
            times.push_back(Milliseconds(start, SDL_GetPerformanceCounter()));
            cpu += ProcessCpuMilliseconds() - cpuStart;
        }
        WaitOut(start, paceMs);
    }
    if (times.empty()) times.push_back(0);
    std::sort(times.begin(), times.end());
    std::printf("frame_ms %.3f %.3f %.3f %zu %s %.3f\n", times[times.size() / 2], times.front(), times.back(),
                times.size(), info.name ? info.name : "?", cpu / static_cast<double>(times.size()));
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// Preloaded (LD_PRELOAD) into an SDL2 program to time its frames from outside, the same way
// for the game and for a plain yardstick: every SDL_RenderPresent is stamped with the wall
// clock, the process's CPU time (every thread) and the time the program has spent blocked in
// SDL_WaitEvent / SDL_WaitEventTimeout / SDL_Delay so far, with the pointer motion events it
// has taken from SDL's queue. At exit the stamps go to the file named by PRESENT_CLOCK_FILE, one line
// each: WALL_NS WAITED_NS CPU_NS MOTIONS DRAWS SCREEN_PIXELS TARGET_PIXELS (wall clock is
// CLOCK_REALTIME, to match a script's). A frame's busy time is the wall time between two
// presents less what was waited in it. DRAWS counts the copies and geometry calls since the
// last present; the pixels are what they cover (every triangle's area, overdraw counted, clips
// not), on the window and on render targets: how much the rasteriser was given to fill.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

struct Stamp {
    int64_t wall, waited, cpu, motions, draws, screenPixels, targetPixels;
};

int64_t Nanoseconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct Clock {
    std::vector<Stamp> stamps;
    int64_t waited = 0;
    int64_t motions = 0;
    int64_t draws = 0;
    double screenPixels = 0;
    double targetPixels = 0;
    bool onTarget = false;
    Clock() { stamps.reserve(1 << 20); }
    ~Clock() {
        const char* path = std::getenv("PRESENT_CLOCK_FILE");
        if (!path) return;
        if (FILE* out = std::fopen(path, "w")) {
            for (const Stamp& s : stamps)
                std::fprintf(out, "%lld %lld %lld %lld %lld %lld %lld\n", static_cast<long long>(s.wall),
                             static_cast<long long>(s.waited), static_cast<long long>(s.cpu),
                             static_cast<long long>(s.motions), static_cast<long long>(s.draws),
                             static_cast<long long>(s.screenPixels), static_cast<long long>(s.targetPixels));
            std::fclose(out);
        }
    }
};

Clock& TheClock() {
    static Clock clock;
    return clock;
}

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void Count(const SDL_Event* event, int got) {
    if (got && event && event->type == SDL_MOUSEMOTION) ++TheClock().motions;
}

void Drew(double pixels) {
    Clock& c = TheClock();
    ++c.draws;
    (c.onTarget ? c.targetPixels : c.screenPixels) += pixels;
}

double OutputPixels(SDL_Renderer* renderer) {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    return static_cast<double>(w) * h;
}

template <typename R>
double RectPixels(SDL_Renderer* renderer, const R* rect) {
    return rect ? static_cast<double>(rect->w) * rect->h : OutputPixels(renderer);
}

}  // namespace

extern "C" {

int SDL_SetRenderTarget(SDL_Renderer* renderer, SDL_Texture* texture) {
    static const auto real = Next<int (*)(SDL_Renderer*, SDL_Texture*)>("SDL_SetRenderTarget");
    TheClock().onTarget = texture != nullptr;
    return real(renderer, texture);
}

int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* from, const SDL_Rect* to) {
    static const auto real = Next<int (*)(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*)>("SDL_RenderCopy");
    Drew(RectPixels(renderer, to));
    return real(renderer, texture, from, to);
}

int SDL_RenderCopyF(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* from, const SDL_FRect* to) {
    static const auto real =
        Next<int (*)(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*)>("SDL_RenderCopyF");
    Drew(RectPixels(renderer, to));
    return real(renderer, texture, from, to);
}

int SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices, int count,
                       const int* indices, int indexCount) {
    static const auto real =
        Next<int (*)(SDL_Renderer*, SDL_Texture*, const SDL_Vertex*, int, const int*, int)>("SDL_RenderGeometry");
    double area = 0;
    const int corners = indices ? indexCount : count;
    for (int i = 0; i + 2 < corners; i += 3) {
        const SDL_FPoint& a = vertices[indices ? indices[i] : i].position;
        const SDL_FPoint& b = vertices[indices ? indices[i + 1] : i + 1].position;
        const SDL_FPoint& c = vertices[indices ? indices[i + 2] : i + 2].position;
        const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        area += (cross < 0 ? -cross : cross) / 2;
    }
    Drew(area);
    return real(renderer, texture, vertices, count, indices, indexCount);
}

int SDL_RenderClear(SDL_Renderer* renderer) {
    static const auto real = Next<int (*)(SDL_Renderer*)>("SDL_RenderClear");
    Drew(OutputPixels(renderer));
    return real(renderer);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static const auto real = Next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    real(renderer);
    Clock& c = TheClock();
    if (c.stamps.size() < c.stamps.capacity())
        c.stamps.push_back({Nanoseconds(CLOCK_REALTIME), c.waited, Nanoseconds(CLOCK_PROCESS_CPUTIME_ID), c.motions,
                            c.draws, static_cast<int64_t>(c.screenPixels), static_cast<int64_t>(c.targetPixels)});
    c.draws = 0;
    c.screenPixels = 0;
    c.targetPixels = 0;
}

int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
    static const auto real = Next<int (*)(SDL_Event*, int)>("SDL_WaitEventTimeout");
    const int64_t start = Nanoseconds(CLOCK_MONOTONIC);
    const int got = real(event, timeout);
    TheClock().waited += Nanoseconds(CLOCK_MONOTONIC) - start;
    Count(event, got);
    return got;
}

int SDL_WaitEvent(SDL_Event* event) {
    static const auto real = Next<int (*)(SDL_Event*)>("SDL_WaitEvent");
    const int64_t start = Nanoseconds(CLOCK_MONOTONIC);
    const int got = real(event);
    TheClock().waited += Nanoseconds(CLOCK_MONOTONIC) - start;
    Count(event, got);
    return got;
}

void SDL_Delay(Uint32 ms) {
    static const auto real = Next<void (*)(Uint32)>("SDL_Delay");
    const int64_t start = Nanoseconds(CLOCK_MONOTONIC);
    real(ms);
    TheClock().waited += Nanoseconds(CLOCK_MONOTONIC) - start;
}

int SDL_PollEvent(SDL_Event* event) {
    static const auto real = Next<int (*)(SDL_Event*)>("SDL_PollEvent");
    const int got = real(event);
    Count(event, got);
    return got;
}

}  // extern "C"

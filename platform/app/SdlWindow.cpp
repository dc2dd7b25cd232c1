/*
 * Wraps one SDL window: creates it, empties SDL's event queue and reports pixel size and refresh
 * interval. Polling and waiting end in the same drain loop, which passes events, with the window's
 * current sizes, to the translator that fills InputState. Polling begins a new input frame first;
 * waiting adds to the one already begun.
 */
#include "platform/app/SdlWindow.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace eng {
namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Create(const std::string& title, int width, int height) {
    // Skipped only when both subsystems already run. SDL counts starts, so the matching quit
    // undoes just this one.
    const bool startVideo = SDL_WasInit(kSubsystems) != kSubsystems;
    if (startVideo && SDL_InitSubSystem(kSubsystems) != 0) {
        LogError(fmt::format("Window: SDL video failed to start: {}", SDL_GetError()));
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        LogError(fmt::format("Window: can't create a {}x{} window: {}", width, height, SDL_GetError()));
        if (startVideo) SDL_QuitSubSystem(kSubsystems);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<SdlWindow>(new SdlWindow(window, startVideo));
}

SdlWindow::SdlWindow(SDL_Window* w, bool owns) : window(w), ownsVideo(owns) {}

SdlWindow::~SdlWindow() {
    // The window must go while the video subsystem still runs.
    SDL_DestroyWindow(window);
    if (ownsVideo) SDL_QuitSubSystem(kSubsystems);
}

Vec2 SdlWindow::OutputSize() const {
    int w = 0;
    int h = 0;
    if (SDL_Renderer* renderer = SDL_GetRenderer(window)) {
        SDL_GetRendererOutputSize(renderer, &w, &h);
    } else {
        SDL_GetWindowSizeInPixels(window, &w, &h);
    }
    return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlWindow::PollInput(InputState& input) {
    input.BeginFrame();
    DrainEvents(input);
}

void SdlWindow::DrainEvents(InputState& input) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event, input);
}

bool SdlWindow::WaitInput(InputState& input, double seconds) {
    SDL_Event event;
    int got = 0;
    if (std::isinf(seconds)) {
        got = SDL_WaitEvent(&event);
    } else {
        // Rounded up: waking a little late finds the frame due, a little early would wait again.
        const double ms = std::ceil(std::clamp(seconds, 0.0, 86400.0) * 1000.0);
        // The clamp keeps a day's 86,400,000 ms within int and turns negative waits into 0; 0.0161
        // s becomes 17 ms.
        got = SDL_WaitEventTimeout(&event, static_cast<int>(ms));
    }
    // The wait has already taken this event off the queue, so it is handled before the later ones.
    if (got) HandleEvent(event, input);
    DrainEvents(input);
    return got != 0;
}

double SdlWindow::RefreshInterval() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return 1.0 / mode.refresh_rate;
    return 1.0 / 60.0;
}

void SdlWindow::HandleEvent(const SDL_Event& event, InputState& input) {
    int w = 0;
    int h = 0;
    // Read anew for every event, so a resize counts for the events handled after it.
    SDL_GetWindowSize(window, &w, &h);
    translate.Apply(event, input, {static_cast<float>(w), static_cast<float>(h)}, OutputSize());
}

}  // namespace eng

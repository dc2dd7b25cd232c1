#include "platform/app/SdlWindow.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/app/LifecycleEvents.h"
#include "platform/input/NavEvents.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace eng {
namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

bool IsLeftButtonFromMouse(const SDL_MouseButtonEvent& button) {
    return button.button == SDL_BUTTON_LEFT && button.which != SDL_TOUCH_MOUSEID;
}

bool IsBackKey(const SDL_KeyboardEvent& key) {
    return key.repeat == 0 &&
           (key.keysym.scancode == SDL_SCANCODE_ESCAPE || key.keysym.scancode == SDL_SCANCODE_AC_BACK);
}

float WheelAmount(const SDL_MouseWheelEvent& wheel) {
    const float amount = wheel.preciseY != 0 ? wheel.preciseY : static_cast<float>(wheel.y);
    return wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -amount : amount;
}

}  // namespace

Vec2 WindowPointToOutput(Vec2 point, Vec2 windowSize, Vec2 outputSize) {
    const float sx = windowSize.x > 0 ? outputSize.x / windowSize.x : 1.f;
    const float sy = windowSize.y > 0 ? outputSize.y / windowSize.y : 1.f;
    return {point.x * sx, outputSize.y - point.y * sy};
}

Vec2 TouchPointToOutput(Vec2 normalised, Vec2 outputSize) {
    return {normalised.x * outputSize.x, (1.f - normalised.y) * outputSize.y};
}

std::unique_ptr<SdlWindow> SdlWindow::Create(const std::string& title, int width, int height) {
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
    return std::unique_ptr<SdlWindow>(new SdlWindow(window, startVideo));
}

SdlWindow::SdlWindow(SDL_Window* w, bool owns) : window(w), ownsVideo(owns) {}

SdlWindow::~SdlWindow() {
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

Vec2 SdlWindow::WindowToOutput(float x, float y) const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return WindowPointToOutput({x, y}, {static_cast<float>(w), static_cast<float>(h)}, OutputSize());
}

Vec2 SdlWindow::TouchToOutput(float x, float y) const { return TouchPointToOutput({x, y}, OutputSize()); }

void SdlWindow::PressPointer(InputState& input, Vec2 position) {
    input.pointerPosition = position;
    input.pointerDown = true;
    input.pointerHeld = true;
}

void SdlWindow::ReleasePointer(InputState& input, Vec2 position) {
    input.pointerPosition = position;
    input.pointerUp = true;
    input.pointerHeld = false;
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
        got = SDL_WaitEventTimeout(&event, static_cast<int>(ms));
    }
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
    if (ApplyNavEvent(event, input)) return;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (IsLeftButtonFromMouse(event.button) && !fingerActive) {
                PressPointer(input, WindowToOutput(static_cast<float>(event.button.x),
                                                   static_cast<float>(event.button.y)));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (IsLeftButtonFromMouse(event.button) && !fingerActive && input.pointerHeld) {
                ReleasePointer(input, WindowToOutput(static_cast<float>(event.button.x),
                                                     static_cast<float>(event.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID && !fingerActive) {
                input.pointerPosition =
                    WindowToOutput(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
            }
            break;
        case SDL_FINGERDOWN:
            if (!fingerActive && event.tfinger.touchId != SDL_MOUSE_TOUCHID) {
                fingerActive = true;
                activeFinger = event.tfinger.fingerId;
                PressPointer(input, TouchToOutput(event.tfinger.x, event.tfinger.y));
            }
            break;
        case SDL_FINGERMOTION:
            if (fingerActive && event.tfinger.fingerId == activeFinger) {
                input.pointerPosition = TouchToOutput(event.tfinger.x, event.tfinger.y);
            }
            break;
        case SDL_FINGERUP:
            if (fingerActive && event.tfinger.fingerId == activeFinger) {
                fingerActive = false;
                ReleasePointer(input, TouchToOutput(event.tfinger.x, event.tfinger.y));
            }
            break;
        case SDL_MOUSEWHEEL:
            if (event.wheel.which != SDL_TOUCH_MOUSEID) input.wheel += WheelAmount(event.wheel);
            break;
        case SDL_KEYDOWN:
            if (IsBackKey(event.key)) input.backDown = true;
            break;
        case SDL_WINDOWEVENT:
            // A drag must not stay stuck when the window loses focus mid-press.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && input.pointerHeld) {
                fingerActive = false;
                ReleasePointer(input, input.pointerPosition);
            }
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                input.exposed = true;
            ApplyLifecycleEvent(event, input);
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.backgrounded = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            input.exposed = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            ApplyLifecycleEvent(event, input);
            break;
        case SDL_DROPFILE:
            if (event.drop.file) input.droppedFiles.emplace_back(event.drop.file);
            SDL_free(event.drop.file);
            break;
        case SDL_QUIT:
            input.quitRequested = true;
            break;
        default:
            break;
    }
}

}  // namespace eng

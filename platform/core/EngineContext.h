#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>

#include "platform/input/InputState.h"

namespace eng {

class SettingsStore;
class World;

// The state of the engine's services for one running game: the clock, the screen, this frame's
// input, whether the player sees it, the next tick asked for, the current world, the settings
// store, the main thread's queue and whether the game asked to quit. What runs the game (the app's runner, the test harness) owns
// one and it is current while it lives, so that two games in one process (tests, one after the
// other) never share what one of them left behind. `Clock`, `Screen`, `Input` and the other
// holders are the game's names for its parts.
class EngineContext {
public:
    EngineContext();
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    // The newest context alive, or the process's own when nobody owns one (a test of one part).
    static EngineContext& Current() { return current ? *current : Unowned(); }

    struct ClockState {
        double now = 0;
        float delta = 0;
        uint64_t frame = 0;
    };
    ClockState clock;
    float screenWidth = 1280, screenHeight = 720;
    // The player's text size: canvases that follow it draw their controls this much larger.
    float uiScale = 1;
    InputState input;
    bool seen = true;
    double nextTickDue = std::numeric_limits<double>::infinity();
    World* world = nullptr;
    // Opened on another thread while the window is made.
    std::atomic<SettingsStore*> settings{nullptr};
    // The game asked to end (the back key in the menu); the runner ends after the frame.
    bool quitRequested = false;
    // Work handed from callbacks to the menu's frame tick, one a tick.
    std::deque<std::function<void()>> mainThreadQueue;

private:
    struct Unlinked {};
    explicit EngineContext(Unlinked) {}
    static EngineContext& Unowned();

    static inline EngineContext* current = nullptr;
    EngineContext* previous = nullptr;
};

}  // namespace eng

#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include "platform/input/InputState.h"

namespace eng {

namespace ads {
class AdService;
}
class SettingsStore;
class World;

// The state of the engine's services for one running game: the clock, the screen, this frame's
// input, whether the player sees it, the next tick asked for, the current world, the settings
// store, the main thread's queue, whether the game asked to quit, the services it was given,
// and (`Own`) the worker, the resource roots and the game's managers. What runs the game (the
// app's runners, the test harness, each test) owns one and it is current while it lives, so
// that two games in one process (tests, one after the other) never share what one of them left
// behind. `Clock`, `Screen`, `Input`, `Jobs`, `EventManager` and the other holders are the
// game's names for its parts.
class EngineContext {
public:
    EngineContext();
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    // The newest context alive, or the process's own when nobody owns one (a test of one part).
    static EngineContext& Current() {
        EngineContext* c = current.load(std::memory_order_acquire);  // the worker asks too
        return c ? *c : Unowned();
    }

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

    // What the game is given rather than makes. A new context starts with these from the one
    // around it: what `main` or a test installs before the game starts reaches the game, and
    // what is installed while a game runs ends with that game.
    std::shared_ptr<ads::AdService> adService;          // null: the stand-in that shows no ad
    std::string contentServer;                          // empty: the address the game was built with
    std::function<bool(const std::string&)> urlOpener;  // empty: the system's

    // The context's one `T`, made on first use: the state of a part of the engine or the game
    // (the worker, the resource roots, the game's managers, its sound events). Gone with the
    // context, the newest first. A `T` with `static constexpr bool passedOn = true` is
    // configuration: a new context starts with a copy of the one around it.
    template <class T>
    T& Own() {
        static const size_t slot = TakeSlot();
        Held* held = owned[slot].load(std::memory_order_acquire);
        if (!held) held = Make(slot, [] { return static_cast<Held*>(new HeldOf<T>); });
        return static_cast<HeldOf<T>*>(held)->value;
    }

private:
    struct Held {
        virtual ~Held() = default;
        virtual Held* PassOn() const = 0;  // null: not passed on
    };
    template <class T>
    struct HeldOf : Held {
        T value{};
        Held* PassOn() const override {
            if constexpr (requires { T::passedOn; }) {
                if constexpr (T::passedOn) return new HeldOf<T>(*this);
            }
            return nullptr;
        }
    };
    // Enough for the game's few parts; a type beyond it is refused where it first asks.
    static constexpr size_t OWNED_SLOTS = 32;
    static size_t TakeSlot();
    Held* Make(size_t slot, Held* (*make)());
    std::atomic<Held*> owned[OWNED_SLOTS] = {};
    int madeCount = 0;  // guarded by `making`
    std::mutex making;
    Held* madeOrder[OWNED_SLOTS] = {};

    struct Unlinked {};
    explicit EngineContext(Unlinked) {}
    void DestroyOwned();
    static EngineContext& Unowned();

    static inline std::atomic<EngineContext*> current{nullptr};
    EngineContext* previous = nullptr;
};

}  // namespace eng

namespace eng {

// A flag the game names as a static field (`SoundManager::soundEnabled`), held per context in
// the game part's state: reads and writes go to the current context's.
template <class State, bool State::*Field>
class ContextFlag {
public:
    operator bool() const { return EngineContext::Current().Own<State>().*Field; }
    const ContextFlag& operator=(bool value) const {
        EngineContext::Current().Own<State>().*Field = value;
        return *this;
    }
};

}  // namespace eng

#pragma once
#include <cstdint>

#include "platform/core/EngineContext.h"

namespace eng {

// Game time: seconds since the app started, the same value throughout one frame.
// The engine advances it once per frame; tests step it as a virtual clock.
class Clock {
public:
    static double Time() { return State().now; }
    static float DeltaTime() { return State().delta; }
    static uint64_t Frame() { return State().frame; }

    static void Reset() { State() = {}; }
    static void Advance(float seconds) {
        EngineContext::ClockState& s = State();
        s.delta = seconds;
        s.now += seconds;
        ++s.frame;
    }

private:
    static EngineContext::ClockState& State() { return EngineContext::Current().clock; }
};

}  // namespace eng

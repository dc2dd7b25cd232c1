#pragma once
#include <cstdint>

namespace eng {

// Game time: seconds since the app started, the same value throughout one frame.
// The engine advances it once per frame; tests step it as a virtual clock.
class Clock {
public:
    static double Time() { return now; }
    static float DeltaTime() { return delta; }
    static uint64_t Frame() { return frame; }

    static void Reset() {
        now = 0;
        delta = 0;
        frame = 0;
    }
    static void Advance(float seconds) {
        delta = seconds;
        now += seconds;
        ++frame;
    }

private:
    static inline double now = 0;
    static inline float delta = 0;
    static inline uint64_t frame = 0;
};

}  // namespace eng

#pragma once
#include <limits>

#include "platform/core/EngineContext.h"

namespace eng {

// When the game wants its next frame tick, in game time. The frame loop sleeps between frames
// until input comes or a tick is due; logic whose frame tick changes something over time (the
// puzzle clock's label) asks here, in every tick that still needs one. Task waits count on
// their own. The engine clears the requests at the start of each frame.
class NextTick {
public:
    static constexpr double NEVER = std::numeric_limits<double>::infinity();

    // A tick within `seconds` of game time from now (0: the next frame, as soon as it can run).
    static void Within(double seconds);
    // The earliest game time asked for since the last Clear; NEVER when none.
    static double Due() { return EngineContext::Current().nextTickDue; }
    static void Clear() { EngineContext::Current().nextTickDue = NEVER; }
};

}  // namespace eng

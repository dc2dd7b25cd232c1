#pragma once

#include "platform/core/EngineContext.h"

namespace eng {

// Whether the player can see the game. The engine sets it from the window (minimised, hidden)
// and the app's life cycle (sent to the background on a phone); while unseen nothing is drawn
// and the sound holds, and the game's own clocks hold too.
class Visibility {
public:
    static bool Seen() { return EngineContext::Current().seen; }
    static void Set(bool value) { EngineContext::Current().seen = value; }
};

}  // namespace eng

#pragma once

namespace eng {

// Whether the player can see the game. The engine sets it from the window (minimised, hidden)
// and the app's life cycle (sent to the background on a phone); while unseen nothing is drawn
// and the sound holds, and the game's own clocks hold too.
class Visibility {
public:
    static bool Seen() { return seen; }
    static void Set(bool value) { seen = value; }

private:
    static inline bool seen = true;
};

}  // namespace eng

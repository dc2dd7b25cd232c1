#pragma once

namespace eng {

// The browser build's frame loop rests while nothing moves; what comes from outside the
// frame (a download's progress, a finished write-back) wakes it for the next frame.
void WakeWebLoop();

}  // namespace eng

#include <string>

namespace eng {

// Where the page says the game's content is (Module.feedBase), else the page's own origin:
// the game is served with its content, from one origin.
std::string WebContentBase();

}  // namespace eng

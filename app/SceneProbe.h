#pragma once
#include <string>

namespace eng {
class World;
}

// What the browser tests need to play as a person would: where the buttons are, and in the
// puzzle where each piece and its home lie on screen. A JSON text, pixels from the top-left
// of the drawable (the page divides by its device pixel ratio). Read-only.
std::string SceneProbeJson(const eng::World& world);

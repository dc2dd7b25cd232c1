#pragma once
#include "platform/input/Input.h"

namespace eng {

class World;

// Routes the pointer to buttons and sliders first. Returns the input the game
// sees: presses that landed on a control (or on a dialog background) are taken
// away from it until the pointer is released.
class UiInput {
public:
    InputState Process(World& world, const InputState& raw);

private:
    bool captured = false;  // the current press belongs to the UI
};

}  // namespace eng

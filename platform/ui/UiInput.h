#pragma once
#include "platform/input/Input.h"
#include "platform/ui/UiFocus.h"

namespace eng {

class ScrollView;
class World;

// Routes the pointer to buttons, sliders and scroll views first. Returns the
// input the game sees: presses that landed on a control (or on a dialog
// background) are taken away from it until the pointer is released.
class UiInput {
public:
    InputState Process(World& world, const InputState& raw);

    const UiFocus& Focus() const { return focus; }

private:
    UiFocus focus;
    bool captured = false;  // the current press belongs to the UI
    // A press inside a scroll view becomes a drag of its content once it moves far enough.
    ScrollView* pressedView = nullptr;
    Vec2 pressPosition{0, 0};
    float pressOffset = 0;
    float pressPixelsPerUnit = 1;
    bool draggingView = false;
};

}  // namespace eng

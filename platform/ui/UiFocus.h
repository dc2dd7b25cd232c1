#pragma once
#include <vector>

#include "platform/input/Input.h"
#include "platform/scene/Handle.h"
#include "platform/ui/UiTree.h"

namespace eng {

class World;

// Play without a pointer: a focus that the arrows (or a pad's d-pad) move from control to control
// across the screen, that Enter (or A) presses, and that a ring shows. Only controls a press could
// reach take the focus: a dialog's buttons, not those it covers. A focused slider moves with left
// and right. In a scene whose game takes the keys itself (the puzzle, while no dialog is open),
// the arrows are the game's until Tab brings the focus to the controls; Tab past the last one
// hands them back. A press of the pointer puts the ring away.
class UiFocus {
public:
    // Handles the frame's steps; returns those left for the game.
    std::vector<NavKey> Process(World& world, const InputState& raw);
    // The control that has the focus, if any.
    SceneObject* Focused() const { return focused.Get(); }

private:
    bool Step(World& world, std::vector<UiElement>& elements, NavKey key, bool gameTakesKeys);
    void FocusOn(World& world, SceneObject* object);
    void Clear(World& world);

    Handle focused;
    Handle ring;
};

// The object named for the focus ring, drawn over the focused control.
inline constexpr const char* kFocusRingName = "Focus Ring";

}  // namespace eng

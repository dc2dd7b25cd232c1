/*
 * Static shortcuts to the `InputState` held by the current `EngineContext`, which is looked up on
 * each call, so nothing is stored here. `Set` replaces the whole state; the other methods only
 * read it.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/core/EngineContext.h"
#include "platform/input/InputState.h"

namespace eng {

// The game's view of this frame's input (after the UI has taken the presses
// that landed on its controls).
class Input {
public:
    // Refers to the context's own state, as do `DroppedFiles` and `Nav`, so a later `Set` changes
    // what the caller sees; copy what must last longer.
    static const InputState& State() { return EngineContext::Current().input; }
    static void Set(const InputState& s) { EngineContext::Current().input = s; }
    static bool PointerDown() { return EngineContext::Current().input.pointerDown; }
    static bool PointerHeld() { return EngineContext::Current().input.pointerHeld; }
    static bool PointerUp() { return EngineContext::Current().input.pointerUp; }
    static Vec2 PointerPosition() { return EngineContext::Current().input.pointerPosition; }
    static bool PointerStill() { return EngineContext::Current().input.pointerStill; }
    static float PointerLift() { return EngineContext::Current().input.pointerLift; }
    static float Wheel() { return EngineContext::Current().input.wheel; }
    static bool BackDown() { return EngineContext::Current().input.backDown; }
    static const std::vector<std::string>& DroppedFiles() { return EngineContext::Current().input.droppedFiles; }
    static const std::vector<NavKey>& Nav() { return EngineContext::Current().input.nav; }
};

}  // namespace eng

#pragma once
#include "platform/core/Types.h"
#include "platform/scene/Handle.h"
#include "platform/task/Task.h"

namespace eng {

// Moves an object's world position to `position` in about `duration` seconds of game
// time, one step at the end of every frame. Each step shortens the duration by a
// hundredth of the last frame's length. The task ends at the step that finds the
// object at its target, or the step after it has arrived.
Task MovePosition(Handle object, Vec3 position, float duration);

}  // namespace eng

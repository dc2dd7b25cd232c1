#pragma once
#include "platform/core/Types.h"
#include "platform/scene/Handle.h"
#include "platform/task/Task.h"

namespace eng {

// A task waiting for one of these never depends on reading the object back: each ends by
// its own clock, so a wait on a motion always sees its end.

// Moves an object's world position to `position` in about `duration` seconds of game
// time, one step at the end of every frame. Each step shortens the duration by a
// hundredth of the last frame's length. The task ends at the step that finds the
// object at its target, or the step after it has arrived.
Task MovePosition(Handle object, Vec3 position, float duration);

// Moves an object by `offset` in `duration` seconds of game time, adding each step's share
// to wherever the object is then: a move made meanwhile by something else (the tray's
// scrolling) adds up with it instead of being undone. Ends the step after the last share.
Task ShiftPosition(Handle object, Vec3 offset, float duration);

// Scales an object uniformly from its local x scale to `endScale` in `duration` seconds of
// game time, one step at the end of every frame; the last step writes `endScale` itself.
// The task ends at the step that finds that scale, or the step after it wrote it.
Task ScaleUniform(Handle object, float endScale, float duration);

}  // namespace eng

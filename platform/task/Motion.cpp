#include "platform/task/Motion.h"

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/scene/SceneObject.h"

namespace eng {

Task MovePosition(Handle object, Vec3 position, float duration) {
    if (!object) co_return;
    const double startTime = Clock::Time();
    const Vec3 start = object->Position();
    // Far from the origin a position read back through a scaled, turned parent can miss
    // the target by more than the equality test allows; the move then ends the step after
    // it arrived instead of writing the object every frame for ever.
    bool arrived = false;
    while (object) {
        if (arrived || SamePosition(object->Position(), position)) co_return;
        duration -= Clock::DeltaTime() / 100.0f;
        const double elapsed = Clock::Time() - startTime;
        const float f = duration > 0 ? std::clamp(static_cast<float>(elapsed / duration), 0.0f, 1.0f) : 1.0f;
        object->SetPosition(f >= 1.0f ? position : start + (position - start) * f);
        arrived = f >= 1.0f;
        co_await WaitForEndOfFrame{};
    }
}

Task ShiftPosition(Handle object, Vec3 offset, float duration) {
    const double startTime = Clock::Time();
    float done = 0;
    while (object && done < 1.0f) {
        const double elapsed = Clock::Time() - startTime;
        const float f = duration > 0 ? std::clamp(static_cast<float>(elapsed / duration), 0.0f, 1.0f) : 1.0f;
        object->SetPosition(object->Position() + offset * (f - done));
        done = f;
        co_await WaitForEndOfFrame{};
    }
}

Task ScaleUniform(Handle object, float endScale, float duration) {
    if (!object) co_return;
    const double startTime = Clock::Time();
    const float startScale = object->LocalScale().x;
    bool arrived = false;
    while (object) {
        if (arrived || object->LocalScale().x == endScale) co_return;
        const double elapsed = Clock::Time() - startTime;
        const float f = duration > 0 ? std::clamp(static_cast<float>(elapsed / duration), 0.0f, 1.0f) : 1.0f;
        object->SetLocalScale(Vec3(f >= 1.0f ? endScale : startScale + (endScale - startScale) * f));
        arrived = f >= 1.0f;
        co_await WaitForEndOfFrame{};
    }
}

}  // namespace eng

/*
 * Looks up bound handlers by name when they are invoked, and turns a pointer position into a
 * slider value that is clamped before its change handler hears of it.
 */
#include "platform/ui/Widgets.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/RectTransform.h"

namespace eng {

void Binding::Invoke() const {
    if (Empty()) return;
    World* world = World::Current();
    SceneObject* object = world ? world->FindAnyByName(target) : nullptr;
    if (!object) {
        LogError("No object \"" + target + "\" for handler " + component + "." + handler);
        return;
    }
    Registry::Invoke(*object, component, handler, arg);
}

void Slider::SetValue(float v, bool notify) {
    const float clamped = std::clamp(v, minValue, maxValue);
    // Compared after clamping, so pushing further past an end notifies nobody.
    if (clamped == value) return;
    value = clamped;
    if (notify) onValueChanged.Invoke();
}

void Slider::SetFromLocalX(float x) {
    auto* rect = Owner().Get<RectTransform>();
    if (!rect) return;
    const Rect r = rect->LocalRect();
    // The knob's centre stops half a height from each end: a 200 by 20 slider has 180 units of
    // travel.
    const float knob = r.h * 0.5f;
    const float span = std::max(1e-6f, r.w - 2 * knob);
    const float f = std::clamp((x - r.x - knob) / span, 0.0f, 1.0f);
    SetValue(minValue + (maxValue - minValue) * f);
}

}  // namespace eng

#include "platform/ui/UiInput.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"
#include "platform/ui/Widgets.h"

namespace eng {
namespace {

// The topmost element under the point that takes presses.
const UiElement* HitTest(const std::vector<UiElement>& elements, Vec2 p) {
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!it->screenRect.Contains(p)) continue;
        SceneObject& o = *it->object;
        if (auto* b = o.Get<Button>(); b && b->interactable) return &*it;
        if (o.Get<Slider>()) return &*it;
        if (auto* img = o.Get<UiImage>(); img && img->raycastTarget) return &*it;
    }
    return nullptr;
}

float LocalX(const UiElement& e, Vec2 p) {
    const Vec3 local = e.object->WorldToLocal() * Vec4(e.canvas->FromScreen(p), 1);
    return local.x;
}

}  // namespace

InputState UiInput::Process(World& world, const InputState& raw) {
    InputState game = raw;
    // Nothing to route while the pointer is idle.
    if (!raw.pointerDown && !raw.pointerUp && !(captured && raw.pointerHeld)) return game;
    const auto elements = CollectUi(world);

    if (raw.pointerDown) {
        const UiElement* hit = HitTest(elements, raw.pointerPosition);
        captured = hit != nullptr;
        if (hit) {
            if (auto* b = hit->object->Get<Button>()) b->pressed = true;
            if (auto* s = hit->object->Get<Slider>()) {
                s->dragging = true;
                s->SetFromLocalX(LocalX(*hit, raw.pointerPosition));
            }
        }
    }
    if (captured && raw.pointerHeld) {
        for (const auto& e : elements)
            if (auto* s = e.object->Get<Slider>(); s && s->dragging) s->SetFromLocalX(LocalX(e, raw.pointerPosition));
    }
    if (raw.pointerUp) {
        // A click is a press and a release on the same button.
        const UiElement* hit = HitTest(elements, raw.pointerPosition);
        std::vector<Binding> clicks;
        for (const auto& e : elements) {
            if (auto* b = e.object->Get<Button>()) {
                if (b->pressed && hit == &e && b->interactable) clicks.push_back(b->onClick);
                b->pressed = false;
            }
            if (auto* s = e.object->Get<Slider>()) s->dragging = false;
        }
        for (const auto& click : clicks) click.Invoke();
    }
    if (captured) {
        game.pointerDown = game.pointerHeld = game.pointerUp = false;
        if (raw.pointerUp || !raw.pointerHeld) captured = false;
    }
    return game;
}

}  // namespace eng

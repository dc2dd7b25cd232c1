/*
 * Turns pointer and wheel input into clicks, slider moves and scrolling, and returns a copy of the
 * input without what the UI took. Process lets the focus handle navigation keys first, then treats
 * wheel, press, hold and release in that order against one list of elements. A press that hits
 * something sets captured, which carries over to later frames and hides the pointer from the game.
 */
#include "platform/ui/UiInput.h"

#include <cmath>

#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"
#include "platform/ui/Widgets.h"

namespace eng {
namespace {

// Vertical travel must exceed this, so a move of exactly 12 pixels still counts as a click.
constexpr float DRAG_THRESHOLD_PX = 12;

const UiElement* ElementOf(const std::vector<UiElement>& elements, const SceneObject* object) {
    for (const auto& e : elements)
        if (e.object == object) return &e;
    return nullptr;
}

// The innermost scroll view holding the element that took the press (itself
// included): one under a cover on a higher canvas does not scroll.
const UiElement* ScrollViewOf(const std::vector<UiElement>& elements, const UiElement* hit) {
    for (const SceneObject* o = hit ? hit->object : nullptr; o; o = o->Parent())
        if (o->Get<ScrollView>()) return ElementOf(elements, o);
    return nullptr;
}

// Goes from screen to canvas to the element's own space, so a slider is measured along its own
// axis at whatever scale it is drawn.
float LocalX(const UiElement& e, Vec2 p) {
    const Vec3 local = e.object->WorldToLocal() * Vec4(e.canvas->FromScreen(p), 1);
    return local.x;
}

void ReleaseButtons(const std::vector<UiElement>& elements) {
    for (const auto& e : elements)
        if (auto* b = e.object->Get<Button>()) b->pressed = false;
}

}  // namespace

InputState UiInput::Process(World& world, const InputState& raw) {
    InputState game = raw;
    // This runs before the idle check so that keys work without a pointer, and before CollectUi so
    // that the list shows what those keys changed.
    game.nav = focus.Process(world, raw);
    // Nothing to route while the pointer is idle.
    if (!raw.pointerDown && !raw.pointerUp && raw.wheel == 0 && !(captured && raw.pointerHeld)) return game;
    const auto elements = CollectUi(world);

    if (raw.wheel != 0) {
        const UiElement* over = TopElementAt(elements, raw.pointerPosition);
        if (const UiElement* view = ScrollViewOf(elements, over))
            view->object->Get<ScrollView>()->ScrollBy(-raw.wheel * view->object->Get<ScrollView>()->wheelStep);
        // A wheel over the UI is the UI's, like a press.
        if (over) game.wheel = 0;
    }

    if (raw.pointerDown) {
        const UiElement* hit = TopElementAt(elements, raw.pointerPosition);
        captured = hit != nullptr;
        draggingView = false;
        pressedView = nullptr;
        if (const UiElement* view = ScrollViewOf(elements, hit)) {
            pressedView = view->object->Get<ScrollView>();
            pressPosition = raw.pointerPosition;
            // The starting offset and position are kept because each drag step is computed from
            // them, not added to the step before.
            pressOffset = pressedView->offset;
            pressPixelsPerUnit = view->pixelsPerUnit;
        }
        if (hit) {
            if (auto* b = hit->object->Get<Button>()) b->pressed = true;
            if (auto* s = hit->object->Get<Slider>()) {
                s->dragging = true;
                s->SetFromLocalX(LocalX(*hit, raw.pointerPosition));
            }
        }
    }
    // Sliders are found by their dragging flag, not by a hit test, so one keeps following a
    // pointer that has left it.
    if (captured && raw.pointerHeld) {
        for (const auto& e : elements)
            if (auto* s = e.object->Get<Slider>(); s && s->dragging) s->SetFromLocalX(LocalX(e, raw.pointerPosition));
        if (pressedView) {
            const float dy = raw.pointerPosition.y - pressPosition.y;
            if (!draggingView && std::abs(dy) > DRAG_THRESHOLD_PX) {
                draggingView = true;
                ReleaseButtons(elements);  // a drag is not a click
            }
            if (draggingView) {
                // With a start offset of 50, a move up of 40 pixels at 2 pixels per unit gives 50
                // + 40 / 2 = 70. Apply then limits it to the scroll range.
                pressedView->offset = pressOffset + dy / pressPixelsPerUnit;
                pressedView->Apply();
            }
        }
    }
    if (raw.pointerUp) {
        // A click is a press and a release on the same button.
        const UiElement* hit = TopElementAt(elements, raw.pointerPosition);
        // The callbacks are copied and run after the loop, since a handler may change the scene
        // the elements point into.
        std::vector<std::pair<Binding, std::function<void()>>> clicks;
        for (const auto& e : elements) {
            if (auto* b = e.object->Get<Button>()) {
                if (b->pressed && hit == &e && b->interactable) clicks.emplace_back(b->onClick, b->listener);
                b->pressed = false;
            }
            if (auto* s = e.object->Get<Slider>()) s->dragging = false;
        }
        pressedView = nullptr;
        draggingView = false;
        for (const auto& [binding, listener] : clicks) {
            binding.Invoke();
            if (listener) listener();
        }
    }
    // The flags are cleared before captured drops, so the release frame is hidden from the game as
    // well.
    if (captured) {
        game.pointerDown = game.pointerHeld = game.pointerUp = false;
        if (raw.pointerUp || !raw.pointerHeld) captured = false;
    }
    return game;
}

}  // namespace eng

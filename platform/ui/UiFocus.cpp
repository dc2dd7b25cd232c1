#include "platform/ui/UiFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "platform/app/Screen.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace eng {
namespace {

// Drawn a little outside the control, thick enough to see on a phone, in the game's accent colour
// with a white edge inside, so it shows on light and dark controls alike.
constexpr float RING_PAD = 6;
constexpr float RING_WIDTH = 4;
const Color RING_COLOR{1.0f, 0.75f, 0.3f, 1};
// A focused slider moves by a tenth of its range a step.
constexpr float SLIDER_STEP = 0.1f;

bool Focusable(const SceneObject& o) {
    if (auto* b = o.Get<Button>()) return b->interactable;
    return o.Get<Slider>() != nullptr;
}

Vec2 Centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

Vec2 Clamp(Vec2 p, const Rect& r) { return {std::clamp(p.x, r.x, r.x + r.w), std::clamp(p.y, r.y, r.y + r.h)}; }

const ScrollView* ViewOf(const SceneObject* o) {
    for (o = o ? o->Parent() : nullptr; o; o = o->Parent())
        if (auto* view = o->Get<ScrollView>()) return view;
    return nullptr;
}

bool Within(const SceneObject* o, const SceneObject* ancestor) {
    for (; o; o = o->Parent())
        if (o == ancestor) return true;
    return false;
}

// Whether a press could reach the control: nothing that takes presses lies over it. A control
// scrolled (partly) out of its view counts when its view is reachable there.
bool OnScreen(Vec2 p) { return Rect{0, 0, Screen::Width(), Screen::Height()}.Contains(p); }

bool Reachable(const std::vector<UiElement>& elements, const UiElement& e) {
    if (!Focusable(*e.object) || e.screenRect.w <= 0 || e.screenRect.h <= 0) return false;
    Vec2 probe = Centre(e.screenRect);
    if (!OnScreen(probe)) return false;  // a dialog slid away
    if (e.clipped) {
        if (e.clip.w <= 0 || e.clip.h <= 0) return false;
        probe = Clamp(probe, e.clip);
    }
    const UiElement* top = TopElementAt(elements, probe);
    if (!top) return false;
    if (top == &e || Within(top->object, e.object)) return true;
    const ScrollView* view = ViewOf(e.object);
    return e.clipped && view && Within(top->object, &view->Owner());
}

const UiElement* Find(const std::vector<UiElement>& elements, const SceneObject* object) {
    for (const auto& e : elements)
        if (e.object == object) return &e;
    return nullptr;
}

std::optional<Vec2> Direction(NavKey key) {
    switch (key) {
        case NavKey::Up: return Vec2{0, 1};
        case NavKey::Down: return Vec2{0, -1};
        case NavKey::Left: return Vec2{-1, 0};
        case NavKey::Right: return Vec2{1, 0};
        default: return std::nullopt;
    }
}

// The reachable control nearest in a direction: ahead of the focused one, and as little to the
// side as can be (sideways counts double).
const UiElement* Nearest(const std::vector<UiElement>& elements, const UiElement& from, Vec2 dir) {
    const Vec2 origin = Centre(from.screenRect);
    const UiElement* best = nullptr;
    float bestCost = std::numeric_limits<float>::infinity();
    for (const auto& e : elements) {
        if (&e == &from || !Reachable(elements, e)) continue;
        const Vec2 d = Centre(e.screenRect) - origin;
        const float ahead = d.x * dir.x + d.y * dir.y;
        if (ahead <= 1) continue;
        const float side = std::abs(d.x * dir.y - d.y * dir.x);
        const float cost = ahead + 2 * side;
        if (cost < bestCost) {
            bestCost = cost;
            best = &e;
        }
    }
    return best;
}

// The first reachable control from the top left of the screen.
const UiElement* First(const std::vector<UiElement>& elements) {
    const UiElement* best = nullptr;
    for (const auto& e : elements) {
        if (!Reachable(elements, e)) continue;
        const auto key = [](const UiElement& x) { return std::pair(-(x.screenRect.y + x.screenRect.h), x.screenRect.x); };
        if (!best || key(e) < key(*best)) best = &e;
    }
    return best;
}

// The reachable control after `from` in the screen's reading order; null past the last one.
const UiElement* Next(const std::vector<UiElement>& elements, const UiElement* from) {
    std::vector<const UiElement*> order;
    for (const auto& e : elements)
        if (Reachable(elements, e)) order.push_back(&e);
    std::stable_sort(order.begin(), order.end(), [](const UiElement* a, const UiElement* b) {
        const float ay = std::round((a->screenRect.y + a->screenRect.h) / 8), by = std::round((b->screenRect.y + b->screenRect.h) / 8);
        return ay != by ? ay > by : a->screenRect.x < b->screenRect.x;
    });
    if (!from) return order.empty() ? nullptr : order.front();
    const auto at = std::find(order.begin(), order.end(), from);
    if (at == order.end() || at + 1 == order.end()) return nullptr;
    return *(at + 1);
}

// Scrolls the control's view so that it shows whole.
void Reveal(const std::vector<UiElement>& elements, const UiElement& e) {
    if (!e.clipped) return;
    const ScrollView* found = ViewOf(e.object);
    const UiElement* viewElement = found ? Find(elements, &found->Owner()) : nullptr;
    if (!viewElement) return;
    auto* view = found->Owner().Get<ScrollView>();
    const float below = e.clip.y - e.screenRect.y;
    const float above = (e.screenRect.y + e.screenRect.h) - (e.clip.y + e.clip.h);
    float pixels = 0;
    if (below > 0) pixels = below;
    else if (above > 0) pixels = -above;
    if (pixels == 0) return;
    view->offset += pixels / viewElement->pixelsPerUnit;
    view->Apply();
}

// Scrolls the focused control's view a step in the direction, for controls not laid out yet.
bool ScrollOn(const std::vector<UiElement>& elements, const UiElement& from, Vec2 dir) {
    const ScrollView* found = ViewOf(from.object);
    if (!found || dir.y == 0) return false;
    auto* view = found->Owner().Get<ScrollView>();
    const float before = view->offset;
    view->ScrollBy(dir.y < 0 ? from.screenRect.h / std::max(from.pixelsPerUnit, 1e-3f) : -from.screenRect.h / std::max(from.pixelsPerUnit, 1e-3f));
    (void)elements;
    return view->offset != before;
}

void Press(SceneObject& object) {
    if (auto* b = object.Get<Button>(); b && b->interactable) {
        const Binding binding = b->onClick;
        const auto listener = b->listener;
        binding.Invoke();
        if (listener) listener();
    }
}

bool Slide(SceneObject& object, NavKey key) {
    auto* slider = object.Get<Slider>();
    if (!slider || (key != NavKey::Left && key != NavKey::Right)) return false;
    const float step = SLIDER_STEP * (slider->maxValue - slider->minValue);
    slider->SetValue(slider->Value() + (key == NavKey::Right ? step : -step));
    return true;
}

std::shared_ptr<SceneObject> MakeRing() {
    auto ring = std::make_shared<SceneObject>(kFocusRingName);
    auto* rect = ring->Add<RectTransform>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->SetOffsets({-RING_PAD, -RING_PAD}, {RING_PAD, RING_PAD});
    auto* image = ring->Add<UiImage>();
    image->color = RING_COLOR;
    image->frame = RING_WIDTH;
    image->cornerRadius = RING_PAD + 4;
    return ring;
}

}  // namespace

void UiFocus::Clear(World& world) {
    if (SceneObject* old = ring.Get()) world.Destroy(old);
    ring = Handle();
    focused = Handle();
}

void UiFocus::FocusOn(World& world, SceneObject* object) {
    if (object == focused.Get() && ring) return;
    Clear(world);
    if (!object) return;
    focused = Handle(object);
    ring = Handle(world.AddChild(*object, MakeRing()));
}

bool UiFocus::Step(World& world, std::vector<UiElement>& elements, NavKey key, bool gameTakesKeys) {
    const UiElement* current = Find(elements, focused.Get());
    if (current && !Reachable(elements, *current)) current = nullptr;
    if (key == NavKey::Next) {
        const UiElement* next = Next(elements, current);
        if (!next && !gameTakesKeys) next = Next(elements, nullptr);  // round again
        FocusOn(world, next ? next->object : nullptr);
        if (next) Reveal(elements, *next);
        return true;
    }
    if (!current) {
        if (gameTakesKeys) return false;
        const UiElement* first = First(elements);
        FocusOn(world, first ? first->object : nullptr);
        return true;
    }
    if (key == NavKey::Press) {
        Press(*current->object);
        return true;
    }
    if (Slide(*current->object, key)) return true;
    const Vec2 dir = *Direction(key);
    const UiElement* next = Nearest(elements, *current, dir);
    // Within a list that scrolls on, the arrow goes on down the list before it leaves it.
    const ScrollView* view = ViewOf(current->object);
    const bool leaves = !next || (view && ViewOf(next->object) != view);
    if (leaves && ScrollOn(elements, *current, dir)) {
        SceneObject* from = current->object;
        elements = CollectUi(world);
        current = Find(elements, from);
        next = current ? Nearest(elements, *current, dir) : nullptr;
    }
    if (next) {
        FocusOn(world, next->object);
        Reveal(elements, *next);
    }
    return true;
}

std::vector<NavKey> UiFocus::Process(World& world, const InputState& raw) {
    if (raw.pointerDown && focused) Clear(world);
    if (focused && !focused->ActiveInHierarchy()) Clear(world);
    if (raw.nav.empty()) return {};
    const bool gameTakesKeys = world.GameTakesKeys();
    std::vector<UiElement> elements = CollectUi(world);
    // A control that a dialog now covers gives its focus to the nearest one the player can reach.
    if (const UiElement* current = Find(elements, focused.Get()); current && !Reachable(elements, *current)) {
        const UiElement* first = gameTakesKeys ? nullptr : First(elements);
        FocusOn(world, first ? first->object : nullptr);
    }
    std::vector<NavKey> left;
    for (NavKey key : raw.nav) {
        if (!Step(world, elements, key, gameTakesKeys)) left.push_back(key);
        elements = CollectUi(world);
    }
    return left;
}

}  // namespace eng

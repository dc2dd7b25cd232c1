#include "platform/ui/UiTree.h"

#include <algorithm>

#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace eng {
namespace {

struct Clip {
    bool active = false;
    Rect rect;
};

Rect Overlap(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Clip Intersect(const Clip& a, const Rect& b) {
    if (!a.active) return {true, b};
    return {true, Overlap(a.rect, b)};
}

bool IsGridCell(const SceneObject& object) { return object.Parent() && object.Parent()->Get<GridLayout>(); }

bool Outside(const Rect& a, const Rect& b) {
    return a.x > b.x + b.w || b.x > a.x + a.w || a.y > b.y + b.h || b.y > a.y + a.h;
}

void CollectTree(SceneObject& object, Canvas* canvas, Clip clip, std::vector<UiElement>& out) {
    if (!object.ActiveSelf() || object.PendingDestroy()) return;
    if (auto* rect = object.Get<RectTransform>()) {
        Vec3 corners[4];
        rect->WorldCorners(corners);
        const Vec2 a = canvas->ToScreen(corners[0]);
        const Vec2 c = canvas->ToScreen(corners[2]);
        const Mat4 m = object.LocalToWorld();
        const float scaleY = glm::length(Vec3(m[1]));
        const Rect screen{std::min(a.x, c.x), std::min(a.y, c.y), std::abs(c.x - a.x), std::abs(c.y - a.y)};
        // A grid cell scrolled out of its view is skipped whole: cells hold their content within
        // themselves, and a long grid then costs what its view shows.
        if (clip.active && IsGridCell(object) && Outside(screen, clip.rect)) return;
        out.push_back({&object, canvas, screen, scaleY * canvas->PixelsPerUnit(), clip.active, clip.rect});
        // Children of a scroll view are clipped to its viewport.
        if (object.Get<ScrollView>()) clip = Intersect(clip, screen);
    }
    for (const auto& child : object.Children()) CollectTree(*child, canvas, clip, out);
}

}  // namespace

std::vector<UiElement> CollectUi(const World& world) {
    std::vector<Canvas*> canvases;
    world.Visit([&](SceneObject& o) {
        if (auto* c = o.Get<Canvas>(); c && o.ActiveInHierarchy() && !o.PendingDestroy()) canvases.push_back(c);
    });
    std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<UiElement> out;
    for (Canvas* canvas : canvases)
        for (const auto& child : canvas->Owner().Children()) CollectTree(*child, canvas, Clip{}, out);
    return out;
}

bool TakesPresses(const SceneObject& o) {
    if (auto* b = o.Get<Button>(); b && b->interactable) return true;
    if (o.Get<Slider>() || o.Get<ScrollView>()) return true;
    auto* img = o.Get<UiImage>();
    return img && img->raycastTarget;
}

const UiElement* TopElementAt(const std::vector<UiElement>& elements, Vec2 p) {
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (it->Hit(p) && TakesPresses(*it->object)) return &*it;
    return nullptr;
}

}  // namespace eng

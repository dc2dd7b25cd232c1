#include "platform/ui/UiTree.h"

#include <algorithm>

#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/RectTransform.h"

namespace eng {
namespace {

void CollectTree(SceneObject& object, Canvas* canvas, std::vector<UiElement>& out) {
    if (!object.ActiveSelf() || object.PendingDestroy()) return;
    if (auto* rect = object.Get<RectTransform>()) {
        Vec3 corners[4];
        rect->WorldCorners(corners);
        const Vec2 a = canvas->ToScreen(corners[0]);
        const Vec2 c = canvas->ToScreen(corners[2]);
        const Mat4 m = object.LocalToWorld();
        const float scaleY = glm::length(Vec3(m[1]));
        out.push_back({&object, canvas, Rect{std::min(a.x, c.x), std::min(a.y, c.y), std::abs(c.x - a.x), std::abs(c.y - a.y)},
                       scaleY * canvas->PixelsPerUnit()});
    }
    for (const auto& child : object.Children()) CollectTree(*child, canvas, out);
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
        for (const auto& child : canvas->Owner().Children()) CollectTree(*child, canvas, out);
    return out;
}

}  // namespace eng

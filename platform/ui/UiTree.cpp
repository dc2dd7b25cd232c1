/*
 * Lists the active UI elements with their screen rectangles and finds the one a press would hit.
 * UiRegistry flattens each canvas's hierarchy into an array, parents before children, and
 * CollectUi walks those arrays from the lowest sortOrder to the highest. TopElementAt searches the
 * result backwards, so later elements lie above earlier ones. The arrays hold raw pointers and
 * subtree ends, so they are valid only for the hierarchy they were built from.
 */
#include "platform/ui/UiTree.h"

#include <algorithm>

#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace eng {
namespace {

// An inactive clip means no limit at all; an active one with an empty rectangle lets nothing show.
struct Clip {
    bool active = false;
    Rect rect;
};

Rect Overlap(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that do not meet get size zero instead of a negative one: spans 0 to 100 and 150
    // to 200 give 100 - 150, raised to 0.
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

void AddNodes(SceneObject& object, std::vector<UiRegistry::Node>& out) {
    // An index is kept, not a reference, because the recursion grows the vector and may move its
    // nodes. A node at 3 with two childless children gets end 6, the first index past its subtree.
    const size_t at = out.size();
    UiRegistry::Node node;
    node.object = &object;
    node.rect = object.Get<RectTransform>();
    node.gridCell = IsGridCell(object);
    node.scrollView = object.Get<ScrollView>() != nullptr;
    out.push_back(node);
    for (const auto& child : object.Children()) AddNodes(*child, out);
    out[at].end = static_cast<uint32_t>(out.size());
}

// A canvas's objects in hierarchy order; an inactive or destroyed object is skipped with its
// descendants, and so is a grid cell scrolled out of its view (cells hold their content within
// themselves, and a long grid then costs what its view shows).
void CollectCanvas(const UiRegistry::CanvasNodes& c, std::vector<UiElement>& out) {
    struct Scope {
        uint32_t end;
        Clip outer;
    };
    // Each entry holds the clip to restore once the walk passes the end of a scroll view's
    // subtree.
    std::vector<Scope> scopes;
    Clip clip;
    Canvas* canvas = c.canvas;
    for (uint32_t i = 0; i < c.nodes.size();) {
        // Nested views can end at the same index, so several scopes may have to close here.
        while (!scopes.empty() && i >= scopes.back().end) {
            clip = scopes.back().outer;
            scopes.pop_back();
        }
        const UiRegistry::Node& node = c.nodes[i];
        SceneObject& object = *node.object;
        // Checking the object alone is enough: skipping to node.end drops its descendants, and
        // CollectUi has checked the canvas and its ancestors.
        if (!object.ActiveSelf() || object.DestroyedSelf()) {
            i = node.end;
            continue;
        }
        if (node.rect) {
            Vec3 corners[4];
            node.rect->WorldCorners(corners);
            const Vec2 a = canvas->ToScreen(corners[0]);
            const Vec2 b = canvas->ToScreen(corners[2]);
            const Mat4 m = object.LocalToWorld();
            // The length of the transformed y axis is the object's vertical world scale.
            const float scaleY = glm::length(Vec3(m[1]));
            const Rect screen{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
            if (clip.active && node.gridCell && Outside(screen, clip.rect)) {
                i = node.end;
                continue;
            }
            out.push_back({&object, canvas, screen, scaleY * canvas->PixelsPerUnit(), clip.active, clip.rect});
            // Children of a scroll view are clipped to its viewport.
            if (node.scrollView) {
                // The view itself was listed with the outer clip; the narrower one starts with its
                // children.
                scopes.push_back({node.end, clip});
                clip = Intersect(clip, screen);
            }
        }
        ++i;
    }
}

}  // namespace

UiRegistry::UiRegistry(const World& world) {
    world.Visit([this](SceneObject& o) {
        for (const auto& part : o.Parts()) {
            if (auto* canvas = PartAs<Canvas>(part.get())) {
                layouts.push_back(canvas);
                CanvasNodes& c = canvases.emplace_back();
                c.canvas = canvas;
                for (const auto& child : o.Children()) AddNodes(*child, c.nodes);
            }
            if (auto* grid = PartAs<GridLayout>(part.get())) layouts.push_back(grid);
            if (auto* view = PartAs<ScrollView>(part.get())) scrollViews.push_back(view);
        }
    });
}

std::vector<UiElement> CollectUi(const World& world) {
    std::vector<const UiRegistry::CanvasNodes*> canvases;
    for (const UiRegistry::CanvasNodes& c : world.Registered<UiRegistry>().canvases) {
        const SceneObject& o = c.canvas->Owner();
        if (o.ActiveInHierarchy() && !o.PendingDestroy()) canvases.push_back(&c);
    }
    // The stable sort keeps canvases of equal sortOrder in registry order, so which one is on top
    // does not depend on the sort.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const auto* a, const auto* b) { return a->canvas->sortOrder < b->canvas->sortOrder; });
    std::vector<UiElement> out;
    for (const UiRegistry::CanvasNodes* c : canvases) CollectCanvas(*c, out);
    return out;
}

// A disabled button lets presses through to what lies below, unless its image is a raycast target.
bool TakesPresses(const SceneObject& o) {
    if (auto* b = o.Get<Button>(); b && b->interactable) return true;
    if (o.Get<Slider>() || o.Get<ScrollView>()) return true;
    auto* img = o.Get<UiImage>();
    return img && img->raycastTarget;
}

// The result points into elements and is valid only while that vector is unchanged.
const UiElement* TopElementAt(const std::vector<UiElement>& elements, Vec2 p) {
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (it->Hit(p) && TakesPresses(*it->object)) return &*it;
    return nullptr;
}

}  // namespace eng

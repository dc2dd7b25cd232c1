/*
 * Visits the world's objects, keeps the enabled meshes whose world box meets the main camera's
 * rectangle, and sorts them by world z.
 */
#include "platform/render/VisibleMeshes.h"

#include <algorithm>
#include <cmath>

#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace eng {

void CollectVisibleMeshes(const World& world, std::vector<MeshItem>& out) {
    out.clear();
    const Camera* cam = Camera::Main();
    if (!cam) return;
    const Vec3 c = cam->Owner().Position();
    const float halfW = cam->ViewWidth() / 2, halfH = cam->ViewHeight() / 2;
    size_t order = 0;
    world.Visit([&](SceneObject& o) {
        if (!o.ActiveInHierarchy() || o.PendingDestroy()) return;
        auto* r = o.Get<MeshRenderer>();
        if (!r || !r->enabled || !r->mesh) return;
        const Mat4 toWorld = o.LocalToWorld();
        Bounds b = r->WorldBounds(toWorld);
        // A shadow falling right and down can show while its mesh is just past the left or top
        // edge, so the box grows that way.
        if (r->shadow) {
            b.max.x += std::abs(r->shadowOffset.x);
            b.min.y -= std::abs(r->shadowOffset.y);
        }
        // Touching counts as visible: with the view's left edge at x = -5, a box ending at -5
        // stays.
        if (b.max.x < c.x - halfW || b.min.x > c.x + halfW || b.max.y < c.y - halfH || b.min.y > c.y + halfH) return;
        out.push_back({r, toWorld, toWorld[3].z, order++});
    });
    std::stable_sort(out.begin(), out.end(), [](const MeshItem& a, const MeshItem& b) { return a.z > b.z; });
}

}  // namespace eng

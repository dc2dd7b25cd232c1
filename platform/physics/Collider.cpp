/*
 * Casts rays against boxes and flat polygons placed by their owner objects, and makes such a ray
 * from a screen point. Each shape test brings the ray into the owner's local space, where the box
 * is axis-aligned and the polygon lies at z = 0, and returns a distance that also holds along the
 * world ray. RaycastAll collects these distances over the current world and sorts them, and
 * Raycast takes the first.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace eng {
namespace {

constexpr float MIN_DISTANCE = 1e-4f;

// The direction is not renormalised, so a t found locally marks the same point on the world ray; w
// = 0 keeps the translation out of it.
Ray ToLocal(const SceneObject& object, const Ray& ray) {
    const Mat4 inv = object.WorldToLocal();
    return {Vec3(inv * Vec4(ray.origin, 1)), Vec3(inv * Vec4(ray.direction, 0))};
}

}  // namespace

std::optional<float> BoxCollider::Intersect(const Ray& worldRay) const {
    const Ray r = ToLocal(Owner(), worldRay);
    const Vec3 lo = center - size * 0.5f, hi = center + size * 0.5f;
    // The range tMin..tMax is the stretch of the ray inside the slabs tested so far. With z from
    // -0.5 to 0.5, origin z -5 and direction z 1, the z slab gives 4.5 to 5.5, so the hit is at
    // 4.5.
    float tMin = std::numeric_limits<float>::lowest(), tMax = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 3; ++axis) {
        // Parallel to this slab: dividing would blow up, and the ray is inside or outside it for
        // its whole length.
        if (std::abs(r.direction[axis]) < 1e-12f) {
            if (r.origin[axis] < lo[axis] || r.origin[axis] > hi[axis]) return std::nullopt;
            continue;
        }
        float t1 = (lo[axis] - r.origin[axis]) / r.direction[axis];
        float t2 = (hi[axis] - r.origin[axis]) / r.direction[axis];
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return std::nullopt;
    }
    // A start inside the box leaves tMin negative, which counts as no hit.
    if (tMin > MIN_DISTANCE) return tMin;
    return std::nullopt;
}

Bounds BoxCollider::WorldBounds() const {
    return TransformBounds(Owner().LocalToWorld(), center - size * 0.5f, center + size * 0.5f);
}

void PolygonCollider::RefreshLocalBounds() const {
    // The points are public and can change without notice, so the cache is checked against a full
    // copy of them.
    if (cachedPoints == points) return;
    cachedPoints = points;
    localMin = Vec2(std::numeric_limits<float>::max());
    localMax = Vec2(std::numeric_limits<float>::lowest());
    for (const Vec2& p : points) {
        localMin = glm::min(localMin, p);
        localMax = glm::max(localMax, p);
    }
}

bool PolygonCollider::ContainsLocal(Vec2 p) const {
    RefreshLocalBounds();
    if (points.size() < 3 || p.x < localMin.x || p.x > localMax.x || p.y < localMin.y || p.y > localMax.y)
        return false;
    bool inside = false;
    // Even-odd rule: each edge crossed to the right of p flips the result. Horizontal edges fail
    // the first test, so b.y - a.y is never zero in the division. For the square 0..2 and p = (1,
    // 1), only the edge at x = 2 flips, giving inside.
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Vec2& a = points[i];
        const Vec2& b = points[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

std::optional<float> PolygonCollider::Intersect(const Ray& worldRay) const {
    const Ray r = ToLocal(Owner(), worldRay);
    // A ray (nearly) in the polygon's plane does not hit it; turns leave float noise of ~1e-7.
    if (std::abs(r.direction.z) < 1e-5f * glm::length(r.direction)) return std::nullopt;
    const float t = -r.origin.z / r.direction.z;
    if (t <= MIN_DISTANCE) return std::nullopt;
    const Vec3 p = r.origin + r.direction * t;
    if (!ContainsLocal({p.x, p.y})) return std::nullopt;
    return t;
}

Bounds PolygonCollider::WorldBounds() const {
    const Mat4 m = Owner().LocalToWorld();
    Bounds b{Vec3(std::numeric_limits<float>::max()), Vec3(std::numeric_limits<float>::lowest())};
    for (const Vec2& p : points) {
        const Vec3 w(m * Vec4(p, 0, 1));
        b.min = glm::min(b.min, w);
        b.max = glm::max(b.max, w);
    }
    // Without points the box would stay inverted (min above max), so it shrinks to the owner's
    // position.
    if (points.empty()) b.min = b.max = Owner().Position();
    return b;
}

std::vector<RaycastHit> RaycastAll(const Ray& ray) {
    std::vector<RaycastHit> hits;
    World* world = World::Current();
    if (!world) return hits;
    world->Visit([&](SceneObject& o) {
        if (o.PendingDestroy() || !o.ActiveInHierarchy()) return;
        for (const auto& part : o.Parts()) {
            auto* collider = dynamic_cast<Collider*>(part.get());
            if (!collider || !collider->enabled) continue;
            if (auto t = collider->Intersect(ray)) hits.push_back({collider, *t, ray.origin + ray.direction * *t});
        }
    });
    // Stable, so colliders at equal distance keep the order in which the world was visited.
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
    return hits;
}

std::optional<RaycastHit> Raycast(const Ray& ray) {
    auto hits = RaycastAll(ray);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

Ray ScreenPointToRay(Vec2 screen) {
    const Camera* cam = Camera::Main();
    if (!cam) return {};
    const float nearPlane = 0.3f;
    // The camera is orthographic, so the direction is the same for each pixel; colliders less than
    // 0.3 in front of the camera lie behind the start.
    return {cam->ScreenToWorld({screen.x, screen.y, nearPlane}), {0, 0, 1}};
}

}  // namespace eng

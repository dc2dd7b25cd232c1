#pragma once
#include <optional>
#include <vector>

#include "platform/core/Types.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Part.h"

namespace eng {

struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};
};

class Collider : public Part {
public:
    bool enabled = true;
    // Distance along the ray (in units of the ray's direction) to the hit, if any.
    virtual std::optional<float> Intersect(const Ray& worldRay) const = 0;
    virtual Bounds WorldBounds() const = 0;
};

// A box in local coordinates.
class BoxCollider final : public Collider {
public:
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};
    std::optional<float> Intersect(const Ray& worldRay) const override;
    Bounds WorldBounds() const override;
};

// A flat polygon in the local x-y plane (an outline that follows a piece).
class PolygonCollider final : public Collider {
public:
    std::vector<Vec2> points;
    std::optional<float> Intersect(const Ray& worldRay) const override;
    Bounds WorldBounds() const override;
    bool ContainsLocal(Vec2 p) const;

private:
    mutable std::vector<Vec2> cachedPoints;
    mutable Vec2 localMin{0, 0}, localMax{0, 0};
    void RefreshLocalBounds() const;
};

struct RaycastHit {
    Collider* collider = nullptr;
    float distance = 0;
    Vec3 point{0, 0, 0};
};

// Ray casts against every enabled collider of active objects, nearest hit first.
// A collider the ray starts on is not hit: the ray looks strictly ahead.
std::optional<RaycastHit> Raycast(const Ray& ray);
std::vector<RaycastHit> RaycastAll(const Ray& ray);

// The ray from the main camera through a screen point (pixels).
Ray ScreenPointToRay(Vec2 screen);

}  // namespace eng

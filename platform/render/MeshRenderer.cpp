/*
 * Works out a mesh's box in the world, picks the camera to draw through and converts points
 * between screen pixels and world units. The view is a rectangle centred on the camera's owner:
 * its height comes from orthographicSize, its width from that height and the screen's proportions.
 * ScreenToWorld and WorldToScreen share these sizes, so each undoes the other.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/app/Screen.h"
#include "platform/render/DrawList.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace eng {

Bounds MeshRenderer::WorldBounds() const { return WorldBounds(Owner().LocalToWorld()); }

Bounds MeshRenderer::WorldBounds(const Mat4& toWorld) const {
    // Without a mesh the box shrinks to the matrix's translation, a single point.
    if (!mesh) {
        const Vec3 p(toWorld[3]);
        return {p, p};
    }
    return TransformBounds(toWorld, mesh->boundsMin, mesh->boundsMax);
}

Camera* Camera::Main() {
    World* world = World::Current();
    if (!world) return nullptr;
    const std::vector<Camera*>& cameras = world->Registered<Drawables>().cameras;
    for (Camera* cam : cameras) {
        const SceneObject& o = cam->Owner();
        // The tagged object's first camera, as a look-up by tag would find it.
        if (o.Tag() == "MainCamera" && o.ActiveInHierarchy() && !o.PendingDestroy() && o.Get<Camera>() == cam) return cam;
    }
    // No tagged camera fits: take the first not being destroyed, whatever its tag.
    for (Camera* cam : cameras)
        if (!cam->Owner().PendingDestroy()) return cam;
    return nullptr;
}

float Camera::ViewWidth() const {
    return Screen::Height() > 0 ? Screen::Width() / Screen::Height() * ViewHeight() : ViewHeight();
}

Vec3 Camera::ScreenToWorld(const Vec3& screen) const {
    const Vec3 c = Owner().Position();
    return {c.x + (screen.x / Screen::Width() - 0.5f) * ViewWidth(),
            c.y + (screen.y / Screen::Height() - 0.5f) * ViewHeight(), c.z + screen.z};
}

Vec3 Camera::WorldToScreen(const Vec3& world) const {
    const Vec3 c = Owner().Position();
    return {((world.x - c.x) / ViewWidth() + 0.5f) * Screen::Width(),
            ((world.y - c.y) / ViewHeight() + 0.5f) * Screen::Height(), world.z - c.z};
}

}  // namespace eng

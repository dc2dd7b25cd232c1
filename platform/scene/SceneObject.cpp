/*
 * Implements the nodes of the scene tree: active state, transforms, lookup by name, and ownership
 * of children and parts. Each object stores only its local transform, and world values are
 * computed on request by walking up the parent pointers, so no cached matrix can go stale. Parents
 * own their children through shared pointers, while the parent link is a plain pointer that
 * AddChild and DetachChild maintain. An object that belongs to a World tells it about changes of
 * structure and of effective activity.
 */
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/World.h"
#include "platform/ui/RectTransform.h"

namespace eng {

Handle::Handle(SceneObject* object) {
    // The object must already be owned by a shared_ptr; in its own constructor, for example, the
    // handle would come out empty.
    if (object) ref = object->weak_from_this();
}

SceneObject::SceneObject(std::string objectName) : name(std::move(objectName)) {}

SceneObject::~SceneObject() = default;

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent)
        if (!o->active) return false;
    return true;
}

// Destroying an object marks only that object, so its descendants learn of it by looking upwards.
bool SceneObject::PendingDestroy() const {
    for (const SceneObject* o = this; o; o = o->parent)
        if (o->destroyed) return true;
    return false;
}

void SceneObject::SetActive(bool value) {
    if (active == value) return;
    // Read before the flag changes, to compare with the state afterwards. Switching on a child
    // under an inactive parent changes its flag but not its effective state, so the world is not
    // told.
    const bool wasActive = ActiveInHierarchy();
    active = value;
    if (world && wasActive != ActiveInHierarchy()) world->ActiveChanged(*this, !wasActive);
}

void SceneObject::SetLocalEulerAngles(const Vec3& degrees) {
    // Unity's order: z first, then x, then y (extrinsic), i.e. q = y * x * z.
    const Quat qx = glm::angleAxis(glm::radians(degrees.x), Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(glm::radians(degrees.y), Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(glm::radians(degrees.z), Vec3(0, 0, 1));
    // The rightmost factor acts first, so changing the order of the product changes the resulting
    // pose.
    localRotation = qy * qx * qz;
}

// Translation (the anchor's, then the object's) * rotation * scale, written out: the columns of
// the rotation scaled, the translation in the last. Every world matrix is a chain of these.
Mat4 SceneObject::LocalMatrix() const {
    Mat4 m = glm::mat4_cast(localRotation);
    m[0] *= localScale.x;
    m[1] *= localScale.y;
    m[2] *= localScale.z;
    const Vec3 offset = rectTransform ? localPosition + rectTransform->AnchorOffset() : localPosition;
    m[3] = Vec4(offset, 1.0f);
    return m;
}

Mat4 SceneObject::LocalToWorld() const {
    Mat4 m = LocalMatrix();
    // Each ancestor multiplies from the left, so a point passes through the object's own matrix
    // first and the root's last.
    for (const SceneObject* o = parent; o; o = o->parent) m = o->LocalMatrix() * m;
    return m;
}

Mat4 SceneObject::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

Vec3 SceneObject::Position() const {
    const Mat4 m = LocalToWorld();
    return Vec3(m[3]);
}

void SceneObject::SetPosition(const Vec3& worldPosition) {
    // Solve for the local position that puts the pivot at `worldPosition`.
    Mat4 parentAndAnchor(1.0f);
    if (parent) parentAndAnchor = parent->LocalToWorld();
    if (rectTransform) parentAndAnchor = glm::translate(parentAndAnchor, rectTransform->AnchorOffset());
    // With an unrotated, unscaled parent at (10, 0, 0) and no anchor offset, the world position
    // (12, 0, 0) gives the local position (2, 0, 0). The inverse exists only if no ancestor has a
    // zero scale.
    localPosition = Vec3(glm::inverse(parentAndAnchor) * Vec4(worldPosition, 1.0f));
}

Quat SceneObject::Rotation() const {
    Quat q = localRotation;
    // Rotations are chained on their own and not taken from the world matrix, whose columns also
    // carry scale.
    for (const SceneObject* o = parent; o; o = o->parent) q = o->localRotation * q;
    return q;
}

void SceneObject::SetRotation(const Quat& worldRotation) {
    const Quat parentRotation = parent ? parent->Rotation() : Quat(1, 0, 0, 0);
    // Undoes the parent's rotation, so that Rotation() multiplies back to the requested value.
    localRotation = glm::inverse(parentRotation) * worldRotation;
}

SceneObject* SceneObject::FindChild(const std::string& childName) const {
    for (const auto& child : children)
        if (child->name == childName) return child.get();
    return nullptr;
}

// Searches depth first: everything below an earlier child is looked at before the next sibling, so
// with duplicate names the match may lie deeper than another one. The object itself is not
// considered.
SceneObject* SceneObject::FindDescendant(const std::string& descendantName) const {
    for (const auto& child : children) {
        if (child->name == descendantName) return child.get();
        if (SceneObject* found = child->FindDescendant(descendantName)) return found;
    }
    return nullptr;
}

SceneObject& SceneObject::RequireDescendant(const std::string& descendantName) const {
    if (SceneObject* found = FindDescendant(descendantName)) return *found;
    const std::string what = "Object \"" + name + "\" has no descendant \"" + descendantName + "\"";
    LogError(what);
    throw std::logic_error(what);
}

// The child must not be null and should have left its former parent through DetachChild, as only
// this object's list is updated here.
void SceneObject::AddChild(std::shared_ptr<SceneObject> child) {
    child->parent = this;
    // The whole subtree takes this object's world, or null if it has none.
    child->SetWorldRecursive(world);
    children.push_back(std::move(child));
    if (world) world->StructureChanged();
}

std::shared_ptr<SceneObject> SceneObject::DetachChild(SceneObject* child) {
    auto it = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == child; });
    if (it == children.end()) return nullptr;
    // This copy keeps the child alive when its entry is erased on the next line.
    auto owned = *it;
    children.erase(it);
    owned->parent = nullptr;
    if (world) world->StructureChanged();
    return owned;
}

void SceneObject::AddPart(std::unique_ptr<Part> part) {
    part->owner = this;
    // The first RectTransform added stays the one used for anchoring. This must come before the
    // move below, which leaves `part` null.
    if (!rectTransform) rectTransform = PartAs<RectTransform>(part.get());
    parts.push_back(std::move(part));
    if (world) world->StructureChanged();
}

void SceneObject::SetWorldRecursive(World* value) {
    world = value;
    for (auto& child : children) child->SetWorldRecursive(value);
}

}  // namespace eng

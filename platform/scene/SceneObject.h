#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Part.h"

namespace eng {

class RectTransform;
class World;

// An entity of the scene graph: name, tag, active flag, a real 3D transform
// (local position, rotation quaternion, local scale; world matrices through the
// hierarchy) and a list of parts.
class SceneObject : public std::enable_shared_from_this<SceneObject> {
public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    const std::string& Tag() const { return tag; }
    void SetTag(std::string value) { tag = std::move(value); }

    bool ActiveSelf() const { return active; }
    bool ActiveInHierarchy() const;
    void SetActive(bool value);
    bool PendingDestroy() const;  // destroyed this frame, or a descendant of such an object
    bool DestroyedSelf() const { return destroyed; }  // itself, whatever its ancestors

    // Local transform.
    const Vec3& LocalPosition() const { return localPosition; }
    void SetLocalPosition(const Vec3& p) { localPosition = p; }
    const Quat& LocalRotation() const { return localRotation; }
    void SetLocalRotation(const Quat& q) { localRotation = q; }
    void SetLocalEulerAngles(const Vec3& degrees);
    const Vec3& LocalScale() const { return localScale; }
    void SetLocalScale(const Vec3& s) { localScale = s; }

    // World transform.
    Vec3 Position() const;
    void SetPosition(const Vec3& world);
    Quat Rotation() const;
    void SetRotation(const Quat& world);
    Mat4 LocalToWorld() const;
    Mat4 WorldToLocal() const;
    Mat4 LocalMatrix() const;  // includes the UI anchor offset for UI objects

    // Hierarchy.
    SceneObject* Parent() const { return parent; }
    const std::vector<std::shared_ptr<SceneObject>>& Children() const { return children; }
    SceneObject* FindChild(const std::string& childName) const;  // direct child, active or not
    SceneObject* FindDescendant(const std::string& descendantName) const;
    // One the prefab or scene must hold: missing, it throws a std::logic_error naming both (and
    // logs it) rather than hand back null.
    SceneObject& RequireDescendant(const std::string& descendantName) const;
    void AddChild(std::shared_ptr<SceneObject> child);  // keeps the child's local transform
    std::shared_ptr<SceneObject> DetachChild(SceneObject* child);

    // Parts.
    template <class T, class... Args>
    T* Add(Args&&... args) {
        auto part = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = part.get();
        AddPart(std::move(part));
        return raw;
    }
    template <class T>
    T* Get() const {
        for (const auto& part : parts)
            if (auto* typed = PartAs<T>(part.get())) return typed;
        return nullptr;
    }
    template <class T>
    T* GetInChildren() const {
        if (T* own = Get<T>()) return own;
        for (const auto& child : children)
            if (T* found = child->GetInChildren<T>()) return found;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Part>>& Parts() const { return parts; }
    void AddPart(std::unique_ptr<Part> part);

    // The world that holds the object (null before it is added to one).
    World* GetWorld() const { return world; }

private:
    friend class World;
    void SetWorldRecursive(World* value);

    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    bool destroyed = false;
    bool persistent = false;
    Vec3 localPosition{0, 0, 0};
    Quat localRotation{1, 0, 0, 0};
    Vec3 localScale{1, 1, 1};
    SceneObject* parent = nullptr;
    std::vector<std::shared_ptr<SceneObject>> children;
    std::vector<std::unique_ptr<Part>> parts;
    // Its first RectTransform, if any: every world matrix of the hierarchy asks for it. Parts
    // are never taken off an object, so the pointer lives as long as the object.
    RectTransform* rectTransform = nullptr;
    World* world = nullptr;
};

}  // namespace eng

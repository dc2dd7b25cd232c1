#pragma once
#include <cassert>
#include <memory>

namespace eng {

class SceneObject;

// A reference to a scene object that knows when the object is gone: after the
// end-of-frame destroy, `if (handle)` is false and nothing dangles.
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    explicit Handle(const std::shared_ptr<SceneObject>& object) : ref(object) {}
    Handle(SceneObject* object);  // the object must be alive

    explicit operator bool() const { return !ref.expired(); }
    SceneObject* Get() const { return ref.lock().get(); }
    SceneObject* operator->() const {
        SceneObject* object = Get();
        assert(object && "scene object used after it was destroyed");
        return object;
    }
    SceneObject& operator*() const { return *operator->(); }
    bool operator==(const Handle& other) const { return Get() == other.Get(); }
    bool operator==(const SceneObject* other) const { return Get() == other; }

private:
    std::weak_ptr<SceneObject> ref;
};

}  // namespace eng

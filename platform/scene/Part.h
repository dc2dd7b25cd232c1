#pragma once
#include <string>

namespace eng {

class SceneObject;

// A component of a scene object: renderer, collider, UI element, logic, ...
class Part {
public:
    virtual ~Part() = default;
    SceneObject& Owner() const { return *owner; }

protected:
    Part() = default;

private:
    friend class SceneObject;
    SceneObject* owner = nullptr;
};

}  // namespace eng

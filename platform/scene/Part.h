#pragma once
#include <string>
#include <type_traits>
#include <typeinfo>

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

// The part as a T, or null. A final T is told by its type alone, without the walk through the
// class hierarchy a dynamic_cast makes: the scene asks every part of every object for its
// canvas, renderer or anchors several times a frame.
template <class T>
T* PartAs(Part* part) {
    if constexpr (std::is_final_v<T>) {
        return part && typeid(*part) == typeid(T) ? static_cast<T*>(part) : nullptr;
    } else {
        return dynamic_cast<T*>(part);
    }
}

}  // namespace eng

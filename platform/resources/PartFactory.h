#pragma once
#include <functional>
#include <string>

namespace eng {

class SceneObject;
struct PartPrototype;

// Makes parts from their scene-file description, by "type".
class PartFactory {
public:
    using Maker = std::function<void(SceneObject&, const PartPrototype&)>;
    static void Add(const std::string& type, Maker maker);
    static bool Knows(const std::string& type);
    static void Create(SceneObject& object, const PartPrototype& part);
};

}  // namespace eng

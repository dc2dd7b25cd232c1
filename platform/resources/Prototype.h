#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Types.h"

namespace eng {

struct Mesh;
class SceneObject;

// A parsed object tree from a scene or template file. Heavy data (meshes,
// outlines) is built once and shared by every instance.
struct PartPrototype {
    std::string type;
    nlohmann::json data;
    std::shared_ptr<const Mesh> mesh;
    std::vector<Vec2> points;
};

struct ObjectPrototype {
    std::string name = "Object";
    std::string tag = "Untagged";
    bool active = true;
    Vec3 position{0, 0, 0};
    Vec3 euler{0, 0, 0};
    Vec3 scale{1, 1, 1};
    std::vector<PartPrototype> parts;
    std::vector<ObjectPrototype> children;
};

// Parses a file's "objects" list; `file` names the file in error messages.
std::vector<ObjectPrototype> ParsePrototypes(const nlohmann::json& document, const std::string& file);
std::shared_ptr<SceneObject> Build(const ObjectPrototype& prototype);

}  // namespace eng

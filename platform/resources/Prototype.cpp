/*
 * Reads a scene document into plain prototypes and builds scene objects from them. ParsePrototypes
 * walks the "objects" array, where ParseObject calls ParsePart for parts and itself for children,
 * so errors of structure show before any scene object exists. Geometry is worked out once, while
 * parsing, and stored in the prototype; the rest of a part stays JSON for PartFactory to read.
 * Build only reads its prototype, so one prototype can be built many times.
 */
#include "platform/resources/Prototype.h"

#include "platform/physics/Collider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/resources/JsonValues.h"
#include "platform/resources/PartFactory.h"
#include "platform/resources/Resources.h"
#include "platform/scene/SceneObject.h"

namespace eng {
namespace {

using json = nlohmann::json;

[[noreturn]] void Fail(const std::string& file, const std::string& what) {
    throw ResourceError("Resource " + file + ": " + what);
}

// Stricter than json_values::Vec3Or: only a missing key gives the default, and a value of the
// wrong shape stops the load.
Vec3 ReadVec3(const json& j, const char* key, Vec3 def, const std::string& file) {
    auto it = j.find(key);
    if (it == j.end()) return def;
    if (!it->is_array() || it->size() != 3) Fail(file, std::string("\"") + key + "\" must be an array of 3 numbers");
    return {it->at(0).get<float>(), it->at(1).get<float>(), it->at(2).get<float>()};
}

// A missing key reads like an empty array, so the caller decides whether empty is allowed. An
// entry that is not a number throws a JSON error, which ParsePrototypes turns into a
// ResourceError.
std::vector<float> ReadFloats(const json& j, const char* key, const std::string& file) {
    auto it = j.find(key);
    if (it == j.end()) return {};
    if (!it->is_array()) Fail(file, std::string("\"") + key + "\" must be an array");
    std::vector<float> out;
    out.reserve(it->size());
    for (const auto& v : *it) out.push_back(v.get<float>());
    return out;
}

// A chain of curves (see Outline.h): a start and two handles, x,y pairs, for each curve.
std::vector<Vec2> Curves(const json& j, const char* key, const std::string& file) {
    const auto xy = ReadFloats(j, key, file);
    // Six numbers make one curve of three points, so 12 numbers give two curves and 6 points. An
    // empty list passes.
    if (xy.size() % 6) Fail(file, std::string("\"") + key + "\" needs a start and two handles, x,y pairs, for each curve");
    std::vector<Vec2> out(xy.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = Vec2(xy[2 * i], xy[2 * i + 1]);
    return out;
}

// {"plane": [w, d]}: a w x d tile in the local x-z plane; {"quad": [w, h]}: the same in x-y.
std::shared_ptr<const Mesh> SizedShape(const json& j, const std::string& file) {
    const bool plane = j.contains("plane");
    const auto size = ReadFloats(j, plane ? "plane" : "quad", file);
    if (size.size() != 2 || size[0] <= 0 || size[1] <= 0) Fail(file, "a sized mesh needs a positive [width, height]");
    // Scales a copy, because ParseMesh hands out the built-in mesh itself and its other users must
    // not see it change.
    auto mesh = std::make_shared<Mesh>(*Mesh::Builtin(plane ? "Plane" : "Quad"));
    // For a plane of [4, 2] the point (0.5, 0, -0.5) becomes (2, 0, -1). The uvs are left alone,
    // so a texture stretches with the tile.
    for (Vec3& p : mesh->positions) {
        p.x *= size[0];
        (plane ? p.z : p.y) *= size[1];
    }
    mesh->ComputeBounds();
    return mesh;
}

std::shared_ptr<const Mesh> ParseMesh(const json& j, const std::string& file) {
    if (j.is_string()) {
        auto builtin = Mesh::Builtin(j.get<std::string>());
        if (!builtin) Fail(file, "unknown built-in mesh " + j.get<std::string>());
        return builtin;
    }
    if (j.contains("plane") || j.contains("quad")) return SizedShape(j, file);
    auto mesh = std::make_shared<Mesh>();
    const auto pos = ReadFloats(j, "positions", file);
    const auto uvs = ReadFloats(j, "uvs", file);
    const size_t n = pos.size() / 2;
    // Both arrays hold x,y pairs, one per vertex, so equal lengths let the loop below use one
    // index for both. Missing uvs are allowed and become zeros.
    if (pos.size() % 2 || (!uvs.empty() && uvs.size() != pos.size())) Fail(file, "mesh positions/uvs do not match");
    mesh->positions.reserve(n);
    mesh->uvs.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        mesh->positions.emplace_back(pos[2 * i], pos[2 * i + 1], 0.0f);
        mesh->uvs.emplace_back(uvs.empty() ? 0.0f : uvs[2 * i], uvs.empty() ? 0.0f : uvs[2 * i + 1]);
    }
    if (auto c = j.find("colors"); c != j.end()) {
        // The length is checked before the loop indexes the array: 4 vertices need 16 numbers, and
        // those of vertex 2 start at position 8.
        if (!c->is_array() || c->size() != n * 4) Fail(file, "mesh colors must hold 4 bytes per vertex");
        mesh->colors.resize(n);
        for (size_t i = 0; i < n; ++i)
            for (int k = 0; k < 4; ++k) mesh->colors[i][k] = static_cast<uint8_t>(json_values::IntOf((*c)[i * 4 + k]));
    }
    if (auto idx = j.find("indices"); idx != j.end()) {
        mesh->indices.reserve(idx->size());
        for (const auto& v : *idx) {
            const int i = json_values::IntOf(v);
            // An index must name a vertex read above: with 4 vertices, 3 passes and 4 stops the
            // load.
            if (i < 0 || static_cast<size_t>(i) >= n) Fail(file, "mesh index out of range");
            mesh->indices.push_back(i);
        }
    }
    if (mesh->indices.size() % 3) Fail(file, "mesh indices must form triangles");
    mesh->outline = Curves(j, "outline", file);
    mesh->ComputeBounds();
    return mesh;
}

PartPrototype ParsePart(const json& j, const std::string& file) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) Fail(file, "a part needs a \"type\"");
    PartPrototype part;
    part.type = j["type"].get<std::string>();
    if (!PartFactory::Knows(part.type)) Fail(file, "unknown part type " + part.type);
    // Everything but the heavy arrays, which become the shared mesh and outline.
    part.data = json::object();
    // The three names are dropped for every part type, so a maker registered through
    // PartFactory::Add cannot find its own "mesh", "points" or "curves" in the data.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "mesh" && it.key() != "points" && it.key() != "curves") part.data[it.key()] = it.value();
    if (part.type == "MeshRenderer" && j.contains("mesh")) part.mesh = ParseMesh(j["mesh"], file);
    if (part.type == "PolygonCollider") {
        // "curves" wins when both keys are present, and "points" is then not read.
        if (j.contains("curves")) {
            // A press picks what the player sees: the collider follows the drawn curves.
            part.points = FlattenOutline(Curves(j, "curves", file), kColliderChord);
        } else {
            const auto pts = ReadFloats(j, "points", file);
            if (pts.size() % 2) Fail(file, "polygon points must be x,y pairs");
            for (size_t i = 0; i + 1 < pts.size(); i += 2) part.points.emplace_back(pts[i], pts[i + 1]);
        }
    }
    return part;
}

// Goes down through the children by calling itself, so the prototypes nest as the file does.
// Missing fields take defaults; an object without "parts" or "children" has none.
ObjectPrototype ParseObject(const json& j, const std::string& file) {
    if (!j.is_object()) Fail(file, "an object must be a JSON object");
    ObjectPrototype o;
    o.name = j.value("name", std::string("Object"));
    o.tag = j.value("tag", std::string("Untagged"));
    o.active = j.value("active", true);
    o.position = ReadVec3(j, "position", o.position, file);
    o.euler = ReadVec3(j, "rotation", o.euler, file);
    o.scale = ReadVec3(j, "scale", o.scale, file);
    if (auto parts = j.find("parts"); parts != j.end())
        for (const auto& p : *parts) o.parts.push_back(ParsePart(p, file));
    if (auto children = j.find("children"); children != j.end())
        for (const auto& c : *children) o.children.push_back(ParseObject(c, file));
    return o;
}

}  // namespace

std::vector<ObjectPrototype> ParsePrototypes(const json& document, const std::string& file) {
    if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array())
        Fail(file, "expected an object with an \"objects\" array");
    std::vector<ObjectPrototype> out;
    // Wrong types and out-of-range numbers surface as the JSON library's exceptions from any
    // depth; caught here, they become a ResourceError that names the file.
    try {
        for (const auto& o : document["objects"]) out.push_back(ParseObject(o, file));
    } catch (const json::exception& e) {
        Fail(file, e.what());
    }
    return out;
}

// Name, tag, active state and transform are set before the parts, so a maker can already read them
// from the object. Its children are not there yet at that point: each is built whole, with its own
// parts and children, and added after the parent's parts.
std::shared_ptr<SceneObject> Build(const ObjectPrototype& p) {
    auto object = std::make_shared<SceneObject>(p.name);
    object->SetTag(p.tag);
    object->SetActive(p.active);
    object->SetLocalPosition(p.position);
    object->SetLocalEulerAngles(p.euler);
    object->SetLocalScale(p.scale);
    for (const auto& part : p.parts) PartFactory::Create(*object, part);
    for (const auto& child : p.children) object->AddChild(Build(child));
    return object;
}

}  // namespace eng

/*
 * Packs a template's JSON document into one binary string. BinaryTemplate reserves room for the
 * header, lets PutObject append each object and its children depth first, then fills the header in
 * from the finished bytes. All the Put helpers append to the same Writer, so the order of calls is
 * the file layout. Input that breaks a limit or does not fit the format ends in Refuse, which
 * throws, so no partial result is returned.
 */
#include "TemplateBinary.h"

#include <cstring>
#include <stdexcept>

#include "common/BinaryTemplateFormat.h"

namespace cutter {
namespace {

namespace bt = common::binary_template;

class Writer {
public:
    // Copies the value's memory as it stands, so T must be trivially copyable and the host's byte
    // order ends up in the output.
    template <typename T>
    void Put(const T& value) {
        const auto* bytes = reinterpret_cast<const char*>(&value);
        out.append(bytes, sizeof(T));
    }
    void PutBytes(const std::string& bytes) {
        out += bytes;
        Pad();
    }
    // Works on the size of the whole buffer, header included, so padding follows file offsets
    // rather than the length of the last item.
    void Pad() { out.append(bt::Padded(out.size()) - out.size(), '\0'); }
    std::string& Bytes() { return out; }

private:
    std::string out;
};

[[noreturn]] void Refuse(const std::string& what) { throw std::logic_error("binary template: " + what); }

template <size_t N>
void Floats(const Json& array, float (&into)[N], const char* what) {
    if (!array.is_array() || array.size() != N) Refuse(std::string(what) + " needs " + std::to_string(N) + " numbers");
    for (size_t i = 0; i < N; ++i) into[i] = array[i].get<float>();
}

void PutFloats(Writer& w, const Json& array) {
    for (const Json& v : array) w.Put(v.get<float>());
}

// Each vertex has two positions, two uvs and four colour bytes, so 4 vertices need 8, 8 and 16
// numbers. The record goes first because its counts tell how long the arrays behind it are.
void PutMesh(Writer& w, const Json& renderer) {
    const Json& mesh = renderer.at("mesh");
    const Json& positions = mesh.at("positions");
    const Json& uvs = mesh.at("uvs");
    const Json& colors = mesh.at("colors");
    const Json& indices = mesh.at("indices");
    const size_t n = positions.size() / 2;
    if (positions.size() % 2 || uvs.size() != positions.size() || colors.size() != 4 * n)
        Refuse("mesh arrays do not match");
    if (n == 0 || n > bt::kMaxVertices) Refuse(std::to_string(n) + " vertices in one mesh");
    if (indices.size() % 3 || indices.size() > bt::kMaxIndices) Refuse("mesh indices do not form triangles");
    bt::MeshRecord record{};
    Floats(renderer.value("color", Json::array({1, 1, 1, 1})), record.color, "a colour");
    record.vertexCount = static_cast<uint32_t>(n);
    record.indexCount = static_cast<uint32_t>(indices.size());
    w.Put(record);
    PutFloats(w, positions);
    PutFloats(w, uvs);
    for (const Json& c : colors) w.Put(c.get<uint8_t>());
    for (const Json& i : indices) {
        const int index = i.get<int>();
        // Checked while still an int: after the cast to 16 bits, 65537 would pass as 1.
        if (index < 0 || static_cast<size_t>(index) >= n) Refuse("mesh index out of range");
        w.Put(static_cast<uint16_t>(index));
    }
    w.Pad();
}

// A curve takes six numbers, so 48 numbers are stored as a count of 8 followed by the floats. No
// end points are stored.
void PutCurves(Writer& w, const Json& curves) {
    if (curves.size() % 6 || curves.empty() || curves.size() / 6 > bt::kMaxOutlineCurves)
        Refuse("an outline needs a start and two handles (x,y pairs) for each curve");
    w.Put(static_cast<uint32_t>(curves.size() / 6));
    PutFloats(w, curves);
}

void PutOutline(Writer& w, const Json& collider) {
    const Json& points = collider.at("points");
    if (points.size() % 2 || points.size() / 2 > bt::kMaxColliderPoints) Refuse("collider points must be x,y pairs");
    w.Put(static_cast<uint32_t>(points.size() / 2));
    PutFloats(w, points);
}

std::string Text(const Json& object, const char* key, const char* def) {
    const std::string text = object.value(key, std::string(def));
    if (text.size() > bt::kMaxTextBytes) Refuse(std::string(key) + " too long");
    return text;
}

// Writes a record, name, tag, then the mesh, outline and collider where present, and last the
// children by recursion. `count` is shared by the whole recursion, so it ends as the total of
// objects at every depth.
void PutObject(Writer& w, const Json& object, uint32_t& count) {
    ++count;
    const Json* renderer = nullptr;
    const Json* collider = nullptr;
    // A named local on purpose: `renderer`, `collider` and `outline` point into it and are used
    // until the end of the function.
    const Json parts = object.value("parts", Json::array());
    for (const Json& part : parts) {
        const std::string type = part.at("type").get<std::string>();
        if (type == "MeshRenderer" && !renderer) {
            renderer = &part;
        } else if (type == "PolygonCollider" && !collider) {
            collider = &part;
        } else {
            Refuse("an object with a part " + type + " besides one renderer and one collider");
        }
    }
    const Json children = object.value("children", Json::array());
    const std::string name = Text(object, "name", "Object");
    const std::string tag = Text(object, "tag", "Untagged");
    const Json* outline = nullptr;
    if (renderer && renderer->at("mesh").contains("outline")) outline = &renderer->at("mesh").at("outline");
    // A collider on the curves is the mesh's outline, stored once.
    const bool onOutline = collider && collider->contains("curves");
    // The collider's own curves are not written, so any difference from the mesh's outline would
    // be lost silently.
    if (onOutline && (!outline || collider->at("curves") != *outline))
        Refuse("a collider's curves that are not its mesh's outline");
    bt::ObjectRecord record{};
    // The sections carry no marks of their own, so these flags must match the writes below
    // exactly. A mesh with an outline and a collider on its curves sets kHasMesh, kHasOutline and
    // kColliderOnOutline, but not kHasCollider, and no collider points follow.
    record.flags = (object.value("active", true) ? bt::kActive : 0u) | (renderer ? bt::kHasMesh : 0u) |
                   (outline ? bt::kHasOutline : 0u) | (onOutline ? bt::kColliderOnOutline : 0u) |
                   (collider && !onOutline ? bt::kHasCollider : 0u);
    record.childCount = static_cast<uint32_t>(children.size());
    // The length before padding; PutBytes may add zeros after the text that are not counted here.
    record.nameBytes = static_cast<uint32_t>(name.size());
    record.tagBytes = static_cast<uint32_t>(tag.size());
    Floats(object.value("position", Json::array({0, 0, 0})), record.position, "a position");
    Floats(object.value("rotation", Json::array({0, 0, 0})), record.euler, "a rotation");
    Floats(object.value("scale", Json::array({1, 1, 1})), record.scale, "a scale");
    w.Put(record);
    w.PutBytes(name);
    w.PutBytes(tag);
    if (renderer) PutMesh(w, *renderer);
    if (outline) PutCurves(w, *outline);
    if (collider && !onOutline) PutOutline(w, *collider);
    for (const Json& child : children) PutObject(w, child, count);
}

}  // namespace

std::string BinaryTemplate(const Json& document) {
    Writer w;
    bt::Header header{};
    w.Put(header);  // filled in once the body is known
    uint32_t count = 0;
    for (const Json& object : document.at("objects")) PutObject(w, object, count);
    if (count > bt::kMaxObjects) Refuse(std::to_string(count) + " objects");
    std::string& bytes = w.Bytes();
    if (bytes.size() > bt::kMaxFileBytes) Refuse("larger than the engine reads");
    std::memcpy(header.magic, bt::kMagic, sizeof header.magic);
    header.version = bt::kVersion;
    header.fileBytes = static_cast<uint32_t>(bytes.size());
    header.objectCount = count;
    // Taken while the buffer still holds the placeholder header, so it must come before the memcpy
    // that puts the real one in place.
    header.checksum = bt::Checksum(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

}  // namespace cutter

/*
 * Turns the bytes of a binary template into a list of object prototypes, or throws a ResourceError
 * that names the file. ReadBinaryTemplate first has the header checked, then hands one Cursor to a
 * TreeReader, which walks the objects depth first and calls the mesh, curve and collider readers
 * as an object's flags ask. The records carry no offsets, so the order of the reads is the file
 * format: a read added, dropped or moved shifts what follows it. Counts are held against their
 * limits before they size an array.
 */
#include "platform/resources/BinaryTemplate.h"

#include <cmath>
#include <cstring>

#include "platform/render/Mesh.h"
#include "platform/render/Outline.h"
#include "common/BinaryTemplateFormat.h"
#include "platform/resources/Resources.h"

namespace eng {
namespace {

namespace bt = common::binary_template;

// Never returns, so callers use it as a bare statement and the code after a failed check can rely
// on the condition. The exception leaves the whole read, so no half-built tree reaches the caller.
[[noreturn]] void Fail(const std::string& file, const std::string& what) {
    throw ResourceError("Resource " + file + ": " + what);
}

// Reads the file front to back; every read is checked against the end first.
class Cursor {
public:
    // Keeps a view of the bytes and a reference to the name and copies neither: both must outlive
    // the cursor, and the bytes must outlive the spans it gives out.
    Cursor(std::span<const uint8_t> bytes, const std::string& file) : bytes(bytes), file(file) {}

    std::span<const uint8_t> Take(size_t count, const char* what) {
        // Compares with what is left instead of adding count to offset, as that sum could wrap for
        // a huge count. The subtraction can't wrap, since offset never passes the end.
        if (count > bytes.size() - offset)
            Fail(file, std::string("cut short: ") + what + " at byte " + std::to_string(offset) + " runs past the end");
        const auto taken = bytes.subspan(offset, count);
        offset += count;
        return taken;
    }
    template <typename T>
    T Read(const char* what) {
        T value;
        // Copied rather than cast, as the bytes need not be aligned for T. T has to be a plain,
        // trivially copyable type laid out as in the file.
        std::memcpy(&value, Take(sizeof(T), what).data(), sizeof(T));
        return value;
    }
    // `count` elements of `size` bytes, then the zero padding to 4 bytes.
    std::span<const uint8_t> TakeArray(size_t count, size_t size, const char* what) {
        // The product is not checked for overflow here: callers limit count first. Three uint16_t
        // indices take 6 bytes and then 2 of padding; the span returned holds the 6 alone.
        const auto taken = Take(count * size, what);
        Take(bt::Padded(taken.size()) - taken.size(), what);
        return taken;
    }
    bool AtEnd() const { return offset == bytes.size(); }
    const std::string& File() const { return file; }

private:
    std::span<const uint8_t> bytes;
    const std::string& file;
    size_t offset = 0;
};

// Here i counts floats, not bytes, and is not checked: the caller keeps it inside the span.
float FloatAt(std::span<const uint8_t> floats, size_t i) {
    float v;
    std::memcpy(&v, floats.data() + i * sizeof(float), sizeof(float));
    return v;
}

bool AllFinite(std::span<const uint8_t> floats) {
    for (size_t i = 0; i < floats.size() / sizeof(float); ++i)
        if (!std::isfinite(FloatAt(floats, i))) return false;
    return true;
}

bool AllFinite(const float* values, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

std::string Text(Cursor& in, uint32_t bytes, const char* what) {
    if (bytes > bt::kMaxTextBytes) Fail(in.File(), std::string(what) + " of " + std::to_string(bytes) + " bytes");
    const auto text = in.TakeArray(bytes, 1, what);
    return std::string(text.begin(), text.end());
}

// Reads the mesh record, then positions, uvs, colours and indices, in that order. The record's
// colour is not kept in the mesh but written to `data`, the renderer part's JSON.
std::shared_ptr<Mesh> ReadMesh(Cursor& in, nlohmann::json& data, const std::string& object) {
    const auto record = in.Read<bt::MeshRecord>("a mesh record");
    const std::string where = " in object " + object;
    if (!AllFinite(record.color, 4)) Fail(in.File(), "a colour is not a number" + where);
    if (record.vertexCount == 0 || record.vertexCount > bt::kMaxVertices)
        Fail(in.File(), std::to_string(record.vertexCount) + " mesh vertices" + where);
    // Zero indices pass this check, unlike zero vertices, and give a mesh without triangles.
    if (record.indexCount % 3 || record.indexCount > bt::kMaxIndices)
        Fail(in.File(), std::to_string(record.indexCount) + " mesh indices do not form triangles" + where);
    const size_t n = record.vertexCount;
    const auto xy = in.TakeArray(2 * n, sizeof(float), "mesh positions");
    const auto uv = in.TakeArray(2 * n, sizeof(float), "mesh uvs");
    const auto rgba = in.TakeArray(4 * n, 1, "mesh colours");
    const auto indices = in.TakeArray(record.indexCount, sizeof(uint16_t), "mesh indices");
    if (!AllFinite(xy) || !AllFinite(uv)) Fail(in.File(), "a mesh coordinate is not a number" + where);

    auto mesh = std::make_shared<Mesh>();
    mesh->positions.resize(n);
    mesh->uvs.resize(n);
    mesh->colors.resize(n);
    for (size_t i = 0; i < n; ++i) {
        mesh->positions[i] = Vec3(FloatAt(xy, 2 * i), FloatAt(xy, 2 * i + 1), 0.0f);
        mesh->uvs[i] = Vec2(FloatAt(uv, 2 * i), FloatAt(uv, 2 * i + 1));
    }
    // Copies 4 * n bytes in one go, so an element of `colors` has to be exactly four bytes in the
    // file's channel order.
    std::memcpy(mesh->colors.data(), rgba.data(), rgba.size());
    mesh->indices.resize(record.indexCount);
    for (size_t i = 0; i < record.indexCount; ++i) {
        uint16_t index;
        std::memcpy(&index, indices.data() + i * sizeof(uint16_t), sizeof(uint16_t));
        // With n = 4 the indices 0 to 3 pass and 4 fails, so code that follows an index stays
        // inside the vertex arrays.
        if (index >= n) Fail(in.File(), "mesh index " + std::to_string(index) + " out of range" + where);
        mesh->indices[i] = index;
    }
    // Has to come after the positions are filled in, as the bounds are taken from them.
    mesh->ComputeBounds();
    data["color"] = {record.color[0], record.color[1], record.color[2], record.color[3]};
    return mesh;
}

// A count of zero is accepted and gives an empty list, whereas ReadCurves refuses it.
std::vector<Vec2> ReadOutline(Cursor& in, const std::string& object) {
    const auto count = in.Read<uint32_t>("a collider record");
    if (count > bt::kMaxColliderPoints)
        Fail(in.File(), std::to_string(count) + " collider points in object " + object);
    const auto xy = in.TakeArray(2 * size_t{count}, sizeof(float), "collider points");
    if (!AllFinite(xy)) Fail(in.File(), "a collider point is not a number in object " + object);
    std::vector<Vec2> points(count);
    for (size_t i = 0; i < count; ++i) points[i] = Vec2(FloatAt(xy, 2 * i), FloatAt(xy, 2 * i + 1));
    return points;
}

std::vector<Vec2> ReadCurves(Cursor& in, const std::string& object) {
    const auto count = in.Read<uint32_t>("an outline record");
    if (count == 0 || count > bt::kMaxOutlineCurves)
        Fail(in.File(), std::to_string(count) + " outline curves in object " + object);
    // Three points of two floats per curve: 2 curves are 12 floats and become 6 points. The count
    // is widened to size_t before it is multiplied.
    const auto xy = in.TakeArray(6 * size_t{count}, sizeof(float), "outline curves");
    if (!AllFinite(xy)) Fail(in.File(), "an outline point is not a number in object " + object);
    std::vector<Vec2> points(3 * size_t{count});
    for (size_t i = 0; i < points.size(); ++i) points[i] = Vec2(FloatAt(xy, 2 * i), FloatAt(xy, 2 * i + 1));
    return points;
}

// The flags a file of this version may carry.
uint32_t KnownFlags(uint32_t version) {
    // A file below version 2 that sets one of the outline flags is refused as having unknown
    // flags.
    const uint32_t first = bt::kActive | bt::kHasMesh | bt::kHasCollider;
    return version >= 2 ? first | bt::kHasOutline | bt::kColliderOnOutline : first;
}

class TreeReader {
public:
    TreeReader(Cursor& in, uint32_t objectCount, uint32_t version) : in(in), left(objectCount), version(version) {}

    bool MoreObjects() const { return left > 0; }

    ObjectPrototype Object(uint32_t depth) {
        if (left == 0) Fail(in.File(), "holds more objects than its header counts");
        if (depth > bt::kMaxDepth) Fail(in.File(), "objects nested deeper than " + std::to_string(bt::kMaxDepth));
        // Counted off before the children are looked at, so `left` no longer includes this object
        // when childCount is compared with it.
        --left;
        const auto record = in.Read<bt::ObjectRecord>("an object record");
        // Some flags tell which records follow, so reading on past an unknown one could take the
        // wrong bytes for the next record.
        if (record.flags & ~KnownFlags(version))
            Fail(in.File(), "unknown object flags " + std::to_string(record.flags));
        ObjectPrototype o;
        o.name = Text(in, record.nameBytes, "an object name");
        o.tag = Text(in, record.tagBytes, "a tag");
        o.active = record.flags & bt::kActive;
        if (!AllFinite(record.position, 3) || !AllFinite(record.euler, 3) || !AllFinite(record.scale, 3))
            Fail(in.File(), "a transform value is not a number in object " + o.name);
        o.position = Vec3(record.position[0], record.position[1], record.position[2]);
        o.euler = Vec3(record.euler[0], record.euler[1], record.euler[2]);
        o.scale = Vec3(record.scale[0], record.scale[1], record.scale[2]);
        // The curves are stored in the mesh, so without one there would be nothing to put them in.
        if ((record.flags & bt::kHasOutline) && !(record.flags & bt::kHasMesh))
            Fail(in.File(), "an outline without a mesh in object " + o.name);
        // Also keeps FlattenOutline below from following a null mesh, and an object from asking
        // for two colliders at once.
        if ((record.flags & bt::kColliderOnOutline) &&
            (!(record.flags & bt::kHasOutline) || (record.flags & bt::kHasCollider)))
            Fail(in.File(), "a collider on an outline it does not have in object " + o.name);
        std::shared_ptr<Mesh> mesh;
        if (record.flags & bt::kHasMesh) {
            PartPrototype renderer{"MeshRenderer", nlohmann::json::object(), nullptr, {}};
            mesh = ReadMesh(in, renderer.data, o.name);
            if (record.flags & bt::kHasOutline) mesh->outline = ReadCurves(in, o.name);
            // The part shares the mesh, so the local pointer still reaches its outline for the
            // collider after the part is moved away.
            renderer.mesh = mesh;
            o.parts.push_back(std::move(renderer));
        }
        if (record.flags & (bt::kHasCollider | bt::kColliderOnOutline)) {
            PartPrototype collider{"PolygonCollider", nlohmann::json::object(), nullptr, {}};
            // A press picks what the player sees: the collider follows the drawn curves.
            collider.points = (record.flags & bt::kHasCollider) ? ReadOutline(in, o.name)
                                                                : FlattenOutline(mesh->outline, kColliderChord);
            o.parts.push_back(std::move(collider));
        }
        // Bounds the reserve below. It can't see what grandchildren will use: with 2 left, a
        // childCount of 2 passes, but if the first child has a child of its own, the second finds
        // none left and fails on entry.
        if (record.childCount > left) Fail(in.File(), "an object has more children than the file has objects");
        o.children.reserve(record.childCount);
        for (uint32_t i = 0; i < record.childCount; ++i) o.children.push_back(Object(depth + 1));
        return o;
    }

private:
    Cursor& in;
    // Objects the header counts that have not been started yet, shared by the whole recursion.
    uint32_t left;
    uint32_t version;
};

// The order picks the message: size before the header is copied, magic before version, length
// before checksum, so a truncated file is reported as cut short and not as damaged.
bt::Header CheckedHeader(std::span<const uint8_t> bytes, const std::string& file) {
    if (bytes.size() > bt::kMaxFileBytes) Fail(file, "larger than any template (" + std::to_string(bytes.size()) + " bytes)");
    if (bytes.size() < sizeof(bt::Header))
        Fail(file, "cut short: " + std::to_string(bytes.size()) + " bytes, less than a template's header");
    bt::Header header;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.magic, bt::kMagic, sizeof header.magic) != 0) Fail(file, "not a binary template");
    if (header.version < bt::kOldestVersion || header.version > bt::kVersion)
        Fail(file, "binary template version " + std::to_string(header.version) + "; this game reads versions " +
                       std::to_string(bt::kOldestVersion) + " to " + std::to_string(bt::kVersion) +
                       " (cut the templates again)");
    if (header.fileBytes > bytes.size())
        Fail(file, "cut short: " + std::to_string(bytes.size()) + " of " + std::to_string(header.fileBytes) + " bytes");
    if (header.fileBytes < bytes.size())
        Fail(file, std::to_string(bytes.size() - header.fileBytes) + " bytes past the template's end");
    if (header.checksum != bt::Checksum(bytes.data(), bytes.size())) Fail(file, "damaged: its checksum does not match");
    if (header.objectCount == 0) Fail(file, "holds no object");
    if (header.objectCount > bt::kMaxObjects) Fail(file, std::to_string(header.objectCount) + " objects");
    return header;
}

}  // namespace

std::vector<ObjectPrototype> ReadBinaryTemplate(std::span<const uint8_t> bytes, const std::string& file) {
    const bt::Header header = CheckedHeader(bytes, file);
    Cursor in(bytes, file);
    // CheckedHeader read its own copy from the bytes, so the cursor still stands at the start and
    // has to step over the header.
    in.Take(sizeof header, "the header");
    TreeReader tree(in, header.objectCount, header.version);
    // The header gives no count of roots: an object no parent claims becomes the next root. With 5
    // objects and a first root of 2 leaf children, the remaining 2 are read from depth 0 again.
    std::vector<ObjectPrototype> roots;
    while (tree.MoreObjects()) roots.push_back(tree.Object(0));
    if (!in.AtEnd()) Fail(file, "bytes left over after the last object");
    return roots;
}

}  // namespace eng

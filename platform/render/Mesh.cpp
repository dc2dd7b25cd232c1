/*
 * Computes axis-aligned boxes around mesh vertices and transformed boxes, and supplies two
 * ready-made unit shapes. A mesh's stored bounds are a snapshot: ComputeBounds has to run again
 * after its positions change, as the built-in shapes do once they are filled.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <limits>

namespace eng {

void Mesh::ComputeBounds() {
    if (positions.empty()) {
        boundsMin = boundsMax = Vec3(0);
        return;
    }
    // Starting inverted lets the first vertex set both corners.
    boundsMin = Vec3(std::numeric_limits<float>::max());
    boundsMax = Vec3(std::numeric_limits<float>::lowest());
    for (const Vec3& p : positions) {
        boundsMin = glm::min(boundsMin, p);
        boundsMax = glm::max(boundsMax, p);
    }
}

std::shared_ptr<Mesh> Mesh::Builtin(const std::string& name) {
    // Built on the first call and shared by all callers, so a change to the returned mesh would
    // show wherever it is used.
    static const std::shared_ptr<Mesh> plane = [] {
        auto m = std::make_shared<Mesh>();
        // Seen from the camera after a turn of -90 degrees about x: +z up, +x right.
        m->positions = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}};
        m->uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        m->indices = {0, 1, 2, 0, 2, 3};
        m->ComputeBounds();
        return m;
    }();
    static const std::shared_ptr<Mesh> quad = [] {
        auto m = std::make_shared<Mesh>();
        m->positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        m->uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        m->indices = {0, 1, 2, 0, 2, 3};
        m->ComputeBounds();
        return m;
    }();
    if (name == "Plane") return plane;
    if (name == "Quad") return quad;
    return nullptr;
}

Bounds TransformBounds(const Mat4& m, const Vec3& lo, const Vec3& hi) {
    Bounds b{Vec3(std::numeric_limits<float>::max()), Vec3(std::numeric_limits<float>::lowest())};
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose low or high per axis: i = 5 (binary 101) gives hi.x, lo.y, hi.z.
        // After a rotation any corner can be the outermost, so all eight are transformed.
        const Vec3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        const Vec3 w(m * Vec4(corner, 1));
        b.min = glm::min(b.min, w);
        b.max = glm::max(b.max, w);
    }
    return b;
}

}  // namespace eng

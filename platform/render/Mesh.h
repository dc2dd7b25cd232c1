#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Types.h"

namespace eng {

// A textured triangle list in local coordinates, with per-vertex colour modulation.
struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Vec2> uvs;
    std::vector<std::array<uint8_t, 4>> colors;  // empty: white
    std::vector<int> indices;
    // The outline's true shape as curves (see Outline.h), local x, y; empty when the triangles'
    // edges are all there is. A raised sprite is cut along it, flattened for its size on the screen.
    std::vector<Vec2> outline;
    Vec3 boundsMin{0, 0, 0};
    Vec3 boundsMax{0, 0, 0};

    void ComputeBounds();
    // Built-in shapes: "Plane" (1x1 in the local x-z plane, like a floor tile; turned
    // to face the camera its local z axis stands vertical on screen) and "Quad" (1x1 in x-y).
    static std::shared_ptr<Mesh> Builtin(const std::string& name);
};

struct Bounds {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
    Vec3 Size() const { return max - min; }
    Vec3 Center() const { return (min + max) * 0.5f; }
};

// World bounds of a local box through a matrix (the box's eight corners).
Bounds TransformBounds(const Mat4& m, const Vec3& localMin, const Vec3& localMax);

}  // namespace eng

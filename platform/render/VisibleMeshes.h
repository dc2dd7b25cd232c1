#pragma once
#include <cstddef>
#include <vector>

#include "platform/core/Types.h"

namespace eng {

class MeshRenderer;
class World;

// One mesh the main camera sees, with its world matrix, its depth and its place in scene order.
struct MeshItem {
    const MeshRenderer* renderer;
    Mat4 toWorld;
    float z;
    size_t order;
};

// The meshes in the main camera's view (those wholly outside, such as pieces scrolled out of
// the panel, are left out), farther first; equal depths keep scene order. Empty without a camera.
void CollectVisibleMeshes(const World& world, std::vector<MeshItem>& out);

}  // namespace eng

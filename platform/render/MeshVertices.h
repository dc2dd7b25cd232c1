#pragma once
#include <cstdint>
#include <vector>

#include "platform/render/RenderBackend.h"

namespace eng {

class Camera;
class MeshRenderer;

// A byte scaled by a factor, rounded: how a material's colour multiplies a vertex colour.
uint8_t ScaleByte(uint8_t byte, float factor);

// The renderer's mesh on the screen through the camera, placed by `toWorld` (its owner's world
// matrix) and moved by `worldOffset`: positions in screen pixels, the material's crop of its
// picture, each vertex colour (white for a raised mesh) times `tint`.
void ScreenVertices(const MeshRenderer& r, const Mat4& toWorld, const Camera& cam, Vec2 worldOffset, Color tint,
                    std::vector<Vertex2D>& out);

}  // namespace eng

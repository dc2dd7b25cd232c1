#pragma once
#include <cstdint>
#include <vector>

#include "platform/render/RenderBackend.h"

namespace eng {

struct DrawView;
struct MeshDraw;

// A byte scaled by a factor, rounded: how a material's colour multiplies a vertex colour.
uint8_t ScaleByte(uint8_t byte, float factor);

// The mesh on the screen through the view, placed by its world matrix and moved by
// `worldOffset`: positions in screen pixels, the crop of its picture, each vertex colour (white
// for a raised mesh) times `tint`.
void ScreenVertices(const MeshDraw& d, const DrawView& view, Vec2 worldOffset, Color tint, std::vector<Vertex2D>& out);

// The mesh's outline curves on the screen (screen pixels), flattened there to within
// `tolerance` pixels: a closed ring, empty when the mesh has no curves. `controls` is scratch.
void ScreenOutline(const MeshDraw& d, const DrawView& view, float tolerance, std::vector<Vec2>& controls,
                   std::vector<Vec2>& out);

}  // namespace eng

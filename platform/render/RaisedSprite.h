#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/render/RenderBackend.h"

namespace eng {

class Texture;

// What a raised sprite is made of besides the mesh: its box on the screen (whole pixels, origin
// bottom-left) and its look.
struct RaisedLook {
    int left = 0, bottom = 0, width = 0, height = 0;
    float relief = 1;     // bevel strength, 0..1
    bool seated = false;  // edge a pixel wider, cut at the picture's own edges
    bool shadow = false;  // the shadow's sprite: black, its edge blurred, shadowAlpha dark (0: opaque)
    // The piece's own shadow under it, in the same sprite: moved this far on the screen (pixels,
    // y up), this dark. No shadow at 0.
    Vec2 shadowShift{0, 0};
    float shadowAlpha = 0;
    // The outline on the screen as a closed ring (pixels), flattened for this size from the
    // mesh's curves; empty: the triangles' outer edges.
    std::span<const Vec2> outline;
};

// How far (pixels) a sprite's outline may stray from the curves it is flattened from.
inline constexpr float kOutlineChord = 0.25f;

// How wide the bevel is for a mesh drawn this large on the screen (pixels): a small share of the
// piece's size, so a piece in the tray is bevelled as the same piece on the board, only smaller.
float BevelWidth(float screenArea);
// How far the shadow's blurred edge reaches past the outline (pixels) for a bevel that wide.
int ShadowReach(float bevelWidth);

// A mesh's sprite made pixel by pixel: the picture resampled to the sprite's pixels (no
// aliasing at any scale), the outline's distance field giving smooth edges and a bevel lit from
// the top left (light along the top and left edges, dark along the bottom and right ones).
// `vertices` are on the screen with texture uvs; `picture` null draws white. Straight alpha,
// rows top to bottom, into `out`. False when it can't be made so (a picture turned on the
// screen, one whose pixels are not at hand, a mesh with no outline).
bool MakeRaisedSprite(std::span<const Vertex2D> vertices, std::span<const int> indices, const Texture* picture,
                      const RaisedLook& look, std::vector<uint8_t>& out);

}  // namespace eng

#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "Board.h"
#include "Geometry.h"

namespace cutter {

using Rgba = std::array<uint8_t, 4>;

// One piece ready to write, still in picture coordinates (absolute, not mirrored).
// Vertices: the outline (dark edge colour), the edge line's inner ring (bevel
// grey), then the bevel's inner ring (white). Triangles: the fill inside the
// bevel first, then the two bands; together they cover the outline exactly once.
struct PieceMesh {
    int col = 0;
    int row = 0;
    Point centre;
    std::vector<Point> positions;
    std::vector<Rgba> colors;
    std::vector<std::array<int, 3>> triangles;  // counter-clockwise in picture coordinates
    Ring collider;                              // the outline, counter-clockwise
    std::vector<Cubic> curves;                  // the outline's true shape (PieceOutline::curves)
};

struct BandLook {
    double edgeWidth = 0.012;  // dark edge line, share of the knob scale
    double bevelWidth = 0.04;  // bevel fading to the plain picture
    Rgba edgeColor{30, 30, 30, 200};
    Rgba bevelColor{150, 150, 150, 255};
    Rgba fillColor{255, 255, 255, 255};
};

PieceMesh BuildPieceMesh(const PieceOutline& outline, double knobScale, const BandLook& look = {});

}  // namespace cutter

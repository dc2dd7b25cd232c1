#pragma once
#include <cstdint>
#include <vector>

#include "Bezier.h"
#include "Geometry.h"

namespace cutter {

struct BoardLayout {
    int cols = 4;
    int rows = 3;
    double width = 4;
    double height = 3;
    uint32_t seed = 1;
};

// One piece in picture coordinates: x from the left, y up, board centre at the origin.
struct PieceOutline {
    int col = 0;  // from the picture's left
    int row = 0;  // from the picture's top
    Point centre;
    Ring contour;  // counter-clockwise, on the output grid
    // The outline's true shape, which the contour follows within the mesh's chord tolerance:
    // joined curves, counter-clockwise from the contour's first point, every control point on the grid.
    std::vector<Cubic> curves;
};

// The smaller cell side: knobs, bands and tolerances scale with it.
double KnobScale(const BoardLayout& layout);

// Pieces in row-major order (row 0 first).
std::vector<PieceOutline> CutBoard(const BoardLayout& layout);

}  // namespace cutter

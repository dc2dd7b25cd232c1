#pragma once
#include <array>
#include <vector>

#include "Geometry.h"

namespace cutter {

// Ear clipping of a simple counter-clockwise polygon. Always returns n - 2
// triangles (indices into `polygon`, counter-clockwise) whose areas add up to
// the polygon's; collinear vertices become zero-area triangles rather than
// leaving T-junctions. Picks the best-shaped ear each step to avoid slivers.
std::vector<std::array<int, 3>> EarClip(const Ring& polygon);

}  // namespace cutter

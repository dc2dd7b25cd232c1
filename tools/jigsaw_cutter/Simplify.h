#pragma once
#include <vector>

#include "Geometry.h"

namespace cutter {

// Douglas-Peucker on a closed ring: ascending indices of the points to keep,
// every dropped point within `tolerance` of the kept outline; consecutive kept
// points never coincide.
std::vector<int> SimplifyClosed(const Ring& ring, double tolerance);

Ring Pick(const Ring& ring, const std::vector<int>& indices);

}  // namespace cutter

#pragma once
#include <array>
#include <vector>

#include "Geometry.h"

namespace cutter {

using Triangle = std::array<int, 3>;

// A ring inside `outer` (counter-clockwise), vertex for vertex, about `distance`
// in from it. Where the outline is too tight (knob necks, sharp corners) the
// distance shrinks smoothly so the band between the rings never folds or
// crosses itself; in the worst case the ring falls back onto `outer`.
Ring InsetRing(const Ring& outer, double distance);

// Triangles of the band between `outer` and its InsetRing `inner` (every quad
// of it splits into two unfolded triangles; the better-shaped split is taken).
// Indices: outer vertex i -> outerBase + i, inner vertex i -> innerBase + i.
void BandTriangles(const Ring& outer, const Ring& inner, int outerBase, int innerBase,
                   std::vector<Triangle>& out);

}  // namespace cutter

#pragma once
#include <vector>

#include "Geometry.h"

namespace cutter {

struct Cubic {
    Point p0, p1, p2, p3;
    Point At(double t) const;
};

// Points along a chain of joined curves, first start to last end, with as few
// chords as keep every part of the curves within `tolerance` of the polyline:
// long chords on the nearly straight stretches, short ones round the knob.
std::vector<Point> FlattenPath(const std::vector<Cubic>& path, double tolerance);

}  // namespace cutter

#pragma once
#include "Geometry.h"

namespace cutter {

struct Cubic {
    Point p0, p1, p2, p3;
    Point At(double t) const;
};

// Appends points along the curve (not p0, but p3) so that no chord strays
// further than `tolerance` from the curve.
void FlattenCubic(const Cubic& curve, double tolerance, std::vector<Point>& out);

}  // namespace cutter

#include "Bezier.h"

#include <algorithm>
#include <cmath>

namespace cutter {

Point Cubic::At(double t) const {
    const double s = 1 - t;
    return p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t);
}

void FlattenCubic(const Cubic& curve, double tolerance, std::vector<Point>& out) {
    // |B''| <= 6 * max second difference; a chord over dt strays at most |B''| dt^2 / 8.
    const double bend = std::max(glm::length(curve.p0 - 2.0 * curve.p1 + curve.p2),
                                 glm::length(curve.p1 - 2.0 * curve.p2 + curve.p3));
    const double wanted = std::sqrt(6.0 * bend / (8.0 * tolerance));
    const int segments = std::clamp(static_cast<int>(std::ceil(wanted)), 1, 64);
    for (int i = 1; i <= segments; ++i) out.push_back(curve.At(static_cast<double>(i) / segments));
}

}  // namespace cutter

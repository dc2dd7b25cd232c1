/*
 * Turns a set of shape numbers into the smooth outline of one jigsaw edge. RandomKnobShape draws
 * the numbers, KnobEdgeCurves places nine keys with tangents in a frame laid along the edge, pairs
 * them with handle lengths and maps the eight resulting cubics onto the real edge, and
 * KnobEdgePolyline flattens those curves. Neighbouring curves share a key, so they meet in one
 * point and run on in the same direction.
 */
#include "KnobEdge.h"

#include <cmath>

namespace cutter {
namespace {

// Handle length that makes a cubic follow a quarter circle.
constexpr double kQuarterArc = 0.5523;

// A point of the outline with its tangent, in edge coordinates (along, across).
struct Key {
    Point at;
    // Must have length one, because the handle lengths are multiplied straight onto it.
    Point dir;
};

// Both axes are perpendicular unit vectors, so handle lengths keep their size, and flipping
// `across` mirrors the knob to the other side. Directions leave out the origin.
struct EdgeFrame {
    Point origin, along, across;
    Point Map(const Point& p) const { return origin + along * p.x + across * p.y; }
    Point MapDir(const Point& d) const { return along * d.x + across * d.y; }
};

Point Unit(double x, double y) { return glm::normalize(Point{x, y}); }

// With length and scale 1 and the default shape, the neck stands at 0.42 and 0.58, the head spans
// 0.375 to 0.625 and its top is 0.15 + 0.125 = 0.275 high. KnobHandles depends on the order and
// count of these keys.
std::vector<Key> KnobKeys(double length, double scale, const KnobShape& k) {
    const double c = k.centre * length;
    const double head = c + k.lean * scale;
    const double r = k.headRadius * scale;
    const double yc = k.headHeight * scale;
    const double yn = k.neckHeight * scale;
    return {
        {{0, 0}, Unit(1, k.slopes[0])},
        {{c - (k.neckLeft + k.shoulderLeft) * scale, k.lifts[0] * scale}, Unit(1, k.slopes[1])},
        {{c - k.neckLeft * scale, yn}, {0, 1}},
        {{head - r, yc}, {0, 1}},
        {{head, yc + r}, {1, 0}},
        {{head + r, yc}, {0, -1}},
        {{c + k.neckRight * scale, yn}, {0, -1}},
        {{c + (k.neckRight + k.shoulderRight) * scale, k.lifts[1] * scale}, Unit(1, k.slopes[2])},
        {{length, 0}, Unit(1, k.slopes[3])},
    };
}

// Handle lengths (out of key i, into key i+1) for each of the eight curves.
std::array<std::array<double, 2>, 8> KnobHandles(const std::vector<Key>& keys, double scale,
                                                 const KnobShape& k) {
    const double r = k.headRadius * scale;
    const double rise = (k.headHeight - k.neckHeight) * scale;
    const double yn = k.neckHeight * scale;
    const double straightLeft = glm::length(keys[1].at - keys[0].at) / 3;
    const double straightRight = glm::length(keys[8].at - keys[7].at) / 3;
    // On the shoulders the shoulder width sets the handle lying along the edge and the neck height
    // the upright one.
    return {{
        {straightLeft, straightLeft},
        {kQuarterArc * k.shoulderLeft * scale, kQuarterArc * yn},
        {0.5 * rise, 0.45 * rise},
        {kQuarterArc * r, kQuarterArc * r},
        {kQuarterArc * r, kQuarterArc * r},
        {0.45 * rise, 0.5 * rise},
        {kQuarterArc * yn, kQuarterArc * k.shoulderRight * scale},
        {straightRight, straightRight},
    }};
}

}  // namespace

// Takes 33 engine values: one for the coin and two for each of the 16 ranges. Changing their
// number or order changes whatever is drawn afterwards from the same seed.
KnobShape RandomKnobShape(Random& random) {
    KnobShape k;
    k.towardsLeft = random.Coin();
    const double size = random.Between(0.92, 1.08);
    k.centre = random.Between(0.45, 0.55);
    k.neckLeft = size * random.Between(0.07, 0.085);
    k.neckRight = size * random.Between(0.07, 0.085);
    k.headRadius = size * random.Between(0.125, 0.14);
    k.headHeight = size * random.Between(0.15, 0.17);
    k.neckHeight = size * random.Between(0.035, 0.05);
    k.shoulderLeft = size * random.Between(0.05, 0.07);
    k.shoulderRight = size * random.Between(0.05, 0.07);
    k.lean = random.Between(-0.015, 0.015);
    // Gentler at the corners so they stay close to square.
    for (double& s : k.slopes) s = random.Between(-0.08, 0.08);
    k.slopes[0] *= 0.6;
    k.slopes[3] *= 0.6;
    for (double& l : k.lifts) l = random.Between(-0.01, 0.01);
    return k;
}

// `from` and `to` must differ, since the direction is divided by their distance.
std::vector<Cubic> KnobEdgeCurves(const Point& from, const Point& to, double scale, const KnobShape& shape) {
    const double length = glm::length(to - from);
    const Point along = (to - from) / length;
    const Point left{-along.y, along.x};
    const EdgeFrame frame{from, along, shape.towardsLeft ? left : -left};

    const std::vector<Key> keys = KnobKeys(length, scale, shape);
    const auto handles = KnobHandles(keys, scale, shape);
    std::vector<Cubic> path;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const Key& a = keys[i];
        const Key& b = keys[i + 1];
        path.push_back({frame.Map(a.at), frame.Map(a.at) + frame.MapDir(a.dir) * handles[i][0],
                        frame.Map(b.at) - frame.MapDir(b.dir) * handles[i][1], frame.Map(b.at)});
    }
    // The last key maps to from + along * length, which can miss `to` by a rounding error, so both
    // ends are pinned.
    path.front().p0 = from;
    path.back().p3 = to;
    return path;
}

std::vector<Point> KnobEdgePolyline(const Point& from, const Point& to, double scale, const KnobShape& shape,
                                    double tolerance) {
    std::vector<Point> out = FlattenPath(KnobEdgeCurves(from, to, scale, shape), tolerance);
    out.front() = from;
    out.back() = to;
    return out;
}

}  // namespace cutter

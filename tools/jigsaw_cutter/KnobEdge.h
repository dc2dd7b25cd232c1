#pragma once
#include <array>
#include <vector>

#include "Bezier.h"
#include "Geometry.h"
#include "Random.h"

namespace cutter {

// The random look of one inner edge. Lengths are in units of the knob scale
// (the smaller cell side), `centre` is a fraction of the edge length.
struct KnobShape {
    bool towardsLeft = true;  // tab bulges to the left of the edge direction
    double centre = 0.5;
    double neckLeft = 0.08, neckRight = 0.08;  // half widths of the neck
    double headRadius = 0.125;
    double headHeight = 0.15;  // height of the head's widest line
    double neckHeight = 0.045;
    double shoulderLeft = 0.06, shoulderRight = 0.06;
    double lean = 0;                 // head shift along the edge
    std::array<double, 4> slopes{};  // wobble of the straight parts (tangent slopes)
    std::array<double, 2> lifts{};   // heights where the shoulders start
};

// Always draws the same number of values so edges after this one do not
// depend on what this one looked like.
KnobShape RandomKnobShape(Random& random);

// The edge's curves from `from` to `to`, joined end to start, with the knob on one side.
std::vector<Cubic> KnobEdgeCurves(const Point& from, const Point& to, double scale, const KnobShape& shape);

// Polyline from `from` to `to` (both included) with the knob on one side.
std::vector<Point> KnobEdgePolyline(const Point& from, const Point& to, double scale, const KnobShape& shape,
                                    double tolerance);

}  // namespace cutter

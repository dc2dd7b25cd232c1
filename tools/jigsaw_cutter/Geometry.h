#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace cutter {

using Point = glm::dvec2;
using Ring = std::vector<Point>;  // closed polygon, last point not repeated

// Every coordinate the cutter writes sits on this grid, so neighbouring pieces
// (position + local offset) meet exactly after the 4-decimal rounding.
inline constexpr double kGridPerUnit = 10000.0;

double Cross(const Point& a, const Point& b);
// Twice the signed area of triangle abc: positive when counter-clockwise.
double Orient(const Point& a, const Point& b, const Point& c);
double SignedArea(const Ring& ring);
double RoundToGrid(double v);
Point SnapToGrid(const Point& p);
// Drops points equal to their predecessor (cyclically for a ring).
void RemoveRepeats(Ring& ring);

// True when the closed segments ab and cd share a point other than a shared endpoint.
bool SegmentsTouch(const Point& a, const Point& b, const Point& c, const Point& d);
// No two non-adjacent edges touch and no adjacent edges fold back onto each other.
bool IsSimplePolygon(const Ring& ring);
double DistanceToSegment(const Point& p, const Point& a, const Point& b);
// Distance along the ray origin + t*dir (dir unit) to segment ab, or a negative value when it misses.
double RayHitDistance(const Point& origin, const Point& dir, const Point& a, const Point& b);

}  // namespace cutter

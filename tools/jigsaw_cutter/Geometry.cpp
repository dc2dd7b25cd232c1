/*
 * Plane geometry for outlines: areas, grid snapping, intersection tests and distances. Most of it
 * rests on the cross product, whose sign tells on which side of a line a point lies. Those signs
 * are compared with exactly zero, with no epsilon, so collinearity is decided on the coordinates
 * as given.
 */
#include "Geometry.h"

#include <algorithm>
#include <cmath>

namespace cutter {

double Cross(const Point& a, const Point& b) { return a.x * b.y - a.y * b.x; }

// Twice the signed area of triangle abc: positive when c lies left of a to b, zero when the three
// are collinear.
double Orient(const Point& a, const Point& b, const Point& c) { return Cross(b - a, c - a); }

double SignedArea(const Ring& ring) {
    double twice = 0;
    // `j` trails `i` by one and begins at the last point, which closes the ring. A
    // counter-clockwise unit square sums to 2, giving area 1. On an empty ring `j` wraps round but
    // is never used.
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) twice += Cross(ring[j], ring[i]);
    return ring.empty() ? 0.0 : twice * 0.5;
}

double RoundToGrid(double v) { return std::round(v * kGridPerUnit) / kGridPerUnit; }

Point SnapToGrid(const Point& p) { return {RoundToGrid(p.x), RoundToGrid(p.y)}; }

// Drops consecutive duplicates, then trailing points equal to the first, since rings close
// implicitly.
void RemoveRepeats(Ring& ring) {
    Ring kept;
    kept.reserve(ring.size());
    for (const Point& p : ring)
        if (kept.empty() || kept.back() != p) kept.push_back(p);
    while (kept.size() > 1 && kept.back() == kept.front()) kept.pop_back();
    ring = std::move(kept);
}

namespace {

int Sign(double v) { return (v > 0) - (v < 0); }

// A bounding box test only; it means "on the segment" just when p is already known to be collinear
// with a and b.
bool OnSegment(const Point& a, const Point& b, const Point& p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

bool ClosedSegmentsIntersect(const Point& a, const Point& b, const Point& c, const Point& d) {
    const int o1 = Sign(Orient(a, b, c));
    const int o2 = Sign(Orient(a, b, d));
    const int o3 = Sign(Orient(c, d, a));
    const int o4 = Sign(Orient(c, d, b));
    if (o1 != o2 && o3 != o4) return true;
    return (o1 == 0 && OnSegment(a, b, c)) || (o2 == 0 && OnSegment(a, b, d)) ||
           (o3 == 0 && OnSegment(c, d, a)) || (o4 == 0 && OnSegment(c, d, b));
}

// Segments sharing exactly one endpoint: they only conflict if they overlap along a line.
bool SharedEndpointOverlap(const Point& shared, const Point& p, const Point& q) {
    if (Orient(shared, p, q) != 0) return false;
    // Collinear segments overlap when both leave the shared point in the same direction; opposite
    // directions merely continue the line.
    return glm::dot(p - shared, q - shared) > 0;
}

}  // namespace

bool SegmentsTouch(const Point& a, const Point& b, const Point& c, const Point& d) {
    if (a == c && b != d) return SharedEndpointOverlap(a, b, d);
    if (a == d && b != c) return SharedEndpointOverlap(a, b, c);
    if (b == c && a != d) return SharedEndpointOverlap(b, a, d);
    if (b == d && a != c) return SharedEndpointOverlap(b, a, c);
    // Identical segments, in either direction, also end up here and count as touching.
    return ClosedSegmentsIntersect(a, b, c, d);
}

bool IsSimplePolygon(const Ring& ring) {
    const size_t n = ring.size();
    if (n < 3) return false;
    for (size_t i = 0; i < n; ++i) {
        const Point& a = ring[i];
        const Point& b = ring[(i + 1) % n];
        if (a == b) return false;
        for (size_t j = i + 1; j < n; ++j) {
            const Point& c = ring[j];
            const Point& d = ring[(j + 1) % n];
            // The last edge ends where edge 0 starts, so that pair is adjacent too and shares `a`
            // instead of `b`.
            const bool adjacent = j == i + 1 || (i == 0 && j == n - 1);
            if (adjacent) {
                const Point& shared = j == i + 1 ? b : a;
                const Point& p = j == i + 1 ? a : b;
                const Point& q = j == i + 1 ? d : c;
                if (SharedEndpointOverlap(shared, p, q)) return false;
                continue;
            }
            if (ClosedSegmentsIntersect(a, b, c, d)) return false;
        }
    }
    return true;
}

double DistanceToSegment(const Point& p, const Point& a, const Point& b) {
    const Point ab = b - a;
    const double len2 = glm::dot(ab, ab);
    // Clamping keeps the nearest point within the segment; a zero-length segment uses `a`.
    const double t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return glm::length(p - (a + ab * t));
}

double RayHitDistance(const Point& origin, const Point& dir, const Point& a, const Point& b) {
    const Point ab = b - a;
    const double denom = Cross(dir, ab);
    // Parallel lines give no hit, even when they coincide.
    if (denom == 0) return -1;
    const Point ao = a - origin;
    const double t = Cross(ao, ab) / denom;
    const double s = Cross(ao, dir) / denom;
    // `t` is in multiples of `dir`'s length. Hits are strictly positive, so -1 can't be confused
    // with one, and a segment through the origin itself doesn't count.
    return (t > 0 && s >= 0 && s <= 1) ? t : -1;
}

}  // namespace cutter

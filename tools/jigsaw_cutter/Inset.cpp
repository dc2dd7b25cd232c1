#include "Inset.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cutter {
namespace {

// How fast the inset may change along the outline (distance per arc length):
// keeps clamped stretches from showing notches.
constexpr double kSlope = 0.35;
// Share of the local thickness an inset may take, so bands from both sides of a neck stay apart.
constexpr double kThicknessShare = 0.45;
constexpr double kShrink = 0.65;
constexpr int kMaxPasses = 60;

size_t Next(size_t i, size_t n) { return (i + 1) % n; }
size_t Prev(size_t i, size_t n) { return (i + n - 1) % n; }

Point LeftNormal(const Point& a, const Point& b) {
    const Point d = glm::normalize(b - a);
    return {-d.y, d.x};
}

// Nearest vertex before (step n - 1) or after (step 1) `i` at a different place;
// collapsed stretches of an inner ring repeat points.
size_t Distinct(const Ring& ring, size_t i, size_t step) {
    const size_t n = ring.size();
    size_t j = (i + step) % n;
    while (j != i && ring[j] == ring[i]) j = (j + step) % n;
    return j;
}

// Per unit of inset, where each vertex moves: the averaged edge normals, lengthened at corners.
std::vector<Point> MiterOffsets(const Ring& ring) {
    const size_t n = ring.size();
    std::vector<Point> offsets(n, Point{0, 0});
    for (size_t i = 0; i < n; ++i) {
        const size_t before = Distinct(ring, i, n - 1), after = Distinct(ring, i, 1);
        if (before == i || after == i) continue;
        const Point normalBefore = LeftNormal(ring[before], ring[i]);
        const Point normalAfter = LeftNormal(ring[i], ring[after]);
        const Point sum = normalBefore + normalAfter;
        const double len = glm::length(sum);
        const Point dir = len > 1e-9 ? sum / len : normalAfter;
        offsets[i] = dir / std::max(glm::dot(dir, normalAfter), 0.35);
    }
    return offsets;
}

// Largest inset at each vertex before its ray meets the far side of the outline.
std::vector<double> ThicknessLimits(const Ring& ring, const std::vector<Point>& offsets) {
    const size_t n = ring.size();
    std::vector<double> limits(n, std::numeric_limits<double>::max());
    for (size_t i = 0; i < n; ++i) {
        const double stretch = glm::length(offsets[i]);
        if (stretch == 0) {
            limits[i] = 0;
            continue;
        }
        const Point dir = offsets[i] / stretch;
        for (size_t j = 0; j < n; ++j) {
            if (j == i || Next(j, n) == i) continue;
            const double t = RayHitDistance(ring[i], dir, ring[j], ring[Next(j, n)]);
            if (t > 0) limits[i] = std::min(limits[i], kThicknessShare * t / stretch);
        }
    }
    return limits;
}

void LimitSlope(const Ring& ring, std::vector<double>& insets) {
    const size_t n = ring.size();
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t k = 0; k < 2 * n; ++k) {
            const size_t i = Next(k % n, n), p = k % n;
            insets[i] = std::min(insets[i], insets[p] + kSlope * glm::length(ring[i] - ring[p]));
        }
        for (size_t k = 2 * n; k > 0; --k) {
            const size_t i = (k - 1) % n, q = Next(i, n);
            insets[i] = std::min(insets[i], insets[q] + kSlope * glm::length(ring[i] - ring[q]));
        }
    }
}

bool Reversed(const Ring& outer, const Ring& inner, size_t i) {
    const size_t j = Next(i, outer.size());
    return inner[i] != inner[j] && glm::dot(inner[j] - inner[i], outer[j] - outer[i]) <= 0;
}

// Where the line through `a` along `da` meets the line through `b` along `db`, if they do.
bool LinesMeet(const Point& a, const Point& da, const Point& b, const Point& db, Point& at) {
    const double denom = Cross(da, db);
    if (std::fabs(denom) < 1e-12 * glm::length(da) * glm::length(db)) return false;
    at = a + da * (Cross(b - a, db) / denom);
    return true;
}

// Near a convex corner, vertices closer to it than the inset overshoot each
// other and their inner edges run backwards. A true offset outline has one
// corner there, so the overshooting vertices share that point instead.
void MergeFolds(const Ring& outer, Ring& inner, double distance) {
    const size_t n = outer.size();
    for (size_t round = 0; round < n; ++round) {
        size_t i = 0;
        while (i < n && !Reversed(outer, inner, i)) ++i;
        if (i == n) return;
        size_t first = i, last = Next(i, n), span = 2;
        while (span < n && inner[Prev(first, n)] == inner[first]) first = Prev(first, n), ++span;
        while (span < n && inner[Next(last, n)] == inner[last]) last = Next(last, n), ++span;
        if (span + 2 > n) return;
        const size_t before = Prev(first, n), after = Next(last, n);
        Point average{0, 0};
        for (size_t k = first, c = 0; c < span; k = Next(k, n), ++c) average += inner[k];
        average /= static_cast<double>(span);
        Point corner;
        const bool meet = LinesMeet(inner[before], outer[first] - outer[before], inner[after],
                                    outer[after] - outer[last], corner);
        if (!meet || glm::length(corner - average) > 2 * distance) corner = average;
        corner = SnapToGrid(corner);
        for (size_t k = first, c = 0; c < span; k = Next(k, n), ++c) inner[k] = corner;
    }
}

Ring PlaceRing(const Ring& outer, const std::vector<Point>& offsets, const std::vector<double>& insets,
               double distance) {
    Ring inner(outer.size());
    for (size_t i = 0; i < outer.size(); ++i) inner[i] = SnapToGrid(outer[i] + offsets[i] * insets[i]);
    MergeFolds(outer, inner, distance);
    return inner;
}

// 0: neither split works; 1: split along outer[i]-inner[i+1]; 2: along outer[i+1]-inner[i].
int ChooseSplit(const Point& a0, const Point& a1, const Point& b1, const Point& b0) {
    const double first = std::min(Orient(a0, a1, b1), Orient(a0, b1, b0));
    const double second = std::min(Orient(a0, a1, b0), Orient(a1, b1, b0));
    if (first < 0 && second < 0) return 0;
    return first >= second ? 1 : 2;
}

bool BoxesApart(const Point& a, const Point& b, const Point& c, const Point& d) {
    return std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
           std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y);
}

// Vertices whose inset has to shrink: folded quads, inner edges crossing each other or the outline.
std::vector<bool> FaultyVertices(const Ring& outer, const Ring& inner) {
    const size_t n = outer.size();
    std::vector<bool> bad(n, false);
    auto mark = [&](size_t edge) { bad[edge] = bad[Next(edge, n)] = true; };
    for (size_t i = 0; i < n; ++i) {
        const size_t j = Next(i, n);
        if (ChooseSplit(outer[i], outer[j], inner[j], inner[i]) == 0) mark(i);
    }
    for (size_t i = 0; i < n; ++i) {
        const Point& a = inner[i];
        const Point& b = inner[Next(i, n)];
        for (size_t k = 0; k < n; ++k) {
            const Point& c = outer[k];
            const Point& d = outer[Next(k, n)];
            const bool collapsed = k == i && a == c && b == d;  // band of zero width here
            if (!collapsed && !BoxesApart(a, b, c, d) && SegmentsTouch(a, b, c, d)) mark(i);
            if (k == i) continue;
            const Point& e = inner[k];
            const Point& f = inner[Next(k, n)];
            if (a == b || e == f) continue;  // collapsed edges add nothing to cross
            if (!BoxesApart(a, b, e, f) && SegmentsTouch(a, b, e, f)) {
                mark(i);
                mark(k);
            }
        }
    }
    return bad;
}

bool Any(const std::vector<bool>& flags) {
    return std::find(flags.begin(), flags.end(), true) != flags.end();
}

}  // namespace

Ring InsetRing(const Ring& outer, double distance) {
    const size_t n = outer.size();
    if (n < 3 || distance <= 0) return outer;
    const std::vector<Point> offsets = MiterOffsets(outer);
    const std::vector<double> limits = ThicknessLimits(outer, offsets);
    std::vector<double> insets(n);
    for (size_t i = 0; i < n; ++i) insets[i] = std::min(distance, limits[i]);
    LimitSlope(outer, insets);
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        Ring inner = PlaceRing(outer, offsets, insets, distance);
        const std::vector<bool> bad = FaultyVertices(outer, inner);
        if (!Any(bad)) return inner;
        for (size_t i = 0; i < n; ++i)
            if (bad[i]) insets[i] = insets[i] * kShrink < 0.5 / kGridPerUnit ? 0.0 : insets[i] * kShrink;
        LimitSlope(outer, insets);
    }
    return outer;
}

void BandTriangles(const Ring& outer, const Ring& inner, int outerBase, int innerBase,
                   std::vector<Triangle>& out) {
    const int n = static_cast<int>(outer.size());
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        if (ChooseSplit(outer[i], outer[j], inner[j], inner[i]) == 2) {
            out.push_back({outerBase + i, outerBase + j, innerBase + i});
            out.push_back({outerBase + j, innerBase + j, innerBase + i});
        } else {
            out.push_back({outerBase + i, outerBase + j, innerBase + j});
            out.push_back({outerBase + i, innerBase + j, innerBase + i});
        }
    }
}

}  // namespace cutter

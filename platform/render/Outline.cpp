#include "platform/render/Outline.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

using D2 = glm::dvec2;

double DistanceToSegment(D2 p, D2 a, D2 b) {
    const D2 ab = b - a;
    const double len2 = glm::dot(ab, ab);
    const double t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return glm::length(p - (a + t * ab));
}

// Equal steps of t that keep every chord within `tolerance`. A curve lies in the hull of its
// control points, so handles that close to the chord need none; otherwise the chord of a step
// h strays at most h^2/8 of the largest second derivative, 6 times the larger second difference.
int Steps(D2 p0, D2 p1, D2 p2, D2 p3, double tolerance) {
    if (std::max(DistanceToSegment(p1, p0, p3), DistanceToSegment(p2, p0, p3)) <= tolerance) return 1;
    const double bend = std::max(glm::length(p0 - 2.0 * p1 + p2), glm::length(p1 - 2.0 * p2 + p3));
    const double steps = std::ceil(std::sqrt(0.75 * bend / tolerance));
    return std::isfinite(steps) ? static_cast<int>(std::clamp(steps, 1.0, double{kMaxStepsPerCurve})) : kMaxStepsPerCurve;
}

}  // namespace

void FlattenOutline(std::span<const Vec2> controls, float tolerance, std::vector<Vec2>& out) {
    out.clear();
    const size_t curves = controls.size() / 3;
    if (curves == 0 || !(tolerance > 0)) return;
    for (size_t c = 0; c < curves; ++c) {
        const D2 p0 = controls[3 * c], p1 = controls[3 * c + 1], p2 = controls[3 * c + 2];
        const D2 p3 = controls[3 * ((c + 1) % curves)];
        const int n = Steps(p0, p1, p2, p3, tolerance);
        out.emplace_back(controls[3 * c]);
        for (int i = 1; i < n; ++i) {
            const double t = static_cast<double>(i) / n, s = 1 - t;
            out.emplace_back(p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t));
        }
    }
}

std::vector<Vec2> FlattenOutline(std::span<const Vec2> controls, float tolerance) {
    std::vector<Vec2> out;
    FlattenOutline(controls, tolerance, out);
    return out;
}

}  // namespace eng

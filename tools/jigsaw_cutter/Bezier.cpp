#include "Bezier.h"

namespace cutter {
namespace {

// Dense enough that the chords between samples are far inside any useful tolerance.
constexpr int kSamplesPerCurve = 96;

std::vector<Point> DenseSamples(const std::vector<Cubic>& path) {
    std::vector<Point> out;
    if (path.empty()) return out;
    out.push_back(path.front().p0);
    for (const Cubic& curve : path)
        for (int i = 1; i <= kSamplesPerCurve; ++i) out.push_back(curve.At(static_cast<double>(i) / kSamplesPerCurve));
    return out;
}

bool ChordFits(const std::vector<Point>& samples, size_t from, size_t to, double tolerance) {
    for (size_t k = from + 1; k < to; ++k)
        if (DistanceToSegment(samples[k], samples[from], samples[to]) > tolerance) return false;
    return true;
}

}  // namespace

Point Cubic::At(double t) const {
    const double s = 1 - t;
    return p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t);
}

std::vector<Point> FlattenPath(const std::vector<Cubic>& path, double tolerance) {
    const std::vector<Point> samples = DenseSamples(path);
    std::vector<Point> out;
    if (samples.empty()) return out;
    out.push_back(samples.front());
    size_t from = 0;
    while (from + 1 < samples.size()) {
        size_t to = from + 1;
        while (to + 1 < samples.size() && ChordFits(samples, from, to + 1, tolerance)) ++to;
        out.push_back(samples[to]);
        from = to;
    }
    return out;
}

}  // namespace cutter

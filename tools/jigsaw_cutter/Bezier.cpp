/*
 * Turns a chain of cubic curves into a polyline. The curves are first sampled densely, then a
 * greedy pass picks sample indices, stretching each chord as far as the tolerance allows, and a
 * last step evens out the final two chords. Output points are therefore always samples, and
 * tolerance is measured at samples only.
 */
#include "Bezier.h"

#include <algorithm>

namespace cutter {
namespace {

// Dense enough that the chords between samples are far inside any useful tolerance.
constexpr int kSamplesPerCurve = 96;

std::vector<Point> DenseSamples(const std::vector<Cubic>& path) {
    std::vector<Point> out;
    if (path.empty()) return out;
    out.push_back(path.front().p0);
    // Joined curves share an end point, so each starts at i = 1 to avoid doubling it: two curves
    // give 1 + 2 * 96 = 193 points.
    for (const Cubic& curve : path)
        for (int i = 1; i <= kSamplesPerCurve; ++i)
            out.push_back(curve.At(static_cast<double>(i) / kSamplesPerCurve));
    return out;
}

bool ChordFits(const std::vector<Point>& samples, size_t from, size_t to, double tolerance) {
    // Neighbouring samples have nothing between them, so their chord always fits, whatever the
    // tolerance.
    for (size_t k = from + 1; k < to; ++k)
        if (DistanceToSegment(samples[k], samples[from], samples[to]) > tolerance) return false;
    return true;
}

// Greedy chords leave whatever is left for the last one, often a stub right
// at the corner where offsets fold; move the last inner point to balance the two.
void BalanceLastChords(const std::vector<Point>& samples, std::vector<size_t>& picked, double tolerance) {
    // Fewer than three picks means there is no inner point to move.
    if (picked.size() < 3) return;
    const size_t from = picked[picked.size() - 3], to = picked.back();
    size_t best = picked[picked.size() - 2];
    double bestShorter =
        std::min(glm::length(samples[best] - samples[from]), glm::length(samples[to] - samples[best]));
    for (size_t m = from + 1; m < to; ++m) {
        const double shorter =
            std::min(glm::length(samples[m] - samples[from]), glm::length(samples[to] - samples[m]));
        // Maximises the shorter chord: on a straight run, lengths 9 and 1 become 5 and 5. Both new
        // chords must still fit.
        if (shorter > bestShorter && ChordFits(samples, from, m, tolerance) &&
            ChordFits(samples, m, to, tolerance)) {
            best = m;
            bestShorter = shorter;
        }
    }
    picked[picked.size() - 2] = best;
}

}  // namespace

Point Cubic::At(double t) const {
    const double s = 1 - t;
    return p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t);
}

std::vector<Point> FlattenPath(const std::vector<Cubic>& path, double tolerance) {
    const std::vector<Point> samples = DenseSamples(path);
    if (samples.empty()) return {};
    std::vector<size_t> picked{0};
    while (picked.back() + 1 < samples.size()) {
        // Starting one sample ahead guarantees progress even with zero tolerance.
        size_t to = picked.back() + 1;
        while (to + 1 < samples.size() && ChordFits(samples, picked.back(), to + 1, tolerance)) ++to;
        picked.push_back(to);
    }
    BalanceLastChords(samples, picked, tolerance);
    std::vector<Point> out;
    out.reserve(picked.size());
    for (size_t i : picked) out.push_back(samples[i]);
    return out;
}

}  // namespace cutter

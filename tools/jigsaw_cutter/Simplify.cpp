/*
 * Thins a closed outline by choosing which point indices stay; the ring itself is never changed.
 * SimplifyClosed finds two anchors with Farthest, sends both halves of the ring through the
 * recursive Split, which marks survivors in one shared `keep` array, and then reads that array
 * back in ring order. Pick turns such indices into points.
 */
#include "Simplify.h"

#include <algorithm>

namespace cutter {
namespace {

// Marks the points to keep strictly between `first` and `last` (indices modulo n).
void Split(const Ring& ring, int first, int last, double tolerance, std::vector<bool>& keep) {
    const int n = static_cast<int>(ring.size());
    const Point& a = ring[first % n];
    const Point& b = ring[last % n];
    double worst = -1;
    int worstAt = -1;
    for (int i = first + 1; i < last; ++i) {
        const double d = DistanceToSegment(ring[i % n], a, b);
        if (d > worst) {
            worst = d;
            worstAt = i;
        }
    }
    // `worstAt` stays -1 when no point lies between the ends, so neighbouring points stop the
    // recursion just as a chain within tolerance does.
    if (worstAt < 0 || worst <= tolerance) return;
    keep[worstAt % n] = true;
    Split(ring, first, worstAt, tolerance, keep);
    Split(ring, worstAt, last, tolerance, keep);
}

int Farthest(const Ring& ring, const Point& from) {
    int best = 0;
    for (int i = 1; i < static_cast<int>(ring.size()); ++i)
        if (glm::length(ring[i] - from) > glm::length(ring[best] - from)) best = i;
    return best;
}

}  // namespace

std::vector<int> SimplifyClosed(const Ring& ring, double tolerance) {
    const int n = static_cast<int>(ring.size());
    if (n <= 3) {
        std::vector<int> all(n);
        for (int i = 0; i < n; ++i) all[i] = i;
        return all;
    }
    // Two far-apart anchors split the ring into two open chains.
    const int a = Farthest(ring, ring[0]);
    const int b = Farthest(ring, ring[a]);
    const int lo = std::min(a, b), hi = std::max(a, b);
    std::vector<bool> keep(n, false);
    keep[lo] = keep[hi] = true;
    Split(ring, lo, hi, tolerance, keep);
    // This chain wraps past the end of the ring: with n = 10, lo = 2 and hi = 7 it runs from 7 to
    // 12, and the modulo in Split takes 12 back to 2.
    Split(ring, hi, lo + n, tolerance, keep);
    std::vector<int> kept;
    for (int i = 0; i < n; ++i)
        if (keep[i] && (kept.empty() || ring[kept.back()] != ring[i])) kept.push_back(i);
    while (kept.size() > 1 && ring[kept.back()] == ring[kept.front()]) kept.pop_back();
    return kept;
}

Ring Pick(const Ring& ring, const std::vector<int>& indices) {
    Ring out;
    out.reserve(indices.size());
    for (int i : indices) out.push_back(ring[i]);
    return out;
}

}  // namespace cutter

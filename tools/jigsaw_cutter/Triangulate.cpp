/*
 * Cuts a polygon into triangles by removing one corner at a time. EarClipper leaves the polygon
 * untouched and shrinks `left_`, the indices of the corners still standing. Run asks BestEar for a
 * position in that list, emits the triangle formed with its two neighbours and erases the corner,
 * until three remain. BestEar ranks corners by ShapeQuality and passes over those that Blocked
 * finds occupied.
 */
#include "Triangulate.h"

#include <cmath>
#include <limits>

namespace cutter {
namespace {

bool InsideOrOn(const Point& p, const Point& a, const Point& b, const Point& c) {
    return Orient(a, b, p) >= 0 && Orient(b, c, p) >= 0 && Orient(c, a, p) >= 0;
}

// 1 for an equilateral triangle, towards 0 for slivers.
double ShapeQuality(const Point& a, const Point& b, const Point& c) {
    const double edges = glm::dot(b - a, b - a) + glm::dot(c - b, c - b) + glm::dot(a - c, a - c);
    return edges > 0 ? 2 * std::sqrt(3.0) * Orient(a, b, c) / edges : 0;
}

class EarClipper {
  public:
    explicit EarClipper(const Ring& polygon) : poly_(polygon) {
        for (int i = 0; i < static_cast<int>(polygon.size()); ++i) left_.push_back(i);
    }

    std::vector<std::array<int, 3>> Run() {
        std::vector<std::array<int, 3>> out;
        while (left_.size() > 3) {
            const size_t k = BestEar();
            // Adding the size before subtracting 1 keeps the unsigned position from going below
            // zero: with 5 corners left and k = 0, the previous one is 4.
            out.push_back({Vertex(k + left_.size() - 1), left_[k], Vertex(k + 1)});
            left_.erase(left_.begin() + static_cast<std::ptrdiff_t>(k));
        }
        if (left_.size() == 3) out.push_back({left_[0], left_[1], left_[2]});
        return out;
    }

  private:
    int Vertex(size_t k) const { return left_[k % left_.size()]; }
    const Point& At(size_t k) const { return poly_[Vertex(k)]; }

    bool Blocked(size_t k) const {
        const size_t n = left_.size();
        const Point& a = At(k + n - 1);
        const Point& b = At(k);
        const Point& c = At(k + 1);
        for (size_t j = 0; j < n; ++j) {
            if (j == k || j == (k + 1) % n || j == (k + n - 1) % n) continue;
            const Point& p = At(j);
            // A point sharing coordinates with a corner of the ear would count as on its edge and
            // block it, so it is skipped.
            if (p == a || p == b || p == c) continue;
            // Only non-convex vertices can lie in an ear's way.
            if (Orient(At(j + n - 1), p, At(j + 1)) > 0) continue;
            if (InsideOrOn(p, a, b, c)) return true;
        }
        return false;
    }

    size_t BestEar() const {
        const size_t n = left_.size();
        // `best` = n means that no unblocked ear has been found yet.
        size_t best = n, mostConvex = 0;
        double bestScore = -1, mostTurn = -std::numeric_limits<double>::max();
        for (size_t k = 0; k < n; ++k) {
            const Point& a = At(k + n - 1);
            const Point& b = At(k);
            const Point& c = At(k + 1);
            const double turn = Orient(a, b, c);
            if (turn > mostTurn) {
                mostTurn = turn;
                mostConvex = k;
            }
            if (turn < 0) continue;
            // A flat vertex costs nothing to clip; take it straight away.
            if (turn == 0) return k;
            const double score = ShapeQuality(a, b, c);
            // Blocked walks all remaining corners, so it runs only for an ear whose score would
            // win.
            if (score > bestScore && !Blocked(k)) {
                bestScore = score;
                best = k;
            }
        }
        // Only reached through rounding on a nearly touching outline: clip the sharpest corner.
        return best < n ? best : mostConvex;
    }

    // Held by reference, so the ring must outlive the clipper; EarClip creates and uses it within
    // one expression.
    const Ring& poly_;
    std::vector<int> left_;
};

}  // namespace

std::vector<std::array<int, 3>> EarClip(const Ring& polygon) { return EarClipper(polygon).Run(); }

}  // namespace cutter

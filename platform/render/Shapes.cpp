/*
 * Builds triangle lists for quads, rounded rectangles, their borders and discs, and cuts large
 * triangles into grid-sized pieces. The shape functions append to a caller's Geometry and offset
 * their indices by the vertex count found on entry, so many shapes can share one buffer. Filled
 * rounded shapes and discs work out a rim of points and pass it to AddFan. Cutting runs from
 * AddCutAlongGrid through AnyTriangle to AddCutTriangle, which picks the cells to visit, and on to
 * TriangleCutter, which clips one triangle to one cell at a time in double precision.
 */
#include "platform/render/Shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace eng {
namespace {

// Clamping comes first so the cast can't go out of a byte's range; adding a half turns truncation
// into rounding, so 0.5 becomes 127.5 + 0.5 = 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The rim must go round the centre in order, without repeating its first point at the end. A rim
// of 4 points gives 5 vertices and 4 triangles.
void AddFan(Geometry& g, Vec2 center, const std::vector<Vec2>& rim, Color color, Rect uvRect, Vec2 uvMin = {0, 0},
            Vec2 uvMax = {1, 1}) {
    auto uvOf = [&](Vec2 p) {
        // Positions grow upwards but v grows downwards, hence the 1 - for y: the top edge of
        // uvRect gets v = 0. A rectangle without width or height takes the middle of the picture
        // instead of dividing by zero.
        const Vec2 f(uvRect.w > 0 ? (p.x - uvRect.x) / uvRect.w : 0.5f, uvRect.h > 0 ? 1 - (p.y - uvRect.y) / uvRect.h : 0.5f);
        return uvMin + f * (uvMax - uvMin);
    };
    const int base = static_cast<int>(g.vertices.size());
    g.vertices.push_back(MakeVertex(center, uvOf(center), color));
    for (const Vec2& p : rim) g.vertices.push_back(MakeVertex(p, uvOf(p), color));
    const int n = static_cast<int>(rim.size());
    for (int i = 0; i < n; ++i) {
        g.indices.push_back(base);
        g.indices.push_back(base + 1 + i);
        // The modulo closes the fan: with n = 4, the last triangle (i = 3) ends on base + 1, the
        // first rim point.
        g.indices.push_back(base + 1 + (i + 1) % n);
    }
}

}  // namespace

Vertex2D MakeVertex(Vec2 p, Vec2 uv, Color c) {
    return {p.x, p.y, uv.x, uv.y, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

void AddQuad(Geometry& g, const Vec2 corners[4], Color color) {
    const int base = static_cast<int>(g.vertices.size());
    // Matches the corner order bottom-left, top-left, top-right, bottom-right, with v = 1 at the
    // bottom.
    const Vec2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i) g.vertices.push_back(MakeVertex(corners[i], uvs[i], color));
    for (int i : {0, 1, 2, 0, 2, 3}) g.indices.push_back(base + i);
}

namespace {

// Goes counter-clockwise from the right end of the top-right arc and returns 4 * (segments + 1)
// points. The straight sides have no points of their own: they arise where one arc's last point
// joins the next arc's first. The radius must be at most half the shorter side, or the arcs
// overlap.
std::vector<Vec2> RoundedRim(Rect r, float radius, int segments) {
    std::vector<Vec2> rim;
    // The order has to match the quarter turns below: corner 0 sweeps 0 to 90 degrees, so it must
    // be the top-right one, and so on round.
    const Vec2 centers[4] = {{r.x + r.w - radius, r.y + r.h - radius},
                             {r.x + radius, r.y + r.h - radius},
                             {r.x + radius, r.y + radius},
                             {r.x + r.w - radius, r.y + radius}};
    for (int corner = 0; corner < 4; ++corner)
        for (int s = 0; s <= segments; ++s) {
            const float a = (corner + static_cast<float>(s) / segments) * 1.5707963f;
            rim.push_back(centers[corner] + radius * Vec2(std::cos(a), std::sin(a)));
        }
    return rim;
}

// One segment for two pixels of radius: radius 10 gives 5, radius 3 is raised to 4, and from
// radius 24 on it stays at 12.
int CornerSegments(float radius) { return std::clamp(static_cast<int>(radius / 2), 4, 12); }

}  // namespace

void AddRoundedRect(Geometry& g, Rect r, float radius, Color color, Vec2 uvMin, Vec2 uvMax) {
    // A 100 x 20 rectangle asked for radius 30 gets 10, which makes its short ends half circles.
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
    if (radius < 0.5f) {
        // A fan around the centre rather than two triangles: SDL 2.26 turns a two-triangle
        // rectangle into a blit whose source rectangle can reach past a cropped picture's edge.
        const std::vector<Vec2> rim = {{r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}, {r.x, r.y}, {r.x + r.w, r.y}};
        AddFan(g, {r.x + r.w / 2, r.y + r.h / 2}, rim, color, r, uvMin, uvMax);
        return;
    }
    AddFan(g, {r.x + r.w / 2, r.y + r.h / 2}, RoundedRim(r, radius, CornerSegments(radius)), color, r, uvMin, uvMax);
}

// Joins an outer and an inner rim into a closed strip. The thickness must not exceed half the
// shorter side, since std::clamp needs its lower bound no higher than its upper.
void AddRoundedFrame(Geometry& g, Rect r, float radius, float thickness, Color color) {
    radius = std::clamp(radius, thickness, std::min(r.w, r.h) * 0.5f);
    const int segments = CornerSegments(radius);
    const auto outer = RoundedRim(r, radius, segments);
    // Both rims use the same segment count, so point i of one faces point i of the other. Taking
    // the thickness off the radius keeps the arc centres the same: radius 10 and thickness 3 give
    // an inner radius of 7. The clamp above keeps that from going negative.
    const auto inner = RoundedRim({r.x + thickness, r.y + thickness, r.w - 2 * thickness, r.h - 2 * thickness},
                                  radius - thickness, segments);
    const int base = static_cast<int>(g.vertices.size());
    const int n = static_cast<int>(outer.size());
    for (int i = 0; i < n; ++i) {
        g.vertices.push_back(MakeVertex(outer[i], {0.5f, 0.5f}, color));
        g.vertices.push_back(MakeVertex(inner[i], {0.5f, 0.5f}, color));
    }
    for (int i = 0; i < n; ++i) {
        // Outer points sit at even offsets and inner ones at odd, so a and a + 1 are one facing
        // pair and b and b + 1 the next; the modulo joins the last pair to the first.
        const int a = base + 2 * i, b = base + 2 * ((i + 1) % n);
        for (int k : {a, a + 1, b, b, a + 1, b + 1}) g.indices.push_back(k);
    }
}

void CoverCrop(float pictureAspect, float rectAspect, Vec2& uvMin, Vec2& uvMax) {
    uvMin = {0, 0};
    uvMax = {1, 1};
    // An aspect of zero or less leaves the whole picture selected.
    if (pictureAspect <= 0 || rectAspect <= 0) return;
    if (pictureAspect > rectAspect) {
        // Too wide a picture loses its sides: aspect 2 in a square keeps half, u from 0.25 to
        // 0.75, with v untouched.
        const float keep = rectAspect / pictureAspect;
        uvMin.x = (1 - keep) / 2;
        uvMax.x = 1 - uvMin.x;
    } else {
        // Too tall a picture loses top and bottom instead; equal aspects land here with keep = 1
        // and crop nothing.
        const float keep = pictureAspect / rectAspect;
        uvMin.y = (1 - keep) / 2;
        uvMax.y = 1 - uvMin.y;
    }
}

void AddCircle(Geometry& g, Vec2 center, float radius, Color color) {
    std::vector<Vec2> rim;
    const int segments = std::clamp(static_cast<int>(radius), 12, 48);
    // Stops before the full turn, because AddFan itself joins the last point to the first.
    for (int s = 0; s < segments; ++s) {
        const float a = s * 6.2831853f / segments;
        rim.push_back(center + radius * Vec2(std::cos(a), std::sin(a)));
    }
    AddFan(g, center, rim, color, {center.x - radius, center.y - radius, 2 * radius, 2 * radius});
}

// ---- cutting large triangles along a grid ----

namespace {

using Point = glm::dvec2;

// Twice the signed area of the triangle spanned by a and b: positive when b lies counter-clockwise
// from a.
double Cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }

// Calls `f(a, b, c)` for each triangle until it returns true; says whether one did.
template <typename F>
bool AnyTriangle(std::span<const Vertex2D> vertices, std::span<const int> indices, F&& f) {
    if (indices.empty()) {
        for (size_t i = 0; i + 2 < vertices.size(); i += 3)
            if (f(vertices[i], vertices[i + 1], vertices[i + 2])) return true;
        return false;
    }
    auto at = [&](size_t i) -> const Vertex2D& { return vertices[static_cast<size_t>(indices[i])]; };
    // Written as i + 2 < size so that a short list can't wrap the unsigned size below zero; an
    // incomplete last triple is ignored.
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        if (f(at(i), at(i + 1), at(i + 2))) return true;
    return false;
}

struct Box {
    float minX, maxX, minY, maxY;
    // False for NaN corners, which stay as they were.
    bool LargerThan(float size) const { return maxX - minX > size || maxY - minY > size; }
};

Box BoxOf(const Vertex2D& a, const Vertex2D& b, const Vertex2D& c) {
    return {std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}),
            std::max({a.y, b.y, c.y})};
}

bool BoundsLargerThan(std::span<const Vertex2D> vertices, float size) {
    if (vertices.empty()) return false;
    Box s{vertices[0].x, vertices[0].x, vertices[0].y, vertices[0].y};
    for (const Vertex2D& v : vertices) {
        s = {std::min(s.minX, v.x), std::max(s.maxX, v.x), std::min(s.minY, v.y), std::max(s.maxY, v.y)};
    }
    return s.LargerThan(size);
}

// The whole cells [first, last] of a grid that a span of [lo, hi] touches.
struct CellRange {
    double first, last;
    bool Empty() const { return first > last; }
};

// Cell k covers k * cell to (k + 1) * cell. With cells of 100, the span 50 to 200 gives cells 0 to
// 1: ending on a line does not touch the next cell. The max keeps a span of no length on a line,
// such as 100 to 100, in one cell (1) rather than none.
CellRange CellsOf(double lo, double hi, double cell) {
    const double first = std::floor(lo / cell);
    return {first, std::max(first, std::ceil(hi / cell) - 1)};
}

// Ranges that don't meet come out with first > last, which Empty reports: 0 to 1 within 3 to 5
// gives 3 to 1.
CellRange Within(CellRange r, CellRange view) {
    return {std::max(r.first, view.first), std::min(r.last, view.last)};
}

// One triangle and what its corners carry, for cutting it.
class TriangleCutter {
  public:
    // Keeps pointers to the vertices, so they must outlive the cutter and not move while it is in
    // use.
    TriangleCutter(const Vertex2D& a, const Vertex2D& b, const Vertex2D& c) : corners{&a, &b, &c} {
        for (int k = 0; k < 3; ++k) p[k] = {corners[k]->x, corners[k]->y};
        doubleArea = Cross(p[1] - p[0], p[2] - p[0]);
    }
    bool Finite() const {
        return std::all_of(std::begin(p), std::end(p),
                           [](Point q) { return std::isfinite(q.x) && std::isfinite(q.y); });
    }
    // Must be ruled out before AddPieceInCell, since At divides by doubleArea.
    bool Flat() const { return doubleArea == 0; }
    void AddWhole(Geometry& g) const {
        const int base = static_cast<int>(g.vertices.size());
        for (int k = 0; k < 3; ++k) {
            g.vertices.push_back(*corners[k]);
            g.indices.push_back(base + k);
        }
    }
    void AddPieceInCell(Geometry& g, double x0, double x1, double y0, double y1) const;

  private:
    static constexpr double kNear = 1e-6;  // pixels: points closer than this are one point
    static constexpr int kMaxPoints = 20;  // 3 corners + 4 cell corners + 3 edges x 4 lines, and spare
    struct Polygon {
        std::array<Point, kMaxPoints> points;
        int count = 0;
        void Add(Point q);
    };

    bool Inside(Point q) const;
    void AddEdgeCrossings(Polygon& poly, double x0, double x1, double y0, double y1) const;
    Vertex2D At(Point q) const;

    const Vertex2D* corners[3];
    Point p[3];
    double doubleArea = 0;
};

// Of points closer than kNear the first one added stays, so the order of the calls decides which
// survives. The sources add up to at most 3 + 4 + 12 = 19 points, within kMaxPoints.
void TriangleCutter::Polygon::Add(Point q) {
    for (int i = 0; i < count; ++i) {
        const Point d = points[i] - q;
        if (d.x * d.x + d.y * d.y < kNear * kNear) return;
    }
    if (count < kMaxPoints) points[count++] = q;
}

// On the rim counts as inside, so both triangles along a shared edge take a point on it.
bool TriangleCutter::Inside(Point q) const {
    // Flips the test for clockwise triangles, so either winding works.
    const double side = doubleArea > 0 ? 1 : -1;
    for (int k = 0; k < 3; ++k) {
        const Point edge = p[(k + 1) % 3] - p[k];
        // Cross over the edge's length is the distance from the edge; multiplying the tolerance by
        // the length instead gives a margin of kNear pixels without a division.
        if (side * Cross(edge, q - p[k]) < -kNear * glm::length(edge)) return false;
    }
    return true;
}

// Where the edges cross the cell's sides. Each crossing is worked out from the edge's end points
// in one fixed order, so the triangle on the other side of the edge finds the very same point.
void TriangleCutter::AddEdgeCrossings(Polygon& poly, double x0, double x1, double y0, double y1) const {
    for (int k = 0; k < 3; ++k) {
        Point a = p[k], b = p[(k + 1) % 3];
        // Left end first, the lower one on a tie. Neighbours may walk their shared edge in
        // opposite directions, which would round differently.
        if (b.x < a.x || (b.x == a.x && b.y < a.y)) std::swap(a, b);
        for (double x : {x0, x1}) {
            // Strictly between the ends: an edge parallel to the line never gets to the division,
            // and an end lying on the line is already a corner.
            if (!((a.x < x && x < b.x) || (b.x < x && x < a.x))) continue;
            const double y = a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y);
            if (y >= y0 && y <= y1) poly.Add({x, y});
        }
        for (double y : {y0, y1}) {
            if (!((a.y < y && y < b.y) || (b.y < y && y < a.y))) continue;
            const double x = a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
            if (x >= x0 && x <= x1) poly.Add({x, y});
        }
    }
}

Vertex2D TriangleCutter::At(Point q) const {
    // A point that is a corner returns the original vertex, free of interpolation rounding.
    for (int k = 0; k < 3; ++k)
        if (q == p[k]) return *corners[k];
    // Each weight is a part triangle's area over the whole, and the winding's sign cancels out.
    // For corners (0,0), (10,0), (0,10) and q = (2,3): w1 = 20 / 100, w2 = 30 / 100, leaving 0.5
    // for the first corner.
    const double w1 = Cross(q - p[0], p[2] - p[0]) / doubleArea;
    const double w2 = Cross(p[1] - p[0], q - p[0]) / doubleArea;
    const double w[3] = {1 - w1 - w2, w1, w2};
    auto mix = [&](auto field) {
        double sum = 0;
        for (int k = 0; k < 3; ++k) sum += w[k] * static_cast<double>(corners[k]->*field);
        return sum;
    };
    auto channel = [&](auto field) {
        // A point let in by Inside's tolerance can have a weight slightly below 0 or above 1; the
        // clamp keeps the byte from wrapping.
        return static_cast<uint8_t>(std::lround(std::clamp(mix(field), 0.0, 255.0)));
    };
    return {static_cast<float>(q.x),
            static_cast<float>(q.y),
            static_cast<float>(mix(&Vertex2D::u)),
            static_cast<float>(mix(&Vertex2D::v)),
            channel(&Vertex2D::r),
            channel(&Vertex2D::g),
            channel(&Vertex2D::b),
            channel(&Vertex2D::a)};
}

// The part of the triangle inside one cell, as a fan of pieces.
void TriangleCutter::AddPieceInCell(Geometry& g, double x0, double x1, double y0, double y1) const {
    Polygon poly;
    // Exact points first: a crossing that lands on one of them gives way to it.
    for (const Point& q : p)
        if (q.x >= x0 && q.x <= x1 && q.y >= y0 && q.y <= y1) poly.Add(q);
    // A cell wholly within the triangle gets its points from here alone: four corners, so two
    // pieces.
    for (const Point q : {Point{x0, y0}, Point{x1, y0}, Point{x1, y1}, Point{x0, y1}})
        if (Inside(q)) poly.Add(q);
    AddEdgeCrossings(poly, x0, x1, y0, y1);
    // The bounding box reaches cells the triangle itself misses or only touches at a point or
    // along a side.
    if (poly.count < 3) return;

    // The part is convex: its points in order of angle about their middle go round its rim.
    Point middle{0, 0};
    for (int i = 0; i < poly.count; ++i) middle += poly.points[i];
    middle /= static_cast<double>(poly.count);
    std::array<std::pair<double, Point>, kMaxPoints> rim;
    for (int i = 0; i < poly.count; ++i) {
        const Point d = poly.points[i] - middle;
        rim[i] = {std::atan2(d.y, d.x), poly.points[i]};
    }
    // Rising atan2 runs counter-clockwise, so the pieces come out that way whatever the triangle's
    // own winding. Only the angles are compared, as points have no order.
    std::sort(rim.begin(), rim.begin() + poly.count,
              [](const auto& l, const auto& r) { return l.first < r.first; });

    // Slivers thinner than rounding cover no pixel; drawn, they could blend a pixel twice.
    constexpr double kSliver = 1e-6;
    for (int i = 1; i + 1 < poly.count; ++i) {
        const Point a = rim[0].second, b = rim[i].second, c = rim[i + 1].second;
        if (std::abs(Cross(b - a, c - a)) < kSliver) continue;
        const int base = static_cast<int>(g.vertices.size());
        for (const Point q : {a, b, c}) g.vertices.push_back(At(q));
        for (int k = 0; k < 3; ++k) g.indices.push_back(base + k);
    }
}

void AddCutTriangle(Geometry& g, const Vertex2D& a, const Vertex2D& b, const Vertex2D& c, double cell,
                    CellRange viewCols, CellRange viewRows) {
    const TriangleCutter triangle(a, b, c);
    // Has to come first: the cell arithmetic and casts below need finite numbers.
    if (!triangle.Finite() || triangle.Flat()) return;
    const Box s = BoxOf(a, b, c);
    const CellRange cols = CellsOf(s.minX, s.maxX, cell), rows = CellsOf(s.minY, s.maxY, cell);
    // Narrowed while still in doubles, because the cell numbers of a far-off corner might not fit
    // the int64_t casts below.
    const CellRange shownCols = Within(cols, viewCols), shownRows = Within(rows, viewRows);
    if (shownCols.Empty() || shownRows.Empty()) return;
    // Tests the triangle's full range, not the shown one: a huge triangle with a single cell in
    // view must still be cut.
    if (cols.first == cols.last && rows.first == rows.last) {
        triangle.AddWhole(g);
        return;
    }
    // Only the view's cells are visited, so a triangle of any size costs a screenful at most.
    const auto firstRow = static_cast<int64_t>(shownRows.first), lastRow = static_cast<int64_t>(shownRows.last);
    const auto firstCol = static_cast<int64_t>(shownCols.first), lastCol = static_cast<int64_t>(shownCols.last);
    for (int64_t row = firstRow; row <= lastRow; ++row) {
        for (int64_t col = firstCol; col <= lastCol; ++col) {
            // As cell was widened from a float, the product is exact for column numbers below
            // about 2^29, so x0 + cell equals the next cell's x0 and both clip on the same line.
            const double x0 = static_cast<double>(col) * cell, y0 = static_cast<double>(row) * cell;
            triangle.AddPieceInCell(g, x0, x0 + cell, y0, y0 + cell);
        }
    }
}

}  // namespace

// Measures bounding boxes, not edge lengths: a right triangle 80 across and 60 up has a side of
// 100, yet is not larger than 90.
bool HasTriangleLargerThan(std::span<const Vertex2D> vertices, std::span<const int> indices, float size) {
    // Nothing is larger than all the vertices together: most meshes stop here.
    if (!BoundsLargerThan(vertices, size)) return false;
    return AnyTriangle(vertices, indices, [&](const Vertex2D& a, const Vertex2D& b, const Vertex2D& c) {
        return BoxOf(a, b, c).LargerThan(size);
    });
}

// The spans must not point into `g`, whose vectors may reallocate as pieces are added. Whole cells
// are kept, so pieces can stick out of the view by less than a cell.
void AddCutAlongGrid(Geometry& g, std::span<const Vertex2D> vertices, std::span<const int> indices,
                     float cell, const Rect& view) {
    // Written with a negation so that NaN is turned away too, along with zero and negative sizes;
    // `g` then stays as it was.
    if (!(cell > 0)) return;
    const double size = cell;
    const CellRange viewCols = CellsOf(view.x, view.x + view.w, size);
    const CellRange viewRows = CellsOf(view.y, view.y + view.h, size);
    AnyTriangle(vertices, indices, [&](const Vertex2D& a, const Vertex2D& b, const Vertex2D& c) {
        AddCutTriangle(g, a, b, c, size, viewCols, viewRows);
        // Returning false makes AnyTriangle carry on through the whole list.
        return false;
    });
}

}  // namespace eng

#include "Board.h"

#include <algorithm>

#include "KnobEdge.h"
#include "Random.h"

namespace cutter {
namespace {

// Chord tolerance of the mesh's outline, as a fraction of the knob scale: a piece shown a
// third of a 1080-line screen high (cell about 240 px) strays less than a pixel from the true
// curve. The engine draws the outline from the curves themselves, flattened for the size it
// is drawn at; the mesh is what it falls back to.
constexpr double kFlatness = 0.0036;

using Polyline = std::vector<Point>;

class Grid {
  public:
    explicit Grid(const BoardLayout& layout) : layout_(layout) {}
    double CellWidth() const { return layout_.width / layout_.cols; }
    double CellHeight() const { return layout_.height / layout_.rows; }
    // Corner where vertical line `i` (from the left) meets horizontal line `j` (from the top).
    Point Corner(int i, int j) const {
        return SnapToGrid({-layout_.width / 2 + i * CellWidth(), layout_.height / 2 - j * CellHeight()});
    }

  private:
    BoardLayout layout_;
};

Polyline Snapped(const Polyline& line) {
    Polyline out;
    out.reserve(line.size());
    for (const Point& p : line) {
        const Point s = SnapToGrid(p);
        if (out.empty() || out.back() != s) out.push_back(s);
    }
    return out;
}

// One edge between two corners: its curves, and the polyline the mesh follows.
struct Edge {
    Polyline line;
    std::vector<Cubic> curves;
};

Cubic SnappedCurve(const Cubic& c) { return {SnapToGrid(c.p0), SnapToGrid(c.p1), SnapToGrid(c.p2), SnapToGrid(c.p3)}; }

// A border edge: a straight curve, its handles on its ends.
Edge StraightEdge(const Point& from, const Point& to) { return {{from, to}, {{from, from, to, to}}}; }

Edge InnerEdge(const Point& from, const Point& to, double scale, Random& random) {
    const KnobShape shape = RandomKnobShape(random);
    Edge edge;
    // On the grid, so the neighbour on the other side holds the very same curves.
    for (const Cubic& c : KnobEdgeCurves(from, to, scale, shape)) edge.curves.push_back(SnappedCurve(c));
    edge.curves.front().p0 = from;
    edge.curves.back().p3 = to;
    edge.line = Snapped(FlattenPath(edge.curves, kFlatness * scale));
    edge.line.front() = from;
    edge.line.back() = to;
    return edge;
}

// Edges along the horizontal lines, left to right: [line][col].
std::vector<std::vector<Edge>> HorizontalEdges(const BoardLayout& layout, const Grid& grid, Random& random) {
    const double scale = KnobScale(layout);
    std::vector<std::vector<Edge>> edges(layout.rows + 1, std::vector<Edge>(layout.cols));
    for (int j = 0; j <= layout.rows; ++j)
        for (int c = 0; c < layout.cols; ++c) {
            const Point from = grid.Corner(c, j), to = grid.Corner(c + 1, j);
            const bool border = j == 0 || j == layout.rows;
            edges[j][c] = border ? StraightEdge(from, to) : InnerEdge(from, to, scale, random);
        }
    return edges;
}

// Edges along the vertical lines, bottom to top: [line][row].
std::vector<std::vector<Edge>> VerticalEdges(const BoardLayout& layout, const Grid& grid, Random& random) {
    const double scale = KnobScale(layout);
    std::vector<std::vector<Edge>> edges(layout.cols + 1, std::vector<Edge>(layout.rows));
    for (int i = 0; i <= layout.cols; ++i)
        for (int r = 0; r < layout.rows; ++r) {
            const Point from = grid.Corner(i, r + 1), to = grid.Corner(i, r);
            const bool border = i == 0 || i == layout.cols;
            edges[i][r] = border ? StraightEdge(from, to) : InnerEdge(from, to, scale, random);
        }
    return edges;
}

void AppendWithoutLast(PieceOutline& piece, const Edge& edge, bool reversed) {
    const Polyline& line = edge.line;
    if (reversed) {
        piece.contour.insert(piece.contour.end(), line.rbegin(), line.rend() - 1);
        for (auto c = edge.curves.rbegin(); c != edge.curves.rend(); ++c) piece.curves.push_back({c->p3, c->p2, c->p1, c->p0});
    } else {
        piece.contour.insert(piece.contour.end(), line.begin(), line.end() - 1);
        piece.curves.insert(piece.curves.end(), edge.curves.begin(), edge.curves.end());
    }
}

}  // namespace

double KnobScale(const BoardLayout& layout) { return std::min(layout.width / layout.cols, layout.height / layout.rows); }

std::vector<PieceOutline> CutBoard(const BoardLayout& layout) {
    const Grid grid(layout);
    Random random(layout.seed);
    const auto horizontal = HorizontalEdges(layout, grid, random);
    const auto vertical = VerticalEdges(layout, grid, random);

    std::vector<PieceOutline> pieces;
    pieces.reserve(static_cast<size_t>(layout.cols) * layout.rows);
    for (int row = 0; row < layout.rows; ++row)
        for (int col = 0; col < layout.cols; ++col) {
            PieceOutline piece;
            piece.col = col;
            piece.row = row;
            piece.centre = SnapToGrid((grid.Corner(col, row) + grid.Corner(col + 1, row + 1)) * 0.5);
            AppendWithoutLast(piece, horizontal[row + 1][col], false);
            AppendWithoutLast(piece, vertical[col + 1][row], false);
            AppendWithoutLast(piece, horizontal[row][col], true);
            AppendWithoutLast(piece, vertical[col][row], true);
            RemoveRepeats(piece.contour);
            pieces.push_back(std::move(piece));
        }
    return pieces;
}

}  // namespace cutter

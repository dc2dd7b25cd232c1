#include "Board.h"

#include <algorithm>

#include "KnobEdge.h"
#include "Random.h"

namespace cutter {
namespace {

// Chord tolerance of the sampled curves, as a fraction of the knob scale: a piece
// shown a third of a 1080-line screen high (cell about 240 px) strays less than
// a pixel from the true curve; coarser shows facets on the knob heads.
constexpr double kFlatness = 0.0036;
// And never more than a quarter of a pixel where the board is drawn largest: finished, 1728
// pixels wide on a 1440-line screen, for the game's boards, 4 units wide.
constexpr double kFinestChord = 0.25 * 4 / 1728;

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

Polyline InnerEdge(const Point& from, const Point& to, double scale, Random& random) {
    const KnobShape shape = RandomKnobShape(random);
    Polyline line = Snapped(KnobEdgePolyline(from, to, scale, shape, std::min(kFlatness * scale, kFinestChord)));
    line.front() = from;
    line.back() = to;
    return line;
}

// Edges along the horizontal lines, left to right: [line][col].
std::vector<std::vector<Polyline>> HorizontalEdges(const BoardLayout& layout, const Grid& grid, Random& random) {
    const double scale = KnobScale(layout);
    std::vector<std::vector<Polyline>> edges(layout.rows + 1, std::vector<Polyline>(layout.cols));
    for (int j = 0; j <= layout.rows; ++j)
        for (int c = 0; c < layout.cols; ++c) {
            const Point from = grid.Corner(c, j), to = grid.Corner(c + 1, j);
            const bool border = j == 0 || j == layout.rows;
            edges[j][c] = border ? Polyline{from, to} : InnerEdge(from, to, scale, random);
        }
    return edges;
}

// Edges along the vertical lines, bottom to top: [line][row].
std::vector<std::vector<Polyline>> VerticalEdges(const BoardLayout& layout, const Grid& grid, Random& random) {
    const double scale = KnobScale(layout);
    std::vector<std::vector<Polyline>> edges(layout.cols + 1, std::vector<Polyline>(layout.rows));
    for (int i = 0; i <= layout.cols; ++i)
        for (int r = 0; r < layout.rows; ++r) {
            const Point from = grid.Corner(i, r + 1), to = grid.Corner(i, r);
            const bool border = i == 0 || i == layout.cols;
            edges[i][r] = border ? Polyline{from, to} : InnerEdge(from, to, scale, random);
        }
    return edges;
}

void AppendWithoutLast(Ring& ring, const Polyline& line, bool reversed) {
    if (reversed)
        ring.insert(ring.end(), line.rbegin(), line.rend() - 1);
    else
        ring.insert(ring.end(), line.begin(), line.end() - 1);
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
            AppendWithoutLast(piece.contour, horizontal[row + 1][col], false);
            AppendWithoutLast(piece.contour, vertical[col + 1][row], false);
            AppendWithoutLast(piece.contour, horizontal[row][col], true);
            AppendWithoutLast(piece.contour, vertical[col][row], true);
            RemoveRepeats(piece.contour);
            pieces.push_back(std::move(piece));
        }
    return pieces;
}

}  // namespace cutter

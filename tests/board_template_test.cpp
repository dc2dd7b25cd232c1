// Checks the board templates the jigsaw cutter writes at build time, as the
// engine reads them: the structure it loads, and the geometry a player sees (pieces that
// cover their outline exactly once, meet their neighbours without cracks and
// show the picture the right way round on the turned board).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/Mesh.h"
#include "platform/render/Outline.h"
#include "platform/resources/BinaryTemplate.h"
#include "common/BinaryTemplateFormat.h"
#include "platform/storage/Files.h"

namespace {

using eng::ObjectPrototype;

// Doubles, so that sums and cross products add little error of their own to the engine's floats.
struct P {
    double x = 0, y = 0;
};

P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
double Cross(P a, P b) { return a.x * b.y - a.y * b.x; }
// Twice the signed area of the triangle: positive when a, b, c run counter-clockwise, zero when
// they lie on a line. (0,0), (1,0), (0,1) give 1.
double Orient(P a, P b, P c) { return Cross(b - a, c - a); }

// The shoelace sum, positive for a counter-clockwise ring. The unit square from (0,0) by way of
// (1,0) adds 0 + 0 + 1 + 1 = 2 and returns 1; walked the other way it returns -1. An empty ring
// gives 0, as the loop never runs.
double Area(const std::vector<P>& ring) {
    double twice = 0;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) twice += Cross(ring[j], ring[i]);
    return twice / 2;
}

// The name serves three ends: the template's file name, the test's suffix and the text in failure
// messages.
struct BoardCase {
    const char* name;
    int cols, rows;
    double width, height;
};

void PrintTo(const BoardCase& board, std::ostream* out) { *out << board.name; }

// All boards measure 4 by 3 units, so the cells are square, with sides of 1, 1/2 and 1/3.
const BoardCase kBoards[] = {
    {"Puzzle12", 4, 3, 4, 3},
    {"Puzzle48", 8, 6, 4, 3},
    {"Puzzle108", 12, 9, 4, 3},
};

struct Piece {
    std::string name;
    int col = -1, row = -1;
    P position;
    std::vector<P> vertices, uvs;
    std::vector<std::array<int, 4>> colors;
    std::vector<std::array<int, 3>> triangles;
    std::vector<P> collider;
    std::vector<int> outline;  // vertex indices of the mesh's boundary loop
    std::vector<P> curves;     // the drawn outline: for each curve its start and two handles
};

// Directed edges used by exactly one triangle, chained into one loop; empty if they do not form one.
std::vector<int> BoundaryLoop(const Piece& piece) {
    // Counts each edge whichever way it is walked, by ordering its ends. For triangles (0,1,2) and
    // (0,2,3) the edge 0-2 is counted twice and is therefore inner; the other four are rim.
    std::map<std::pair<int, int>, int> uses;
    for (const auto& t : piece.triangles)
        for (int k = 0; k < 3; ++k) {
            const int a = t[k], b = t[(k + 1) % 3];
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    // Keeps the direction the triangle walks the edge in, so the loop inherits the winding of the
    // mesh. The example gives 0, 1, 2, 3.
    std::map<int, int> next;
    for (const auto& t : piece.triangles)
        for (int k = 0; k < 3; ++k) {
            const int a = t[k], b = t[(k + 1) % 3];
            if (uses[{std::min(a, b), std::max(a, b)}] != 1) continue;
            // Two rim edges leaving one vertex mean a pinched rim or triangles of mixed winding,
            // neither of which is a single loop.
            if (next.count(a)) return {};
            next[a] = b;
        }
    if (next.empty()) return {};
    std::vector<int> loop{next.begin()->first};
    // The bound ends the walk even if the chain runs into a cycle that never returns to its start;
    // the loop is then one too long and fails the check below.
    while (loop.size() <= next.size()) {
        auto it = next.find(loop.back());
        if (it == next.end()) return {};
        if (it->second == loop.front()) break;
        loop.push_back(it->second);
    }
    // A shorter loop means that rim edges were left over, as with a hole or a second island: 12
    // rim edges and a loop of 8 give an empty result.
    return loop.size() == next.size() ? loop : std::vector<int>{};
}

Piece ReadPiece(const ObjectPrototype& object) {
    Piece p;
    p.name = object.name;
    p.position = {object.position.x, object.position.y};
    for (const auto& part : object.parts) {
        if (part.type == "MeshRenderer" && part.mesh) {
            const eng::Mesh& mesh = *part.mesh;
            for (const auto& v : mesh.positions) p.vertices.push_back({v.x, v.y});
            for (const auto& uv : mesh.uvs) p.uvs.push_back({uv.x, uv.y});
            for (const auto& c : mesh.colors) p.colors.push_back({c[0], c[1], c[2], c[3]});
            for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
                p.triangles.push_back({mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]});
            for (const auto& c : mesh.outline) p.curves.push_back({c.x, c.y});
        }
        if (part.type == "PolygonCollider")
            for (const auto& point : part.points) p.collider.push_back({point.x, point.y});
    }
    if (std::sscanf(p.name.c_str(), "Piece_%d_%d", &p.col, &p.row) != 2) p.col = p.row = -1;
    p.outline = BoundaryLoop(p);
    return p;
}

// A piece whose rim is no single loop gives an empty ring here, and so an area of 0.
std::vector<P> OutlinePoints(const Piece& p) {
    std::vector<P> ring;
    for (int v : p.outline) ring.push_back(p.vertices[v]);
    return ring;
}

struct Board {
    std::vector<ObjectPrototype> roots;
    std::vector<Piece> pieces;
};

const Board& LoadBoard(const std::string& name) {
    static std::map<std::string, Board> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    Board board;
    const std::string file = std::string(JIGSAW_TEST_GENERATED_DIR "/Prefabs/") + name + common::binary_template::kExtension;
    if (const auto bytes = eng::files::ReadAll(file)) board.roots = eng::ReadBinaryTemplate(*bytes, file);
    if (!board.roots.empty())
        for (const ObjectPrototype& child : board.roots.front().children) board.pieces.push_back(ReadPiece(child));
    return cache.emplace(name, std::move(board)).first->second;
}

// Grid steps (0.0001 units) of a world point; every coordinate the cutter writes sits on that grid.
using Key = std::pair<long long, long long>;
// Rounding to whole steps absorbs float noise and makes points comparable exactly, as map keys
// must be. A piece at 1.5 with a local x of 0.25 gives 17500.
Key WorldKey(const Piece& piece, P local) {
    return {std::llround((piece.position.x + local.x) * 1e4),
            std::llround((piece.position.y + local.y) * 1e4)};
}

// True only for a proper crossing, where each segment has its ends strictly on both sides of the
// other. A shared end or a mere touch makes a term zero and does not count. (0,0)-(2,2) against
// (0,2)-(2,0) gives 4, -4, -4, 4, so they cross.
bool SegmentsCross(P a, P b, P c, P d) {
    const double o1 = Orient(a, b, c), o2 = Orient(a, b, d), o3 = Orient(c, d, a), o4 = Orient(c, d, b);
    return ((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0));
}

// Tries every pair of edges that are not neighbours, which takes quadratic time but is fine for
// outlines of this size.
bool IsSimple(const std::vector<P>& ring) {
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            // The last edge ends where the first begins, so these two are neighbours as well.
            if (i == 0 && j == n - 1) continue;
            if (SegmentsCross(ring[i], ring[(i + 1) % n], ring[j], ring[(j + 1) % n])) return false;
        }
    return true;
}

double DistanceToSegment(P p, P a, P b) {
    const P ab = b - a;
    const double len2 = ab.x * ab.x + ab.y * ab.y;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - a.x - t * ab.x, p.y - a.y - t * ab.y);
}

double DistanceToRing(P p, const std::vector<P>& ring) {
    double best = 1e9;
    for (size_t i = 0; i < ring.size(); ++i) best = std::min(best, DistanceToSegment(p, ring[i], ring[(i + 1) % ring.size()]));
    return best;
}

struct Curve {
    std::array<P, 4> at;
    P At(double t) const {
        const double s = 1 - t, a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
        return {a * at[0].x + b * at[1].x + c * at[2].x + d * at[3].x, a * at[0].y + b * at[1].y + c * at[2].y + d * at[3].y};
    }
};

std::vector<Curve> Curves(const Piece& p) {
    std::vector<Curve> out;
    const size_t n = p.curves.size() / 3;
    for (size_t i = 0; i < n; ++i) out.push_back({{p.curves[3 * i], p.curves[3 * i + 1], p.curves[3 * i + 2], p.curves[3 * ((i + 1) % n)]}});
    return out;
}

// Points along the curves, this many a curve, each curve's start first.
std::vector<P> CurvePoints(const Piece& p, int perCurve) {
    std::vector<P> out;
    for (const Curve& c : Curves(p))
        for (int i = 0; i < perCurve; ++i) out.push_back(c.At(static_cast<double>(i) / perCurve));
    return out;
}

// Distance from a point to the curves, through a fine polyline of each curve near enough to
// matter (a curve lies in the box of its control points); 1e9 when none is within `reach`.
double DistanceToCurves(P p, const std::vector<Curve>& curves, double reach) {
    double best = 1e9;
    for (const Curve& c : curves) {
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (const P& at : c.at) x0 = std::min(x0, at.x), x1 = std::max(x1, at.x), y0 = std::min(y0, at.y), y1 = std::max(y1, at.y);
        if (p.x < x0 - reach || p.x > x1 + reach || p.y < y0 - reach || p.y > y1 + reach) continue;
        constexpr int kFine = 512;
        P last = c.at[0];
        for (int i = 1; i <= kFine; ++i) {
            const P next = c.At(static_cast<double>(i) / kFine);
            best = std::min(best, DistanceToSegment(p, last, next));
            last = next;
        }
    }
    return best;
}

class BoardTemplate : public ::testing::TestWithParam<BoardCase> {
  protected:
    const BoardCase& layout() const { return GetParam(); }
    const Board& board() const { return LoadBoard(layout().name); }
    double CellWidth() const { return layout().width / layout().cols; }
    double CellHeight() const { return layout().height / layout().rows; }
    // The shorter side, used as the measure for how far a tab must reach.
    double Cell() const { return std::min(CellWidth(), CellHeight()); }
};

TEST_P(BoardTemplate, RootIsAPuzzleWithOnePieceForEveryCell) {
    const auto& roots = board().roots;
    ASSERT_EQ(roots.size(), 1u) << "missing or unreadable template " << layout().name;
    const ObjectPrototype& root = roots.front();
    EXPECT_EQ(root.name, "Board");
    EXPECT_EQ(root.tag, "Puzzle");
    ASSERT_EQ(root.children.size(), static_cast<size_t>(layout().cols * layout().rows));
    // With the number of children already asserted, equal sets rule out duplicates as well as
    // gaps: a name used twice would leave the set one short.
    std::set<std::string> names;
    for (const ObjectPrototype& child : root.children) {
        EXPECT_EQ(child.tag, "Piece");
        names.insert(child.name);
    }
    std::set<std::string> expected;
    for (int c = 0; c < layout().cols; ++c)
        for (int r = 0; r < layout().rows; ++r)
            expected.insert("Piece_" + std::to_string(c) + "_" + std::to_string(r));
    EXPECT_EQ(names, expected);
}

TEST_P(BoardTemplate, MeshArraysMatchAndStayInRange) {
    for (const Piece& p : board().pieces) {
        SCOPED_TRACE(p.name);
        // Asserted, not expected, for the loops below would pass over an empty piece without
        // checking anything.
        ASSERT_FALSE(p.vertices.empty());
        ASSERT_EQ(p.uvs.size(), p.vertices.size());
        ASSERT_EQ(p.colors.size(), p.vertices.size());
        for (const P& uv : p.uvs) {
            EXPECT_TRUE(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1) << uv.x << "," << uv.y;
        }
        for (const auto& c : p.colors)
            for (int channel : c) EXPECT_TRUE(channel >= 0 && channel <= 255);
        for (const auto& t : p.triangles)
            for (int i : t) ASSERT_TRUE(i >= 0 && static_cast<size_t>(i) < p.vertices.size());
    }
}

// Every triangle unfolded (counter-clockwise in local coordinates) and the
// mesh a disc whose rim is the outline: then it covers the outline exactly
// once, with no gaps, overlaps or lost slivers.
TEST_P(BoardTemplate, TrianglesCoverTheOutlineExactlyOnce) {
    for (const Piece& p : board().pieces) {
        SCOPED_TRACE(p.name);
        double meshArea = 0;
        for (const auto& t : p.triangles) {
            const double twice = Orient(p.vertices[t[0]], p.vertices[t[1]], p.vertices[t[2]]);
            // The tolerance lets through triangles of no area, whose sign may be rounding noise.
            EXPECT_GE(twice, -1e-12) << "folded triangle";
            meshArea += twice / 2;
        }
        ASSERT_FALSE(p.outline.empty()) << "mesh rim is not one closed loop";
        const std::vector<P> outline = OutlinePoints(p);
        // If triangles overlapped, their sum would exceed the area inside the rim; if some were
        // missing, the rim itself would change.
        EXPECT_NEAR(meshArea, Area(outline), 1e-9);
        EXPECT_TRUE(IsSimple(outline));
    }
}

// What a tab adds to one piece the blank takes from its neighbour, so the sum must be exactly the
// board: 4 x 3 = 12 for each of the three.
TEST_P(BoardTemplate, PieceAreasAddUpToTheBoard) {
    double total = 0;
    for (const Piece& p : board().pieces) total += Area(OutlinePoints(p));
    EXPECT_NEAR(total, layout().width * layout().height, 1e-6);
}

// Each rim edge inside the board is the reverse of exactly one rim edge of an
// adjacent piece; the rest runs along the board's border.
TEST_P(BoardTemplate, NeighboursMeetWithoutCracks) {
    // Keyed by direction, so an edge and its reverse are separate entries.
    std::map<std::pair<Key, Key>, std::vector<const Piece*>> edges;
    for (const Piece& p : board().pieces)
        for (size_t i = 0; i < p.outline.size(); ++i) {
            const Key a = WorldKey(p, p.vertices[p.outline[i]]);
            const Key b = WorldKey(p, p.vertices[p.outline[(i + 1) % p.outline.size()]]);
            edges[{a, b}].push_back(&p);
        }
    // In grid steps like the keys: 20000 and 15000 for a board of 4 by 3.
    const long long halfW = std::llround(layout().width / 2 * 1e4),
                    halfH = std::llround(layout().height / 2 * 1e4);
    // Both ends must lie on the same side of the board; an edge that only touches the border with
    // one end is an inner one.
    auto onBorder = [&](Key a, Key b) {
        return (std::llabs(a.first) == halfW && a.first == b.first) ||
               (std::llabs(a.second) == halfH && a.second == b.second);
    };
    double borderLength = 0;
    int unmatched = 0;
    for (const auto& [edge, owners] : edges) {
        // Two pieces walking an edge in the same direction would lie on the same side of it and
        // overlap.
        ASSERT_EQ(owners.size(), 1u) << owners.front()->name << " repeats a rim edge";
        const auto& [a, b] = edge;
        if (onBorder(a, b)) {
            borderLength += std::hypot(double(b.first - a.first), double(b.second - a.second)) / 1e4;
            continue;
        }
        // Outlines are all counter-clockwise, so two pieces that share an edge walk it in opposite
        // directions.
        auto twin = edges.find({b, a});
        if (twin == edges.end()) {
            // Counted and reported once at the end, since one crack can break a great many edges.
            ++unmatched;
            continue;
        }
        const Piece* p = owners.front();
        const Piece* q = twin->second.front();
        // One step in column or row, never both: pieces that meet only diagonally must not share
        // an edge.
        EXPECT_EQ(std::abs(p->col - q->col) + std::abs(p->row - q->row), 1)
            << p->name << " meets " << q->name;
    }
    EXPECT_EQ(unmatched, 0) << "rim edges with no neighbour: cracks";
    // The border edges together make up the whole perimeter, 2 x (4 + 3) = 14, so no stretch of it
    // is left uncovered.
    EXPECT_NEAR(borderLength, 2 * (layout().width + layout().height), 1e-6);
}

// The scene turns the board 180 degrees about y, so local x = -picture x while
// the uvs keep the picture's own orientation (v = 0 at the top).
TEST_P(BoardTemplate, XIsMirroredAndUvsFollowThePicture) {
    for (const Piece& p : board().pieces) {
        SCOPED_TRACE(p.name);
        // The cell's centre with the picture's middle as origin. On the 12-piece board column 0
        // gives -2 + 0.5 = -1.5, so the piece sits at x = 1.5.
        const double pictureX = -layout().width / 2 + (p.col + 0.5) * CellWidth();
        const double pictureY = layout().height / 2 - (p.row + 0.5) * CellHeight();
        EXPECT_NEAR(p.position.x, -pictureX, 1e-4);
        EXPECT_NEAR(p.position.y, pictureY, 1e-4);
        for (size_t i = 0; i < p.vertices.size(); ++i) {
            const P world = p.position + p.vertices[i];
            // Undoes the mirroring, then maps the board's width to 0..1: x = 1.5 gives (-1.5 + 2)
            // / 4 = 0.125, inside the first of four columns.
            ASSERT_NEAR(p.uvs[i].x, (-world.x + layout().width / 2) / layout().width, 1.5e-4);
            // Turns the axis over, since v grows downwards: y = 1 gives 1 - 2.5 / 3, about 0.167,
            // the middle of the first of three rows.
            ASSERT_NEAR(p.uvs[i].y, 1 - (world.y + layout().height / 2) / layout().height, 1.5e-4);
        }
    }
    const auto& pieces = board().pieces;
    const auto top = std::max_element(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        return a.position.x < b.position.x;
    });
    // The piece furthest along +x belongs to the picture's left column, which states the mirroring
    // without any formula.
    EXPECT_EQ(top->col, 0);
}

// A press picks what the player sees: each collider follows the drawn outline, the curves,
// within a small fraction of a pixel of the largest board, both ways round.
TEST_P(BoardTemplate, CollidersAreTheDrawnOutlines) {
    for (const Piece& p : board().pieces) {
        SCOPED_TRACE(p.name);
        ASSERT_FALSE(p.curves.empty());
        ASSERT_GE(p.collider.size(), p.curves.size() / 3);
        const std::vector<P> drawn = CurvePoints(p, 64);
        double off = 0;
        for (const P& d : drawn) off = std::max(off, DistanceToRing(d, p.collider));
        EXPECT_LE(off, eng::kColliderChord * 1.01) << "the drawn curves stray from the collider";
        // Every collider point on the curves (against a fine polyline of them).
        const std::vector<Curve> curves = Curves(p);
        for (const P& c : p.collider) EXPECT_LT(DistanceToCurves(c, curves, 1e-5), 2e-6) << c.x << ", " << c.y;
        const std::vector<P> fine = CurvePoints(p, 256);
        EXPECT_NEAR(Area(p.collider), Area(fine), 1e-3 * Area(fine)) << "not counter-clockwise in local coordinates";
        EXPECT_TRUE(IsSimple(p.collider));
    }
}

// The mesh, drawn where no sprite can be made, keeps close to the curves.
TEST_P(BoardTemplate, MeshOutlineFollowsTheCurves) {
    for (const Piece& p : board().pieces) {
        SCOPED_TRACE(p.name);
        const std::vector<P> outline = OutlinePoints(p);
        double off = 0;
        for (const P& d : CurvePoints(p, 64)) off = std::max(off, DistanceToRing(d, outline));
        // The cutter's tolerance for the mesh, plus its grid.
        EXPECT_LE(off, 0.0036 * Cell() + 1e-4);
        const std::vector<Curve> curves = Curves(p);
        for (const P& o : outline) EXPECT_LT(DistanceToCurves(o, curves, 2e-4), 1.5e-4);
    }
}

// Both pieces of an inner edge hold its curves, the one's run backwards in the other: no crack
// can open between them at any size they are flattened for.
TEST_P(BoardTemplate, NeighboursShareTheirCurves) {
    using CurveKey = std::array<Key, 4>;
    std::map<CurveKey, const Piece*> curves;
    for (const Piece& p : board().pieces)
        for (const Curve& c : Curves(p)) {
            const CurveKey key{WorldKey(p, c.at[0]), WorldKey(p, c.at[1]), WorldKey(p, c.at[2]), WorldKey(p, c.at[3])};
            ASSERT_TRUE(curves.emplace(key, &p).second) << p.name << " repeats a curve";
            // Every control point on the grid, so neighbours hold the very same numbers.
            for (const P& at : c.at) {
                const P world = p.position + at;
                EXPECT_NEAR(world.x * 1e4, std::round(world.x * 1e4), 0.02);
                EXPECT_NEAR(world.y * 1e4, std::round(world.y * 1e4), 0.02);
            }
        }
    const long long halfW = std::llround(layout().width / 2 * 1e4), halfH = std::llround(layout().height / 2 * 1e4);
    int unmatched = 0;
    for (const auto& [key, piece] : curves) {
        const bool border = (std::llabs(key[0].first) == halfW && key[0].first == key[3].first) ||
                            (std::llabs(key[0].second) == halfH && key[0].second == key[3].second);
        if (border) continue;
        const auto twin = curves.find({key[3], key[2], key[1], key[0]});
        if (twin == curves.end()) {
            ++unmatched;
            continue;
        }
        EXPECT_EQ(std::abs(piece->col - twin->second->col) + std::abs(piece->row - twin->second->row), 1);
    }
    EXPECT_EQ(unmatched, 0);
}

// Across every inner edge one piece reaches over the cell line (the tab) and
// the other gives way (the blank); border pieces stay inside the board.
TEST_P(BoardTemplate, EveryInnerEdgeHasOneTab) {
    std::map<std::pair<int, int>, std::array<double, 4>> extent;  // left, right, bottom, top in picture x/y
    for (const Piece& p : board().pieces) {
        // Starts inside out, so that the first point replaces all four values.
        std::array<double, 4> e{1e9, -1e9, 1e9, -1e9};
        for (const P& v : OutlinePoints(p)) {
            // Negating x turns the mirrored board coordinate back into the picture's, where column
            // 1 lies to the right of column 0.
            const double x = -(p.position.x + v.x), y = p.position.y + v.y;
            e = {std::min(e[0], x), std::max(e[1], x), std::min(e[2], y), std::max(e[3], y)};
        }
        extent[{p.col, p.row}] = e;
    }
    // Makes sure that every cell has an entry; the lookups below use operator[], which would
    // otherwise add one full of zeros.
    ASSERT_EQ(extent.size(), static_cast<size_t>(layout().cols * layout().rows));
    // A tab has to pass the cell line by more than this, 0.15 on the 12-piece board, so small
    // bends of the edge do not count as tabs.
    const double reach = 0.15 * Cell();
    const double floatSlack = 1e-6;  // a piece's position plus its local point, each a float as the engine keeps them
    for (int r = 0; r < layout().rows; ++r)
        for (int c = 0; c < layout().cols; ++c) {
            SCOPED_TRACE("cell " + std::to_string(c) + "," + std::to_string(r));
            const auto& e = extent[{c, r}];
            const double left = -layout().width / 2 + c * CellWidth(),
                         top = layout().height / 2 - r * CellHeight();
            if (c == 0) {
                EXPECT_GE(e[0], left - floatSlack);
            }
            if (r == 0) {
                EXPECT_LE(e[3], top + floatSlack);
            }
            if (c + 1 < layout().cols) {
                const auto& right = extent[{c + 1, r}];
                // For cell 0,0 of the 12-piece board the line is at x = -1: either this piece goes
                // beyond -0.85 or its neighbour starts before -1.15. Both at once, or neither, is
                // an error.
                const bool tabRight = e[1] > left + CellWidth() + reach;
                const bool tabLeft = right[0] < left + CellWidth() - reach;
                EXPECT_NE(tabRight, tabLeft);
            }
            if (r + 1 < layout().rows) {
                const auto& below = extent[{c, r + 1}];
                // The same across the row line, with y falling as rows go down: at a line of 0.5
                // the limits are 0.35 and 0.65.
                const bool tabDown = e[2] < top - CellHeight() - reach;
                const bool tabUp = below[3] > top - CellHeight() + reach;
                EXPECT_NE(tabDown, tabUp);
            }
        }
}

// The rim is drawn dark so pieces read as cut, the inside shows the picture unmodulated.
TEST_P(BoardTemplate, RimIsDarkAndInsideShowsThePicture) {
    for (const Piece& p : board().pieces) {
        SCOPED_TRACE(p.name);
        // The red channel alone stands for the brightness of the rim.
        for (int v : p.outline) EXPECT_LT(p.colors[v][0], 100);
        // Vertex colours multiply the picture, so full white leaves it as it is. One such vertex
        // is enough, as the rest may belong to the dark edge.
        const bool anyWhite = std::any_of(p.colors.begin(), p.colors.end(), [](const std::array<int, 4>& c) {
            return c == std::array<int, 4>{255, 255, 255, 255};
        });
        EXPECT_TRUE(anyWhite);
    }
}

std::string BoardName(const ::testing::TestParamInfo<BoardCase>& board) { return board.param.name; }

INSTANTIATE_TEST_SUITE_P(Boards, BoardTemplate, ::testing::ValuesIn(kBoards), BoardName);

}  // namespace

// Piece outlines are kept as curves and flattened for the size they are drawn at: within a
// quarter of a pixel of the curves at every scale, to the same points for the two pieces of an
// edge, and a raised sprite's edge pixels are covered as much as the true shape covers them.
// Templates cut before the curves (version 1) still load, with the colliders they stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/BinaryTemplateFormat.h"
#include "platform/render/Mesh.h"
#include "platform/render/Outline.h"
#include "platform/render/RaisedSprite.h"
#include "platform/resources/BinaryTemplate.h"
#include "platform/resources/Prototype.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/Files.h"

using namespace eng;
namespace bt = common::binary_template;

namespace {

struct PieceShape {
    std::string name;
    Vec2 position;
    std::shared_ptr<const Mesh> mesh;
    std::vector<Vec2> collider;
};

std::vector<PieceShape> LoadPieces(const std::string& file) {
    std::vector<PieceShape> out;
    const auto bytes = files::ReadAll(file);
    if (!bytes) return out;
    const auto roots = ReadBinaryTemplate(*bytes, file);
    for (const ObjectPrototype& piece : roots.front().children) {
        PieceShape p{piece.name, Vec2(piece.position), nullptr, {}};
        for (const PartPrototype& part : piece.parts) {
            if (part.mesh) p.mesh = part.mesh;
            if (part.type == "PolygonCollider") p.collider = part.points;
        }
        out.push_back(std::move(p));
    }
    return out;
}

std::string Board(const std::string& name) { return JIGSAW_TEST_GENERATED_DIR "/Prefabs/" + name + bt::kExtension; }

// A local point of a piece on the screen: the board mirrored in x as the scene turns it, this
// many pixels a unit, turned by `turn` radians.
struct ScreenMap {
    float perUnit = 100, turn = 0;
    Vec2 origin{1280, 720};
    Vec2 operator()(Vec2 piecePosition, Vec2 local) const {
        const Vec2 world(-(piecePosition.x + local.x), piecePosition.y + local.y);
        const float c = std::cos(turn), s = std::sin(turn);
        return origin + perUnit * Vec2(c * world.x - s * world.y, s * world.x + c * world.y);
    }
};

std::vector<Vec2> ScreenControls(const PieceShape& p, const ScreenMap& map) {
    std::vector<Vec2> out;
    for (const Vec2& c : p.mesh->outline) out.push_back(map(p.position, c));
    return out;
}

Vec2 CurveAt(const std::vector<Vec2>& controls, size_t curve, double t) {
    const size_t n = controls.size() / 3;
    const glm::dvec2 p0 = controls[3 * curve], p1 = controls[3 * curve + 1], p2 = controls[3 * curve + 2],
                     p3 = controls[3 * ((curve + 1) % n)];
    const double s = 1 - t;
    return Vec2(p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t));
}

float DistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + t * ab));
}

struct ScaleCase {
    const char* board;
    float perUnit;  // screen pixels a board unit
    float turn;
};

// 24 px a unit is a 108-piece tray at 720 lines, 432 the finished 12-piece board at 1440.
const ScaleCase kScales[] = {
    {"Puzzle12", 24, 0},   {"Puzzle12", 120, 0},  {"Puzzle12", 432, 0}, {"Puzzle12", 1100, 0.3f},
    {"Puzzle48", 60, 0},   {"Puzzle48", 432, 0},  {"Puzzle108", 24, 0}, {"Puzzle108", 432, 0.7f},
};

class OutlineAtScale : public ::testing::TestWithParam<ScaleCase> {};

// Every chord stays within a quarter of a pixel of its curve, sampled finely, and the ring
// runs through every curve's start in order.
TEST_P(OutlineAtScale, ChordsStayWithinAQuarterPixelOfTheCurves) {
    const ScaleCase c = GetParam();
    const ScreenMap map{c.perUnit, c.turn};
    const auto pieces = LoadPieces(Board(c.board));
    ASSERT_FALSE(pieces.empty());
    float worst = 0;
    size_t points = 0;
    for (const PieceShape& p : pieces) {
        SCOPED_TRACE(p.name);
        ASSERT_FALSE(p.mesh->outline.empty());
        const std::vector<Vec2> controls = ScreenControls(p, map);
        const std::vector<Vec2> ring = FlattenOutline(controls, kOutlineChord);
        points += ring.size();
        const size_t curves = controls.size() / 3;
        size_t at = 0;
        for (size_t k = 0; k < curves; ++k) {
            ASSERT_LT(at, ring.size());
            ASSERT_EQ(ring[at], controls[3 * k]) << "curve " << k << " does not start where it should";
            size_t end = at + 1;
            while (end < ring.size() && ring[end] != controls[3 * ((k + 1) % curves)]) ++end;
            // The chords of this curve: ring[at] .. ring[end] (the ring closes at its start).
            for (int i = 0; i <= 256; ++i) {
                const Vec2 q = CurveAt(controls, k, i / 256.0);
                float best = 1e9f;
                for (size_t j = at; j < end; ++j) best = std::min(best, DistanceToSegment(q, ring[j], ring[(j + 1) % ring.size()]));
                worst = std::max(worst, best);
            }
            at = end;
        }
    }
    EXPECT_LE(worst, kOutlineChord);
    // Not a polygon of a thousand points either: a few per pixel of the knobs at most.
    EXPECT_LT(static_cast<float>(points) / static_cast<float>(pieces.size()), 40 + 1.5f * c.perUnit);
    RecordProperty("worst_chord_px", std::to_string(worst));
    RecordProperty("points_per_piece", std::to_string(points / pieces.size()));
}

INSTANTIATE_TEST_SUITE_P(Scales, OutlineAtScale, ::testing::ValuesIn(kScales), [](const auto& test) {
    return std::string(test.param.board) + "At" + std::to_string(static_cast<int>(test.param.perUnit)) + "PerUnit";
});

// The two pieces of an edge flatten it to the same points, at any scale: no crack, no overlap
// between neighbours drawn side by side.
TEST(OutlineFlattening, NeighboursFlattenTheirEdgeToTheSamePoints) {
    const auto pieces = LoadPieces(Board("Puzzle48"));
    ASSERT_FALSE(pieces.empty());
    for (float perUnit : {37.0f, 432.0f}) {
        const ScreenMap map{perUnit, 0};
        std::map<std::pair<long, long>, std::vector<size_t>> owners;  // a point, to 1/100 px
        std::vector<std::vector<Vec2>> rings;
        for (size_t i = 0; i < pieces.size(); ++i) {
            rings.push_back(FlattenOutline(ScreenControls(pieces[i], map), kOutlineChord));
            for (const Vec2& q : rings.back()) owners[{std::lround(q.x * 100), std::lround(q.y * 100)}].push_back(i);
        }
        const Vec2 low = map({0, 0}, {2, -1.5f}), high = map({0, 0}, {-2, 1.5f});
        int lonely = 0;
        for (size_t i = 0; i < pieces.size(); ++i)
            for (const Vec2& q : rings[i]) {
                const bool border = std::abs(q.x - low.x) < 0.01f || std::abs(q.x - high.x) < 0.01f ||
                                    std::abs(q.y - low.y) < 0.01f || std::abs(q.y - high.y) < 0.01f;
                if (border) continue;
                bool shared = false;
                const long x = std::lround(q.x * 100), y = std::lround(q.y * 100);
                for (long dx = -1; dx <= 1 && !shared; ++dx)
                    for (long dy = -1; dy <= 1 && !shared; ++dy) {
                        const auto it = owners.find({x + dx, y + dy});
                        if (it != owners.end())
                            shared = std::any_of(it->second.begin(), it->second.end(), [&](size_t o) { return o != i; });
                    }
                lonely += !shared;
            }
        EXPECT_EQ(lonely, 0) << "points of an inner edge only one piece has, at " << perUnit << " px a unit";
    }
}

// A sprite of the middle piece, cut along its curves at the size it is drawn, against the true
// shape's coverage of each pixel (8x8 samples against the curves flattened to 1/500 px).
struct CoverCase {
    const char* board;
    const char* piece;
    float perUnit;
};

class RaisedOutline : public ::testing::TestWithParam<CoverCase> {};

// How much of each pixel the ring covers, rows from the bottom: 16 lines across each pixel row,
// each cut exactly by the ring (even-odd).
std::vector<float> Coverage(const std::vector<Vec2>& ring, int left, int bottom, int w, int h) {
    constexpr int kLines = 16;
    std::vector<float> cover(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    std::vector<float> xs;
    for (int y = 0; y < h; ++y)
        for (int line = 0; line < kLines; ++line) {
            const float cy = static_cast<float>(bottom + y) + (line + 0.5f) / kLines;
            xs.clear();
            for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
                if ((ring[i].y > cy) != (ring[j].y > cy))
                    xs.push_back(ring[j].x + (cy - ring[j].y) * (ring[i].x - ring[j].x) / (ring[i].y - ring[j].y) - static_cast<float>(left));
            std::sort(xs.begin(), xs.end());
            for (size_t k = 0; k + 1 < xs.size(); k += 2)
                for (int x = std::max(0, static_cast<int>(std::floor(xs[k]))); x < std::min(w, static_cast<int>(std::ceil(xs[k + 1]))); ++x) {
                    const float inside = std::min(xs[k + 1], static_cast<float>(x + 1)) - std::max(xs[k], static_cast<float>(x));
                    cover[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] += std::max(inside, 0.0f) / kLines;
                }
        }
    return cover;
}

struct CoverError {
    float worst = 0, meanOnEdge = 0;
};

// A sprite's alpha against the exact cover of its pixels.
CoverError ErrorOf(const std::vector<uint8_t>& sprite, const std::vector<float>& cover, int w, int h) {
    CoverError e;
    int edge = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float c = cover[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            const float alpha = sprite[(static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3] / 255.0f;
            const float off = std::abs(alpha - c);
            if (c > 0.001f && c < 0.999f) {
                ++edge;
                e.meanOnEdge += off;
            }
            e.worst = std::max(e.worst, off);
        }
    if (edge > 0) e.meanOnEdge /= static_cast<float>(edge);
    return e;
}

TEST_P(RaisedOutline, EdgePixelsAreCoveredAsTheCurvesCoverThem) {
    const CoverCase c = GetParam();
    const auto pieces = LoadPieces(Board(c.board));
    const auto piece = std::find_if(pieces.begin(), pieces.end(), [&](const PieceShape& p) { return p.name == c.piece; });
    ASSERT_NE(piece, pieces.end());
    const ScreenMap map{c.perUnit, 0, {0.37f, 0.61f}};
    const Mesh& mesh = *piece->mesh;
    std::vector<Vertex2D> vertices;
    for (const Vec3& v : mesh.positions) {
        const Vec2 s = map(piece->position, Vec2(v));
        vertices.push_back({s.x, s.y, 0, 0});
    }
    const std::vector<Vec2> ring = FlattenOutline(ScreenControls(*piece, map), kOutlineChord);
    const std::vector<Vec2> exact = FlattenOutline(ScreenControls(*piece, map), 0.002f);
    Vec2 low(1e9f), high(-1e9f);
    for (const Vec2& q : exact) low = glm::min(low, q), high = glm::max(high, q);
    RaisedLook look;
    look.left = static_cast<int>(std::floor(low.x)) - 3;
    look.bottom = static_cast<int>(std::floor(low.y)) - 3;
    look.width = static_cast<int>(std::ceil(high.x)) + 3 - look.left;
    look.height = static_cast<int>(std::ceil(high.y)) + 3 - look.bottom;
    look.relief = 0;
    look.outline = ring;
    std::vector<uint8_t> sprite;
    ASSERT_TRUE(MakeRaisedSprite(vertices, mesh.indices, nullptr, look, sprite));
    const std::vector<float> cover = Coverage(exact, look.left, look.bottom, look.width, look.height);
    const CoverError curves = ErrorOf(sprite, cover, look.width, look.height);
    // Smooth: edge pixels partly covered, as the shape covers them; nowhere the step of a facet.
    EXPECT_LE(curves.worst, 0.3f);
    EXPECT_LE(curves.meanOnEdge, 0.09f);
    // The same sprite cut along the mesh's polygon, for the record: what the curves spare.
    look.outline = {};
    ASSERT_TRUE(MakeRaisedSprite(vertices, mesh.indices, nullptr, look, sprite));
    const CoverError polygon = ErrorOf(sprite, cover, look.width, look.height);
    EXPECT_LE(curves.worst, polygon.worst + 0.02f);
    RecordProperty("worst_cover_error", std::to_string(curves.worst));
    RecordProperty("mean_edge_cover_error", std::to_string(curves.meanOnEdge));
    RecordProperty("worst_cover_error_mesh_polygon", std::to_string(polygon.worst));
}

INSTANTIATE_TEST_SUITE_P(Sizes, RaisedOutline,
                         ::testing::Values(CoverCase{"Puzzle12", "Piece_1_1", 432}, CoverCase{"Puzzle12", "Piece_2_1", 150},
                                           CoverCase{"Puzzle108", "Piece_5_4", 432}, CoverCase{"Puzzle108", "Piece_5_4", 40}),
                         [](const auto& test) {
                             return std::string(test.param.board) + "At" + std::to_string(static_cast<int>(test.param.perUnit)) + "PerUnit";
                         });

// A board cut before the outlines were kept as curves loads as it always did: its colliders are
// the points it stored, its sprites are cut along its triangles' edges.
TEST(TemplateVersions, AFirstVersionBoardLoadsWithTheCollidersItStored) {
    const std::string file = JIGSAW_TEST_SOURCE_RESOURCES "/../tests/data/Prefabs/Board2x1Version1.bin";
    const auto bytes = files::ReadAll(file);
    ASSERT_TRUE(bytes);
    bt::Header header;
    std::memcpy(&header, bytes->data(), sizeof header);
    ASSERT_EQ(header.version, 1u);
    const auto roots = ReadBinaryTemplate(*bytes, file);
    ASSERT_EQ(roots.size(), 1u);
    ASSERT_EQ(roots.front().children.size(), 2u);
    for (const ObjectPrototype& piece : roots.front().children) {
        SCOPED_TRACE(piece.name);
        const PartPrototype* mesh = nullptr;
        const PartPrototype* collider = nullptr;
        for (const PartPrototype& part : piece.parts) (part.mesh ? mesh : collider) = &part;
        ASSERT_TRUE(mesh && collider);
        EXPECT_TRUE(mesh->mesh->outline.empty());
        ASSERT_GE(collider->points.size(), 4u);
        // The stored collider is the mesh's outer ring, point for point.
        for (const Vec2& p : collider->points)
            EXPECT_TRUE(std::find(mesh->mesh->positions.begin(), mesh->mesh->positions.end(), Vec3(p, 0)) !=
                        mesh->mesh->positions.end());
        EXPECT_NE(Build(piece), nullptr);
    }
}

// The boards the game ships are of the current version, every piece with its curves and a
// collider flattened from them.
TEST(TemplateVersions, TheShippedBoardsKeepTheirOutlinesAsCurves) {
    for (const char* name : {"Puzzle12", "Puzzle48", "Puzzle108"}) {
        SCOPED_TRACE(name);
        const auto bytes = files::ReadAll(Board(name));
        ASSERT_TRUE(bytes);
        bt::Header header;
        std::memcpy(&header, bytes->data(), sizeof header);
        EXPECT_EQ(header.version, bt::kVersion);
        for (const PieceShape& p : LoadPieces(Board(name))) {
            ASSERT_EQ(p.mesh->outline.size() % 3, 0u);
            EXPECT_GE(p.mesh->outline.size() / 3, 4u);
            EXPECT_GT(p.collider.size(), p.mesh->outline.size() / 3);
        }
    }
}

}  // namespace

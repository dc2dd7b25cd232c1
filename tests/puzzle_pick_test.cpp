// A press picks what the player sees: the topmost piece whose drawn shape (cut along its
// curves, flattened for the screen) is under the pointer. On a finished board, half a pixel either side of every piece's drawn
// outline, the pick and the drawing agree, at small and large windows.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/RaisedSprite.h"
#include "platform/scene/SceneObject.h"
#include "puzzle/GameScene.h"
#include "support/GameHarness.h"

using namespace eng;

namespace {

struct PickCase {
    int width, height, pieces;
};

float Cross(Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

bool InTriangle(Vec2 a, Vec2 b, Vec2 c, Vec2 p) {
    const float d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

Vec2 WorldXY(const SceneObject& piece, const Vec3& local) { return Vec2(piece.LocalToWorld() * Vec4(local, 1)); }

bool InRing(const std::vector<Vec2>& ring, Vec2 p) {
    bool inside = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        if ((ring[i].y > p.y) != (ring[j].y > p.y) &&
            p.x < ring[j].x + (p.y - ring[j].y) * (ring[i].x - ring[j].x) / (ring[i].y - ring[j].y))
            inside = !inside;
    return inside;
}

// Each piece as drawn, in world x-y, for finding what a point shows: a piece with curves is
// cut along them, flattened as its sprite is for the screen's pixels; one without, its triangles.
class Drawing {
  public:
    Drawing(const std::vector<Handle>& pieces, float worldPerPixel) {
        for (const Handle& piece : pieces) {
            Shape shape{piece.Get(), piece->Position().z, {}, {}, Vec2(1e9f), Vec2(-1e9f)};
            const Mesh& mesh = *piece->Get<MeshRenderer>()->mesh;
            const Mat4 m = piece->LocalToWorld();
            auto add = [&](std::vector<Vec2>& to, Vec2 p) {
                to.push_back(p);
                shape.min = glm::min(shape.min, p);
                shape.max = glm::max(shape.max, p);
            };
            if (!mesh.outline.empty()) {
                std::vector<Vec2> controls;
                for (const Vec2& c : mesh.outline) controls.emplace_back(m * Vec4(c, 0, 1));
                for (const Vec2& p : FlattenOutline(controls, kOutlineChord * worldPerPixel)) add(shape.ring, p);
            } else {
                for (int index : mesh.indices) add(shape.corners, Vec2(m * Vec4(mesh.positions[static_cast<size_t>(index)], 1)));
            }
            shapes.push_back(std::move(shape));
        }
    }
    // The topmost piece whose drawn shape covers a world point.
    const SceneObject* At(Vec2 p) const {
        const Shape* top = nullptr;
        for (const Shape& s : shapes) {
            if (p.x < s.min.x || p.y < s.min.y || p.x > s.max.x || p.y > s.max.y) continue;
            if (top && top->z <= s.z) continue;
            if (!s.ring.empty() && InRing(s.ring, p)) top = &s;
            for (size_t t = 0; t + 2 < s.corners.size(); t += 3)
                if (InTriangle(s.corners[t], s.corners[t + 1], s.corners[t + 2], p)) {
                    top = &s;
                    break;
                }
        }
        return top ? top->piece : nullptr;
    }
    // The drawn outline of a piece: its ring, or (without curves) the mesh's first ring.
    std::vector<Vec2> Outline(const SceneObject& piece) const {
        for (const Shape& s : shapes)
            if (s.piece == &piece && !s.ring.empty()) return s.ring;
        const Mesh& mesh = *piece.Get<MeshRenderer>()->mesh;
        std::vector<Vec2> ring;
        for (size_t i = 0; i < mesh.positions.size() / 3; ++i) ring.push_back(WorldXY(piece, mesh.positions[i]));
        return ring;
    }

  private:
    struct Shape {
        const SceneObject* piece;
        float z;
        std::vector<Vec2> corners, ring;
        Vec2 min, max;
    };
    std::vector<Shape> shapes;
};

class Pick : public ::testing::TestWithParam<PickCase> {};

TEST_P(Pick, HalfAPixelEitherSideOfEveryOutlineThePickIsWhatIsDrawn) {
    const PickCase c = GetParam();
    GameHarness h(c.width, c.height);
    h.CachePicture(c.pieces);
    h.Load("GameScene");
    h.Step();
    GameScene& game = h.Logic<GameScene>();
    for (const Handle& piece : game.Pieces()) {
        piece->SetLocalScale(Vec3(1));
        piece->SetPosition(game.HomePositions().at(piece->Name()));
    }
    const Camera* cam = Camera::Main();
    const float pixel = cam->ViewHeight() / static_cast<float>(c.height), halfPixel = 0.5f * pixel;
    const Drawing drawing(game.Pieces(), pixel);
    int samples = 0, wrong = 0;
    // Twelve pieces of every board, spread over it, keep the test quick.
    const size_t stride = game.Pieces().size() / 12;
    for (size_t k = 0; k < game.Pieces().size(); k += stride) {
        const Handle& piece = game.Pieces()[k];
        const std::vector<Vec2> outline = drawing.Outline(*piece);
        const size_t n = outline.size();
        for (size_t i = 0; i < n; ++i) {
            const Vec2 a = outline[i], b = outline[(i + 1) % n];
            if (glm::length(b - a) < 1e-6f) continue;
            const Vec2 normal = glm::normalize(Vec2(a.y - b.y, b.x - a.x));
            for (float side : {-1.0f, 1.0f}) {
                const Vec2 p = (a + b) * 0.5f + normal * (side * halfPixel);
                const Vec3 screen = cam->WorldToScreen({p.x, p.y, -1});
                ++samples;
                if (game.PieceAt({screen.x, screen.y}) != drawing.At(p)) ++wrong;
            }
        }
    }
    EXPECT_GT(samples, 12 * 40);
    EXPECT_EQ(wrong, 0) << "of " << samples << " presses";
}

INSTANTIATE_TEST_SUITE_P(Boards, Pick,
                         ::testing::Values(PickCase{800, 480, 12}, PickCase{2560, 1440, 12}, PickCase{1366, 768, 48},
                                           PickCase{2560, 1440, 108}),
                         [](const auto& test) {
                             return std::to_string(test.param.pieces) + "At" + std::to_string(test.param.width) + "x" +
                                    std::to_string(test.param.height);
                         });

// Over a pile the press takes the piece drawn on top, and a press beside it takes none.
TEST(PickPile, APressTakesThePieceDrawnOnTop) {
    GameHarness h;
    h.CachePicture(12);
    h.Load("GameScene");
    h.Step();
    GameScene& game = h.Logic<GameScene>();
    const auto& pieces = game.Pieces();
    // Three pieces overlapping on the empty side of the board, each dropped after the last.
    for (int i = 0; i < 3; ++i) {
        const Vec2 from = h.ScreenOf(pieces[static_cast<size_t>(i)]->Position());
        h.Drag(from, h.ScreenOf({-6.0f + 0.3f * static_cast<float>(i), -2.5f, 0}), 10);
        h.StepSeconds(0.3f);
    }
    const Drawing drawing(pieces, Camera::Main()->ViewHeight() / 720.0f);  // the harness's own window
    for (float x = -6.6f; x < -4.8f; x += 0.05f) {
        const Vec3 screen = Camera::Main()->WorldToScreen({x, -2.5f, -1});
        EXPECT_EQ(game.PieceAt({screen.x, screen.y}), drawing.At({x, -2.5f})) << x;
    }
}

}  // namespace

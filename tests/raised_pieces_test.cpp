// Pieces drawn raised, offscreen: the bevel is lit from the top left, a loose piece casts its
// shadow down and to the right, a piece in the tray shows a fine picture without moiré, and the
// finished board is the picture itself, seams and all rims included.
// With JIGSAW_SNAPSHOT_DIR set the frames are also saved as PNG files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/image/Image.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"
#include "support/GameHarness.h"
#include "support/PuzzlePlayer.h"

using namespace eng;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// A picture with detail at every scale: a gradient under ripples of a few pixels.
Image BusyPicture(int w, int h) {
    Image picture{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &picture.rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            p[0] = static_cast<uint8_t>(40 + 170 * x / w);
            p[1] = static_cast<uint8_t>(128 + 70 * std::sin(x / 9.0) * std::cos(y / 13.0));
            p[2] = static_cast<uint8_t>(90 + 120 * y / h);
        }
    return picture;
}

Image FlatPicture(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    Image picture{w, h, {}};
    for (int i = 0; i < w * h; ++i) picture.rgba.insert(picture.rgba.end(), {r, g, b, 255});
    return picture;
}

struct Box {
    int x0, y0, x1, y1;  // screen pixels, rows from the top, [x0, x1) x [y0, y1)
};

class RaisedPieces : public ::testing::Test {
protected:
    void Start(int pieces, const Image& picture) {
        backend = SdlRenderBackend::Offscreen(kWidth, kHeight);
        ASSERT_NE(backend, nullptr);
        h.CachePicture(pieces, picture);
        h.Load("GameScene");
        h.Step();
        h.Object("TimeLabel").Get<TextLabel>()->enabled = false;
    }
    void TearDown() override { h.Engine().SetBackend(nullptr); }

    std::vector<uint8_t> Frame(const std::string& name) {
        h.Engine().SetBackend(backend.get());
        h.Engine().RequestRedraw();
        h.Step(1, 0);
        h.Engine().SetBackend(nullptr);
        if (const char* dir = std::getenv("JIGSAW_SNAPSHOT_DIR")) backend->SavePng(std::string(dir) + "/" + name + ".png");
        return backend->ReadPixels();
    }
    // The screen box of a piece (or of the whole board: all its pieces), whole pixels within.
    Box BoxOf(const std::vector<Handle>& pieces, bool inner) {
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const Handle& piece : pieces) {
            const Bounds b = piece->Get<MeshRenderer>()->WorldBounds();
            for (const Vec3& corner : {b.min, b.max}) {
                const Vec2 s = h.ScreenOf(corner);
                minX = std::min(minX, s.x), maxX = std::max(maxX, s.x), minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
            }
        }
        exact = {minX, minY, maxX, maxY};
        if (inner)
            return {static_cast<int>(std::ceil(minX)), kHeight - static_cast<int>(std::floor(maxY)),
                    static_cast<int>(std::floor(maxX)), kHeight - static_cast<int>(std::ceil(minY))};
        return {static_cast<int>(std::floor(minX)), kHeight - static_cast<int>(std::ceil(maxY)),
                static_cast<int>(std::ceil(maxX)), kHeight - static_cast<int>(std::floor(minY))};
    }
    static const uint8_t* At(const std::vector<uint8_t>& px, int x, int y) {
        return &px[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
    }
    static float Luma(const uint8_t* p) { return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]; }

    GameHarness h{kWidth, kHeight};
    std::unique_ptr<SdlRenderBackend> backend;
    struct {
        float x0, y0, x1, y1;  // screen, y up
    } exact{};
};

// The finished board against the picture made for it, resampled to the very pixels it covers:
// every pixel of the board, the pieces' rims and the board's edge included.
class FinishedBoard : public RaisedPieces, public ::testing::WithParamInterface<int> {};

TEST_P(FinishedBoard, IsThePictureOverEveryPixel) {
    Start(GetParam(), BusyPicture(1600, 1200));
    PuzzlePlayer player(h);
    ASSERT_TRUE(player.Solve());
    h.StepSeconds(1.5f);
    // Past the grown board and the seams' fade; the dialog would cover the board's middle.
    h.Object("FinishDialog").SetActive(false);
    h.Object("TopBar").SetActive(false);
    const auto frame = Frame("finished-" + std::to_string(GetParam()));

    const Box board = BoxOf(player.Game().Pieces(), true);
    const Texture& picture = *h.Object("Hint").Get<MeshRenderer>()->material.mainTexture;
    ASSERT_NEAR(static_cast<float>(picture.Width()), exact.x1 - exact.x0, 0.5f) << "made for the finished board";
    const int w = board.x1 - board.x0, ht = board.y1 - board.y0;
    const double sx = picture.Width() / static_cast<double>(exact.x1 - exact.x0);
    const double sy = picture.Height() / static_cast<double>(exact.y1 - exact.y0);
    // Rows from the top: the picture's first row is the board's top edge.
    const RegionF region{(board.x0 - exact.x0) * sx, (exact.y1 - static_cast<float>(kHeight - board.y0)) * sy,
                         (board.x1 - exact.x0) * sx, (exact.y1 - static_cast<float>(kHeight - board.y1)) * sy};
    std::vector<uint8_t> expected(static_cast<size_t>(w) * static_cast<size_t>(ht) * 4);
    ASSERT_TRUE(ResampleRegion(picture.Pixels(), picture.Width(), picture.Height(), region, w, ht, expected.data()));

    double squared = 0;
    int worst = 0;
    for (int y = 0; y < ht; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const int d = At(frame, board.x0 + x, board.y0 + y)[c] -
                              expected[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + static_cast<size_t>(c)];
                squared += d * d;
                worst = std::max(worst, std::abs(d));
            }
    const double psnr = 10 * std::log10(255.0 * 255.0 / std::max(squared / (3.0 * w * ht), 1e-9));
    EXPECT_GE(psnr, 35.0) << "largest difference " << worst;
}

INSTANTIATE_TEST_SUITE_P(Counts, FinishedBoard, ::testing::Values(12, 48));

// Light along the top and left, dark along the bottom and right, one light for every piece; a
// loose piece's shadow falls down and to the right; at home the seam is fainter.
TEST_F(RaisedPieces, TheBevelIsLitFromTheTopLeftAndTheShadowFallsBelowRight) {
    Start(12, FlatPicture(800, 600, 200, 60, 60));
    PuzzlePlayer player(h);
    Handle loose = player.PickablePanelPiece();
    player.DragPieceTo(loose, {-2.0f, 0.5f, 0});
    h.StepSeconds(0.3f);
    const auto with = Frame("loose");
    loose->Get<MeshRenderer>()->enabled = false;
    const auto without = Frame("loose-hidden");
    loose->Get<MeshRenderer>()->enabled = true;

    struct Centroid {
        double x = 0, y = 0, n = 0;
        void Add(int px, int py) { x += px, y += py, n += 1; }
        double X() const { return x / n; }
        double Y() const { return y / n; }
    };
    // The flat red, as the piece shows it away from its edges.
    const Box box = BoxOf({loose}, false);
    const Vec2 middle = h.ScreenOf(loose->Position());
    const float base = Luma(At(with, static_cast<int>(middle.x), kHeight - 1 - static_cast<int>(middle.y)));
    Centroid light, dark, shadow, piece;
    float brightest = 0, darkest = 0;
    for (int y = box.y0 - 20; y < box.y1 + 20; ++y)
        for (int x = box.x0 - 20; x < box.x1 + 20; ++x) {
            const uint8_t* p = At(with, x, y);
            if (p[0] > p[1] + 40) {  // the piece: red
                piece.Add(x, y);
                const float l = Luma(p) - base;
                if (l > 8) light.Add(x, y);
                if (l < -8) dark.Add(x, y);
                brightest = std::max(brightest, l), darkest = std::min(darkest, l);
            } else if (Luma(p) < Luma(At(without, x, y)) - 3) {
                shadow.Add(x, y);
            }
        }
    ASSERT_GT(light.n, 10);
    ASSERT_GT(dark.n, 10);
    EXPECT_GT(brightest, 25) << "a light edge";
    EXPECT_LT(darkest, -25) << "a dark edge";
    EXPECT_LT(light.X(), dark.X()) << "light on the left";
    EXPECT_LT(light.Y(), dark.Y()) << "light on the top (rows from the top)";
    ASSERT_GT(shadow.n, 20) << "a shadow";
    EXPECT_GT(shadow.X(), piece.X()) << "to the right";
    EXPECT_GT(shadow.Y(), piece.Y()) << "below";

    // The same piece at home: its seam is there, fainter.
    player.DragPieceTo(loose, player.Game().HomePositions().at(loose->Name()));
    h.StepSeconds(0.3f);
    ASSERT_TRUE(loose->Get<MeshRenderer>()->seated);
    const auto home = Frame("home");
    const Box at = BoxOf({loose}, false);
    float homeBrightest = 0;
    for (int y = at.y0; y < at.y1; ++y)
        for (int x = at.x0; x < at.x1; ++x)
            if (const uint8_t* p = At(home, x, y); p[0] > p[1] + 40) homeBrightest = std::max(homeBrightest, Luma(p) - base);
    EXPECT_GT(homeBrightest, 4) << "the seam still shows";
    EXPECT_LT(homeBrightest, 0.6f * brightest) << "faintly";
}

// A piece at home casts a lighter shadow, down and to the right, where its neighbours' places
// are still empty; once they lie home too it falls nowhere to be seen, whichever of them is
// drawn first (the home pieces' shadows go down before any of them).
TEST_F(RaisedPieces, APieceAtHomeCastsALighterShadowOnlyWhereNoNeighbourLies) {
    Start(12, FlatPicture(800, 600, 200, 60, 60));
    PuzzlePlayer player(h);
    GameScene& game = player.Game();
    // The loose shadow, for its strength.
    Handle first = player.PickablePanelPiece();
    player.DragPieceTo(first, {-2.0f, 0.5f, 0});
    h.StepSeconds(0.3f);
    auto darkest = [&](const std::vector<uint8_t>& with, const std::vector<uint8_t>& without, const Box& box, int& count,
                       double& cx, double& cy) {
        float most = 0;
        count = 0;
        cx = cy = 0;
        for (int y = std::max(0, box.y0 - 20); y < std::min(kHeight, box.y1 + 20); ++y)
            for (int x = std::max(0, box.x0 - 20); x < std::min(kWidth, box.x1 + 20); ++x) {
                const uint8_t* p = At(with, x, y);
                if (p[0] > p[1] + 40) continue;  // the piece's own red
                const float d = Luma(At(without, x, y)) - Luma(p);
                if (d > 3) ++count, cx += x, cy += y;
                most = std::max(most, d / std::max(Luma(At(without, x, y)), 1.0f));
            }
        if (count) cx /= count, cy /= count;
        return most;
    };
    int n = 0;
    double sx = 0, sy = 0;
    Box box = BoxOf({first}, false);
    auto with = Frame("shadow-loose");
    first->Get<MeshRenderer>()->enabled = false;
    auto without = Frame("shadow-loose-hidden");
    first->Get<MeshRenderer>()->enabled = true;
    const float loose = darkest(with, without, box, n, sx, sy);
    ASSERT_GT(n, 20);

    // Alone at home: its shadow shows on the empty board beside it, lighter.
    player.DragPieceTo(first, game.HomePositions().at(first->Name()));
    h.StepSeconds(0.3f);
    ASSERT_TRUE(first->Get<MeshRenderer>()->seated);
    box = BoxOf({first}, false);
    with = Frame("shadow-home-alone");
    first->Get<MeshRenderer>()->enabled = false;
    without = Frame("shadow-home-alone-hidden");
    first->Get<MeshRenderer>()->enabled = true;
    const float home = darkest(with, without, box, n, sx, sy);
    ASSERT_GT(n, 10) << "a shadow at home";
    EXPECT_LT(home, 0.8f * loose) << "lighter than a loose piece's";
    const Vec2 centre = h.ScreenOf(first->Position());
    EXPECT_GT(sx, centre.x) << "to the right";
    EXPECT_GT(sy, kHeight - centre.y) << "below";

    // Every piece home: whatever differs with this piece shown lies on it or within its edge's
    // reach (the seated edge, a pixel over its neighbours), never in a shadow on them.
    for (const Handle& piece : game.Pieces()) {
        piece->SetLocalScale(Vec3(1));
        piece->SetPosition(game.HomePositions().at(piece->Name()));
    }
    h.StepSeconds(0.1f);
    // Those whose neighbours all lie home (or whose shadow would fall on them) cast none to draw.
    const auto unseen = std::count_if(game.Pieces().begin(), game.Pieces().end(),
                                      [](const Handle& p) { return !p->Get<MeshRenderer>()->shadow; });
    EXPECT_EQ(unseen, 6) << "of 12: all but the right column and the bottom row";
    const Box board = BoxOf(game.Pieces(), false);
    for (const Handle& piece : game.Pieces()) {
        ASSERT_TRUE(piece->Get<MeshRenderer>()->seated) << piece->Name();
        const std::vector<Vec2>& outline = piece->Get<PolygonCollider>()->points;
        std::vector<Vec2> ring;
        const Mat4 m = piece->LocalToWorld();
        for (const Vec2& p : outline) {
            const Vec2 s = h.ScreenOf(Vec3(m * Vec4(p, 0, 1)));
            ring.push_back({s.x, static_cast<float>(kHeight) - s.y});  // rows from the top
        }
        with = Frame("home-all");
        piece->Get<MeshRenderer>()->enabled = false;
        without = Frame("home-all-hidden");
        piece->Get<MeshRenderer>()->enabled = true;
        int stray = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t *a = At(with, x, y), *b = At(without, x, y);
                if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
                const Vec2 q(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                bool inside = false;
                float near = 1e9f;
                for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
                    if ((ring[i].y > q.y) != (ring[j].y > q.y) &&
                        q.x < ring[j].x + (q.y - ring[j].y) * (ring[i].x - ring[j].x) / (ring[i].y - ring[j].y))
                        inside = !inside;
                    const Vec2 e = ring[i] - ring[j];
                    const float t = std::clamp(glm::dot(q - ring[j], e) / std::max(glm::dot(e, e), 1e-9f), 0.0f, 1.0f);
                    near = std::min(near, glm::length(q - ring[j] - t * e));
                }
                // Its own pixels, its edge's reach; or the board's edge, where no neighbour lies.
                const bool ownOrEdge = inside || near < 2.0f;
                const bool offBoard = x < board.x0 || x >= board.x1 || y < board.y0 || y >= board.y1;
                if (!ownOrEdge && !offBoard) ++stray;
            }
        EXPECT_EQ(stray, 0) << piece->Name() << "'s shadow shows on its neighbours";
    }
}

// A grating of one-pixel stripes in the picture, shrunk in the tray to well under its pixels:
// a good filter leaves an even grey, point sampling a moiré of stripes.
TEST_F(RaisedPieces, TrayPiecesShowAFineGratingWithoutMoire) {
    Start(48, FlatPicture(400, 300, 128, 128, 128));
    const std::shared_ptr<Texture> picture = h.Object("Hint").Get<MeshRenderer>()->material.mainTexture;
    ASSERT_NE(picture, nullptr);
    const int w = picture->Width(), ht = picture->Height();
    std::vector<uint8_t> stripes(static_cast<size_t>(w) * static_cast<size_t>(ht) * 4, 255);
    for (int y = 0; y < ht; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                stripes[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + static_cast<size_t>(c)] =
                    x % 2 ? 230 : 25;
    picture->SetPixels(w, ht, std::move(stripes));
    const auto frame = Frame("tray-grating");

    int checked = 0;
    const float panelLeft = h.Logic<GameScene>().PanelLeftEdge();
    for (const Handle& piece : h.Logic<GameScene>().Pieces()) {
        const Vec2 at = h.ScreenOf(piece->Position());
        if (piece->Position().x < panelLeft || at.y < 100 || at.y > kHeight - 100) continue;
        // The middle of the piece (its cell's), away from its bevel and its knobs and holes.
        const Box box = BoxOf({piece}, true);
        const int half = std::min(box.x1 - box.x0, box.y1 - box.y0) / 10;
        const int cx = static_cast<int>(at.x), cy = kHeight - 1 - static_cast<int>(at.y);
        float lo = 255, hi = 0;
        for (int y = cy - half; y <= cy + half; ++y)
            for (int x = cx - half; x <= cx + half; ++x) {
                const float l = Luma(At(frame, x, y));
                lo = std::min(lo, l), hi = std::max(hi, l);
            }
        EXPECT_LT(hi - lo, 16) << piece->Name() << " at " << cx << "," << cy << " box " << box.x0 << "," << box.y0 << "-" << box.x1 << "," << box.y1;
        EXPECT_NEAR((hi + lo) / 2, 127.5f, 12) << piece->Name() << ": the stripes' mean";
        ++checked;
    }
    EXPECT_GE(checked, 4);
}

}  // namespace

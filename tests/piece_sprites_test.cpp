// Pieces drawn from cached sprites look as if drawn mesh by mesh: the puzzle drawn offscreen both
// ways, pixel by pixel. With JIGSAW_SNAPSHOT_DIR set the frames are also saved as PNG files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/render/MeshRenderer.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteCache.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"
#include "support/GameHarness.h"
#include "support/PuzzlePlayer.h"

using namespace eng;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
// The channels of one pixel may differ by this much: a colour multiplied once per vertex in
// the mesh, twice (into the sprite, then by the material) from a sprite, each rounded.
constexpr int kRounding = 2;
// And a few pixels a piece at most by more: SDL's software rasteriser (the offscreen backend's)
// does not always cover the very same rim pixels of a triangle drawn at another place, and an
// outline smooth at the largest size has a few hundred rim triangles.
constexpr size_t kRimPixelsPerPiece = 3;

struct Difference {
    size_t pixels = 0;  // differing by more than kRounding in some channel
    int largest = 0;
};

Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    Difference d;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a[i + c] - b[i + c]));
        d.largest = std::max(d.largest, worst);
        d.pixels += worst > kRounding ? 1 : 0;
    }
    return d;
}

class PieceSprites : public ::testing::Test {
protected:
    void SetUp() override {
        backend = SdlRenderBackend::Offscreen(kWidth, kHeight);
        ASSERT_NE(backend, nullptr);
        h.CachePicture(48);
        h.Load("GameScene");
        h.Step();
        // Meshes drawn into sprites, not raised ones made on the CPU (raised_pieces_test.cpp):
        // these look as the mesh does.
        for (const Handle& piece : h.Logic<GameScene>().Pieces())
            if (auto* r = piece->Get<MeshRenderer>()) r->raised = false;
        // The clock would change between the frames compared.
        h.Object("TimeLabel").Get<TextLabel>()->enabled = false;
    }
    void TearDown() override { h.Engine().SetBackend(nullptr); }

    void SetSprites(bool on) {
        for (const Handle& piece : h.Logic<GameScene>().Pieces())
            if (auto* r = piece->Get<MeshRenderer>()) r->sprite = on;
    }
    // A frame drawn, as pixels, after `steps` (frames drawn, sprites made and reused); the clock
    // stands still for it, so that nothing moving by itself has moved on when it is drawn again.
    std::vector<uint8_t> Frame(const std::string& name, const std::function<void()>& steps = {}) {
        h.Engine().SetBackend(backend.get());
        if (steps) steps();
        h.Engine().RequestRedraw();
        h.Step(1, 0);
        h.Engine().SetBackend(nullptr);
        if (const char* dir = std::getenv("JIGSAW_SNAPSHOT_DIR")) backend->SavePng(std::string(dir) + "/" + name + ".png");
        return backend->ReadPixels();
    }
    GameHarness h{kWidth, kHeight};
    std::unique_ptr<SdlRenderBackend> backend;
};

void ExpectAlike(const Difference& d, size_t pieces) {
    EXPECT_LE(d.pixels, kRimPixelsPerPiece * pieces) << "largest difference " << d.largest;
}

size_t PiecesOnScreen(GameHarness& h) {
    size_t count = 0;
    for (const Handle& piece : h.Logic<GameScene>().Pieces()) {
        const Vec2 at = h.ScreenOf(piece->Position());
        count += at.x > 0 && at.x < kWidth && at.y > 0 && at.y < kHeight ? 1 : 0;
    }
    return count;
}

TEST_F(PieceSprites, TheTrayAndTheBoardLookAsIfDrawnMeshByMesh) {
    PuzzlePlayer player(h);
    for (int i = 0; i < 6; ++i) {
        Handle next = player.PickablePanelPiece();
        player.DragPieceTo(next, h.Logic<GameScene>().HomePositions().at(next->Name()));
        h.StepSeconds(0.3f);
    }
    Handle loose = player.PickablePanelPiece();
    player.DragPieceTo(loose, {-2.3f, 0.7f, 0});  // left on the board, away from home
    h.StepSeconds(0.3f);
    Handle held = player.PickablePanelPiece();
    h.PointerDown(h.ScreenOf(held->Position()));
    h.Step();
    h.PointerMove(h.ScreenOf({-1.2f, -1.5f, 0}));
    h.Step(12);
    ASSERT_TRUE(held->Get<MeshRenderer>()->shadow) << "the piece in the hand casts its shadow";

    const auto sprites = Frame("sprites");
    SetSprites(false);
    const auto meshes = Frame("meshes");
    ExpectAlike(Compare(sprites, meshes), PiecesOnScreen(h));
}

// Sprites made once and then moved: by whole pixels (the piece in the hand follows the pointer,
// the tray scrolls by whole pixels at this size) they land pixel for pixel.
TEST_F(PieceSprites, MovedSpritesStayTrueToTheMeshes) {
    PuzzlePlayer player(h);
    Handle held = player.PickablePanelPiece();
    const Vec2 from = h.ScreenOf(held->Position());
    h.PointerDown(from);
    h.Step();
    h.PointerMove(from + Vec2(-400, -40));
    h.Step(12);
    const auto dragged = Frame("dragged", [&] {
        for (int i = 1; i <= 8; ++i) {
            h.PointerMove(from + Vec2(-400 - 7 * i, -40 + 3 * i));
            h.Step();
        }
    });
    SetSprites(false);
    ExpectAlike(Compare(dragged, Frame("dragged-meshes")), PiecesOnScreen(h));
    h.PointerUp(from + Vec2(-456, -16));
    h.StepSeconds(0.5f);

    SetSprites(true);
    const Vec2 overTray = h.ScreenOf({h.Logic<GameScene>().PanelColumnX(), 0, 0});
    h.PointerMove(overTray);
    const auto scrolled = Frame("scrolled", [&] {
        for (int i = 0; i < 5; ++i) {
            h.Wheel(-0.5f);
            h.Step();
        }
    });
    SetSprites(false);
    ExpectAlike(Compare(scrolled, Frame("scrolled-meshes")), PiecesOnScreen(h));

    // A piece on the board moved by fractions of a pixel: its sprite goes to the nearest whole
    // pixel, so it stays put for a third of a pixel and moves by one for seven tenths; drawn
    // again where it rests, it is made anew there, pixel for pixel the mesh.
    SetSprites(true);
    const auto before = Frame("before-nudge");
    Handle nudged;
    for (const Handle& piece : h.Logic<GameScene>().Pieces())
        if (piece->Position().x < h.Logic<GameScene>().PanelLeftEdge()) nudged = piece;
    ASSERT_TRUE(nudged);
    const Vec3 start = nudged->Position();
    const float pixel = 1 / (h.ScreenOf({1, 0, 0}).x - h.ScreenOf({0, 0, 0}).x);
    nudged->SetPosition(start + Vec3(pixel / 3, -pixel / 5, 0));
    EXPECT_EQ(Compare(before, Frame("nudged-a-third")).pixels, 0u);
    nudged->SetPosition(start + Vec3(0.7f * pixel, -0.7f * pixel, 0));
    const auto moved = Frame("nudged");
    const auto resting = Frame("nudged-resting");
    SetSprites(false);
    const auto restingMeshes = Frame("nudged-resting-meshes");
    nudged->SetPosition(start + Vec3(pixel, -pixel, 0));
    ExpectAlike(Compare(moved, Frame("moved-a-pixel-meshes")), PiecesOnScreen(h));
    ExpectAlike(Compare(resting, restingMeshes), PiecesOnScreen(h));
    EXPECT_GT(Compare(moved, resting).pixels, 0u);
}

// The picture is decoded anew when the window grows: the sprites show the new pixels.
TEST_F(PieceSprites, ANewVersionOfThePictureMakesTheSpritesAgain) {
    Frame("before");
    const std::shared_ptr<Texture> picture = h.Object("Hint").Get<MeshRenderer>()->material.mainTexture;
    ASSERT_NE(picture, nullptr);
    const int w = picture->Width(), ht = picture->Height();
    std::vector<uint8_t> blue(static_cast<size_t>(w) * ht * 4, 0);
    for (size_t i = 2; i < blue.size(); i += 4) blue[i] = blue[i + 1] = 255;
    picture->SetPixels(w, ht, std::move(blue));
    const auto sprites = Frame("new-picture");
    SetSprites(false);
    ExpectAlike(Compare(sprites, Frame("new-picture-meshes")), PiecesOnScreen(h));
}

// A window of another size shows the pieces at another scale: the sprites are made again for
// it, in an atlas of its size, and still look as the meshes would.
TEST_F(PieceSprites, AnotherWindowSizeMakesTheSpritesAgainAtItsScale) {
    Frame("at-1280x720");
    const uint64_t firstAtlas = backend->SpriteAtlasId();
    ASSERT_NE(firstAtlas, 0u) << "the sprites have an atlas";
    backend = SdlRenderBackend::Offscreen(800, 480);
    ASSERT_NE(backend, nullptr);
    const auto sprites = Frame("at-800x480");
    EXPECT_NE(backend->SpriteAtlasId(), 0u) << "an atlas for the new size";
    SetSprites(false);
    ExpectAlike(Compare(sprites, Frame("at-800x480-meshes")), PiecesOnScreen(h));
}

// Nothing moves, nothing is drawn: a sprite made is no change to show.
TEST_F(PieceSprites, AStillPuzzleDrawsNoFrameOnceTheSpritesAreMade) {
    h.Engine().SetBackend(backend.get());
    h.Step();
    ASSERT_TRUE(h.FrameDrawn());
    h.Step(3);
    EXPECT_FALSE(h.FrameDrawn());
}

TEST(SpriteAtlasTest, PlacesDoNotOverlapAndFreedOnesAreTakenAgain) {
    SpriteAtlas atlas(256, 128);
    std::vector<PixelBox> places;
    while (auto p = atlas.Allocate(60, 50)) places.push_back(*p);
    ASSERT_EQ(places.size(), 8u) << "four a row, two rows";
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_LE(places[i].x + places[i].w, 256);
        EXPECT_LE(places[i].y + places[i].h, 128);
        for (size_t j = i + 1; j < places.size(); ++j) EXPECT_TRUE(Intersection(places[i], places[j]).Empty()) << i << " " << j;
    }
    EXPECT_FALSE(atlas.Allocate(20, 29)) << "full";
    atlas.Free(places[5]);
    EXPECT_FALSE(atlas.Allocate(30, 29)) << "a place too large for a sprite a quarter its size";
    const auto again = atlas.Allocate(58, 49);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, places[5]) << "the freed place, whole";
    EXPECT_FALSE(atlas.Allocate(300, 10));
}

TEST(SpriteAtlasTest, TheAtlasMayHoldAboutTwiceTheScreensPixels) {
    struct Case {
        int screenW, screenH, atlasW, atlasH;
    };
    for (const Case& c : {Case{1280, 720, 1024, 1024}, Case{800, 480, 1024, 512}, Case{1920, 1080, 2048, 1024},
                          Case{320, 200, 512, 512}}) {
        const PixelBox limit = SpriteCache::AtlasLimit(c.screenW, c.screenH);
        EXPECT_EQ(limit.w, c.atlasW) << c.screenW << "x" << c.screenH;
        EXPECT_EQ(limit.h, c.atlasH) << c.screenW << "x" << c.screenH;
    }
}

}  // namespace

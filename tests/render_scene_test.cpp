// The puzzle scene drawn offscreen: pieces show the picture, the panel reads as
// a tray, the finish dialog comes into view. With JIGSAW_SNAPSHOT_DIR set the
// frames are also saved as PNG files to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/render/DrawList.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/SdlRenderBackend.h"
#include "puzzle/GameScene.h"
#include "support/GameHarness.h"
#include "support/PuzzlePlayer.h"

using namespace eng;

namespace {

struct Pixel {
    int r, g, b;
};

class RenderScene : public ::testing::Test {
protected:
    void SetUp() override {
        backend = SdlRenderBackend::Offscreen(1280, 720);
        ASSERT_NE(backend, nullptr);
        const char* picture = std::getenv("JIGSAW_SNAPSHOT_PICTURE");
        if (picture) {
            h.CacheOwnPicture(Pieces(), picture);
        } else {
            h.CachePicture(Pieces());
        }
        h.Load("GameScene");
        h.Step();
    }
    void TearDown() override { h.Engine().SetBackend(nullptr); }
    virtual int Pieces() { return 48; }

    Pixel At(Vec2 screen) {
        const auto px = backend->ReadPixels();
        const int x = static_cast<int>(screen.x), y = 719 - static_cast<int>(screen.y);
        const uint8_t* p = &px[(static_cast<size_t>(y) * 1280 + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Draws the next frame (drawing every frame would make the test slow).
    void Snapshot(const std::string& name) {
        h.Engine().SetBackend(backend.get());
        h.Step();
        h.Engine().SetBackend(nullptr);
        if (const char* dir = std::getenv("JIGSAW_SNAPSHOT_DIR")) backend->SavePng(std::string(dir) + "/" + name + ".png");
    }

    GameHarness h;
    std::unique_ptr<SdlRenderBackend> backend;
};

// The dialogs wait out of view; their labels are rasterised only once one comes in.
TEST_F(RenderScene, ADialogWaitingOutOfViewIsNotDrawn) {
    Snapshot("parked");
    const size_t parked = backend->CachedTextureCount();
    SceneObject& dialog = h.Object("SettingsDialog");
    const Vec3 p = dialog.Position();
    dialog.SetPosition({p.x, 0, p.z});
    Snapshot("shown");
    EXPECT_GT(backend->CachedTextureCount(), parked);
}

TEST_F(RenderScene, PiecesShowTheirPartOfThePictureAndTheFinishDialogComesIntoView) {
    PuzzlePlayer player(h);
    auto& game = player.Game();
    // A piece at home shows the picture's colour of its cell: the generated
    // picture runs red left to right and green top to bottom.
    Handle piece = player.PickablePanelPiece();
    player.DragPieceTo(piece, game.HomePositions().at(piece->Name()));
    h.StepSeconds(0.3f);
    Snapshot("start");
    ASSERT_NE(backend->DrawCallsLastFrame(), 0);
    const Vec3 home = game.HomePositions().at(piece->Name());
    const Pixel p = At(h.ScreenOf(home));
    if (!std::getenv("JIGSAW_SNAPSHOT_PICTURE")) {
        const float u = (home.x + 5.0f) / 10.0f;   // board 4 x 3 at scale 2.5, centred
        const float v = (3.75f - home.y) / 7.5f;
        EXPECT_NEAR(p.r, 255 * u, 40) << piece->Name();
        EXPECT_NEAR(p.g, 255 * v, 40) << piece->Name();
    }

    // Mid-game: half the pieces home, one lifted in the hand.
    for (int i = 0; i < 20; ++i) {
        Handle next = player.PickablePanelPiece();
        if (!next) break;
        player.DragPieceTo(next, game.HomePositions().at(next->Name()));
        h.StepSeconds(0.2f);
    }
    Handle held = player.PickablePanelPiece();
    h.PointerDown(h.ScreenOf(held->Position()));
    h.Step();
    h.PointerMove(h.ScreenOf({-6.2f, -2.5f, 0}));
    h.Step(12);
    Snapshot("mid");
    EXPECT_GE(backend->DrawCallsLastFrame(), 1);
    player.DragPieceTo(held, game.HomePositions().at(held->Name()));
    h.StepSeconds(0.3f);

    ASSERT_TRUE(player.Solve());
    h.StepSeconds(2.5f);
    Snapshot("finish");
    const Pixel dialog = At({500, 300});
    EXPECT_LT(dialog.r + dialog.g + dialog.b, 3 * 80) << "the dark dialog covers the board's middle";
}

TEST_F(RenderScene, TheStillBackdropComesFromOneCachedLayerAndLooksAsIfDrawnMeshByMesh) {
    h.Logic<GameScene>().Pause();  // the clock's label stays the same from frame to frame
    h.Step();
    Snapshot("layered");
    const int composing = backend->DrawCallsLastFrame();
    const auto layered = backend->ReadPixels();
    Snapshot("layer-reused");
    EXPECT_LT(backend->DrawCallsLastFrame(), composing) << "the second frame copies the layer";
    EXPECT_EQ(backend->ReadPixels(), layered);

    h.World().Visit([](SceneObject& o) {
        if (auto* r = o.Get<MeshRenderer>()) r->staticLayer = false;
    });
    Snapshot("unlayered");
    const auto direct = backend->ReadPixels();
    ASSERT_EQ(direct.size(), layered.size());
    size_t differing = 0;
    for (size_t i = 0; i < direct.size(); ++i) differing += std::abs(direct[i] - layered[i]) > 2 ? 1 : 0;
    EXPECT_EQ(differing, 0u);
}

// The background, the substrate and the tray live on in the layer alone; when the hint turns
// the layer over, they are read again and it looks as before.
TEST_F(RenderScene, TheBackdropsPicturesAreKeptOnlyInTheLayerAndReadAgainForANewOne) {
    h.Logic<GameScene>().Pause();
    h.Step();
    Snapshot("hint-shown");
    const auto shown = backend->ReadPixels();
    const std::shared_ptr<Texture> background = h.Object("Background").Get<MeshRenderer>()->material.mainTexture;
    ASSERT_NE(background, nullptr);
    EXPECT_FALSE(backend->HoldsCopyOf(*background));
    const std::shared_ptr<Texture> picture = h.Object("Hint").Get<MeshRenderer>()->material.mainTexture;
    EXPECT_FALSE(backend->HoldsCopyOf(*picture)) << "the hint drew it into the layer, the pieces' sprites come from its pixels";
    EXPECT_FALSE(picture->Pixels().empty()) << "which the picture keeps";

    h.Logic<GameScene>().Hint();
    Snapshot("hint-hidden");
    EXPECT_NE(backend->ReadPixels(), shown);
    h.Logic<GameScene>().Hint();
    Snapshot("hint-shown-again");
    EXPECT_EQ(backend->ReadPixels(), shown);
    EXPECT_FALSE(backend->HoldsCopyOf(*background));
}

// What the puzzle holds beyond its picture, the backdrop's layer and the sprites' atlas, goes with
// it: the menu after it holds neither.
TEST_F(RenderScene, LeavingThePuzzleGivesUpItsLayerAndItsAtlas) {
    Snapshot("puzzle");
    ASSERT_TRUE(backend->HoldsLayer());
    ASSERT_NE(backend->SpriteAtlasId(), 0u);

    h.Load("MainScene");
    for (int i = 0; i < 4; ++i) Snapshot("menu");
    EXPECT_FALSE(backend->HoldsLayer()) << "the menu draws no cached layer";
    EXPECT_EQ(backend->SpriteAtlasId(), 0u) << "nor any sprite";

    h.Load("GameScene");
    Snapshot("puzzle-again");
    EXPECT_TRUE(backend->HoldsLayer()) << "made again for the puzzle";
    EXPECT_NE(backend->SpriteAtlasId(), 0u);
}

}  // namespace

namespace {

// Draws through another backend but cannot say where a label goes, so the scene renderer draws
// the interface strictly item by item: the picture batched shapes must match.
class ItemByItem : public RenderBackend {
public:
    explicit ItemByItem(RenderBackend& inner) : inner(inner) {}
    int Width() const override { return inner.Width(); }
    int Height() const override { return inner.Height(); }
    void Begin(Color clear) override { inner.Begin(clear); }
    void DrawTriangles(const Texture* texture, std::span<const Vertex2D> vertices, std::span<const int> indices) override {
        inner.DrawTriangles(texture, vertices, indices);
    }
    void DrawText(const TextDraw& text) override { inner.DrawText(text); }
    void SetClip(const Rect& rect) override { inner.SetClip(rect); }
    bool DrawCachedLayer(uint64_t key) override { return inner.DrawCachedLayer(key); }
    bool BeginLayer(uint64_t key) override { return inner.BeginLayer(key); }
    void EndLayer() override { inner.EndLayer(); }
    uint64_t MakeSpriteAtlas(int width, int height) override { return inner.MakeSpriteAtlas(width, height); }
    uint64_t SpriteAtlasId() const override { return inner.SpriteAtlasId(); }
    bool BeginSprite(const PixelBox& region) override { return inner.BeginSprite(region); }
    void EndSprite() override { inner.EndSprite(); }
    void DrawSprite(const SpriteDraw& sprite) override { inner.DrawSprite(sprite); }
    bool WriteSprite(const PixelBox& region, std::span<const uint8_t> rgba) override { return inner.WriteSprite(region, rgba); }
    void End() override { inner.End(); }
    int DrawCallsLastFrame() const override { return inner.DrawCallsLastFrame(); }

private:
    RenderBackend& inner;
};

}  // namespace

// A piece held under the top bar while the clock runs: the bar's panel and the button faces go
// out in one batch past the labels between them, and the frame is the same pixel for pixel;
// then with the settings dialog over it all, whose panels must stay above the bar's labels.
TEST_F(RenderScene, TheInterfaceBatchedLooksAsDrawnItemByItemWithAPieceHeldUnderIt) {
    PuzzlePlayer player(h);
    Handle held = player.PickablePanelPiece();
    ASSERT_TRUE(held);
    h.PointerDown(h.ScreenOf(held->Position()));
    h.Step();
    const struct {
        Vec2 at;
        bool dialog;
    } cases[] = {{{700, 400}, false}, {{520, 670}, false}, {{300, 660}, false}, {{300, 660}, true}};
    for (const auto& [at, dialog] : cases) {
        if (dialog) {
            h.PointerUp(at);
            h.StepSeconds(0.5f);
            h.Tap({452, 668});  // the settings button
            h.StepSeconds(1.0f);
        } else {
            h.PointerMove(at);
            h.Step(3);
        }
        DrawList list;
        BuildDrawList(h.World(), 1280, 720, list);
        ASSERT_FALSE(list.ui.empty());
        SceneRenderer batched;
        batched.Draw(list, *backend);
        const auto pixels = backend->ReadPixels();
        const int batchedCalls = backend->DrawCallsLastFrame();

        auto plain = SdlRenderBackend::Offscreen(1280, 720);
        ItemByItem inOrder(*plain);
        SceneRenderer itemByItem;
        itemByItem.Draw(list, inOrder);
        EXPECT_EQ(pixels, plain->ReadPixels()) << "held at " << at.x << ", " << at.y << (dialog ? ", dialog shown" : "");
        EXPECT_LT(batchedCalls, plain->DrawCallsLastFrame()) << "held at " << at.x << ", " << at.y;
    }
}

// Batching never lifts a shape past a label it covers: a panel, the clock's label on it, then a
// shape laid over the label and one beside it (which may go out with the panel). Drawn item by
// item the label is hidden; so it must be when the shapes are batched.
TEST_F(RenderScene, AShapeLaidOverALabelStaysOverItWhenTheShapesAreBatched) {
    DrawList scene;
    BuildDrawList(h.World(), 1280, 720, scene);
    const auto label = std::find_if(scene.ui.begin(), scene.ui.end(), [&](const UiDraw& d) {
        return d.kind == UiDraw::Kind::Text && scene.Text(d.textStart, d.textLength).find(':') != std::string_view::npos;
    });
    ASSERT_NE(label, scene.ui.end()) << "the clock's label";
    UiDraw panel;
    panel.rect = {0, 600, 1280, 120};
    panel.color = {0.2f, 0.3f, 0.4f, 1};
    UiDraw cover = panel;
    cover.rect = label->rect;
    cover.color = {0.9f, 0.5f, 0.1f, 1};
    UiDraw beside = cover;
    beside.rect.x += 400;

    DrawList list;
    list.text = scene.text;
    list.ui = {panel, *label, cover, beside};
    SceneRenderer batched;
    batched.Draw(list, *backend);
    const auto pixels = backend->ReadPixels();
    auto plain = SdlRenderBackend::Offscreen(1280, 720);
    ItemByItem inOrder(*plain);
    SceneRenderer itemByItem;
    itemByItem.Draw(list, inOrder);
    EXPECT_EQ(pixels, plain->ReadPixels());
    const Pixel covered = At({label->rect.x + label->rect.w / 2, label->rect.y + label->rect.h / 2});
    EXPECT_EQ(covered.r, 230) << "the cover's colour, not the label's";
}

// The tray's arrow bars cover what scrolls under them: a piece in the tray shows only
// between the bars, and the piece in the player's hand is never cut.
#include <gtest/gtest.h>

#include <array>

#include "platform/render/MeshRenderer.h"
#include "platform/render/SdlRenderBackend.h"
#include "support/PuzzleFixture.h"

using namespace eng;

namespace {

class TrayClip : public PuzzleFixture {
  protected:
    // One backend for every frame: a picture is uploaded once and its pixels let go.
    std::unique_ptr<SdlRenderBackend> backend = SdlRenderBackend::Offscreen(1280, 720);
    void TearDown() override { h.Engine().SetBackend(nullptr); }
    std::array<int, 3> DrawnAt(Vec2 screen) {
        h.Engine().SetBackend(backend.get());
        h.Step();
        h.Engine().SetBackend(nullptr);
        const auto px = backend->ReadPixels();
        const uint8_t* p = &px[(static_cast<size_t>(719 - static_cast<int>(screen.y)) * 1280 + static_cast<size_t>(screen.x)) * 4];
        return {p[0], p[1], p[2]};
    }
};

TEST_F(TrayClip, APieceUnderTheDownBarDoesNotShowThroughIt) {
    const Vec3 bar = h.Object("ScrollDown").Position();
    Handle piece = Game().Pieces().front();
    const Vec2 at = h.ScreenOf(bar);
    piece->SetPosition({bar.x, bar.y, -1});
    const auto covered = DrawnAt(at);
    piece->SetPosition({bar.x, 0, -1});  // back between the bars
    const auto bare = DrawnAt(at);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(covered[i], bare[i], 2) << "the piece shows through the bar";
}

TEST_F(TrayClip, ThePieceInTheHandIsNeverCut) {
    Handle piece = Grab();
    h.Step();
    EXPECT_EQ(piece->Get<MeshRenderer>()->clip.w, 0);
    for (const Handle& other : Game().Pieces()) {
        if (other == piece) continue;
        EXPECT_GT(other->Get<MeshRenderer>()->clip.w, 0) << other->Name();
    }
}

}  // namespace

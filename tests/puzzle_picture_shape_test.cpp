// Pictures keep their shape: the board, its pieces and the hint show the picture
// cropped around its centre to the board's aspect, and the menu's thumbnail shows
// the same crop, so what the player picks is what they get.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/render/MeshRenderer.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/render/Shapes.h"
#include "platform/ui/RectTransform.h"
#include "puzzle/GameScene.h"
#include "support/GameHarness.h"
#include "support/MenuFixture.h"

using namespace eng;

namespace {

constexpr float BOARD_ASPECT = 4.0f / 3.0f;  // every board template is four cells by three

struct PictureSize {
    int width, height;
};

class PictureShape : public ::testing::TestWithParam<PictureSize> {};

// The picture is cut to the board's aspect when it is made for the board: every material shows
// all of it, and it has the board's shape.
TEST_P(PictureShape, BoardPiecesAndHintShowTheCentreCroppedToTheBoard) {
    GameHarness h;
    h.CachePicture(12, GetParam().width, GetParam().height);
    h.Load("GameScene");
    h.Step();
    std::vector<const Material*> materials;
    for (const Handle& piece : h.Logic<GameScene>().Pieces()) materials.push_back(&piece->Get<MeshRenderer>()->material);
    materials.push_back(&h.Object("Hint").Get<MeshRenderer>()->material);
    for (const Material* m : materials) {
        ASSERT_NE(m->mainTexture, nullptr);
        EXPECT_NEAR(static_cast<float>(m->mainTexture->Width()) / static_cast<float>(m->mainTexture->Height()),
                    BOARD_ASPECT, 0.01f);
        EXPECT_EQ(m->uvMin, Vec2(0, 0));
        EXPECT_EQ(m->uvMax, Vec2(1, 1));
    }
    // Centred: the gradient's middle is the picture's middle.
    const Texture& t = *materials.back()->mainTexture;
    const size_t middle = (static_cast<size_t>(t.Height() / 2) * static_cast<size_t>(t.Width()) + static_cast<size_t>(t.Width() / 2)) * 4;
    ASSERT_FALSE(t.Pixels().empty());
    // Within a step of the gradient (an 8x8 one has steps of 32).
    const int step = 255 / std::min(GetParam().width, GetParam().height) + 4;
    EXPECT_NEAR(t.Pixels()[middle], 127, step) << "across";
    EXPECT_NEAR(t.Pixels()[middle + 1], 127, step) << "up and down";
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureShape,
                         ::testing::Values(PictureSize{1920, 1080}, PictureSize{400, 300}, PictureSize{300, 400},
                                           PictureSize{4000, 500}, PictureSize{200, 3000}, PictureSize{8, 8}),
                         [](const auto& test) {
                             return std::to_string(test.param.width) + "x" + std::to_string(test.param.height);
                         });

// A 16:9 picture whose outer eighths are red and the rest green: on the finished
// board not a pixel of red shows, and nothing is squashed off the top or bottom.
TEST(PictureShapeDrawn, AWidePictureLosesItsSidesNotItsRoundness) {
    GameHarness h;
    constexpr int W = 1600, H = 900;
    Image picture{W, H, std::vector<uint8_t>(static_cast<size_t>(W) * H * 4, 255)};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t* p = &picture.rgba[(static_cast<size_t>(y) * W + x) * 4];
            const bool side = x < W / 8 || x >= W - W / 8;
            p[0] = side ? 230 : 20;
            p[1] = side ? 20 : 200;
            p[2] = 20;
        }
    h.CachePicture(12, picture);
    h.Load("GameScene");
    h.Step();
    GameScene& game = h.Logic<GameScene>();
    for (const Handle& piece : game.Pieces()) {
        piece->SetLocalScale(Vec3(1));
        piece->SetPosition(game.HomePositions().at(piece->Name()));
    }
    auto backend = SdlRenderBackend::Offscreen(1280, 720);
    ASSERT_NE(backend, nullptr);
    h.Engine().SetBackend(backend.get());
    h.Step();
    h.Engine().SetBackend(nullptr);
    const auto pixels = backend->ReadPixels();
    // The board at scale 1.5 spans 6 x 4.5 world units around the origin; look just inside it.
    const Vec2 left = h.ScreenOf({-2.9f, 0, -1}), right = h.ScreenOf({2.9f, 0, -1});
    const Vec2 top = h.ScreenOf({0, 2.15f, -1}), bottom = h.ScreenOf({0, -2.15f, -1});
    int red = 0, green = 0;
    const auto look = [&](Vec2 at) {
        const uint8_t* p = &pixels[(static_cast<size_t>(719 - static_cast<int>(at.y)) * 1280 + static_cast<int>(at.x)) * 4];
        if (p[0] > p[1]) ++red;
        if (p[1] > p[0]) ++green;
    };
    for (float x = left.x; x <= right.x; x += 4) look({x, left.y});
    for (float y = bottom.y; y <= top.y; y += 4) look({left.x + 2, y});
    EXPECT_EQ(red, 0);
    EXPECT_GT(green, 100);
}

// The menu's thumbnail crops the picture to the board's aspect too, so the board
// shows exactly what the thumbnail showed.
class ThumbnailCrop : public MenuFixture {};

TEST_F(ThumbnailCrop, TheBoardShowsWhatTheThumbnailShowed) {
    AddPicture(1, "wide.jpg", 640, 360);
    StartMenu();
    ASSERT_TRUE(Settle());
    SceneObject* thumb = Thumb(0);
    ASSERT_NE(thumb, nullptr);
    const Vec2 cell = thumb->Get<RectTransform>()->Size();
    Vec2 thumbMin, thumbMax;
    CoverCrop(640.0f / 360.0f, cell.x / cell.y, thumbMin, thumbMax);
    Vec2 boardMin, boardMax;
    CoverCrop(640.0f / 360.0f, BOARD_ASPECT, boardMin, boardMax);
    EXPECT_NEAR(boardMin.x, thumbMin.x, 2e-3f);
    EXPECT_NEAR(boardMax.x, thumbMax.x, 2e-3f);
    EXPECT_NEAR(boardMin.y, thumbMin.y, 2e-3f);
    EXPECT_NEAR(boardMax.y, thumbMax.y, 2e-3f);

    // The board's picture is that crop: the gradient's red runs from its left edge to its right.
    PlayAt("Size 12");
    const Texture& t = *h.Object("Hint").Get<MeshRenderer>()->material.mainTexture;
    ASSERT_FALSE(t.Pixels().empty());
    const size_t row = static_cast<size_t>(t.Height() / 2) * static_cast<size_t>(t.Width()) * 4;
    EXPECT_NEAR(t.Pixels()[row] / 255.0f, boardMin.x, 0.02f);
    EXPECT_NEAR(t.Pixels()[row + (static_cast<size_t>(t.Width()) - 1) * 4] / 255.0f, boardMax.x, 0.02f);
}

}  // namespace

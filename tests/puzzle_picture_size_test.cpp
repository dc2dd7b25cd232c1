// The puzzle's picture is resampled to the board's exact pixels on the screen, whatever the
// photo's size: each of its pixels is one of the board's, at every window size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/render/MeshRenderer.h"
#include "puzzle/GameScene.h"
#include "support/GameHarness.h"

using namespace eng;

namespace {

struct SizeCase {
    int screenWidth, screenHeight, pieces;
    int pictureWidth, pictureHeight;  // the board's pixels
};

class PictureSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PictureSize, TheBoardsPictureHasTheBoardsPixels) {
    const SizeCase c = GetParam();
    GameHarness h(c.screenWidth, c.screenHeight);
    h.CachePicture(c.pieces, 1920, 1080);
    h.Load("GameScene");
    h.Step();
    const MeshRenderer& hint = *h.Object("Hint").Get<MeshRenderer>();
    const std::shared_ptr<Texture>& picture = hint.material.mainTexture;
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), c.pictureWidth);
    EXPECT_EQ(picture->Height(), c.pictureHeight);
    for (const Handle& piece : h.Logic<GameScene>().Pieces())
        EXPECT_EQ(piece->Get<MeshRenderer>()->material.mainTexture, picture) << "one copy for the board and the hint";

    // The whole picture is the board, pixel for pixel.
    const Bounds bounds = hint.WorldBounds();
    const Vec2 low = h.ScreenOf(bounds.min), high = h.ScreenOf(bounds.max);
    EXPECT_NEAR(static_cast<float>(picture->Width()), std::abs(high.x - low.x), 0.5f);
    EXPECT_NEAR(static_cast<float>(picture->Height()), std::abs(high.y - low.y), 0.5f);
    EXPECT_EQ(hint.material.uvMin, Vec2(0, 0));
    EXPECT_EQ(hint.material.uvMax, Vec2(1, 1));
}

INSTANTIATE_TEST_SUITE_P(Screens, PictureSize,
                         ::testing::Values(SizeCase{1280, 720, 108, 717, 538}, SizeCase{800, 480, 108, 478, 359},
                                           SizeCase{1280, 720, 12, 432, 324}, SizeCase{2560, 1440, 108, 1434, 1076}),
                         [](const auto& test) {
                             const SizeCase& c = test.param;
                             return std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight) + "_" +
                                    std::to_string(c.pieces) + "pieces";
                         });

// A window of another size after the start: the board is drawn at another size and its picture
// is made again at its new pixels, the same texture for the pieces and the hint, larger or smaller.
TEST(PictureSizeAfterResize, AnotherWindowSizeGetsThePictureAtItsBoardsPixelsAgain) {
    GameHarness h(1280, 720);
    h.CachePicture(108, 1920, 1080);
    h.Load("GameScene");
    h.Step();
    const std::shared_ptr<Texture> picture = h.Object("Hint").Get<MeshRenderer>()->material.mainTexture;
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->Height(), 538);
    struct Step {
        int screenWidth, screenHeight, width, height;
    };
    for (const Step& s : {Step{1280, 700, 697, 523}, Step{1920, 1080, 1076, 807}, Step{2560, 1440, 1434, 1076},
                          Step{3840, 2160, 2151, 1614}}) {
        const uint64_t version = picture->Version();
        h.Engine().SetScreenSize(s.screenWidth, s.screenHeight);
        h.Step();
        EXPECT_EQ(h.Object("Hint").Get<MeshRenderer>()->material.mainTexture, picture);
        EXPECT_EQ(h.Logic<GameScene>().Pieces().front()->Get<MeshRenderer>()->material.mainTexture, picture);
        EXPECT_GT(picture->Version(), version) << s.screenWidth << "x" << s.screenHeight;
        EXPECT_EQ(picture->Width(), s.width) << s.screenWidth << "x" << s.screenHeight;
        EXPECT_EQ(picture->Height(), s.height) << s.screenWidth << "x" << s.screenHeight;
    }
    const uint64_t same = picture->Version();
    h.Step(3);
    EXPECT_EQ(picture->Version(), same) << "made once for a size";
}

}  // namespace

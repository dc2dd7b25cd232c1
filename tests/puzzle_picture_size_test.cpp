// The puzzle's picture is decoded only as large as the board is drawn: a 1920x1080 photo on a
// 720-pixel-high screen needs half of itself, a quarter of the memory, and still covers the
// board pixel for pixel; on a screen large enough it decodes whole.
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
    int pictureWidth, pictureHeight;  // as decoded for the board
};

class PictureSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PictureSize, TheBoardsPictureIsNoLargerThanTheBoardNeeds) {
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

    // The part of the picture the board shows has at least as many pixels as the board on the screen.
    const Bounds bounds = hint.WorldBounds();
    const Vec2 low = h.ScreenOf(bounds.min), high = h.ScreenOf(bounds.max);
    const float boardWidth = std::abs(high.x - low.x), boardHeight = std::abs(high.y - low.y);
    const Vec2 shown = hint.material.uvMax - hint.material.uvMin;
    EXPECT_GE(shown.x * static_cast<float>(picture->Width()), boardWidth - 1);
    EXPECT_GE(shown.y * static_cast<float>(picture->Height()), boardHeight - 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, PictureSize,
                         ::testing::Values(SizeCase{1280, 720, 108, 960, 540}, SizeCase{800, 480, 108, 720, 405},
                                           SizeCase{1280, 720, 12, 720, 405}, SizeCase{2560, 1440, 108, 1920, 1080}),
                         [](const auto& test) {
                             const SizeCase& c = test.param;
                             return std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight) + "_" +
                                    std::to_string(c.pieces) + "pieces";
                         });

// A window made larger after the start: the board grows on the screen and its picture is
// decoded again as large as it now needs, the same texture for the pieces and the hint.
TEST(PictureSizeAfterResize, AGrownWindowGetsThePictureAsLargeAsItsBoardNow) {
    GameHarness h(1280, 720);
    h.CachePicture(108, 1920, 1080);
    h.Load("GameScene");
    h.Step();
    const std::shared_ptr<Texture> picture = h.Object("Hint").Get<MeshRenderer>()->material.mainTexture;
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->Height(), 540);
    const uint64_t version = picture->Version();

    h.Engine().SetScreenSize(1280, 700);
    h.Step();
    EXPECT_EQ(picture->Version(), version) << "smaller: the copy still covers the board";

    h.Engine().SetScreenSize(1920, 1080);
    h.Step();
    EXPECT_EQ(h.Object("Hint").Get<MeshRenderer>()->material.mainTexture, picture);
    EXPECT_EQ(picture->Width(), 1440) << "3/4 of it covers the 807-pixel-high board";
    EXPECT_EQ(picture->Height(), 810);
    EXPECT_EQ(h.Logic<GameScene>().Pieces().front()->Get<MeshRenderer>()->material.mainTexture, picture);

    h.Engine().SetScreenSize(2560, 1440);
    h.Step();
    EXPECT_EQ(picture->Width(), 1920);
    EXPECT_EQ(picture->Height(), 1080);
    const uint64_t whole = picture->Version();
    h.Engine().SetScreenSize(3840, 2160);
    h.Step();
    EXPECT_EQ(picture->Version(), whole) << "the whole picture is all there is";
}

}  // namespace

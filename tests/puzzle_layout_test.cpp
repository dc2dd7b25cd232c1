// The puzzle's layout at the window sizes players have: the board's frame stands
// clear of the top bar and inside the view, for every piece count.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/MeshRenderer.h"
#include "platform/ui/UiTree.h"
#include "puzzle/GameScene.h"
#include "support/GameHarness.h"

using namespace eng;

namespace {

// Loads the puzzle at several window sizes and piece counts and compares the board frame's edges,
// projected to screen pixels, with the top bar and the bottom of the view. Screen y grows upwards,
// so the frame's top must lie below the bar's lower edge. Window size and cached picture are set
// before the scene loads, because the layout is made from them.
struct LayoutCase {
    int width, height, pieces;
};

class BoardLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BoardLayout, TheFrameStandsClearOfTheTopBarAndInsideTheView) {
    const LayoutCase c = GetParam();
    GameHarness h(c.width, c.height);
    h.CachePicture(c.pieces);
    h.Load("GameScene");
    h.Step();
    // Zero stands for a bar that was not found, which the assertion after the loop catches.
    float barBottom = 0;
    for (const UiElement& e : CollectUi(h.World()))
        if (e.object->Name() == "TopBar") barBottom = e.screenRect.y;
    ASSERT_GT(barBottom, 0);
    const Bounds frame = h.Object("Substrance").Get<MeshRenderer>()->WorldBounds();
    EXPECT_LT(h.ScreenOf({0, frame.max.y, 0}).y, barBottom) << "the top bar covers the board's frame";
    // Half a pixel of slack allows for rounding in the projection.
    EXPECT_GE(h.ScreenOf({0, frame.min.y, 0}).y, -0.5f) << "the frame leaves the view at the bottom";
    // The pieces' homes lie on the frame.
    for (const auto& [name, home] : h.Logic<GameScene>().HomePositions()) {
        EXPECT_GT(home.y, frame.min.y) << name;
        EXPECT_LT(home.y, frame.max.y) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, BoardLayout,
                         ::testing::Values(LayoutCase{800, 480, 48}, LayoutCase{1280, 720, 12},
                                           LayoutCase{1366, 768, 108}, LayoutCase{2340, 1080, 48},
                                           LayoutCase{2560, 1440, 108}),
                         [](const auto& test) {
                             // Gives names such as 48At800x480, which must be unique within the
                             // suite.
                             return std::to_string(test.param.pieces) + "At" + std::to_string(test.param.width) + "x" +
                                    std::to_string(test.param.height);
                         });

}  // namespace

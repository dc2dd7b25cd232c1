// The road from the menu to a started puzzle, the way a player takes it, at the
// window sizes players have: Play, a piece count, and the puzzle comes up.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/MeshRenderer.h"
#include "puzzle/GameScene.h"
#include "support/MenuFixture.h"
#include "support/WindowSizes.h"

using namespace eng;

namespace {

class StartAtEverySize : public MenuFixture, public ::testing::WithParamInterface<WindowSize> {
  protected:
    StartAtEverySize() : MenuFixture(GetParam().width, GetParam().height) {}
};

TEST_P(StartAtEverySize, PlayThenAPieceCountStartsThePuzzle) {
    AddPicture(1, "a.jpg", 640, 360);
    StartMenu();
    ASSERT_TRUE(Settle());
    // Twice: the second start, from a menu the puzzle came back to, must work as well.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Tap("Play");
        h.StepSeconds(0.4f);
        h.Log().Clear();
        Tap("Size 12");
        h.StepSeconds(0.5f);
        ASSERT_EQ(h.World().SceneName(), "GameScene");
        h.Step();
        GameScene& game = h.Logic<GameScene>();
        ASSERT_EQ(game.Pieces().size(), 12u);
        EXPECT_NE(game.Pieces().front()->Get<MeshRenderer>()->material.mainTexture, nullptr);
        EXPECT_TRUE(h.Log().ContainsSubstring("Init(), Counter")) << "the ad scheduler counted no start";
        h.Back();
        h.Step(2);
        ASSERT_EQ(h.World().SceneName(), "MainScene");
        ASSERT_TRUE(Settle());
    }
}

INSTANTIATE_TEST_SUITE_P(Window, StartAtEverySize,
                         ::testing::ValuesIn(kTestedWindowSizes),
                         [](const auto& test) { return WindowSizeName(test.param); });

}  // namespace

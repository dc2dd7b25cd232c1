// A whole game played through the pointer, and the finish with its best times.
#include <gtest/gtest.h>

#include "config/StoredKeys.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"
#include "support/FinishedBoard.h"
#include "support/GameHarness.h"
#include "support/PuzzlePlayer.h"

using namespace eng;

namespace {

std::string Message(GameHarness& h) { return h.Object("TimeMessage").Get<TextLabel>()->text; }

// Waits until the finish dialog has slid in.
void WaitForFinish(GameHarness& h) { h.StepSeconds(2.0f); }

TEST(PuzzlePlay, ScriptedPlayerSolvesTwelvePiecesAndSecondSlowerGameKeepsTheBest) {
    GameHarness h;
    const std::string key = h.CachePicture(12);
    h.Load("GameScene");
    h.Step();
    PuzzlePlayer player(h);
    ASSERT_TRUE(player.Solve());
    GameScene& game = player.Game();
    h.StepSeconds(0.3f);  // the last count
    EXPECT_EQ(game.PiecesCollected(), 12);
    for (const Handle& piece : game.Pieces()) EXPECT_TRUE(SamePosition(piece->Position(), game.HomePositions().at(piece->Name())));
    WaitForFinish(h);
    const float firstTime = game.PlayTime();
    EXPECT_GT(firstTime, 0);
    h.Step(30);
    EXPECT_EQ(game.PlayTime(), firstTime) << "the clock stops at completion";
    EXPECT_FLOAT_EQ(Prefs::GetFloat(keys::BestTime(key, 12)), firstTime);
    EXPECT_FLOAT_EQ(h.Object("FinishDialog").Position().y, 45);
    EXPECT_EQ(Message(h), "Your time: " + GameScene::DurationText(firstTime));
    EXPECT_FALSE(h.Object("Panel").ActiveSelf());
    ExpectFinishedBoardInView(h);

    // The next game, slower: the first best stays and shows in grey.
    h.Load("GameScene");
    h.Step();
    PuzzlePlayer slower(h);
    ASSERT_TRUE(slower.Solve(1.0f));
    WaitForFinish(h);
    const float secondTime = slower.Game().PlayTime();
    EXPECT_GT(secondTime, firstTime);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(keys::BestTime(key, 12)), firstTime);
    EXPECT_EQ(Message(h), "Your time: " + GameScene::DurationText(secondTime) +
                              " <color=#BDBDBDFF>Best time: " + GameScene::DurationText(firstTime) + "</color>");
}

}  // namespace

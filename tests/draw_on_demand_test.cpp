// Frames are drawn only when what they show changes, and the engine says when the next one is
// due, so the app loop can sleep in between.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/StreamQueue.h"
#include "platform/core/Jobs.h"
#include "platform/ui/Widgets.h"
#include "support/PuzzleFixture.h"

using namespace eng;

namespace {

class DrawOnDemand : public PuzzleFixture {
protected:
    // The start's slides and counts are over, and no job is in flight (one is polled for every frame).
    void Settle() {
        Jobs::Drain();
        h.StepSeconds(1.5f);
        h.ResetDrawnFrames();
    }
    void PressPause() { h.Tap(h.ScreenOfUi("PauseButton")); }
};

TEST_F(DrawOnDemand, AStillPuzzleDrawsOnceASecondForItsClock) {
    Settle();
    h.StepSeconds(3.0f);
    EXPECT_EQ(h.DrawnFrames(), 3) << "one frame for each second the clock label shows";
    EXPECT_GT(h.SecondsUntilNextFrame(), 0.0);
    EXPECT_LE(h.SecondsUntilNextFrame(), 1.0) << "the loop wakes for the clock's next second";
}

TEST_F(DrawOnDemand, APausedPuzzleDrawsNothingAndNothingWakesIt) {
    PressPause();
    Settle();
    h.StepSeconds(2.0f);
    EXPECT_EQ(h.DrawnFrames(), 0);
    EXPECT_TRUE(std::isinf(h.SecondsUntilNextFrame()))
        << "the pause silences the music, so not even its refill wakes the loop";
}

TEST_F(DrawOnDemand, AStillPuzzleWakesForTheMusicNoMoreOftenThanForItsClock) {
    Settle();
    EXPECT_LE(h.SecondsUntilNextFrame(), StreamQueue::kRefillSeconds);
    EXPECT_LE(h.SecondsUntilNextFrame(), 1.0) << "the music's refill rides on the clock's tick";
}

TEST_F(DrawOnDemand, ALabelWhoseTextChangesDrawsOneFrame) {
    PressPause();
    Settle();
    h.Object("TimeLabel").Get<TextLabel>()->text = "12:34";
    h.Step();
    EXPECT_TRUE(h.FrameDrawn());
    h.Step();
    EXPECT_FALSE(h.FrameDrawn());
}

TEST_F(DrawOnDemand, ARunningSlideDrawsEveryFrameUntilItRests) {
    PressPause();
    Settle();
    h.Tap(h.ScreenOfUi("SettingsButton"));
    int moving = 0;
    while (h.SecondsUntilNextFrame() == 0 && moving < 120) {
        h.Step();
        ++moving;
    }
    EXPECT_GT(moving, 5) << "a 0.2 s slide takes frames";
    EXPECT_LT(moving, 120) << "the slide ends";
    EXPECT_GE(h.DrawnFrames(), moving - 1) << "each frame of it shows the dialog somewhere else";
    h.ResetDrawnFrames();
    h.StepSeconds(1.0f);
    EXPECT_EQ(h.DrawnFrames(), 0) << "at rest nothing more is drawn";
}

TEST_F(DrawOnDemand, ADragDrawsWhileThePieceMovesNotWhileItIsHeldStill) {
    Settle();
    const Handle piece = Grab();
    const Vec2 start = h.ScreenOf(piece->Position());
    h.StepSeconds(0.3f);  // the lift settles
    h.ResetDrawnFrames();
    for (int i = 1; i <= 10; ++i) {
        h.PointerMove(start - Vec2(30.0f * static_cast<float>(i), 0));
        h.Step();
        EXPECT_TRUE(h.FrameDrawn()) << "move " << i;
    }
    h.StepSeconds(0.5f);  // the panel closes the gap the piece left
    h.ResetDrawnFrames();
    h.Step(5);
    EXPECT_LE(h.DrawnFrames(), 1) << "held still, only the clock's second may draw";
    EXPECT_EQ(h.SecondsUntilNextFrame(), 0) << "a held press keeps frames coming";
}

}  // namespace

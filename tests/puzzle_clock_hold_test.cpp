// The puzzle clock counts the player's time on the puzzle only: it stands still
// while the player has paused, while a full-screen ad covers the puzzle, and
// while the window is out of sight, each reason apart from the others.
#include <gtest/gtest.h>

#include "ads/ADSManager.h"
#include "config/Endpoints.h"
#include "config/StoredKeys.h"
#include "platform/ads/ScriptedAdService.h"
#include "platform/app/AppServices.h"
#include "platform/app/Visibility.h"
#include "platform/storage/Prefs.h"
#include "puzzle/ClockHold.h"
#include "puzzle/GameScene.h"
#include "support/GameHarness.h"
#include "support/RefusedPort.h"

using namespace eng;

namespace {

TEST(ClockHoldReasons, TheClockIsHeldWhileAnyReasonHoldsIt) {
    ClockHold hold;
    EXPECT_FALSE(hold.Held());
    hold.Set(ClockHoldReason::Ad, true);
    hold.Set(ClockHoldReason::Paused, true);
    EXPECT_TRUE(hold.Holds(ClockHoldReason::Ad));
    EXPECT_FALSE(hold.Holds(ClockHoldReason::Unseen));
    hold.Set(ClockHoldReason::Ad, false);
    EXPECT_TRUE(hold.Held()) << "still paused";
    hold.Set(ClockHoldReason::Paused, false);
    EXPECT_FALSE(hold.Held());
}

class ClockBehindAnAd : public ::testing::Test {
  protected:
    void SetUp() override {
        ads::SetService(service);
        SetFeedBaseUrl(refused.BaseUrl() + "/");
        app::SetUrlOpener([](const std::string&) { return true; });
        h.Load("MainScene");  // it holds the ad scheduler
        h.Step();
        ASSERT_TRUE(service->CompleteInitialize());
        service->LastInterstitial()->FireLoaded();
        Prefs::SetInt(keys::ADS_COUNTER, 1);  // the next start is the second: an interstitial
        Prefs::Save();
        h.CachePicture(12);
        h.Load("GameScene");
        h.Step();
    }
    float Time() { return h.Logic<GameScene>().PlayTime(); }

    std::shared_ptr<ads::ScriptedAdService> service = std::make_shared<ads::ScriptedAdService>();
    RefusedPort refused;
    GameHarness h;
};

TEST_F(ClockBehindAnAd, StandsStillWhileTheAdIsUpAndGoesOnWhenItCloses) {
    ads::ScriptedInterstitial* ad = service->LastInterstitial();
    ASSERT_TRUE(ad->onScreen) << "the second start shows the interstitial";
    ad->FireOpening();
    h.Step();
    const float before = Time();
    h.StepSeconds(3.0f);
    EXPECT_FLOAT_EQ(Time(), before) << "time on the ad was counted";
    EXPECT_TRUE(h.Logic<GameScene>().ClockHolds().Holds(ClockHoldReason::Ad));

    ad->FireClosed();
    h.StepSeconds(1.0f);
    EXPECT_NEAR(Time(), before + 1.0f, 2 * GameHarness::FRAME);
}

TEST_F(ClockBehindAnAd, ClosingTheAdWhilePausedLeavesTheClockHeldTillTheResume) {
    ads::ScriptedInterstitial* ad = service->LastInterstitial();
    ad->FireOpening();
    h.Step();
    GameScene& game = h.Logic<GameScene>();
    game.Pause();
    ad->FireClosed();
    h.Step();
    const float before = Time();
    h.StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(Time(), before);
    // Out of sight after the resume: still held.
    game.Pause();
    Visibility::Set(false);
    h.StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(Time(), before);
    Visibility::Set(true);
    h.StepSeconds(1.0f);
    EXPECT_NEAR(Time(), before + 1.0f, 2 * GameHarness::FRAME);
}

}  // namespace

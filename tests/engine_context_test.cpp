/*
 * Nests one EngineContext inside another to check what a new one takes over and what it starts
 * afresh. The ad service, feed address and URL opener carry over from the surrounding context, and
 * replacing them inside ends with the inner context; clock, screen width and world start from
 * defaults.
 */
#include <gtest/gtest.h>

#include <memory>

#include "config/Endpoints.h"
#include "platform/ads/AdService.h"
#include "platform/app/AppServices.h"
#include "platform/core/EngineContext.h"

using namespace eng;

namespace {

// Does nothing; only its address matters, to tell which service is installed.
class NamedService : public ads::AdService {
public:
    void Initialize(std::function<void(const ads::InitStatus&)>) override {}
    std::shared_ptr<ads::InterstitialAd> CreateInterstitial(const std::string&) override { return nullptr; }
    std::shared_ptr<ads::BannerView> CreateBanner(const std::string&, ads::BannerSize, ads::BannerPosition) override {
        return nullptr;
    }
    std::shared_ptr<ads::RewardedAd> CreateRewarded(const std::string&) override { return nullptr; }
};

}  // namespace

TEST(EngineContext, AGameStartsWithWhatWasInstalledAroundItAndKeepsItsOwnToItself) {
    auto outer = std::make_shared<NamedService>();
    ads::SetService(outer);
    SetFeedBaseUrl("http://outer.example/");
    int opened = 0;
    // Returns true on each call made here, while the counter shows that this very opener ran.
    app::SetUrlOpener([&opened](const std::string&) { return ++opened > 0; });
    {
        EngineContext game;
        EXPECT_EQ(&ads::Service(), outer.get());
        EXPECT_EQ(FeedBaseUrl(), "http://outer.example/");
        EXPECT_TRUE(app::OpenUrl("https://example.com/"));
        EXPECT_EQ(opened, 1);

        ads::SetService(std::make_shared<NamedService>());
        SetFeedBaseUrl("http://inner.example/");
        // Were this to reach the outer context, the count would stay at 1 below.
        app::SetUrlOpener({});
        EXPECT_NE(&ads::Service(), outer.get());
    }
    EXPECT_EQ(&ads::Service(), outer.get());
    EXPECT_EQ(FeedBaseUrl(), "http://outer.example/");
    EXPECT_TRUE(app::OpenUrl("https://example.com/"));
    EXPECT_EQ(opened, 2);
}

TEST(EngineContext, AGameStartsWithItsOwnClockScreenAndWorld) {
    EngineContext& outer = EngineContext::Current();
    // Values unlike the defaults, so that inheriting them would show.
    outer.clock.now = 42;
    outer.screenWidth = 10;
    EngineContext game;
    EXPECT_EQ(&EngineContext::Current(), &game);
    EXPECT_EQ(game.clock.now, 0);
    EXPECT_EQ(game.screenWidth, 1280);
    EXPECT_EQ(game.world, nullptr);
}

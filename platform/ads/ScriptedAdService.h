#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdService.h"

namespace eng::ads {

// An advertising SDK for tests: it records what the game asks of it, and the
// test decides when each event fires (Fire* raise them at once, on the caller's thread).

class ScriptedInterstitial : public InterstitialAd {
public:
    explicit ScriptedInterstitial(std::string unit) : unitId(std::move(unit)) {}
    void Load(const AdRequest& request) override;
    bool IsLoaded() const override { return loaded && !destroyed; }
    void Show() override;
    void Destroy() override { destroyed = true; }

    void FireLoaded();
    void FireFailedToLoad(const std::string& message);
    void FireOpening();
    void FireClosed();
    void FireLeavingApplication();

    const std::string unitId;
    int loads = 0;
    int shows = 0;         // every Show call
    int shownLoaded = 0;   // Show calls that found an ad and put it on screen
    bool destroyed = false;
    bool loaded = false;
    bool onScreen = false;
};

class ScriptedBanner : public BannerView {
public:
    ScriptedBanner(std::string unit, BannerSize s, BannerPosition p)
        : unitId(std::move(unit)), size(s), position(p) {}
    void Load(const AdRequest&) override { ++loads; }
    void Show() override { ++shows; }
    void Hide() override { ++hides; }
    void Destroy() override { destroyed = true; }

    const std::string unitId;
    const BannerSize size;
    const BannerPosition position;
    int loads = 0, shows = 0, hides = 0;
    bool destroyed = false;
};

class ScriptedRewarded : public RewardedAd {
public:
    explicit ScriptedRewarded(std::string unit) : unitId(std::move(unit)) {}
    void Load(const AdRequest&) override { ++loads; }
    bool IsLoaded() const override { return loaded; }
    void Show() override { ++shows; }

    const std::string unitId;
    int loads = 0, shows = 0;
    bool loaded = false;
};

class ScriptedAdService : public AdService {
public:
    void Initialize(std::function<void(const InitStatus&)> done) override;
    AdRequest BuildDefaultRequest() override;
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, BannerSize size,
                                             BannerPosition position) override;
    std::shared_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) override;

    // Calls the completion handler of the last Initialize (false when there was none).
    bool CompleteInitialize();

    int initializeCalls = 0;
    int requestsBuilt = 0;
    std::vector<std::shared_ptr<ScriptedInterstitial>> interstitials;  // in creation order
    std::vector<std::shared_ptr<ScriptedBanner>> banners;
    std::vector<std::shared_ptr<ScriptedRewarded>> rewardeds;

    // The most recently created interstitial, or null.
    ScriptedInterstitial* LastInterstitial() const;

private:
    std::function<void(const InitStatus&)> pendingInit;
};

}  // namespace eng::ads

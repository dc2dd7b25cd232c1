#pragma once
#include <memory>
#include <string>

#include "platform/ads/AdService.h"
#include "platform/core/EngineContext.h"
#include "platform/scene/Behaviour.h"

class ADSManager;

// What lasts as long as the game rather than one manager: held by the engine context.
struct ADSManagerState {
    ADSManager* instance = nullptr;
    bool adsEnabled = true;
    bool advertisementTime = false;
};

// The one long-lived ad scheduler: counts puzzle starts and chooses, for each,
// an interstitial, the cross-promotion card or nothing. Keeps one interstitial
// requested from the advertising SDK so it is ready when the schedule asks.
class ADSManager : public eng::Behaviour {
public:
    static ADSManager* GetInstance() { return State().instance; }

    static constexpr eng::ContextFlag<ADSManagerState, &ADSManagerState::adsEnabled> ads_enabled{};
    static constexpr eng::ContextFlag<ADSManagerState, &ADSManagerState::advertisementTime> advertisementTime{};
    std::string promoPrefab;  // template of the cross-promotion card

    // Counts one puzzle start and applies the schedule.
    void Show();
    void ShowPromo();
    void Clean();

    void AdmobShowInterstitial();
    bool AdmobInterstitialLoaded();
    // A full-screen ad covers the game, from its opening to its closing.
    bool InterstitialOnScreen() const { return interstitialOnScreen; }
    void AdmobShowBanner();
    void AdmobHideBanner();
    void AdmobDestroyBanner();
    void AdmobShowRewarded();
    bool AdmobRewardedLoaded();

    void Configure(const nlohmann::json& fields) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void InitAdmob();
    void AdmobInitInterstitial();
    void AdmobInitBanner();
    void AdmobInitRewarded();

    void HandleOnInterstitialAdLoaded();
    void HandleOnInterstitialAdFailedToLoad(const std::string& message);
    void HandleOnInterstitialAdOpened();
    void HandleOnInterstitialAdClosed();
    void HandleOnInterstitialAdLeavingApplication();

    void OnBannerAdLoaded();
    void OnBannerAdFailedToLoad(const std::string& message);
    void OnBannerAdOpened();
    void OnBannerAdClosed();
    void OnBannerAdLeavingApplication();

    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const std::string& message);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const std::string& message);
    void HandleUserEarnedReward(const eng::ads::Reward& reward);
    void HandleRewardedAdClosed();

    // An SDK handler bound to this object; it does nothing once the object is gone
    // (the SDK may hold a handle longer than we do).
    template <class... A>
    auto Guarded(void (ADSManager::*handler)(A...)) {
        return [this, handler, token = std::weak_ptr<const int>(lifetime)](A... args) {
            if (token.lock()) (this->*handler)(args...);
        };
    }

    std::shared_ptr<eng::ads::BannerView> banner;
    std::shared_ptr<eng::ads::RewardedAd> rewarded;
    std::shared_ptr<eng::ads::InterstitialAd> interstitial;
    static ADSManagerState& State() { return eng::EngineContext::Current().Own<ADSManagerState>(); }
    bool interstitialOnScreen = false;
    std::shared_ptr<const int> lifetime = std::make_shared<const int>(0);
};

void RegisterADSManager();

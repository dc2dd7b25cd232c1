#include "platform/ads/AdService.h"

#include <utility>

#include "platform/core/EngineContext.h"

namespace eng::ads {

namespace {

// Stands in until a real service is installed: initialising never completes, so
// the game never creates an ad. Handles asked for anyway are inert.
class InertInterstitial : public InterstitialAd {
public:
    void Load(const AdRequest&) override {}
    bool IsLoaded() const override { return false; }
    void Show() override {}
    void Destroy() override {}
};

class InertBanner : public BannerView {
public:
    void Load(const AdRequest&) override {}
    void Show() override {}
    void Hide() override {}
    void Destroy() override {}
};

class InertRewarded : public RewardedAd {
public:
    void Load(const AdRequest&) override {}
    bool IsLoaded() const override { return false; }
    void Show() override {}
};

class NoAdService : public AdService {
public:
    void Initialize(std::function<void(const InitStatus&)>) override {}
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string&) override {
        return std::make_shared<InertInterstitial>();
    }
    std::shared_ptr<BannerView> CreateBanner(const std::string&, BannerSize, BannerPosition) override {
        return std::make_shared<InertBanner>();
    }
    std::shared_ptr<RewardedAd> CreateRewarded(const std::string&) override { return std::make_shared<InertRewarded>(); }
};

std::shared_ptr<AdService>& Installed() { return EngineContext::Current().adService; }

AdService& StandIn() {
    static NoAdService none;
    return none;
}

}  // namespace

AdService& Service() {
    const auto& installed = Installed();
    return installed ? *installed : StandIn();
}

void SetService(std::shared_ptr<AdService> service) { Installed() = std::move(service); }

void PollService() {
    // Hold a reference: a handler may install another service while it runs.
    if (const auto service = Installed()) service->Poll();
}

bool TakeBackKey() {
    const auto service = Installed();
    return service && service->TakeBackKey();
}

}  // namespace eng::ads

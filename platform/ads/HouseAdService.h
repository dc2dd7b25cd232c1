#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdService.h"

namespace eng::ads {

class HousePolled;

// The desktop's advertising SDK: house ads from our own content server.
// Interstitials come from <base>ads/interstitial.json; there are no house
// banners or rewarded ads (their loads fail). Main thread only; the service
// may be dropped with loads under way, and the handles it made outlive it safely
// (they just hear nothing more).
class HouseAdService : public AdService, public std::enable_shared_from_this<HouseAdService> {
  public:
    // The content server's address; a missing trailing "/" is added.
    explicit HouseAdService(std::string baseUrl);

    // Calls `done` from the next Poll.
    void Initialize(std::function<void(const InitStatus&)> done) override;
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, BannerSize size,
                                             BannerPosition position) override;
    std::shared_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) override;
    // Moves every live handle on and raises the events that are due.
    void Poll() override;
    // Closes the interstitial on screen, if there is one.
    bool TakeBackKey() override;

    const std::string& BaseUrl() const { return baseUrl; }

  private:
    template <class Ad>
    std::shared_ptr<Ad> Track(std::shared_ptr<Ad> ad);

    std::string baseUrl;
    std::vector<std::function<void(const InitStatus&)>> initWaiting;
    std::vector<std::weak_ptr<HousePolled>> handles;  // the game owns them; we only poll
};

}  // namespace eng::ads

#pragma once
#include "platform/ads/AdService.h"
#include "platform/ads/HouseEventQueue.h"
#include "platform/ads/HousePolled.h"

namespace eng::ads {

// Our server has no banners: every load fails ("no house banners") on the next poll.
class HouseBanner : public BannerView, public HousePolled {
  public:
    void Load(const AdRequest& request) override;
    void Show() override {}
    void Hide() override {}
    void Destroy() override;
    void Poll() override;

  private:
    HouseEventQueue queue;
    bool destroyed = false;
};

// Nor rewarded ads: loads fail ("no house rewarded ads"), and so does a show.
class HouseRewarded : public RewardedAd, public HousePolled {
  public:
    void Load(const AdRequest& request) override;
    bool IsLoaded() const override { return false; }
    void Show() override;
    void Poll() override;

  private:
    HouseEventQueue queue;
};

}  // namespace eng::ads

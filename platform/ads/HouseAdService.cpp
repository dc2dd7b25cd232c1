#include "platform/ads/HouseAdService.h"

#include <algorithm>
#include <utility>

#include "platform/ads/HouseInterstitial.h"
#include "platform/ads/HousePolled.h"
#include "platform/ads/HouseUnfilledAds.h"

namespace eng::ads {
namespace {

std::string WithTrailingSlash(std::string url) {
    if (url.empty() || url.back() != '/') url += '/';
    return url;
}

}  // namespace

HouseAdService::HouseAdService(std::string base) : baseUrl(WithTrailingSlash(std::move(base))) {}

void HouseAdService::Initialize(std::function<void(const InitStatus&)> done) {
    if (done) initWaiting.push_back(std::move(done));
}

template <class Ad>
std::shared_ptr<Ad> HouseAdService::Track(std::shared_ptr<Ad> ad) {
    handles.push_back(ad);
    return ad;
}

std::shared_ptr<InterstitialAd> HouseAdService::CreateInterstitial(const std::string& adUnitId) {
    return Track(std::make_shared<HouseInterstitial>(baseUrl, adUnitId));
}

std::shared_ptr<BannerView> HouseAdService::CreateBanner(const std::string&, BannerSize, BannerPosition) {
    return Track(std::make_shared<HouseBanner>());
}

std::shared_ptr<RewardedAd> HouseAdService::CreateRewarded(const std::string&) {
    return Track(std::make_shared<HouseRewarded>());
}

void HouseAdService::Poll() {
    // A handler may drop the service or its own handle; both live to the end of this poll.
    const auto keepService = weak_from_this().lock();
    std::vector<std::shared_ptr<HousePolled>> live;
    for (const auto& handle : handles)
        if (auto ad = handle.lock()) live.push_back(std::move(ad));
    std::erase_if(handles, [](const auto& handle) { return handle.expired(); });
    // Only the callers from before this poll: one who asks during it hears on the next.
    const auto ready = std::exchange(initWaiting, {});
    for (const auto& ad : live) ad->Poll();
    for (const auto& done : ready) done(InitStatus{});
}

bool HouseAdService::TakeBackKey() {
    for (const auto& handle : handles)
        if (auto ad = handle.lock(); ad && ad->CloseOnBack()) return true;
    return false;
}

}  // namespace eng::ads

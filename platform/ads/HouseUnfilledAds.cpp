/*
 * Answers each load, and each attempt to show a rewarded ad, with a failure queued for the next
 * Poll, so the game hears of it as it would of any failed ad.
 */
#include "platform/ads/HouseUnfilledAds.h"

namespace eng::ads {
namespace {

constexpr char NO_BANNERS[] = "no house banners";
constexpr char NO_REWARDED[] = "no house rewarded ads";

}  // namespace

void HouseBanner::Load(const AdRequest&) {
    if (destroyed) return;
    queue.Post([this] { Raise(events.onFailedToLoad, std::string(NO_BANNERS)); });
}

void HouseBanner::Destroy() {
    destroyed = true;
    queue.Clear();
}

void HouseBanner::Poll() {
    // Asked before each event, so a handler that destroys the banner silences the rest.
    queue.Flush([this] { return !destroyed; });
}

void HouseRewarded::Load(const AdRequest&) {
    queue.Post([this] { Raise(events.onFailedToLoad, std::string(NO_REWARDED)); });
}

void HouseRewarded::Show() {
    queue.Post([this] { Raise(events.onFailedToShow, std::string(NO_REWARDED)); });
}

void HouseRewarded::Poll() {
    // A rewarded ad has no Destroy, so nothing cuts a batch short.
    queue.Flush([] { return true; });
}

}  // namespace eng::ads

// Banner and rewarded ads: complete, but nothing creates either, so every public
// operation here finds no handle and does nothing.
#include <fmt/format.h>

#include "ads/ADSManager.h"
#include "config/Settings.h"
#include "platform/core/Log.h"

using namespace eng;

// Builds a bottom banner from scratch: the old view goes, the handlers are attached, and loading
// starts last so that an early event already finds its handler.
void ADSManager::AdmobInitBanner() {
    // Assigning the new handle only drops our reference to the old view, so that view is told to
    // go first.
    if (banner) banner->Destroy();
    banner = ads::Service().CreateBanner(Settings::ADMOB_ANDROID_BANNER_ID, ads::BannerSize::SmartBanner,
                                         ads::BannerPosition::Bottom);
    const ads::AdRequest request = ads::Service().BuildDefaultRequest();
    // Guarded ties each handler to the lifetime token. Once OnDestroy has reset the token, a late
    // event from the SDK ends in the wrapper and touches no member.
    banner->events.onLoaded = Guarded(&ADSManager::OnBannerAdLoaded);
    banner->events.onFailedToLoad = Guarded(&ADSManager::OnBannerAdFailedToLoad);
    banner->events.onOpening = Guarded(&ADSManager::OnBannerAdOpened);
    banner->events.onClosed = Guarded(&ADSManager::OnBannerAdClosed);
    banner->events.onLeavingApplication = Guarded(&ADSManager::OnBannerAdLeavingApplication);
    // Hidden before the load, so that a banner is seen only after AdmobShowBanner asks for it.
    banner->Hide();
    banner->Load(request);
}

void ADSManager::AdmobShowBanner() {
    // ads_enabled is read at each call, so switching ads off stops later shows but does not hide a
    // banner already up; AdmobHideBanner works whatever the flag says.
    if (banner && ads_enabled) banner->Show();
}

void ADSManager::AdmobHideBanner() {
    if (banner) banner->Hide();
}

void ADSManager::AdmobDestroyBanner() {
    if (!banner) return;
    banner->Destroy();
    // Dropping the handle turns later show, hide and destroy calls into no-ops until
    // AdmobInitBanner makes a new view.
    banner = nullptr;
}

void ADSManager::OnBannerAdLoaded() { LogInfo("HandleAdLoaded event received"); }

void ADSManager::OnBannerAdFailedToLoad(const std::string& message) {
    LogInfo("HandleFailedToReceiveAd event received with message: " + message);
}

void ADSManager::OnBannerAdOpened() { LogInfo("HandleAdOpened event received"); }

void ADSManager::OnBannerAdClosed() { LogInfo("HandleAdClosed event received"); }

void ADSManager::OnBannerAdLeavingApplication() { LogInfo("HandleAdLeavingApplication event received"); }

void ADSManager::AdmobInitRewarded() {
    // The earlier handle is simply replaced: a closed rewarded ad is spent.
    rewarded = ads::Service().CreateRewarded(Settings::ADMOB_ANDROID_REWARDED_ID);
    // The handlers belong to this one ad object, so each replacement has to be wired again before
    // its Load.
    rewarded->events.onLoaded = Guarded(&ADSManager::HandleRewardedAdLoaded);
    rewarded->events.onFailedToLoad = Guarded(&ADSManager::HandleRewardedAdFailedToLoad);
    rewarded->events.onOpening = Guarded(&ADSManager::HandleRewardedAdOpening);
    rewarded->events.onFailedToShow = Guarded(&ADSManager::HandleRewardedAdFailedToShow);
    rewarded->events.onUserEarnedReward = Guarded(&ADSManager::HandleUserEarnedReward);
    rewarded->events.onClosed = Guarded(&ADSManager::HandleRewardedAdClosed);
    rewarded->Load(ads::Service().BuildDefaultRequest());
}

void ADSManager::AdmobShowRewarded() {
    // Only the handle is checked: ads_enabled governs the banner and the interstitial, not this
    // ad.
    if (rewarded) rewarded->Show();
}

// The handle is tested first, so the answer is false, not a null access, before any rewarded ad
// exists.
bool ADSManager::AdmobRewardedLoaded() { return rewarded && rewarded->IsLoaded(); }

void ADSManager::HandleRewardedAdLoaded() { LogInfo("HandleRewardedAdLoaded event received"); }

void ADSManager::HandleRewardedAdFailedToLoad(const std::string& message) {
    LogInfo("HandleRewardedAdFailedToLoad event received with message: " + message);
}

void ADSManager::HandleRewardedAdOpening() { LogInfo("HandleRewardedAdOpening event received"); }

void ADSManager::HandleRewardedAdFailedToShow(const std::string& message) {
    LogInfo("HandleRewardedAdFailedToShow event received with message: " + message);
}

void ADSManager::HandleUserEarnedReward(const ads::Reward& reward) {
    // The reward is only logged; no game state changes here.
    LogInfo(fmt::format("HandleRewardedAdRewarded event received for {} {}", reward.amount, reward.type));
}

void ADSManager::HandleRewardedAdClosed() {
    LogInfo("HandleRewardedAdClosed event received");
    // The closed ad cannot serve again, so the next one is created and requested at once, which
    // keeps a handle in place for the following AdmobShowRewarded.
    AdmobInitRewarded();
}

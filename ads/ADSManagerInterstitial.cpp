// SDK start-up and the interstitial's life: one is always requested, and a fresh
// one is asked for as soon as the player closes the last.
#include "ads/ADSManager.h"
#include "config/Settings.h"
#include "platform/core/Log.h"

using namespace eng;

void ADSManager::InitAdmob() {
    ads::Service().Initialize([this, token = std::weak_ptr<const int>(lifetime)](const ads::InitStatus&) {
        // The callback holds a bare this, so the token has to be tested before any member is used:
        // the manager may be destroyed while the SDK is still starting.
        if (!token.lock()) return;
        // The flag is read when start-up completes, not when it was asked for. With ads off no
        // interstitial is created, and AdmobShowInterstitial then has nothing to show.
        if (ads_enabled) AdmobInitInterstitial();
    });
}

void ADSManager::AdmobInitInterstitial() {
    // Runs again after every closed ad, so the used one is released before its handle is
    // overwritten.
    if (interstitial) interstitial->Destroy();
    interstitial = ads::Service().CreateInterstitial(Settings::ADMOB_ANDROID_INTERSTITIAL_ID);
    interstitial->events.onLoaded = Guarded(&ADSManager::HandleOnInterstitialAdLoaded);
    interstitial->events.onFailedToLoad = Guarded(&ADSManager::HandleOnInterstitialAdFailedToLoad);
    interstitial->events.onOpening = Guarded(&ADSManager::HandleOnInterstitialAdOpened);
    interstitial->events.onClosed = Guarded(&ADSManager::HandleOnInterstitialAdClosed);
    interstitial->events.onLeavingApplication = Guarded(&ADSManager::HandleOnInterstitialAdLeavingApplication);
    // Requested only once all five handlers are attached, so no event of this load goes unheard.
    interstitial->Load(ads::Service().BuildDefaultRequest());
}

void ADSManager::AdmobShowInterstitial() {
    if (interstitial && ads_enabled) interstitial->Show();
}

bool ADSManager::AdmobInterstitialLoaded() { return interstitial && interstitial->IsLoaded(); }

void ADSManager::HandleOnInterstitialAdLoaded() { LogInfo("HandleAdLoaded event received"); }

void ADSManager::HandleOnInterstitialAdFailedToLoad(const std::string& message) {
    LogInfo("HandleFailedToReceiveAd event received with message: " + message);
}

void ADSManager::HandleOnInterstitialAdOpened() {
    LogInfo("HandleAdOpened event received");
    // InterstitialOnScreen reports this flag; it stays up until the closed event lowers it.
    interstitialOnScreen = true;
}

void ADSManager::HandleOnInterstitialAdClosed() {
    LogInfo("HandleAdClosed event received");
    interstitialOnScreen = false;
    // Replaces the ad just closed, so the next scheduled turn has one requested in advance.
    AdmobInitInterstitial();
}

void ADSManager::HandleOnInterstitialAdLeavingApplication() { LogInfo("HandleAdLeavingApplication event received"); }
